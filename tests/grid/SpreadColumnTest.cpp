// The grid's column storage keeps only the values of a column that holds few and every slot of one that
// holds many. Whichever way a column is kept, it must read as a plain array of its slots would; and a
// sheet whose columns are kept by value must behave as one whose columns are whole arrays.
#include <gtest/gtest.h>

#include <QDate>
#include <QSignalSpy>
#include <QStringList>
#include <cmath>
#include <utility>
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

namespace {

// A value as text with its type, so that a number that reads back as a text (or an int as a double) shows.
QString typed(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("-");
    if (v.typeId() == QMetaType::Double)
        return QStringLiteral("double:%1%2")
            .arg(std::signbit(v.toDouble()) ? QStringLiteral("-") : QString())
            .arg(std::abs(v.toDouble()), 0, 'g', 17);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
}

}  // namespace

// Numbers are kept as numbers and every other value as it was written, in a column kept by value and in
// one that keeps every slot; overwriting a number with a text and back, moving, dropping and emptying
// slots keep the other slots as they were.
TEST(SpreadColumnTest, EveryKindOfValueReadsBackWithItsType)
{
    const QList<QVariant> values{QVariant(2.5),
                                 QVariant(-0.0),
                                 QVariant(1e300),
                                 QVariant(qint64(7)),
                                 QVariant(3),
                                 QVariant(true),
                                 QVariant(QStringLiteral("강관")),
                                 QVariant(QString()),
                                 QVariant(QDate(2024, 2, 29)),
                                 QVariant(QStringLiteral("12"))};
    for (const int size : {400, 40}) {
        SCOPED_TRACE(size);
        SpreadColumn column{size_t(size)};
        std::vector<QVariant> plain(static_cast<size_t>(size));
        // Each value in two slots: half the short column, which then keeps every slot, and a twentieth of
        // the long one, which keeps its values only.
        for (int i = 0; i < int(values.size()); ++i) {
            for (const int s : {2 * i, 2 * i + size / 2}) {
                column.set(size_t(s), values[i]);
                plain[size_t(s)] = values[i];
            }
        }
        EXPECT_EQ(size == 40, column.dense());
        const auto same = [&](const char* step) {
            for (size_t s = 0; s < plain.size(); ++s) {
                ASSERT_EQ(typed(plain[s]), typed(column.at(s))) << step << ", slot " << s;
                const bool number = plain[s].typeId() == QMetaType::Double;
                ASSERT_EQ(number, column.number(s).has_value()) << step << ", slot " << s;
                if (number) {
                    ASSERT_EQ(typed(plain[s]), typed(*column.number(s))) << step << ", slot " << s;
                }
            }
        };
        same("written");
        // A text over a number, a number over a text, the invalid value over both.
        for (const auto& [slot, value] : {std::pair{0, QVariant(QStringLiteral("x"))}, std::pair{6, QVariant(-4.25)},
                                          std::pair{1, QVariant()}, std::pair{7, QVariant()}}) {
            column.set(size_t(slot), value);
            plain[size_t(slot)] = value;
        }
        same("overwritten");
        // A text and a number moved to empty slots, as a row move does.
        for (const auto& [from, to] : {std::pair{16, 5}, std::pair{12, 9}}) {
            const QVariant moved = column.take(size_t(from));
            EXPECT_EQ(typed(plain[size_t(from)]), typed(moved));
            column.set(size_t(to), moved);
            plain[size_t(to)] = std::exchange(plain[size_t(from)], QVariant());
        }
        same("moved");
        // Slots emptied at once: numbers, a text, an empty slot and the last slot.
        std::vector<bool> marked(size_t(size), false);
        for (const int s : {2, 3, 4, 14, size - 1}) {
            marked[size_t(s)] = true;
            plain[size_t(s)] = QVariant();
        }
        column.empty(marked);
        same("emptied");
        // Dropped and grown again: the slots come back empty.
        column.resize(size_t(size / 2));
        column.resize(size_t(size));
        std::fill(plain.begin() + size / 2, plain.end(), QVariant());
        same("resized");
        // Texts written and emptied again and again keep reading back right.
        for (int round = 0; round < 50; ++round) {
            column.set(8, QString::number(round));
            column.set(18, QVariant(double(round)));
            column.set(8, QVariant());
        }
        plain[8] = QVariant();
        plain[18] = QVariant(49.0);
        same("rewritten");
    }
}

namespace {

// Rows of a sheet as their cells' texts, with their cell styles' colours and their formulas.
QStringList rowsOf(const SpreadModel& m)
{
    QStringList lines;
    for (int r = 1; r <= m.maxRows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= m.maxCols(); ++c) {
            const CellStyle st = m.style(c, r);
            cells.append(typed(m.value(c, r)) + (st.backColor.gen ? QStringLiteral("#%1").arg(st.backColor.value) : QString())
                         + (m.formula(c, r).isEmpty() ? QString() : QStringLiteral("=") + m.formula(c, r)));
        }
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines;
}

}  // namespace

