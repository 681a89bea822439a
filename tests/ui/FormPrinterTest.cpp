/*
 * Drives SetFormPrinter against a faked printer list and stored settings, then reads back the
 * current printer name and the recorded message boxes. The current printer and the list source are
 * static state of FormPrinter, so the fixture sets both before a test and clears them afterwards.
 * The printer starts as Office-Laser, which lets a test tell a changed printer from an untouched
 * one.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "ui/FormPrinter.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

class FormPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        FormPrinter::setCurrentPrinterName(QStringLiteral("Office-Laser"));
        installPrinters({QStringLiteral("Office-Laser"), QStringLiteral("Voucher-Dot"), QStringLiteral("PDF")});
    }
    void TearDown() override
    {
        FormPrinter::setPrinterListSource({});
        FormPrinter::setCurrentPrinterName({});
    }
    void installPrinters(const QStringList& names)
    {
        // The list is captured by value because the source is called after this function has
        // returned, when a reference to the argument could dangle.
        FormPrinter::setPrinterListSource([names] { return names; });
    }

    TestProgramFolder folder;
};

TEST_F(FormPrinterTest, TheWindowsEntryChoosesThePrinter)
{
    // The entry name is the form key followed by _Printer, so the key FrmBill_Print reads
    // FrmBill_Print_Printer.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FrmBill_Print_Printer"), QStringLiteral("Voucher-Dot"));
    SetFormPrinter(QStringLiteral("FrmBill_Print"));
    EXPECT_EQ(QStringLiteral("Voucher-Dot"), FormPrinter::currentPrinterName());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FormPrinterTest, TheEmptyKeyReadsTheEntryPrinter)
{
    SaveSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("_Printer"), QStringLiteral("PDF"));
    SetFormPrinter(QString());
    EXPECT_EQ(QStringLiteral("PDF"), FormPrinter::currentPrinterName());
}

TEST_F(FormPrinterTest, NoMatchKeepsTheCurrentPrinter)
{
    // A stored name has to match exactly: voucher-dot does not select the installed Voucher-Dot.
    const struct {
        const char* name;
        const char* stored;  // nullptr: no entry (reads "0")
    } cases[] = {{"no_entry", nullptr}, {"unknown_printer", "Gone-Printer"}, {"other_case", "voucher-dot"}};
    for (const auto& c : cases) {
        // The cases share one entry name, so it is removed before each of them.
        DeleteSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("FrmX_Printer"));
        if (c.stored)
            SaveSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("FrmX_Printer"), QString::fromUtf8(c.stored));
        SetFormPrinter(QStringLiteral("FrmX"));
        EXPECT_EQ(QStringLiteral("Office-Laser"), FormPrinter::currentPrinterName()) << c.name;
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FormPrinterTest, NoInstalledPrinterShowsTheMessage)
{
    installPrinters({});
    // With no printers installed the message appears even though a printer is stored.
    SaveSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("_Printer"), QStringLiteral("PDF"));
    SetFormPrinter(QString());
    ASSERT_EQ(1u, testMessages().records().size());
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("연결된 프린트기가 없습니다. 프린트 연결 후 재시작 하세요."), box.text);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(MsgButtons::Ok, box.buttons);
    EXPECT_EQ(QStringLiteral("Office-Laser"), FormPrinter::currentPrinterName());
}

TEST_F(FormPrinterTest, AnUnreadablePrinterListShowsTheFailureAndKeepsThePrinter)
{
    // The return type is spelled out because a lambda that only throws would deduce void, which
    // does not fit the source.
    FormPrinter::setPrinterListSource([]() -> QStringList { throw AppError(482, "프린터 오류"); });
    SetFormPrinter(QString());
    ASSERT_EQ(1u, testMessages().records().size());
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."), box.text);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(QStringLiteral("Office-Laser"), FormPrinter::currentPrinterName());
}

}  // namespace
