// The client and site windows as a user sees them: no control sticks out of its bar or window, every
// caption fits its control, and the labels carry the house colours. With EQUIP_GRAB_DIR set, each
// window is also written there as a PNG to look at.
#include <QRegularExpression>

#include "MasterWindowFixture.h"
#include "support/WindowLook.h"
#include "masters/windows/FrmClient_Admin.h"
#include "masters/windows/FrmClient_Search.h"
#include "masters/windows/FrmClient_Sub.h"
#include "masters/windows/FrmSite_Admin.h"
#include "masters/windows/FrmSite_Search.h"
#include "masters/windows/FrmSite_Sub.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/FormStyle.h"

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::grab;

// Opens the list, edit and search windows of clients and sites with the form style switched on,
// and hands each to the shared look checks. SetUp enters one client and two sites, so that the
// tables have rows to show. Each test follows the same order: show the window, let the pending
// events run so that the layout settles, measure, and take the picture last. Measuring before the
// events have run would judge sizes that are not final.
class ClientSiteWindowLook : public MasterWindowTest {
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
        ClientBuilder().name(QStringLiteral("대한건설(주)")).alias(QStringLiteral("대한")).insert();
        SiteBuilder().name(QStringLiteral("서울 역삼 현장")).insert();
        SiteBuilder().name(QStringLiteral("부산 정리 현장")).hidden().insert();
    }
    void TearDown() override
    {
        // The flag is global and outlives the test, so it has to be put back or the next test
        // would start with the style on.
        g_bUseFormStyle = false;
        MasterWindowTest::TearDown();
    }

    /// The label panels: house colours, the required ones in their own text colour; the captions given.
    static void expectLabels(QWidget& edit, const QStringList& captions)
    {
        // Finds the labels by the start of their object names. They come in child order, so the
        // caption list given by the test must follow the order of the labels in the window.
        const QList<SSPanel*> labels = edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlLabel_")));
        QStringList found;
        for (const SSPanel* label : labels) {
            SCOPED_TRACE(label->Caption().toStdString());
            found << label->Caption();
            EXPECT_EQ(HouseColors::kLabelBack, label->BackColor());
            // The asterisk at the start of the caption is what marks a required field; other
            // captions have a space in its place so that the texts line up.
            EXPECT_EQ(label->Caption().startsWith(QLatin1Char('*')) ? HouseColors::kRequiredText : HouseColors::kLabelText,
                      label->ForeColor());
        }
        EXPECT_EQ(captions, found);
    }

    // Window is the list window's class, and name is what its picture is called. The list is a
    // dependent type here, which is why findChild needs the template keyword below.
    template <class Window>
    void expectListLooksFinished(const char* name)
    {
        auto& list = openList<Window>();
        // The size is set on the widget around the list, and the list follows when the events are
        // processed.
        list.parentWidget()->resize(900, 520);
        QCoreApplication::processEvents();
        expectNothingCutOff(list);
        // The two bars, pnlTop_0 and pnlTop_1, are each checked against their own bounds.
        for (int i = 0; i < 2; ++i)
            expectNothingCutOff(*list.template findChild<SSPanel*>(QStringLiteral("pnlTop_%1").arg(i)));
        grab(*list.parentWidget(), QString::fromLatin1(name));
    }
};

TEST_F(ClientSiteWindowLook, ListWindows)
{
    expectListLooksFinished<FrmClient_Admin>("FrmClient_Admin");
    expectListLooksFinished<FrmSite_Admin>("FrmSite_Admin");
}

TEST_F(ClientSiteWindowLook, ClientEditWindow)
{
    auto& list = openList<FrmClient_Admin>();
    FrmClient_Sub edit;
    // A new record with key 0 loads no client, so the window is measured with its boxes empty.
    edit.SetFormMode(UpdateModeNew, &list, 0);
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(edit);
    for (SSPanel* bar : edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlTop_"))))
        expectNothingCutOff(*bar);
    // Captions are compared exactly, padding spaces included. 상호명 is the only one with an
    // asterisk, in line with the name being the only required field.
    expectLabels(edit, {QStringLiteral(" 담당직원"), QStringLiteral("*상 호 명"), QStringLiteral(" 약    칭"),
                        QStringLiteral(" 사업장번호"), QStringLiteral(" 대표자명"), QStringLiteral(" 업    태"),
                        QStringLiteral(" 종    목"), QStringLiteral(" 전화번호1"), QStringLiteral(" 전화번호2"),
                        QStringLiteral(" 전화번호3"), QStringLiteral(" 팩    스"), QStringLiteral(" 우편번호"),
                        QStringLiteral(" 주    소"), QStringLiteral(" 상세주소"), QStringLiteral(" 비    고")});
    grab(edit, QStringLiteral("FrmClient_Sub"));
}

TEST_F(ClientSiteWindowLook, SiteEditWindow)
{
    auto& list = openList<FrmSite_Admin>();
    FrmSite_Sub edit;
    edit.SetFormMode(UpdateModeNew, &list, 0);
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(edit);
    expectNothingCutOff(*edit.findChild<SSPanel*>(QStringLiteral("pnlTop")));
    // A site has two required fields, code and name, and so two captions with an asterisk.
    expectLabels(edit, {QStringLiteral(" 담당직원"), QStringLiteral("*현장코드"), QStringLiteral("*현 장 명"),
                        QStringLiteral(" 본    부"), QStringLiteral(" 전화번호1"), QStringLiteral(" 전화번호2"),
                        QStringLiteral(" 전화번호3"), QStringLiteral(" 전화번호4"), QStringLiteral(" 전화번호5"),
                        QStringLiteral(" 팩    스"), QStringLiteral(" 우편번호"), QStringLiteral(" 주    소"),
                        QStringLiteral(" 상세주소"), QStringLiteral(" 소    장"), QStringLiteral(" 개 설 일"),
                        QStringLiteral(" 종 료 일"), QStringLiteral(" 비    고")});
    grab(edit, QStringLiteral("FrmSite_Sub"));
}

TEST_F(ClientSiteWindowLook, SearchWindows)
{
    FrmClient_Search clients;
    // No caller, no text and no site filter: the query in Refresh_Sheet is not narrowed. It runs
    // before show, so the sheet is already filled when the window is measured.
    clients.SetFormMode(nullptr, QString(), -2);
    clients.Refresh_Sheet();
    clients.show();
    FrmSite_Search sites;
    sites.SetFormMode(nullptr, QString());
    sites.Refresh_Sheet();
    sites.show();
    QCoreApplication::processEvents();
    // The two windows have different classes; the casts to their common base give the list a
    // single element type.
    for (SearchWindow* search : {static_cast<SearchWindow*>(&clients), static_cast<SearchWindow*>(&sites)}) {
        SCOPED_TRACE(search->objectName().toStdString());
        expectNothingCutOff(*search);
        expectNothingCutOff(*search->findChild<SSPanel*>(QStringLiteral("pnlTop")));
        grab(*search, search->objectName());
    }
}

}  // namespace
