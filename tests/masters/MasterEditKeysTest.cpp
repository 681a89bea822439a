// The master edit windows as a user types into them: the client, site and user windows open with the
// focus in their first field, and in all four Tab from 우편번호 goes on to 주소 (the zip button is no stop, so a blank typed after Tab
// never starts a lookup).
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "MasterWindowFixture.h"
#include "masters/windows/FrmClient_Sub.h"
#include "masters/windows/FrmOffice_Sub.h"
#include "masters/windows/FrmSite_Sub.h"
#include "masters/windows/FrmUser_Sub.h"
#include "shell/EditDialog.h"
#include "support/ScriptedMessageService.h"

namespace {

struct EditWindowCase {
    const char* name;
    std::function<std::unique_ptr<EditDialog>()> make;
    int mode;
    int firstField;
    int zip;
    int address;
};

void PrintTo(const EditWindowCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class Window>
std::function<std::unique_ptr<EditDialog>()> maker()
{
    return [] { return std::unique_ptr<EditDialog>(new Window); };
}

class MasterEditKeys : public MasterWindowTest, public testing::WithParamInterface<EditWindowCase> {
protected:
    std::unique_ptr<EditDialog> open()
    {
        std::unique_ptr<EditDialog> d = GetParam().make();
        d->SetFormMode(GetParam().mode, nullptr, GetParam().mode == UpdateModeEdit ? 1 : 0);
        d->show();
        activate(*d);
        return d;
    }
    static bool focusIn(QWidget& d, int index)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && field(d, index)->isAncestorOf(focus);
    }
};

// The windows that open in their first field (the business place window opens on the record's own
// focus, not checked here).
class MasterEditFirstField : public MasterEditKeys {};

TEST_P(MasterEditFirstField, OpensInTheFirstField)
{
    auto d = open();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focusIn(*d, GetParam().firstField)) << (focus ? focus->objectName().toStdString() : "none");
}

TEST_P(MasterEditKeys, TabFromTheZipCodeGoesToTheAddressAndABlankStartsNoLookup)
{
    useFakeZipCodeWindow();
    auto d = open();
    type(*d, GetParam().zip, QStringLiteral("1350"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn(*d, GetParam().address));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" 1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(0, FakeZipCodeWindow::searches);
    EXPECT_TRUE(field(*d, GetParam().address)->Text().endsWith(QStringLiteral(" 1")));
    EXPECT_EQ(QStringLiteral("1350"), field(*d, GetParam().zip)->Text());
}

INSTANTIATE_TEST_SUITE_P(Windows, MasterEditKeys,
                         testing::Values(EditWindowCase{"Client", maker<FrmClient_Sub>(), UpdateModeNew, 13, 9, 10},
                                         EditWindowCase{"Site", maker<FrmSite_Sub>(), UpdateModeNew, 0, 5, 6},
                                         EditWindowCase{"User", maker<FrmUser_Sub>(), UpdateModeNew, 0, 10, 11},
                                         EditWindowCase{"Office", maker<FrmOffice_Sub>(), UpdateModeEdit, 0, 9, 10}),
                         [](const testing::TestParamInfo<EditWindowCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Windows, MasterEditFirstField,
                         testing::Values(EditWindowCase{"Client", maker<FrmClient_Sub>(), UpdateModeNew, 13, 9, 10},
                                         EditWindowCase{"Site", maker<FrmSite_Sub>(), UpdateModeNew, 0, 5, 6},
                                         EditWindowCase{"User", maker<FrmUser_Sub>(), UpdateModeNew, 0, 10, 11}),
                         [](const testing::TestParamInfo<EditWindowCase>& info) { return std::string(info.param.name); });

}  // namespace
