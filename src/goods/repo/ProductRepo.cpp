/*
 * Maps the rows of product to ProductRow and holds the statements on that table. One static
 * RowTable pairs each column with its member, and the declaration, the key lookup, the insert, the
 * update and the row SELECTs all work from it. The class names, the delete and the print mark use
 * SQL written out here, so a renamed column has to be changed there too. The delete guards and the
 * code series only describe checks and searches that their callers run.
 */
#include "goods/repo/ProductRepo.h"

#include "db/RowTable.h"
#include "db/TextMatch.h"

namespace {

using Field = RowTable<ProductRow>::Field;

// The default is handed over as an SQL literal with its quotes, so "월당" becomes '월당'. Apostrophes
// inside it are not doubled, so a default text must not contain one. The column name is read as
// Latin-1, the default as UTF-8 for the Korean texts.
Field text(const char* name, QString ProductRow::*member, const char* defaultText = "")
{
    return {TextColumn(QString::fromLatin1(name), QLatin1Char('\'') + QString::fromUtf8(defaultText) + QLatin1Char('\'')),
            member};
}

Field number(const char* name, double ProductRow::*member)
{
    return {DoubleColumn(QString::fromLatin1(name)), member};
}

// The TableDef is given no columns of its own; they come from the field list below. The place of a
// field matters beyond this table: LegacyGoodsTables copies the run from prod_empname to
// prod_car_agency, so moving a field into or out of that run changes product_log as well.
const RowTable<ProductRow>& products()
{
    // The unique index covers filled codes only, so any number of goods may go without a code.
    static const RowTable<ProductRow> table{
        TableDef{QStringLiteral("product"),
                 QStringLiteral("prod_"),
                 0,
                 {},
                 // A second guard of the code's uniqueness beside the saves' own check; an older file
                 // whose rows hold a code twice is upgraded without it until they are mended.
                 // The second index lets the draw of a code series of one length (ten digits for new
                 // goods, twenty for copies) seek its last code instead of walking every code.
                 {IndexDef{QStringLiteral("product_prodcode"),
                           {QStringLiteral("prod_prodcode")},
                           true,
                           QStringLiteral("prod_prodcode <> ''"),
                           true},
                  IndexDef{QStringLiteral("product_prodcode_length"),
                           {QStringLiteral("length(prod_prodcode)"), QStringLiteral("prod_prodcode")},
                           false,
                           QStringLiteral("prod_prodcode <> ''")}},
                 // Row 1 stands for no goods.
                 {BuiltInRow{{{QStringLiteral("prod_code"), QStringLiteral("1")},
                              {QStringLiteral("office_code"), QStringLiteral("1")},
                              {QStringLiteral("prod_name"), QStringLiteral("'없음'")},
                              {QStringLiteral("prod_check_one"), QStringLiteral("''")},
                              {QStringLiteral("prod_insemp"), QStringLiteral("1")},
                              {QStringLiteral("prod_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("prod_editemp"), QStringLiteral("1")},
                              {QStringLiteral("prod_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("prod_code")), &ProductRow::prod_code},
         {[] {
              // Written by the insert and left by an update, so saving goods cannot move them to
              // another business place.
              ColumnDef c = IntegerColumn(QStringLiteral("office_code"), 1);
              c.insertOnly = true;
              return c;
          }(),
          &ProductRow::office_code},
         text("prod_empname", &ProductRow::prod_empname),
         text("prod_classname", &ProductRow::prod_classname),
         text("prod_name", &ProductRow::prod_name),
         text("prod_alias", &ProductRow::prod_alias),
         text("prod_stand", &ProductRow::prod_stand),
         text("prod_unit", &ProductRow::prod_unit),
         text("prod_prodcode", &ProductRow::prod_prodcode),
         text("prod_con_num", &ProductRow::prod_con_num),
         text("prod_reg_num", &ProductRow::prod_reg_num),
         text("prod_car_num", &ProductRow::prod_car_num),
         text("prod_buy_date", &ProductRow::prod_buy_date),
         text("prod_boil_num", &ProductRow::prod_boil_num),
         number("prod_price_in", &ProductRow::prod_price_in),
         number("prod_price_remainder", &ProductRow::prod_price_remainder),
         number("prod_price_day", &ProductRow::prod_price_day),
         number("prod_price_month", &ProductRow::prod_price_month),
         text("prod_bigo", &ProductRow::prod_bigo),
         text("prod_check_md", &ProductRow::prod_check_md, "월당"),
         text("prod_check_one", &ProductRow::prod_check_one, "고유장비"),
         text("prod_check_car", &ProductRow::prod_check_car),
         text("prod_car_name", &ProductRow::prod_car_name),
         text("prod_car_number", &ProductRow::prod_car_number),
         text("prod_car_people", &ProductRow::prod_car_people),
         text("prod_car_date_test", &ProductRow::prod_car_date_test),
         number("prod_car_repay_month", &ProductRow::prod_car_repay_month),
         number("prod_car_repay_remainder", &ProductRow::prod_car_repay_remainder),
         text("prod_car_date_guar", &ProductRow::prod_car_date_guar),
         number("prod_car_now_year", &ProductRow::prod_car_now_year),
         number("prod_car_prev_year", &ProductRow::prod_car_prev_year),
         number("prod_car_pprev_year", &ProductRow::prod_car_pprev_year),
         number("prod_car_ppprev_year", &ProductRow::prod_car_ppprev_year),
         text("prod_car_check_trouble", &ProductRow::prod_car_check_trouble, "무"),
         text("prod_car_agency", &ProductRow::prod_car_agency),
         // Added by schema version 1, as the upgrade of older files adds it. Only the goods list's print
         // mark writes it: a new row and a copy get the empty text, a save keeps the mark.
         {[] {
              ColumnDef c = VarCharColumn(QStringLiteral("prod_check_print"), 20, 1);
              c.notWritten = true;
              return c;
          }(),
          &ProductRow::prod_check_print}},
        &ProductRow::audit};
    return table;
}

}  // namespace

namespace ProductRepo {

const TableDef& table()
{
    return products().table();
}

// Key 1 is not turned away here, whereas list and search leave the built-in row out.
std::optional<ProductRow> byKey(qint64 prodCode)
{
    return products().byKey(prodCode);
}

qint64 insert(ProductRow& row)
{
    return products().insert(row);
}

// A changed office_code or prod_check_print in the row is not saved, because the first is
// insertOnly and the second notWritten; the mark is changed through setPrintMark.
int update(ProductRow& row)
{
    return products().update(row);
}

// Each condition adds its placeholder and its value in the same block, since values are bound by
// position. Office 2, class "A" and view 2 give "office_code = ? AND prod_classname = ? AND
// prod_check_car = ?" with the values 2, "A" and "차량".
std::vector<ProductRow> list(const ListFilter& filter)
{
    QString where = QStringLiteral("WHERE prod_code > 1 AND office_code = ?");
    QVariantList values{filter.officeCode};
    if (!filter.nameContains.isEmpty()) {
        where += QStringLiteral(" AND ") + textmatch::ContainsLiteral(QStringLiteral("prod_name"));
        values.append(filter.nameContains);
    }
    // Only an unset class lists every class; a class that is set but empty is still compared and
    // finds the goods without one.
    if (filter.className) {
        where += QStringLiteral(" AND prod_classname = ?");
        values.append(*filter.className);
    }
    // Numbers other than 1 and 2 add no condition. The two run opposite to the print mark below:
    // here 2 picks the filled text "차량", there 1 picks "표시".
    if (filter.view == 1 || filter.view == 2) {
        where += QStringLiteral(" AND prod_check_car = ?");
        values.append(filter.view == 2 ? QStringLiteral("차량") : QString(QLatin1String("")));
    }
    if (filter.printMark == 1 || filter.printMark == 2) {
        where += QStringLiteral(" AND prod_check_print = ?");
        values.append(filter.printMark == 1 ? QStringLiteral("표시") : QString(QLatin1String("")));
    }
    // The key comes last so that goods of the same class and name keep a fixed order.
    return products().query(products().selectSql(where + QStringLiteral(" ORDER BY prod_classname, prod_name, prod_code")),
                            values);
}

// The parentheses around the three name tests are needed: AND binds tighter than OR, so without
// them a match on alias or code would bring in other business places and row 1. Each
// ContainsLiteral takes one value, which is why the text is bound three times after the office.
std::vector<ProductRow> search(qint64 officeCode, const QString& text)
{
    using textmatch::ContainsLiteral;
    return products().query(products().selectSql(QStringLiteral("WHERE prod_code > 1 AND office_code = ? AND (")
                                                 + ContainsLiteral(QStringLiteral("prod_name")) + QStringLiteral(" OR ")
                                                 + ContainsLiteral(QStringLiteral("prod_alias")) + QStringLiteral(" OR ")
                                                 + ContainsLiteral(QStringLiteral("prod_prodcode"))
                                                 + QStringLiteral(") ORDER BY prod_code")),
                            {officeCode, text, text, text});
}

// Without an office the classes of every business place are read. GROUP BY gives each class once,
// and goods without a class add an empty name, as nothing filters it out.
QStringList classNames(std::optional<qint64> officeCode)
{
    QString sql = QStringLiteral("SELECT prod_classname FROM product WHERE prod_code > 1");
    QVariantList values;
    if (officeCode) {
        sql += QStringLiteral(" AND office_code = ?");
        values.append(*officeCode);
    }
    sql += QStringLiteral(" GROUP BY prod_classname ORDER BY prod_classname");
    Recordset rs;
    DBQuery(rs, sql, values);
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names.append(rs.field(0).toString());
    CloseRecordset(rs);
    return names;
}

// Neither runs the deleteGuards nor refuses key 1, so both checks are up to the caller. A failure
// is raised to the caller without a message being shown.
int remove(qint64 prodCode)
{
    return DBExecute(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {prodCode},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

// The trailing true marks the two entries on prod_prodcode, where the key is compared as text.
// Every table named here must exist in the file, or the check fails and no goods can be deleted; a
// new entry therefore needs its table registered too.
std::vector<InUseGuard> deleteGuards()
{
    return {
        {QStringLiteral("bill_detail"), QStringLiteral("preal_code"), QStringLiteral("전표")},
        {QStringLiteral("house"), QStringLiteral("prod_code"), QStringLiteral("입출고")},
        // The visible code compared with the key written as text: a goods row whose code is "42" keeps
        // goods 42 from being deleted, its own row included.
        {QStringLiteral("product"), QStringLiteral("prod_prodcode"), QStringLiteral("물품관리"), true},
        {QStringLiteral("product_info"), QStringLiteral("prod_code"), QStringLiteral("물품정보")},
        {QStringLiteral("product_log"), QStringLiteral("prod_code"), QStringLiteral("물품이력")},
        {QStringLiteral("product_log"), QStringLiteral("prod_prodcode"), QStringLiteral("물품이력"), true},
        {QStringLiteral("product_move"), QStringLiteral("prod_code"), QStringLiteral("물품이동")},
        {QStringLiteral("repair"), QStringLiteral("preal_code"), QStringLiteral("수리")},
    };
}

// The update of a whole row leaves this column out, so the mark needs its own statement. It sets
// no edit stamp, and the text is stored as given, while the list's filter knows only "표시" and the
// empty text.
int setPrintMark(qint64 prodCode, const QString& mark)
{
    return DBExecute(QStringLiteral("UPDATE product SET prod_check_print = ? WHERE prod_code = ?"), {mark, prodCode},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

// A key above 1 leaves that row out, so goods being saved again do not collide with themselves. If
// goods 42 alone hold "A-7", the count is 0 with key 42 left out and 1 with key 1. No office is
// asked for: like the unique index, the count spans all business places.
qint32 codeCount(const QString& goodsCode, qint64 leftOutKey)
{
    if (leftOutKey > 1)
        return DBGetCount(QStringLiteral("product"), QStringLiteral("prod_prodcode = ? AND prod_code <> ?"),
                          {goodsCode, leftOutKey});
    return DBGetCount(QStringLiteral("product"), QStringLiteral("prod_prodcode = ?"), {goodsCode});
}

// The GLOB pattern matches a text with at least one character that is not a digit, and NOT keeps
// the rest. The length alone would not do: "1.50000000" has ten characters and would fall into the
// ten-digit series.
NewCodeSeries codeSeries(qint16 length)
{
    // Only codes of digits take part: a hand-typed code such as "1.50000000" reads as a number too but
    // has no digit text to count on.
    return NewCodeSeries{QStringLiteral("product"),
                         QStringLiteral("prod_prodcode"),
                         length,
                         QString(),
                         QStringLiteral("prod_prodcode NOT GLOB '*[^0-9]*'"),
                         {}};
}

}  // namespace ProductRepo
