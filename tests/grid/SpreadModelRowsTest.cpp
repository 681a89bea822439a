// Rows of the grid's model moving under inserts, deletes, sorts and size changes, checked against a plain
// table that moves whole rows; and the repaint of formula readers in a large grid.
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "grid/SpreadModel.h"

namespace {

constexpr int kCols = 3;  // column kCols holds the formulas "RC1*2"

// One row as the grid must keep it: the texts, the cells' own background colours, the whole row's text
// colour and the formula of the last column.
struct RefRow {
    QString values[kCols + 1];
    quint32 back[kCols + 1] = {};
    quint32 rowFore = 0;
    bool formula = false;
};

// Deterministic pseudo-random numbers, so that a failure can be replayed.
class Dice {
public:
    explicit Dice(quint32 seed) : m_state(seed) {}
    int roll(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(n));
    }

private:
    quint32 m_state;
};

class RowsHarness {
public:
    RowsHarness()
    {
        model.setMaxCols(kCols);
        model.setMaxRows(12);
        rows.resize(12);
    }

    void step(Dice& dice)
    {
        const int n = int(rows.size());
        const int row = n > 0 ? dice.roll(n) + 1 : 0;
        switch (dice.roll(9)) {
        case 0:
        case 1: {
            if (n == 0)
                break;
            const int col = dice.roll(kCols + 1);
            const QString value = dice.roll(4) == 0 ? QString() : QString::number(dice.roll(100));
            last = QStringLiteral("SetText(%1, %2)").arg(col).arg(row);
            model.setValue(col, row, value);
            rows[size_t(row - 1)].values[col] = value;
            break;
        }
        case 2: {
            if (n == 0)
                break;
            const int col = dice.roll(kCols + 1);
            const quint32 colour = quint32(dice.roll(1000) + 1);
            last = QStringLiteral("BackColor(%1, %2)").arg(col).arg(row);
            model.editStyle(col, row, col, row, [colour](CellStyle& s, quint64 g) { s.backColor.set(colour, g); });
            rows[size_t(row - 1)].back[col] = colour;
            break;
        }
        case 3: {
            if (n == 0)
                break;
            const quint32 colour = quint32(dice.roll(1000) + 1);
            last = QStringLiteral("row ForeColor(%1)").arg(row);
            model.editStyle(-1, row, -1, row, [colour](CellStyle& s, quint64 g) { s.foreColor.set(colour, g); });
            rows[size_t(row - 1)].rowFore = colour;
            break;
        }
        case 4: {
            if (n == 0)
                break;
            const bool set = dice.roll(3) != 0;
            last = QStringLiteral("Formula(%1, %2)").arg(set).arg(row);
            model.setFormula(kCols, row, set ? QStringLiteral("RC1*2") : QString());
            rows[size_t(row - 1)].formula = set;
            break;
        }
        case 5: {
            if (n == 0)
                break;
            const int count = dice.roll(4) + 1;
            last = QStringLiteral("InsertRows(%1, %2)").arg(row).arg(count);
            model.insertRowsKeep(row, count);
            const int moved = std::min(count, n - row + 1);
            rows.insert(rows.begin() + (row - 1), size_t(moved), RefRow());
            rows.resize(size_t(n));
            break;
        }
        case 6: {
            if (n == 0)
                break;
            const int count = dice.roll(4) + 1;
            last = QStringLiteral("DeleteRows(%1, %2)").arg(row).arg(count);
            model.deleteRowsKeep(row, count);
            const int removed = std::min(count, n - row + 1);
            rows.erase(rows.begin() + (row - 1), rows.begin() + (row - 1 + removed));
            rows.resize(size_t(n));
            break;
        }
        case 7: {
            const int size = std::max(0, n + dice.roll(13) - 7);
            last = QStringLiteral("MaxRows(%1)").arg(size);
            model.setMaxRows(size);
            rows.resize(size_t(size));
            break;
        }
        default: {
            const int col = dice.roll(2) + 1;
            const bool ascending = dice.roll(2) == 0;
            last = QStringLiteral("Sort(%1, %2)").arg(col).arg(ascending);
            model.sortByColumn(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            sortReference(col, ascending);
            break;
        }
        }
    }

    // Numbers in number order, empty cells last either way; equal keys keep their order. The row headers
    // (column 0) stay where they stand.
    void sortReference(int col, bool ascending)
    {
        if (rows.size() < 2)
            return;
        std::vector<QString> headers;
        for (const RefRow& r : rows)
            headers.push_back(r.values[0]);
        std::stable_sort(rows.begin(), rows.end(), [col, ascending](const RefRow& a, const RefRow& b) {
            const QString& x = a.values[col];
            const QString& y = b.values[col];
            if (x.isEmpty() || y.isEmpty())
                return !x.isEmpty() && y.isEmpty();
            return ascending ? x.toInt() < y.toInt() : x.toInt() > y.toInt();
        });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].values[0] = headers[i];
    }

