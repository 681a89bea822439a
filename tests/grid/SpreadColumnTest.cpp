// The grid's column storage keeps only the values of a column that holds few and every slot of one that
// holds many. Whichever way a column is kept, it must read as a plain array of its slots would; and a
// sheet whose columns are kept by value must behave as one whose columns are whole arrays.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "grid/SpreadColumn.h"
#include "grid/SpreadModel.h"

namespace {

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

QVariant drawValue(Dice& dice)
{
    switch (dice.roll(5)) {
    case 0: return QVariant();           // empties the slot
    case 1: return QVariant(QString());  // a null text is a value
    case 2: return QVariant(double(dice.roll(50)));
    default: return QVariant(QString::number(dice.roll(1000)));
    }
}

TEST(SpreadColumnTest, ReadsAsAPlainArrayUnderEveryEdit)
{
    int denseSteps = 0;
    int sparseSteps = 0;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Dice dice(seed);
        SpreadColumn column(size_t(dice.roll(120)));
        std::vector<QVariant> plain(column.size());
        QString last;
        for (int step = 0; step < 400; ++step) {
            const size_t n = plain.size();
            switch (dice.roll(10)) {
            case 0:
            case 1:
            case 2:
            case 3: {  // write a slot (the invalid value empties it)
                if (n == 0)
                    break;
                const size_t slot = size_t(dice.roll(int(n)));
                const QVariant value = drawValue(dice);
                last = QStringLiteral("set %1").arg(slot);
                column.set(slot, value);
                plain[slot] = value;
                break;
            }
            case 4: {  // move a value to another slot, as a row move does
                if (n == 0)
                    break;
                const size_t from = size_t(dice.roll(int(n)));
                const size_t to = size_t(dice.roll(int(n)));
                last = QStringLiteral("move %1 -> %2").arg(from).arg(to);
                QVariant moved = column.take(from);
                EXPECT_EQ(plain[from], moved) << last.toStdString();
                plain[from] = QVariant();
                column.set(to, moved);
                plain[to] = moved;
                break;
            }
            case 5: {  // change the size
                const size_t size = size_t(dice.roll(160));
                last = QStringLiteral("resize %1").arg(size);
                column.resize(size);
                plain.resize(size);
                break;
            }
            case 6:
            case 7: {  // a fill appends its rows in order
                const QVariant value = drawValue(dice);
                last = QStringLiteral("append");
                column.append(value);
                plain.push_back(value);
                break;
            }
            case 8: {
                if (dice.roll(8) != 0)
                    break;
                last = QStringLiteral("clear");
                column.clear();
                plain.clear();
                break;
            }
            default: {
                last = QStringLiteral("shrink");
                column.shrinkToFit();
                break;
            }
            }
            ++(column.dense() ? denseSteps : sparseSteps);
            ASSERT_EQ(plain.size(), column.size()) << last.toStdString();
            size_t valid = 0;
            for (size_t s = 0; s < plain.size(); ++s) {
                ASSERT_EQ(plain[s], column.at(s)) << last.toStdString() << " slot " << s;
                valid += plain[s].isValid();
            }
            if (!column.dense()) {
                ASSERT_EQ(valid, column.stored()) << "a column kept by value holds its values only";
            }
        }
    }
    // Both ways of keeping a column were read.
    EXPECT_GT(denseSteps, 1000);
    EXPECT_GT(sparseSteps, 1000);
}

