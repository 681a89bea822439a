// The GoogleTest main of every test executable: an offscreen QApplication (or one on the X screen of the
// real input method, for the cases that type through it), the Korean fonts, and for
// each test a fresh scripted message service and a strict dialog seam, so that no test can block.
#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/SettingsStore.h"
#include "ui/AppFonts.h"
#include "ui/DialogService.h"
#include "ui/ImeMode.h"
#include "support/RealInputMethod.h"
#include "support/ScriptedMessageService.h"
#include "support/TestSchema.h"

namespace {

ScriptedMessageService* g_current = nullptr;

class PerTestSeams : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        delete g_current;
        g_current = new ScriptedMessageService;
        setMessageService(g_current);
        DialogService::clearDrivers();
        DialogService::setUnexpectedDialogHandler([](QDialog& dialog) {
            ADD_FAILURE() << "a dialog was shown with no driver queued: " << dialog.objectName().toStdString();
            dialog.reject();
        });
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (DialogService::pendingDrivers() > 0)
            ADD_FAILURE() << DialogService::pendingDrivers() << " queued dialog driver(s) were never used";
        DialogService::clearDrivers();
    }
};

}  // namespace

ScriptedMessageService& testMessages()
{
    return *g_current;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RealInputMethod::prepare();
    PrepareInputMethod();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    AppFonts::install();
    // Nothing a test writes to the settings store may reach the user's own settings.
    QTemporaryDir settingsRoot;
    SettingsStore::setRoot(settingsRoot.path());
    RegisterTestSchema();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestSeams);
    g_current = new ScriptedMessageService;
    setMessageService(g_current);
    const int rc = RUN_ALL_TESTS();
    setMessageService(nullptr);
    delete g_current;
    return rc;
}