// Many rows emptied at once (inserted, deleted or dropped, dozens at a time) against the same moves made
// in a plain table of rows: the rows that stay keep their numbers, texts, cell colours and formulas.
TEST(SpreadColumnTest, ManyRowsMovedAtOnceKeepTheRowsThatStay)
{
    constexpr int kRows = 300;
    const struct {
        const char* name;
        int row;
        int count;  // > 0 inserts, < 0 deletes, 0 makes row the row count
    } cases[] = {
        {"delete 3", 5, -3}, {"delete 100", 30, -100}, {"insert 80", 10, 80},
        {"insert 2", 1, 2},  {"drop 150", 150, 0},     {"delete the rest", 1, -150},
    };
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(kRows);
    for (int r = 1; r <= kRows; ++r) {
        m.setValue(0, r, QString::number(r));
        m.setValue(1, r, double(r) / 4);  // a column of numbers, dense
        if (r % 7 == 0)
            m.setValue(2, r, QStringLiteral("t%1").arg(r));  // a column of few texts, by value
        if (r % 11 == 0)
            m.editStyle(3, r, 3, r, [r](CellStyle& s, quint64 g) { s.backColor.set(quint32(r), g); });
        if (r % 13 == 0)
            m.setFormula(3, r, QStringLiteral("RC1*2"));
    }
    QStringList reference = rowsOf(m);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count > 0) {
            m.insertRowsKeep(c.row, c.count);
            for (int i = 0; i < c.count; ++i)
                reference.insert(c.row - 1, QStringLiteral("-|-|-|-"));
            reference = reference.mid(0, m.maxRows());
        } else if (c.count < 0) {
            m.deleteRowsKeep(c.row, -c.count);
            reference.remove(c.row - 1, std::min<qsizetype>(-c.count, reference.size() - (c.row - 1)));
            while (reference.size() < m.maxRows())
                reference.append(QStringLiteral("-|-|-|-"));
        } else {
            m.setMaxRows(c.row);
            reference = reference.mid(0, c.row);
        }
        ASSERT_EQ(reference, rowsOf(m));
    }
}

// Numbers written a column at a time land as the same numbers written cell by cell: a number cell keeps
// its range (a row or a cell with a range of its own keeps that one), a cell of another type keeps the
// number, rows outside the sheet are left out, and rows may come in any order; with notifications on, the
// views hear of the same cells.
TEST(SpreadColumnTest, NumbersWrittenByColumnAreTheNumbersWrittenCellByCell)
{
    const auto sheet = [](SpreadModel& m) {
        m.setMaxCols(3);
        m.setMaxRows(40);
        m.setValue(1, 3, QStringLiteral("before"));
        // Column 2: number cells from 0 to 100; row 5 a text row; cell (2, 7) from -10 to 10.
        m.editStyle(2, -1, 2, -1, [](CellStyle& s, quint64 g) {
            s.cellType.set(Spread::CellTypeNumber, g);
            s.numberMin.set(0, g);
            s.numberMax.set(100, g);
        });
        m.editStyle(-1, 5, -1, 5, [](CellStyle& s, quint64 g) { s.cellType.set(Spread::CellTypeEdit, g); });
        m.editStyle(2, 7, 2, 7, [](CellStyle& s, quint64 g) {
            s.numberMin.set(-10, g);
            s.numberMax.set(10, g);
        });
    };
    const std::vector<int> rows{0, 1, 2, 3, 5, 6, 7, 8, 9, 30, 12, 39, 40, 41};
    const std::vector<double> values{1, 2, -0.0, 150, 150, -5, -5, 99.5, 1e20, 12, 100, 0.1, 7, 8};
    for (const bool notify : {false, true}) {
        SCOPED_TRACE(notify);
        SpreadModel byCell;
        SpreadModel byColumn;
        sheet(byCell);
        sheet(byColumn);
        byCell.setNotify(notify);
        byColumn.setNotify(notify);
        QSignalSpy cellSignals(&byCell, &SpreadModel::dataChanged);
        QSignalSpy columnSignals(&byColumn, &SpreadModel::dataChanged);
        for (const int col : {1, 2}) {
            for (size_t i = 0; i < rows.size(); ++i)
                byCell.setValue(col, rows[i], values[i]);
            byColumn.setNumbers(col, 0, rows, values);
        }
        EXPECT_EQ(rowsOf(byCell), rowsOf(byColumn));
        EXPECT_EQ(cellSignals.count(), columnSignals.count());
        // Column 2 refused 150 (twice), -5 outside row 7, and 1e20; row 5 took 150, cell (2, 7) took -5.
        EXPECT_EQ(QStringLiteral("double:150"), typed(byColumn.value(2, 5)));
        EXPECT_EQ(QStringLiteral("double:-5"), typed(byColumn.value(2, 7)));
        EXPECT_FALSE(byColumn.value(2, 3).isValid());
        EXPECT_FALSE(byColumn.value(2, 9).isValid());
        EXPECT_EQ(QStringLiteral("double:-0"), typed(byColumn.value(1, 2)));
    }
    // Rows counted from a first row other than 0.
    SpreadModel shifted;
    sheet(shifted);
    shifted.setNotify(false);
    shifted.setNumbers(1, 10, std::vector<int>{0, 2}, std::vector<double>{4, 6});
    EXPECT_EQ(QStringLiteral("double:4"), typed(shifted.value(1, 10)));
    EXPECT_EQ(QStringLiteral("double:6"), typed(shifted.value(1, 12)));
}