// A column keeps only its values until a quarter of its slots hold one, then keeps them all.
TEST(SpreadColumnTest, KeepsValuesUntilAQuarterOfItsSlotsHoldOne)
{
    const struct {
        const char* name;
        int size;
        int written;
        bool dense;
    } cases[] = {
        {"few values in a long column", 1505, 15, false}, {"a tenth of the slots", 1505, 150, false},
        {"just under a quarter", 1000, 249, false},       {"a quarter", 1000, 250, true},
        {"a short column stays by value", 12, 12, false}, {"every slot of a list", 200, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadColumn column{size_t(c.size)};
        for (int i = 0; i < c.written; ++i)
            column.set(size_t(i * c.size / c.written), QString::number(i));
        EXPECT_EQ(c.dense, column.dense());
        EXPECT_EQ(c.dense ? size_t(c.size) : size_t(c.written), column.stored());
        EXPECT_EQ(QVariant(QString::number(c.written - 1)), column.at(size_t((c.written - 1) * c.size / c.written)));
    }
}

// Two sheets, one whose columns were made whole arrays first (filled and emptied again), one whose
// columns keep their values only, take the same edits and must show the same cells after each.
class SparseAndDenseSheets : public ::testing::Test {
protected:
    static constexpr int kCols = 4;
    static constexpr int kRows = 64;

    void SetUp() override
    {
        for (SpreadModel* m : {&sparse, &dense}) {
            m->setMaxCols(kCols);
            m->setMaxRows(kRows);
        }
        for (int c = 0; c <= kCols; ++c) {
            for (int r = 1; r <= kRows; ++r)
                dense.setValue(c, r, QStringLiteral("x"));
            for (int r = 1; r <= kRows; ++r)
                dense.setValue(c, r, QVariant());
        }
        // The number cells of column 2 store numbers and refuse text.
        for (SpreadModel* m : {&sparse, &dense})
            m->editStyle(2, -1, 2, -1, [](CellStyle& s, quint64 g) { s.cellType.set(Spread::CellTypeNumber, g); });
    }

    QStringList picture(const SpreadModel& m) const
    {
        QStringList lines{QStringLiteral("%1 x %2, data rows %3").arg(m.maxCols()).arg(m.maxRows()).arg(m.dataRowCnt())};
        for (int r = 1; r <= m.maxRows(); ++r) {
            QStringList cells;
            for (int c = 0; c <= m.maxCols(); ++c) {
                const QVariant v = m.value(c, r);
                cells.append(v.isValid() ? QStringLiteral("%1:%2").arg(v.typeName(), m.displayText(c, r)) : QStringLiteral("-"));
            }
            lines.append(cells.join(QLatin1Char('|')));
        }
        return lines;
    }

    SpreadModel sparse;
    SpreadModel dense;
};

TEST_F(SparseAndDenseSheets, SameEditsShowTheSameCells)
{
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Dice dice(seed);
        for (int step = 0; step < 120; ++step) {
            const int rows = sparse.maxRows();
            const int cols = sparse.maxCols();
            const int row = rows > 0 ? dice.roll(rows) + 1 : 0;
            QString last;
            const auto both = [&](const std::function<void(SpreadModel&)>& edit) {
                edit(sparse);
                edit(dense);
            };
            switch (dice.roll(12)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                if (rows == 0)
                    break;
                const int col = dice.roll(cols + 1);
                const QVariant value = dice.roll(3) == 0 ? QVariant() : QVariant(QString::number(dice.roll(90)));
                last = QStringLiteral("set (%1, %2)").arg(col).arg(row);
                both([&](SpreadModel& m) { m.setValue(col, row, value); });
                break;
            }
            case 5: {
                if (rows == 0)
                    break;
                const int count = dice.roll(4) + 1;
                last = QStringLiteral("insert %1 rows at %2").arg(count).arg(row);
                both([&](SpreadModel& m) { m.insertRowsKeep(row, count); });
                break;
            }
            case 6: {
                if (rows == 0)
                    break;
                const int count = dice.roll(4) + 1;
                last = QStringLiteral("delete %1 rows at %2").arg(count).arg(row);
                both([&](SpreadModel& m) { m.deleteRowsKeep(row, count); });
                break;
            }
            case 7: {
                const int col = dice.roll(cols) + 1;
                const Qt::SortOrder order = dice.roll(2) ? Qt::AscendingOrder : Qt::DescendingOrder;
                last = QStringLiteral("sort by %1").arg(col);
                both([&](SpreadModel& m) { m.sortByColumn(col, order); });
                break;
            }
            case 8: {
                const int size = dice.roll(kRows + 20);
                last = QStringLiteral("rows %1").arg(size);
                both([&](SpreadModel& m) { m.setMaxRows(size); });
                break;
            }
            case 9: {
                const int col = dice.roll(cols) + 1;
                last = QStringLiteral("insert a column at %1").arg(col);
                both([&](SpreadModel& m) { m.insertColsKeep(col, 1); });
                break;
            }
            case 10: {
                const int col = dice.roll(cols) + 1;
                last = QStringLiteral("delete the column at %1").arg(col);
                both([&](SpreadModel& m) { m.deleteColsKeep(col, 1); });
                break;
            }
            default: {
                // A style on an empty cell leaves it empty and styled in both.
                if (rows == 0)
                    break;
                const int col = dice.roll(cols) + 1;
                last = QStringLiteral("style (%1, %2)").arg(col).arg(row);
                both([&](SpreadModel& m) {
                    m.editStyle(col, row, col, row, [](CellStyle& s, quint64 g) { s.backColor.set(0x123456, g); });
                });
                break;
            }
            }
            ASSERT_EQ(picture(dense), picture(sparse)) << last.toStdString();
        }
    }
}

}  // namespace