    // Every difference between the model and the table, as text.
    QStringList differences() const
    {
        QStringList out;
        if (model.maxRows() != int(rows.size()))
            out << QStringLiteral("MaxRows %1, expected %2").arg(model.maxRows()).arg(rows.size());
        int lastData = 0;
        for (int r = 1; r <= std::min(model.maxRows(), int(rows.size())); ++r) {
            const RefRow& ref = rows[size_t(r - 1)];
            for (int c = 0; c <= kCols; ++c) {
                QString expected = ref.values[c];
                if (c == kCols && ref.formula)
                    expected = QString::number(ref.values[1].toInt() * 2);
                if (model.text(c, r) != expected)
                    out << QStringLiteral("text(%1, %2) = '%3', expected '%4'").arg(c).arg(r).arg(model.text(c, r), expected);
                const CellStyle st = model.style(c, r);
                const quint32 back = st.backColor.gen ? st.backColor.value : 0;
                if (back != ref.back[c])
                    out << QStringLiteral("back colour of (%1, %2) = %3, expected %4").arg(c).arg(r).arg(back).arg(ref.back[c]);
                if (c >= 1 && (!ref.values[c].isEmpty() || (c == kCols && ref.formula)))
                    lastData = r;
            }
            const CellStyle st = model.style(1, r);
            if ((st.foreColor.gen ? st.foreColor.value : 0) != ref.rowFore)
                out << QStringLiteral("row colour of row %1").arg(r);
            if (model.formula(kCols, r) != (ref.formula ? QStringLiteral("RC1*2") : QString()))
                out << QStringLiteral("formula of row %1").arg(r);
        }
        if (model.dataRowCnt() != lastData)
            out << QStringLiteral("DataRowCnt %1, expected %2").arg(model.dataRowCnt()).arg(lastData);
        return out;
    }

    SpreadModel model;
    std::vector<RefRow> rows;
    QString last;
};

TEST(SpreadModelRowsTest, RowsKeepTheirCellsStylesAndFormulasThroughEveryMove)
{
    for (const quint32 seed : {1u, 7u, 2024u, 31337u}) {
        RowsHarness h;
        Dice dice(seed);
        for (int i = 0; i < 600; ++i) {
            h.step(dice);
            const QStringList diff = h.differences();
            ASSERT_TRUE(diff.isEmpty()) << "seed " << seed << ", step " << i << " (" << h.last.toStdString()
                                        << "): " << diff.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// Spans of data rows move with inserts and deletes; those pushed past the end or deleted go.
TEST(SpreadModelRowsTest, SpansOfDataRowsMoveWithTheirRows)
{
    SpreadModel model;
    model.setMaxCols(3);
    model.setMaxRows(10);
    model.addSpan(CellSpan{1, 2, 2, 1});
    model.addSpan(CellSpan{1, 5, 1, 2});
    model.addSpan(CellSpan{1, 9, 1, 1});
    model.addSpan(CellSpan{1, Spread::kHeader, 2, 1});
    model.insertRowsKeep(3, 1);
    ASSERT_NE(nullptr, model.spanAt(1, 2));
    EXPECT_EQ(2, model.spanAt(1, 2)->row);
    ASSERT_NE(nullptr, model.spanAt(1, 6));
    EXPECT_EQ(6, model.spanAt(1, 6)->row);
    EXPECT_EQ(10, model.spanAt(1, 10)->row);
    model.deleteRowsKeep(1, 2);  // the span of row 2 goes with its row
    EXPECT_EQ(nullptr, model.spanAt(1, 1));
    EXPECT_EQ(4, model.spanAt(1, 4)->row);
    EXPECT_EQ(8, model.spanAt(1, 8)->row);
    model.insertRowsKeep(1, 3);  // row 8 is pushed past the end
    EXPECT_EQ(7, model.spanAt(1, 7)->row);
    EXPECT_EQ(nullptr, model.spanAt(1, 10));
    EXPECT_EQ(Spread::kHeader, model.spanAt(2, 0)->row);  // header spans never move with the rows
}

// A total over a whole long column is too wide to list cell by cell: a write anywhere in that column
// still repaints it, and a formula that reads the total.
TEST(SpreadModelRowsTest, WideTotalsAreRepaintedByAWriteAnywhereTheyRead)
{
    SpreadModel model;
    model.setMaxCols(3);
    model.setMaxRows(20000);
    model.setFormula(3, 1, QStringLiteral("SUM(R1C1:R20000C1)"));
    model.setFormula(3, 2, QStringLiteral("R1C3+1"));
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    model.setValue(1, 15000, QStringLiteral("5"));
    ASSERT_EQ(2, spy.count());
    EXPECT_EQ(0, spy.at(1).at(0).toModelIndex().row());
    EXPECT_EQ(1, spy.at(1).at(1).toModelIndex().row());
    EXPECT_EQ(2, spy.at(1).at(0).toModelIndex().column());
    EXPECT_EQ(QStringLiteral("6"), model.text(3, 2));
    spy.clear();
    model.setValue(2, 15000, QStringLiteral("5"));
    EXPECT_EQ(1, spy.count());
    // Clearing the total leaves the other formula reading nothing that changes.
    model.setFormula(3, 1, QString());
    spy.clear();
    model.setValue(1, 15000, QStringLiteral("6"));
    EXPECT_EQ(1, spy.count());
}

}  // namespace
