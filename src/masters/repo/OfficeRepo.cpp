/*
 * Maps business place rows to the `office` table through one shared RowTable and offers reading by
 * key and updating, with no insert or delete. The table declaration carries the row of office 1,
 * the place to which the built-in clients belong.
 */
#include "masters/repo/OfficeRepo.h"

#include "db/RowTable.h"

namespace {

using Field = RowTable<OfficeRow>::Field;

// Pairs a column with its member. Nothing checks that the two belong together, as the text members
// all have the same type, so a new field needs both names compared by eye.
Field text(const char* name, QString OfficeRow::*member)
{
    return {TextColumn(QString::fromLatin1(name)), member};
}

const RowTable<OfficeRow>& offices()
{
    // Created once, on first use, and shared by the functions below. The built-in row sets only
    // the key and the audit stamps, with user 1 as the author; the name and the other texts are
    // not given and remain to be filled in through update().
    static const RowTable<OfficeRow> table{TableDef{QStringLiteral("office"),
                                                    QStringLiteral("office_"),
                                                    0,
                                                    {},
                                                    {},
                                                    {BuiltInRow{{{QStringLiteral("office_code"), QStringLiteral("1")},
                                                                 {QStringLiteral("office_insemp"), QStringLiteral("1")},
                                                                 {QStringLiteral("office_insdate"), QStringLiteral("now()")},
                                                                 {QStringLiteral("office_editemp"), QStringLiteral("1")},
                                                                 {QStringLiteral("office_editdate"), QStringLiteral("now()")}}}}},
                                           {{KeyColumn(QStringLiteral("office_code")), &OfficeRow::office_code},
                                            text("office_name", &OfficeRow::office_name),
                                            text("office_serial", &OfficeRow::office_serial),
                                            text("office_ceo", &OfficeRow::office_ceo),
                                            text("office_uptae", &OfficeRow::office_uptae),
                                            text("office_jongmok", &OfficeRow::office_jongmok),
                                            text("office_tel1", &OfficeRow::office_tel1),
                                            text("office_tel2", &OfficeRow::office_tel2),
                                            text("office_tel3", &OfficeRow::office_tel3),
                                            text("office_fax", &OfficeRow::office_fax),
                                            text("office_postzip", &OfficeRow::office_postzip),
                                            text("office_addr1", &OfficeRow::office_addr1),
                                            text("office_addr2", &OfficeRow::office_addr2),
                                            text("office_bigo", &OfficeRow::office_bigo)},
                                           &OfficeRow::audit};
    return table;
}

}  // namespace

namespace OfficeRepo {

const TableDef& table()
{
    return offices().table();
}

std::optional<OfficeRow> byKey(qint64 code)
{
    // An unknown code gives nullopt, so the result has to be tested before it is used.
    return offices().byKey(code);
}

int update(OfficeRow& row)
{
    // The row's office_code selects the record to change, so it must hold the key of an existing
    // office; otherwise no row is changed and the result is 0.
    return offices().update(row);
}

}  // namespace OfficeRepo
