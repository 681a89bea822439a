// The cost record windows as a user sees them: no control sticks out of its bar or window and every
// caption fits its control. With EQUIP_GRAB_DIR set, each window is also written there as a PNG.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "CostRecordWindowFixture.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"

namespace {

QString captionOf(const QWidget* w)
{
    QString text;
    if (const auto* panel = qobject_cast<const SSPanel*>(w))
        text = panel->Caption();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    return text.remove(QLatin1Char('&')).trimmed();
}

/// Every named control placed in the window or one of its panels lies inside its parent, and its
/// caption fits.
void expectNothingCutOff(QWidget& window)
{
    int checked = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (parent != &window && !qobject_cast<SSPanel*>(parent) && parent->objectName() != QLatin1String("pnlRepay"))
            continue;
        ++checked;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(parent->rect().contains(w->geometry())) << "outside its parent";
        const QString caption = captionOf(w);
        if (caption.isEmpty())
            continue;
        const int indicator = qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QPushButton*>(w) ? 22 : 6;
        EXPECT_LE(w->fontMetrics().horizontalAdvance(caption) + indicator, w->width()) << caption.toStdString();
    }
    EXPECT_GT(checked, 0);
}

void grab(QWidget& widget, const char* name)
{
    const QString folder = qEnvironmentVariable("EQUIP_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

class CostRecordWindowLook : public CostRecordWindowTest {
protected:
    void SetUp() override
    {
        CostRecordWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
    }
};

TEST_F(CostRecordWindowLook, ListWindow)
{
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭 15톤")).insert();
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).kind(QStringLiteral("유류비")).price(1234567).insert();
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).repay(QStringLiteral("적용")).price(98000).remarks(QStringLiteral("타이어")).insert();
    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    list.parentWidget()->resize(1100, 560);
    QCoreApplication::processEvents();
    expectNothingCutOff(list);
    for (SSPanel* bar : list.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlTop"))))
        expectNothingCutOff(*bar);
    grab(*list.parentWidget(), "FrmProdInfo_Admin");
}

TEST_F(CostRecordWindowLook, EditWindow)
{
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).insert();
    const qint64 key = CostRecordBuilder(truck).price(125000).remarks(QStringLiteral("엔진 오일 교환")).insert();
    FrmProdInfo_Admin& list = openList();
    FrmProdInfo_Sub edit;
    edit.SetFormMode(UpdateModeEdit, &list, key);
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(edit);
    for (SSPanel* bar : edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlBar_"))))
        expectNothingCutOff(*bar);
    grab(edit, "FrmProdInfo_Sub");

    FrmProdInfo_Sub fresh;
    fresh.SetFormMode(UpdateModeNew, &list, 0);
    fresh.show();
    QCoreApplication::processEvents();
    for (SSPanel* bar : fresh.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlBar_"))))
        expectNothingCutOff(*bar);
    grab(fresh, "FrmProdInfo_Sub_new");
}

}  // namespace
