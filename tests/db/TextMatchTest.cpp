/*
 * Fills a table with a few names and a NULL, then runs typed texts through the two SQL conditions
 * built by textmatch, one for containing the text and one for starting with it. The text is bound
 * as the statement's parameter and is never pasted into the SQL. Rows are read back in rowid order
 * and compared as lists, so a missing, extra or misplaced row fails the case.
 */
#include <gtest/gtest.h>

#include "support/DbFixture.h"
#include "db/Recordset.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

namespace {

using TextMatchTest = DbFixture;

// The typed text is found as typed: wildcards of LIKE are plain characters, case is ignored, a text
// far beyond LIKE's pattern limit is no error, and a NUL inside the text does not cut it.
TEST_F(TextMatchTest, TypedTextMatchesLiterally)
{
    exec(QStringLiteral("CREATE TABLE t (name TEXT)"));
    const QStringList names = {QStringLiteral("100%건설"), QStringLiteral("1000건설"), QStringLiteral("a_b"),
                               QStringLiteral("axb"),      QStringLiteral("Back\\slash"), QStringLiteral("ABC상사")};
    for (const QString& n : names) {
        exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {n});
    }
    // No expected list holds this row, not even the one for the empty text, which finds all six
    // names. A condition that let NULL through would add a seventh entry there.
    exec(QStringLiteral("INSERT INTO t (name) VALUES (NULL)"));

    struct Case {
        QString typed;
        QStringList contains;
        QStringList startsWith;
    };
    // The names come in pairs that tell literal matching from patterns: as a LIKE pattern, 100%
    // would also find 1000건설, and _ would also find axb.
    const Case cases[] = {
        {QStringLiteral("%"), {QStringLiteral("100%건설")}, {}},
        {QStringLiteral("100%"), {QStringLiteral("100%건설")}, {QStringLiteral("100%건설")}},
        {QStringLiteral("_"), {QStringLiteral("a_b")}, {}},
        {QStringLiteral("\\"), {QStringLiteral("Back\\slash")}, {}},
        {QStringLiteral("abc"), {QStringLiteral("ABC상사")}, {QStringLiteral("ABC상사")}},
        {QStringLiteral("건설"), {QStringLiteral("100%건설"), QStringLiteral("1000건설")}, {}},
        {QString(), names, names},
        {QString(60000, QLatin1Char('x')), {}, {}},
        {QString(QChar(0)), {}, {}},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        for (int mode = 0; mode < 2; ++mode) {
            const QString cond = mode == 0 ? textmatch::ContainsLiteral(QStringLiteral("name"))
                                           : textmatch::StartsWithLiteral(QStringLiteral("name"));
            Recordset rs;
            // A negative result means the query failed. Without this check a failure on the
            // 60000-character text would look like the empty result expected for it.
            ASSERT_GE(DBOpenRecordset(rs, QStringLiteral("SELECT name FROM t WHERE ") + cond + QStringLiteral(" ORDER BY rowid"),
                                      {c.typed}),
                      0);
            QStringList found;
            for (; !rs.eof(); rs.moveNext()) {
                found << rs.field(0).toString();
            }
            EXPECT_EQ(mode == 0 ? c.contains : c.startsWith, found);
        }
    }
}

}  // namespace
