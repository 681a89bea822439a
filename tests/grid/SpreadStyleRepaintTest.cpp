// A style edit tells the views about the cells and headers whose look it changed, and no others, so that
// styling a long sheet cell by cell does not repaint the whole sheet at each edit.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "grid/SpreadModel.h"

namespace {

/// What one edit announced: body blocks as "r1,c1-r2,c2" (model rows and columns, from 0) and header
/// ranges as "h first-last" or "v first-last".
QStringList announced(const QSignalSpy& data, const QSignalSpy& headers)
{
    QStringList found;
    for (const QList<QVariant>& signal : data) {
        const auto from = signal.at(0).toModelIndex();
        const auto to = signal.at(1).toModelIndex();
        found.append(QStringLiteral("%1,%2-%3,%4").arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column()));
    }
    for (const QList<QVariant>& signal : headers) {
        const QChar side = signal.at(0).value<Qt::Orientation>() == Qt::Horizontal ? QLatin1Char('h') : QLatin1Char('v');
        found.append(QStringLiteral("%1 %2-%3").arg(side).arg(signal.at(1).toInt()).arg(signal.at(2).toInt()));
    }
    return found;
}

TEST(SpreadStyleRepaint, EditAnnouncesOnlyTheCellsItStyles)
{
    const struct {
        const char* name;
        int col, row, col2, row2;
        QStringList expected;
    } cases[] = {
        {"one cell", 3, 40, 3, 40, {QStringLiteral("39,2-39,2")}},
        {"a block, corners given in any order", 4, 12, 2, 10, {QStringLiteral("9,1-11,3")}},
        {"a block reaching past the sheet is cut at its edge", 9, 99, 11, 120, {QStringLiteral("98,8-99,9")}},
        {"a whole row", Spread::kAll, 7, Spread::kAll, 7, {QStringLiteral("6,0-6,9"), QStringLiteral("v 6-6")}},
        {"a row header cell", Spread::kHeader, 5, Spread::kHeader, 5, {QStringLiteral("v 4-4")}},
        {"a whole column, with its header cell", 2, Spread::kAll, 2, Spread::kAll,
         {QStringLiteral("0,1-99,1"), QStringLiteral("h 1-1")}},
        {"a column header cell", 6, Spread::kHeader, 6, Spread::kHeader, {QStringLiteral("h 5-5")}},
        {"the whole sheet", Spread::kAll, Spread::kAll, Spread::kAll, Spread::kAll,
         {QStringLiteral("0,0-99,9"), QStringLiteral("h 0-9"), QStringLiteral("v 0-99")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel model;
        model.setMaxCols(10);
        model.setMaxRows(100);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        model.editStyle(c.col, c.row, c.col2, c.row2, [](CellStyle& style, quint64 gen) { style.backColor.set(0xC0E0FF, gen); });
        EXPECT_EQ(c.expected, announced(data, headers));
    }
}

TEST(SpreadStyleRepaint, NothingIsAnnouncedWhileNotificationsAreOff)
{
    SpreadModel model;
    model.setMaxCols(4);
    model.setMaxRows(4);
    model.setNotify(false);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    model.editStyle(2, 2, 3, 3, [](CellStyle& style, quint64 gen) { style.backColor.set(1, gen); });
    EXPECT_EQ(0, data.count());
    EXPECT_EQ(0, headers.count());
    EXPECT_EQ(1u, model.style(3, 3).backColor.value);
}

}  // namespace
