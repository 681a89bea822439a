#include "masters/repo/OfficeTable.h"

const TableDef& OfficeTable()
{
    static const TableDef table = [] {
        TableDef t{QStringLiteral("office"), QStringLiteral("office_"), 0, {KeyColumn(QStringLiteral("office_code"))}, {}, {}};
        for (const char* name : {"office_name", "office_serial", "office_ceo", "office_uptae", "office_jongmok", "office_tel1",
                                 "office_tel2", "office_tel3", "office_fax", "office_postzip", "office_addr1", "office_addr2",
                                 "office_bigo"})
            t.columns.push_back(TextColumn(QString::fromLatin1(name)));
        for (const ColumnDef& c : AuditColumns(t.auditPrefix))
            t.columns.push_back(c);
        t.builtInRows.push_back(BuiltInRow{{{QStringLiteral("office_code"), QStringLiteral("1")},
                                            {QStringLiteral("office_insemp"), QStringLiteral("1")},
                                            {QStringLiteral("office_insdate"), QStringLiteral("now()")},
                                            {QStringLiteral("office_editemp"), QStringLiteral("1")},
                                            {QStringLiteral("office_editdate"), QStringLiteral("now()")}}});
        return t;
    }();
    return table;
}
