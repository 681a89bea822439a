// The client-site windows and the business place dialog as a user sees them: no control sticks out of
// its bar or window, every caption fits its control, and the labels carry the house colours. With
// EQUIP_GRAB_DIR set, each window is also written there as a PNG to look at.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include "MastersFixture.h"
#include "support/WindowLook.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/OfficeRepo.h"
#include "masters/windows/AssignmentWindow.h"
#include "masters/windows/FrmOffice_Sub.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/FormStyle.h"

namespace {

using AssignmentRules::Side;
using WindowLook::expectNothingCutOff;
using WindowLook::grab;

// Gives both windows a list that mixes marked and unmarked rows: the client is paired with the
// visible site, while the hidden site stays unassigned.
class AssignmentOfficeLook : public MastersFixture {
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        g_bUseFormStyle = true;  // as the program starts
        client = ClientBuilder().name(QStringLiteral("대한건설(주)")).alias(QStringLiteral("대한")).insert();
        site = SiteBuilder().name(QStringLiteral("서울 역삼 현장")).insert();
        SiteBuilder().name(QStringLiteral("부산 정리 현장")).hidden().insert();
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the windows are not
        // measured against a list without its assigned row.
        ASSERT_EQ(1, ClientSiteRepo::assign(client, site));
    }
    void TearDown() override
    {
        // The flag is a global and outlives the test object, so it is put back for whatever runs
        // next in the same process.
        g_bUseFormStyle = false;
        MastersFixture::TearDown();
    }
    qint64 client = 0;
    qint64 site = 0;
};

TEST_F(AssignmentOfficeLook, AssignmentWindows)
{
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    for (Side side : {Side::ClientSites, Side::SiteClients}) {
        const AssignmentRules::Window& data = AssignmentRules::window(side);
        SCOPED_TRACE(data.name.toStdString());
        auto* window = new AssignmentWindow(side);
        QMdiSubWindow* sub = area.addSubWindow(window);
        window->show();
        sub->resize(900, 520);
        // InputData recognises the sender by its object name, so a bare widget with the right name
        // is enough to deliver a choice.
        QWidget search;
        search.setObjectName(data.searchWindow);
        window->InputData(&search, side == Side::ClientSites ? client : site, QStringLiteral("대한건설(주)"), QString());
        // Pending resize and layout events have to be handled before control positions are
        // measured.
        QCoreApplication::processEvents();
        // The client's window lists depot site 2 and both inserted sites, hidden one included,
        // which makes 3; the site's window lists client 2 and the inserted client, which makes 2.
        ASSERT_EQ(side == Side::ClientSites ? 3 : 2, window->spList().MaxRows());
        expectNothingCutOff(*window);
        for (int i = 0; i < 2; ++i)
            expectNothingCutOff(*window->findChild<SSPanel*>(QStringLiteral("pnlTop_%1").arg(i)));
        grab(*sub, data.name);
        sub->close();
    }
}

TEST_F(AssignmentOfficeLook, BusinessPlaceDialog)
{
    OfficeRow row = *OfficeRepo::byKey(1);
    row.office_name = QStringLiteral("대한건설 장비자재센터");
    row.office_serial = QStringLiteral("123-45-67891");
    row.office_addr1 = QStringLiteral("서울특별시 강남구 역삼동");
    // The dialog loads its record by key, so the longer texts must be stored before it opens in
    // edit mode for key 1.
    ASSERT_EQ(1, OfficeRepo::update(row));
    FrmOffice_Sub dialog;
    dialog.SetFormMode(UpdateModeEdit, nullptr, 1);
    dialog.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(dialog);
    for (SSPanel* bar :
         {dialog.findChild<SSPanel*>(QStringLiteral("pnlTop")), dialog.findChild<SSPanel*>(QStringLiteral("pnlBottom"))})
        expectNothingCutOff(*bar);
    const QList<SSPanel*> labels = dialog.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlLabel_")));
    // The count guards the loop below: if the name pattern matched nothing, the loop would pass
    // without checking a single label.
    ASSERT_EQ(13, labels.size());
    for (const SSPanel* label : labels) {
        SCOPED_TRACE(label->Caption().toStdString());
        EXPECT_FALSE(label->Caption().startsWith(QLatin1Char('*'))) << "no field is required";
        EXPECT_EQ(HouseColors::kLabelBack, label->BackColor());
        EXPECT_EQ(HouseColors::kLabelText, label->ForeColor());
    }
    grab(dialog, QStringLiteral("FrmOffice_Sub"));
}

}  // namespace
