#pragma once
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

/// Whether a line edit shows its text whole, judged from what it paints: the ink of its text, grabbed
/// from the widget, against the ink of the same text drawn alone on a wide canvas in the same font.
/// A text cut at either end (or scrolled so that its first characters leave the field) paints
/// narrower ink than the text alone.
namespace TextShownWhole {

/// Columns and rows of the image holding ink: pixels clearly darker than the background colour.
inline QRect inkBounds(const QImage& image, const QColor& background)
{
    const int limit = qGray(background.rgb()) - 96;
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= limit)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

/// The ink width of a text drawn alone in a font.
inline int inkWidthOf(const QString& text, const QFont& font)
{
    QImage canvas(QFontMetrics(font).horizontalAdvance(text) + 40, QFontMetrics(font).height() + 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(20, QFontMetrics(font).ascent() + 5, text);
    }
    return inkBounds(canvas, Qt::white).width();
}

/// With EQUIP_GRAB_DIR set, writes the image there as a PNG to look at, three times enlarged.
inline void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("EQUIP_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.scaled(image.size() * 3).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

/// The edit shows its present text whole, with the caret at the start (as a written date leaves it)
/// and at the end (as after typing its last character): the ink is as wide as the text alone, and it
/// stays clear of the edit's left and right edges. `name` names the edit in failures and PNGs. The edit
/// must not have the focus (its caret would be painted as ink).
inline void expectShownWhole(QLineEdit& edit, const QString& name)
{
    const QString text = edit.displayText();
    ASSERT_FALSE(text.isEmpty()) << name.toStdString();
    ASSERT_FALSE(edit.hasFocus()) << name.toStdString();
    const int alone = inkWidthOf(text, edit.font());
    const QColor background = edit.palette().color(QPalette::Base);
    const int kept = edit.cursorPosition();
    for (const int caret : {0, int(text.size())}) {
        SCOPED_TRACE(name.toStdString() + " " + text.toStdString() + (caret == 0 ? " caret at start" : " caret at end"));
        edit.setCursorPosition(caret);
        const QImage shot = edit.grab().toImage();
        keep(shot, name + QLatin1Char('_') + text + (caret == 0 ? QStringLiteral("_start") : QStringLiteral("_end")));
        const QRect ink = inkBounds(shot, background);
        ASSERT_TRUE(ink.isValid()) << "nothing painted";
        // One pixel of slack: the same text may round its ink differently at another position.
        EXPECT_GE(ink.width() + 1, alone) << "the text is cut: ink " << ink.width() << " px of " << alone;
        EXPECT_GE(ink.left(), 1) << "the text touches the left edge";
        EXPECT_LE(ink.right(), shot.width() - 2) << "the text touches the right edge";
    }
    edit.setCursorPosition(kept);
}

/// Every date field of a window (the masked fields named "meDate..." of the date and period boxes)
/// shows a full date whole, and no date box overlaps a neighbour of its panel or window. Each field
/// is given the date first (the window's own dates are overwritten) and the focus is taken off them.
inline void expectDatesShownWhole(QWidget& window, const QString& name, const QString& date = QStringLiteral("2026-12-18"))
{
    QList<QLineEdit*> fields;
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (field->objectName().startsWith(QLatin1String("meDate")) && field->isVisibleTo(&window))
            fields << field;
    }
    ASSERT_FALSE(fields.isEmpty()) << name.toStdString() << " has no date box";
    for (QLineEdit* field : fields)
        field->setText(date);
    if (window.isAncestorOf(QApplication::focusWidget())
        && fields.contains(qobject_cast<QLineEdit*>(QApplication::focusWidget())))
        window.setFocus();
    QCoreApplication::processEvents();
    for (QLineEdit* field : fields) {
        // The date box: the date or period box holding the field, or the date part itself elsewhere.
        QWidget* box = field->parentWidget();
        for (QWidget* w = box; w && w != &window; w = w->parentWidget()) {
            if (w->inherits("DateControlBase"))
                box = w;
        }
        const QString boxName = name + QLatin1Char('_') + box->objectName() + QLatin1Char('_') + field->objectName();
        expectShownWhole(*field, boxName);
        for (QWidget* other : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != box && other->isVisibleTo(&window) && !other->objectName().startsWith(QLatin1String("qt_"))) {
                EXPECT_FALSE(other->geometry().intersects(box->geometry()))
                    << boxName.toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}

/// Every label of the window that wraps its text has the height its lines take at its width and lies
/// inside the window: none shows its text cut (a label too low for its lines centres them and cuts the
/// first and the last, or cuts the last when it starts at the top). `name` names the window in failures.
inline void expectWrappedTextsShownWhole(QWidget& window, const QString& name)
{
    int labels = 0;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->wordWrap() || !label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        ++labels;
        SCOPED_TRACE(name.toStdString() + " " + label->objectName().toStdString() + ": " + label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "its lines are cut";
        const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << "it goes out of the window";
    }
    EXPECT_GT(labels, 0) << name.toStdString() << " has no label that wraps its text";
}

}  // namespace TextShownWhole
