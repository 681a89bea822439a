// The site list and edit windows: hidden sites on request and in red, the name filter and order, the
// delete guards and the built-in sites; the edit window's automatic code with its kept setting, the
// checks in their order, codes unique over every business place, the exhausted series, the continued
// entry and the voucher dialog as caller.
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <map>

#include "MasterWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "core/SettingsStore.h"
#include "core/WaitNotice.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmSite_Admin.h"
#include "masters/windows/FrmSite_Sub.h"
#include "masters/windows/frmZipcode.h"
#include "shell/EditDialog.h"
#include "support/Readiness.h"
#include "support/RealInputMethod.h"
#include "SiteTypingFixture.h"
#include "support/builders/PostDatabaseBuilder.h"
#include "support/ScriptedMessageService.h"
#include "support/ShownFloatMessages.h"
#include "support/StampedKeys.h"
#include "support/TypeAhead.h"
#include "support/UserInput.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"
#include "ui/FrmFloatMsg.h"

namespace {

enum SiteField { EmpName, Name, HeadOffice, Tel1, Fax, Zip, Address, Detail, Captain, Serial, Tel2, Tel3, Tel4, Tel5 };

const QString kInUse = QStringLiteral("해당 데이터가 「%1」에서 사용중이기 때문에 삭제할 수 없습니다.");
const QString kBuiltIn = QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요.");
const QString kDuplicate = QStringLiteral("중복된 현장코드가 존재합니다.");
const QString kAutoQuestion =
    QStringLiteral("현장코드가 자동으로 설정되어 있습니다. 기존의 현장코드가 변경됩니다.\r\n저장하시겠습니까?");

class SiteWindowTest : public MasterWindowTest {
protected:
    static qint64 site(const QString& name, const QString& serial = {}, bool hidden = false, qint64 office = 1)
    {
        SiteBuilder builder;
        builder.name(name).hidden(hidden).office(office);
        if (!serial.isEmpty())
            builder.serial(serial);
        return builder.insert();
    }

    static QString autoSetting()
    {
        return GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMSITE_SUB_CHKSERIAL"), QStringLiteral("none"));
    }

    /// An edit window opened by a caller, shown and active, as the caller's modal call shows it.
    static std::unique_ptr<FrmSite_Sub> openEdit(QWidget* caller, qint32 mode, qint64 code = 0, const QString& name = {})
    {
        auto edit = std::make_unique<FrmSite_Sub>();
        edit->SetFormMode(mode, caller, code, name);
        edit->show();
        activate(*edit);
        return edit;
    }

    static QCheckBox* box(QWidget& w, const char* name) { return w.findChild<QCheckBox*>(QString::fromLatin1(name)); }

    static bool hasFocus(DUText* text)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == text || focus->parentWidget() == text);
    }

    /// The text colour of a grid row.
    static quint32 rowColour(const SpreadGrid& grid, int row)
    {
        const CellStyle style = grid.sheet().style(2, row);
        return style.foreColor.gen ? style.foreColor.value : 0;
    }
};

TEST_F(SiteWindowTest, ListShowsHiddenSitesOnlyOnRequestInRedAndSortsByName)
{
    const qint64 busan = site(QStringLiteral("부산현장"));
    const qint64 closed = site(QStringLiteral("가평현장"), {}, true);
    const qint64 seoul = site(QStringLiteral("서울현장"));
    site(QStringLiteral("다른곳"), {}, false, 2);
    exec(QStringLiteral("UPDATE site SET site_headoffice = '서울본부', site_addr2 = '101호' WHERE site_code = ?"), {busan});

    auto& list = openList<FrmSite_Admin>();
    SpreadGrid& grid = list.spList();
    EXPECT_EQ(QList<qint64>({busan, seoul, 2}), keys(grid)) << "by name; hidden, built-in 1 and other business places left out";
    EXPECT_EQ(QStringLiteral("현장 관리"), list.windowTitle());
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(6)) << "상세주소 is kept but not shown";
    EXPECT_EQ(QStringLiteral("101호"), grid.sheet().text(7, 1));
    EXPECT_EQ(QStringLiteral("서울본부"), grid.sheet().text(3, 1));

    auto* hidden = box(list, "chkHidden");
    ASSERT_NE(nullptr, hidden);
    EXPECT_FALSE(hidden->isChecked());
    hidden->setChecked(true);
    EXPECT_EQ(3, grid.MaxRows()) << "the box takes effect at the next query";
    press(list, Qt::Key_F5);
    EXPECT_EQ(QList<qint64>({closed, busan, seoul, 2}), keys(grid));
    EXPECT_EQ(255u, rowColour(grid, 1));
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(0u, rowColour(grid, r)) << "row " << r;

    // The name filter reads the name alone, not the division.
    auto* filter = list.findChild<DUText*>(QStringLiteral("txtSelect"));
    filter->setText(QStringLiteral("서울"));
    press(list, Qt::Key_F5);
    EXPECT_EQ(QList<qint64>({seoul}), keys(grid));
    EXPECT_EQ(0u, rowColour(grid, 1)) << "a row that showed a hidden site before is black again";
}

TEST_F(SiteWindowTest, SiteSavedAsHiddenStaysInTheListInRedUntilTheNextQuery)
{
    const qint64 seoul = site(QStringLiteral("서울현장"));
    auto& list = openList<FrmSite_Admin>();
    SpreadGrid& grid = list.spList();
    grid.SetActiveCell(3, rowOf(grid, seoul));

    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("등록 - 『수정』"), d.windowTitle());
        box(d, "chkHidden")->setChecked(true);
        static_cast<EditDialog&>(d).Save();
    });
    press(list, Qt::Key_Return);
    EXPECT_EQ(QList<qint64>({seoul, 2}), keys(grid));
    const int row = rowOf(grid, seoul);
    EXPECT_EQ(255u, rowColour(grid, row));
    EXPECT_EQ(row, grid.ActiveRow());
    EXPECT_EQ(3, grid.ActiveCol()) << "the active column stays";

    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_TRUE(box(d, "chkHidden")->isChecked());
        box(d, "chkHidden")->setChecked(false);
        static_cast<EditDialog&>(d).Save();
    });
    press(list, Qt::Key_Return);
    EXPECT_EQ(0u, rowColour(grid, row)) << "managed again, black at once";

    SiteRow hiddenAgain = *SiteRepo::byKey(seoul);
    hiddenAgain.hidden = 1;
    ASSERT_EQ(SiteRepo::SaveResult::Saved, SiteRepo::update(hiddenAgain, false));
    press(list, Qt::Key_F5);
    EXPECT_EQ(QList<qint64>({2}), keys(grid));
}

struct GuardCase {
    const char* name;
    const char* label;
};

class SiteDeleteGuards : public SiteWindowTest, public testing::WithParamInterface<GuardCase> {
protected:
    void use(qint64 key)
    {
        const std::string name = GetParam().name;
        const qint64 client = ClientBuilder().insert();
        if (name == "Assignment")
            ASSERT_EQ(1, ClientSiteRepo::assign(client, key));
        else if (name == "OlderTableSending")
            exec(QStringLiteral("INSERT INTO house (house_out_site_code) VALUES (?)"), {key});
        else if (name == "OlderTableReceiving")
            exec(QStringLiteral("INSERT INTO house (house_in_site_code) VALUES (?)"), {key});
        else if (name == "MovementSending")
            MovementBuilder(1).from(key, client).to(2, 7).insert();
        else if (name == "MovementReceiving")
            MovementBuilder(1).from(1, 1).to(key, client).insert();
        else if (name == "GoodsRegister")
            exec(QStringLiteral("INSERT INTO product_info (site_code) VALUES (?)"), {key});
        else if (name == "MovementLogSending")
            exec(QStringLiteral("INSERT INTO product_move_log (pmove_out_site) VALUES (?)"), {key});
        else
            FAIL() << name;
    }
};

TEST_P(SiteDeleteGuards, SiteInUseIsNotDeleted)
{
    const qint64 key = site(QStringLiteral("사용중"));
    use(key);
    auto& list = openList<FrmSite_Admin>();
    list.spList().SetActiveCell(2, rowOf(list.spList(), key));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({kInUse.arg(QString::fromUtf8(GetParam().label))}), testMessages().boxTexts());
    EXPECT_TRUE(SiteRepo::byKey(key));
}

INSTANTIATE_TEST_SUITE_P(Tables, SiteDeleteGuards,
                         testing::Values(GuardCase{"Assignment", "거래처-현장"}, GuardCase{"OlderTableSending", "입출고"},
                                         GuardCase{"OlderTableReceiving", "입출고"}, GuardCase{"MovementSending", "물품이동"},
                                         GuardCase{"MovementReceiving", "물품이동"}, GuardCase{"GoodsRegister", "물품정보"},
                                         GuardCase{"MovementLogSending", "물품이동"}),
                         [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(SiteWindowTest, DepotIsRefusedAfterTheGuardsAndAFreeSiteGoesAfterYes)
{
    const qint64 free = site(QStringLiteral("삭제대상"));
    // A new database assigns the depot's client to site 2; without that reference only the built-in
    // refusal stands.
    ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
    auto& list = openList<FrmSite_Admin>();
    SpreadGrid& grid = list.spList();

    grid.SetActiveCell(2, rowOf(grid, 2));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({kBuiltIn}), testMessages().boxTexts());

    testMessages().clear();
    ASSERT_EQ(1, ClientSiteRepo::assign(2, 2));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({kInUse.arg(QStringLiteral("거래처-현장"))}), testMessages().boxTexts());
    EXPECT_TRUE(SiteRepo::byKey(2));

    testMessages().clear();
    testMessages().answer(vbYes);
    grid.SetActiveCell(2, rowOf(grid, free));
    press(list, Qt::Key_F4);
    EXPECT_FALSE(SiteRepo::byKey(free));
    EXPECT_EQ(QList<qint64>({2}), keys(grid));
}

TEST_F(SiteWindowTest, DepotIsEditedLikeAnySite)
{
    auto& list = openList<FrmSite_Admin>();
    list.spList().SetActiveCell(2, rowOf(list.spList(), 2));
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("중기사업소"), field(d, Name)->Text());
        field(d, Captain)->setText(QStringLiteral("박소장"));
        EXPECT_EQ(SaveOutcome::Saved, static_cast<EditDialog&>(d).Save());
    });
    press(list, Qt::Key_Return);
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
    EXPECT_EQ(QStringLiteral("박소장"), SiteRepo::byKey(2)->site_captain);
    EXPECT_EQ(QStringLiteral("박소장"), list.spList().sheet().text(9, rowOf(list.spList(), 2)));
}

TEST_F(SiteWindowTest, AutomaticCodeIsDrawnAtTheSaveAndItsBoxStateIsKept)
{
    site(QStringLiteral("기존"), QStringLiteral("0000000041"));
    site(QStringLiteral("문자코드"), QStringLiteral("A12"));
    auto& list = openList<FrmSite_Admin>();

    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("등록 - 『신규등록』"), d.windowTitle());
        EXPECT_TRUE(box(d, "chkAuto")->isChecked()) << "ticked by default";
        EXPECT_FALSE(field(d, Serial)->isEnabled());
        box(d, "chkCun")->setChecked(false);
        activate(d);
        type(d, Name, QStringLiteral("새현장"));
        press(d, Qt::Key_F2);
    });
    press(list, Qt::Key_F2);
    const qint64 added = list.spList().sheet().text(1, list.spList().MaxRows()).toLongLong();
    EXPECT_EQ(QStringLiteral("0000000042"), SiteRepo::byKey(added)->site_serial);
    EXPECT_EQ(QStringLiteral("1"), autoSetting());

    // Opening a site for editing unticks 자동, and the next new site starts unticked.
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_FALSE(box(d, "chkAuto")->isChecked());
        EXPECT_TRUE(field(d, Serial)->isEnabled());
        EXPECT_EQ(QStringLiteral("0000000042"), field(d, Serial)->Text());
        d.reject();
    });
    press(list, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("0"), autoSetting());
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_FALSE(box(d, "chkAuto")->isChecked());
        EXPECT_TRUE(field(d, Serial)->isEnabled());
        d.reject();
    });
    press(list, Qt::Key_F2);
}

TEST_F(SiteWindowTest, ChecksRunInTheirOrderAndFocusTheirField)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMSITE_SUB_CHKSERIAL"), QStringLiteral("0"));
    auto edit = openEdit(nullptr, UpdateModeNew);
    ASSERT_FALSE(box(*edit, "chkAuto")->isChecked());
    EXPECT_TRUE(hasFocus(field(*edit, EmpName))) << "the window opens in its first field";

    press(*edit, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("[현장코드]은(는) 필수 입력 사항입니다."), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("필수입력"), testMessages().lastBox().title);
    EXPECT_TRUE(hasFocus(field(*edit, Serial)));

    type(*edit, Serial, QStringLiteral("S-1"));  // a short code with letters is a code like any other
    press(*edit, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("[현장명]은(는) 필수 입력 사항입니다."), testMessages().lastBox().text);
    EXPECT_TRUE(hasFocus(field(*edit, Name)));

    // Ticking and unticking 자동 empties the code again.
    box(*edit, "chkAuto")->setChecked(true);
    box(*edit, "chkAuto")->setChecked(false);
    EXPECT_EQ(QString(), field(*edit, Serial)->Text());
    type(*edit, Name, QStringLiteral("현장"));
    press(*edit, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("[현장코드]은(는) 필수 입력 사항입니다."), testMessages().lastBox().text);

    type(*edit, Serial, QStringLiteral("S-1"));
    press(*edit, Qt::Key_F2);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(QStringLiteral("S-1"), SiteRepo::byKey(edit->RecordKey())->site_serial);
}

TEST_F(SiteWindowTest, CodeOfAnotherSiteOfAnyBusinessPlaceIsRefused)
{
    site(QStringLiteral("다른 사업장"), QStringLiteral("0000000007"), false, 2);
    const qint64 own = site(QStringLiteral("우리현장"), QStringLiteral("0000000008"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMSITE_SUB_CHKSERIAL"), QStringLiteral("0"));

    struct Case {
        const char* name;
        qint32 mode;
        qint64 key;
        const char* code;
        bool saved;
    };
    const Case cases[] = {
        {"new site with another business place's code", UpdateModeNew, 0, "0000000007", false},
        {"edited site taking another site's code", UpdateModeEdit, own, "0000000007", false},
        {"edited site keeping its own code", UpdateModeEdit, own, "0000000008", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        auto edit = openEdit(nullptr, c.mode, c.key);
        field(*edit, Serial)->setText(QString::fromLatin1(c.code));
        if (c.mode == UpdateModeNew)
            field(*edit, Name)->setText(QStringLiteral("새현장"));
        const SaveOutcome outcome = edit->Save();
        EXPECT_EQ(c.saved ? SaveOutcome::Saved : SaveOutcome::Cancelled, outcome);
        if (!c.saved) {
            EXPECT_EQ(QStringList({kDuplicate}), testMessages().boxTexts());
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
            EXPECT_TRUE(hasFocus(field(*edit, Serial)));
            EXPECT_TRUE(edit->isVisible());
        }
    }
    EXPECT_EQ(QStringLiteral("0000000008"), SiteRepo::byKey(own)->site_serial);
    EXPECT_EQ(2, SiteRepo::list(1, QString(), true).size()) << "no new site was stored";
}

TEST_F(SiteWindowTest, EditWithAutomaticCodeAsksFirstAndDrawsTheNextCode)
{
    const qint64 own = site(QStringLiteral("우리현장"), QStringLiteral("0000000008"));
    auto edit = openEdit(nullptr, UpdateModeEdit, own);
    box(*edit, "chkAuto")->setChecked(true);
    EXPECT_EQ(QString(), field(*edit, Serial)->Text());

    testMessages().answer(vbNo);
    EXPECT_EQ(SaveOutcome::Cancelled, edit->Save());
    const ScriptedMessageService::Record question = testMessages().lastBox();
    EXPECT_EQ(kAutoQuestion, question.text);
    EXPECT_EQ(MsgButtons::YesNo, question.buttons);
    EXPECT_EQ(vbNo, question.defaultAnswer);
    EXPECT_TRUE(box(*edit, "chkAuto")->isChecked());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(QStringLiteral("0000000008"), SiteRepo::byKey(own)->site_serial);

    testMessages().answer(vbYes);
    EXPECT_EQ(SaveOutcome::Saved, edit->Save());
    EXPECT_EQ(QStringLiteral("0000000009"), SiteRepo::byKey(own)->site_serial) << "the old code counts in the series";
}

TEST_F(SiteWindowTest, FullSeriesStopsTheSaveWithNothingStored)
{
    site(QStringLiteral("마지막"), QStringLiteral("9999999999"));
    auto edit = openEdit(nullptr, UpdateModeNew);
    ASSERT_TRUE(box(*edit, "chkAuto")->isChecked());
    type(*edit, Name, QStringLiteral("넘침"));
    press(*edit, Qt::Key_F2);
    EXPECT_EQ(QStringList({QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(site.site_serial)")}),
              testMessages().boxTexts());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(2, SiteRepo::list(1, QString(), true).size()) << "no site stored with an empty code";
}

/// The user at the window of a save that waits for another PC: stops waiting at once.
class StopWaiting final : public WaitNotice {
public:
    bool waiting(qint64) override
    {
        ++told;
        return false;
    }
    void over() override {}
    int told = 0;
};

// A save that meets another PC's save and that the user stops waiting for: nothing is stored, the user is
// told so, and the window stays open with what was typed; the next save, once the other PC is done,
// stores it.
TEST_F(SiteWindowTest, ASaveStoppedWhileItWaitsForAnotherPcKeepsWhatWasTyped)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMSITE_SUB_CHKSERIAL"), QStringLiteral("0"));
    auto edit = openEdit(nullptr, UpdateModeNew);
    type(*edit, Serial, QStringLiteral("W-1"));
    type(*edit, Name, QStringLiteral("대기 현장"));
    StopWaiting notice;
    WaitNotice* const previous = setWaitNotice(&notice);
    {
        OtherPc other(dbPath());
        other.exec("BEGIN IMMEDIATE");
        press(*edit, Qt::Key_F2);
        other.exec("ROLLBACK");
    }
    EXPECT_GT(notice.told, 0);
    ASSERT_FALSE(testMessages().records().empty());
    EXPECT_TRUE(testMessages().boxTexts().front().contains(QStringLiteral("저장을 그만두었습니다")))
        << qPrintable(testMessages().boxTexts().join(QLatin1Char('|')));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(QStringLiteral("W-1"), field(*edit, Serial)->Text());
    EXPECT_EQ(QStringLiteral("대기 현장"), field(*edit, Name)->Text());
    EXPECT_EQ(0, DBGetCount(QStringLiteral("site"), QStringLiteral("site_name = ?"), {QStringLiteral("대기 현장")}));

    testMessages().clear();
    press(*edit, Qt::Key_F2);
    setWaitNotice(previous);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("site"), QStringLiteral("site_name = ?"), {QStringLiteral("대기 현장")}));
}

TEST_F(SiteWindowTest, ContinuedEntryKeepsDatesAndHiddenAndDrawsAFreshCode)
{
    auto& list = openList<FrmSite_Admin>();
    DialogService::pushDriver([&](QDialog& d) {
        auto& edit = static_cast<EditDialog&>(d);
        activate(d);
        auto* open = d.findChild<DUDateAdv*>(QStringLiteral("mbOpen"));
        auto* close = d.findChild<DUDateAdv*>(QStringLiteral("mbClose"));
        open->setText(QStringLiteral("2024-05-01"));
        close->setText(QStringLiteral("2024-04-01"));  // before the opening: stored as entered
        box(d, "chkHidden")->setChecked(true);
        for (const char* name : {"첫현장", "둘현장"}) {
            type(d, EmpName, QStringLiteral("김 담당"));
            type(d, Name, QString::fromUtf8(name));
            d.findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->setPlainText(QStringLiteral("메모"));
            EXPECT_EQ(SaveOutcome::Saved, edit.Save());
            EXPECT_EQ(QString(), field(d, Name)->Text());
            EXPECT_EQ(QString(), d.findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->toPlainText());
            EXPECT_EQ(QStringLiteral("2024-05-01"), open->Text());
            EXPECT_TRUE(box(d, "chkHidden")->isChecked());
            EXPECT_TRUE(hasFocus(field(d, EmpName)));
        }
        d.reject();
    });
    press(list, Qt::Key_F2);
    const SpreadGrid& grid = list.spList();
    ASSERT_EQ(3, grid.MaxRows());
    EXPECT_EQ(255u, rowColour(grid, 2));
    EXPECT_EQ(255u, rowColour(grid, 3));
    const SiteRow first = *SiteRepo::byKey(grid.sheet().text(1, 2).toLongLong());
    const SiteRow second = *SiteRepo::byKey(grid.sheet().text(1, 3).toLongLong());
    EXPECT_EQ(QStringLiteral("0000000001"), first.site_serial);
    EXPECT_EQ(QStringLiteral("0000000002"), second.site_serial);
    EXPECT_EQ(QStringLiteral("2024-05-01"), second.site_opendate);
    EXPECT_EQ(QStringLiteral("2024-04-01"), second.site_closedate);
    EXPECT_EQ(QStringLiteral("김 담당"), second.site_empname);
    EXPECT_EQ(1, second.hidden);
    EXPECT_EQ(QStringLiteral("메모"), second.site_bigo);
}

// Sites registered one after another without a pause: the keys typed right after F2, while "자료가
// 저장되었습니다." shows, reach the cleared dialog in order, so each site is stored with its own name.
TEST_F(SiteWindowTest, SitesTypedAheadOfTheSavedMessageAreEachStored)
{
    auto& list = openList<FrmSite_Admin>();
    const ShownFloatMessages shown(40);
    TypeAhead keyboard;
    bool closed = false;
    DialogService::pushDriver([&](QDialog& d) {
        Activate(d);
        ASSERT_TRUE(box(d, "chkCun")->isChecked());
        ASSERT_TRUE(hasFocus(field(d, EmpName)));
        // From the person in charge over 숨김 and 자동 (the code box is closed) to the name.
        keyboard.text(QStringLiteral("김\t\t\t첫현장")).key(Qt::Key_F2);
        keyboard.text(QStringLiteral("이\t\t\t둘현장")).key(Qt::Key_F2).key(Qt::Key_Escape);
        keyboard.type();
        closed = Readiness::until([&] { return keyboard.done() && !d.isVisible(); });
    });
    press(list, Qt::Key_F2);
    EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";
    EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    QStringList stored;
    for (const char* name : {"첫현장", "둘현장"}) {
        for (const SiteRow& site : SiteRepo::list(1, QString::fromUtf8(name), true))
            stored << site.site_name + QLatin1Char('/') + site.site_empname;
    }
    EXPECT_EQ((QStringList{QStringLiteral("첫현장/김"), QStringLiteral("둘현장/이")}), stored);
}

/// The sites stored under the given names, as "name/person in charge/hidden".
QStringList storedSites(const QStringList& names)
{
    QStringList stored;
    for (const QString& name : names) {
        for (const SiteRow& site : SiteRepo::list(1, name, true))
            stored << QStringLiteral("%1/%2/%3").arg(site.site_name, site.site_empname).arg(site.hidden);
    }
    return stored;
}

// From the person in charge, Enter goes on to the name over 숨김 and 자동 (the code box is closed), in one
// move: what the clerk types on without a pause lands in the name, typed plainly or through the input
// method, and the space between its words ticks nothing.
TEST_F(SiteWindowTest, EnterFromThePersonInChargeGoesOverTheTicksToTheName)
{
    auto& list = openList<FrmSite_Admin>();
    const QStringList names{QStringLiteral("대구 교량 현장"), QStringLiteral("광주 공장")};
    for (const bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "through the input method" : "plain keys");
        testMessages().clear();
        const ShownFloatMessages shown(40);
        TypeAhead keyboard;
        if (inputMethod)
            keyboard.throughInputMethod();
        bool closed = false;
        DialogService::pushDriver([&](QDialog& d) {
            Activate(d);
            ASSERT_TRUE(hasFocus(field(d, EmpName)));
            keyboard.text(QStringLiteral("김\n대구 교량 현장")).key(Qt::Key_F2);
            keyboard.text(QStringLiteral("이\n광주 공장")).key(Qt::Key_F2).key(Qt::Key_Escape);
            keyboard.type();
            closed = Readiness::until([&] { return keyboard.done() && !d.isVisible(); });
        });
        press(list, Qt::Key_F2);
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";
        EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ((QStringList{QStringLiteral("대구 교량 현장/김/0"), QStringLiteral("광주 공장/이/0")}), storedSites(names));
        exec(QStringLiteral("DELETE FROM site WHERE site_name IN (?, ?)"), {names[0], names[1]});
    }
}

TEST_F(SiteWindowTest, UntouchedDatesStayEmptyAndAnOpenedSiteShowsWhatIsStored)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMSITE_SUB_CHKSERIAL"), QStringLiteral("0"));
    auto edit = openEdit(nullptr, UpdateModeNew);
    type(*edit, Serial, QStringLiteral("X-9"));
    type(*edit, Name, QStringLiteral("날짜없음"));
    type(*edit, Zip, QStringLiteral("12345"));
    type(*edit, Address, QStringLiteral("주소"));
    ASSERT_EQ(SaveOutcome::Saved, edit->Save());
    const qint64 key = edit->RecordKey();
    EXPECT_EQ(QString(), SiteRepo::byKey(key)->site_opendate);
    EXPECT_EQ(QString(), SiteRepo::byKey(key)->site_closedate);
    exec(QStringLiteral("UPDATE site SET site_opendate = 'not a date', hidden = 1 WHERE site_code = ?"), {key});

    auto opened = openEdit(nullptr, UpdateModeEdit, key);
    EXPECT_EQ(QStringLiteral("X-9"), field(*opened, Serial)->Text());
    EXPECT_EQ(QStringLiteral("12345"), field(*opened, Zip)->Text());
    EXPECT_EQ(QStringLiteral("주소"), field(*opened, Address)->Text()) << "the zip code is filled before the address";
    EXPECT_EQ(QString(), opened->findChild<DUDateAdv*>(QStringLiteral("mbOpen"))->Text());
    EXPECT_TRUE(box(*opened, "chkHidden")->isChecked());
}

TEST_F(SiteWindowTest, VoucherDialogGetsTheTypedNameAndTheSavedSite)
{
    struct Case {
        const char* caller;
        bool answered;
    };
    const Case cases[] = {{"FrmBill_Sub", true}, {"FRMBILL_SUB", true}, {"FrmProdMove_Sub", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        FakeEntryWindow caller(QString::fromLatin1(c.caller));
        auto edit = openEdit(&caller, UpdateModeNew, 0, QStringLiteral("입력한현장"));
        EXPECT_FALSE(box(*edit, "chkCun")->isVisibleTo(edit.get()));
        EXPECT_EQ(c.answered ? QStringLiteral("입력한현장") : QString(), field(*edit, Name)->Text());
        field(*edit, Name)->setText(QStringLiteral("입력한현장"));
        ASSERT_EQ(SaveOutcome::Saved, edit->Save());
        if (c.answered) {
            ASSERT_EQ(1, caller.answers.size());
            EXPECT_EQ(QStringLiteral("FrmSite_Sub"), caller.answers[0].from);
            EXPECT_EQ(edit->RecordKey(), caller.answers[0].code);
            EXPECT_EQ(QStringLiteral("입력한현장"), caller.answers[0].name);
        } else {
            EXPECT_TRUE(caller.answers.empty());
        }
    }
}

TEST_F(SiteWindowTest, EnterInTheZipBoxStaysThereAndLooksUpOnlyWithoutAnAddress)
{
    useFakeZipCodeWindow();
    auto edit = openEdit(nullptr, UpdateModeNew);
    type(*edit, Zip, QStringLiteral("135080"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("135-080"), field(*edit, Zip)->Text());
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), field(*edit, Address)->Text());
    EXPECT_TRUE(hasFocus(field(*edit, Detail)));

    field(*edit, Zip)->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(1, FakeZipCodeWindow::searches);
    EXPECT_TRUE(hasFocus(field(*edit, Zip))) << "Enter is swallowed in the zip box";
}

// The same through the real Korean input method (ibus-hangul, 2-set keys sent through the X server).
// A list row opened with Enter while the clerk types on: the edit window of the stored site takes only
// the keys pressed once the clerk has seen it, so that no key typed blind changes the site (an Esc typed
// ahead does not close it; Esc pressed once it shows is the clerk's own, at once, and closes it). The
// window of a new site, opened with F2, takes the keys typed right after F2: the clerk who asks for a new
// record types it at once.
TEST_F(SiteWindowTest, AStoredSitesWindowTakesOnlyKeysPressedOnceTheClerkLooks)
{
    const qint64 seoul = site(QStringLiteral("서울현장"));
    auto& list = openList<FrmSite_Admin>();
    SpreadGrid& grid = list.spList();
    grid.SetActiveCell(3, rowOf(grid, seoul));
    grid.SetFocus();
    StampedKeys::expectOnlyKeysPressedAfterItShowedAct([&] { press(list, Qt::Key_Return); }, Qt::Key_Escape, QString(),
                                                       StampedKeys::closed, true);

    bool typedAheadClosed = false;
    const quint32 typedAhead = StampedKeys::now();
    StampedKeys::waitMs(5);
    DialogService::pushDriver([&](QDialog& d) {
        Activate(d);
        StampedKeys::waitMs(5);
        StampedKeys::press(Qt::Key_Escape, QString(), typedAhead);
        typedAheadClosed = !d.isVisible();
    });
    press(list, Qt::Key_F2);
    EXPECT_TRUE(typedAheadClosed) << "the new site's window dropped a key typed right after F2";
}

class SiteWindowRealImeTest : public SiteTyping<SiteWindowTest> {
protected:
    const QStringList m_typedSites{QStringLiteral("대구 교량 현장/김/0"), QStringLiteral("광주 공장/이/0")};
};

TEST_F(SiteWindowRealImeTest, EnterFromThePersonInChargeGoesOverTheTicksToTheName)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    // 김 Enter 대구 교량 현장 F2, 이 Enter 광주 공장 F2, Esc.
    const QStringList keys = RealInputMethod::keys({"rla", "Return", "eorn", "space", "ryfid", "space", "guswkd", "F2", "dl",
                                                    "Return", "rhkdwn", "space", "rhdwkd", "F2", "Escape"});
    for (const int delayMs : {150, 50, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<QProcess> typing;
        const QStringList stored = sitesTyped([&](QDialog&) {
            typing = RealInputMethod::type(keys, delayMs);
            EXPECT_TRUE(QTest::qWaitFor([&] { return typing->state() == QProcess::NotRunning; }, 30000));
        });
        EXPECT_EQ(m_typedSites, stored);
    }
}

// The same while the program is late: its thread is held as the dialog opens and each time the focus
// enters a box (after Enter, and in the save that F2 runs), while the keys after are typed, so that it
// finds them all waiting when it goes on. The parts end in the middle of the first syllable after each
// Enter and F2 (ㄷ of 대구, ㅇ of 이, 과 of 광주): what the program does as it moves on does not break
// the syllable the input method is composing, and every name is stored whole.
TEST_F(SiteWindowRealImeTest, KeysTypedWhileTheProgramIsHeldAtEachMoveAreStoredWhole)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    using RealInputMethod::keys;
    const QList<QStringList> parts{keys({"rla", "Return", "e"}), keys({"orn", "space", "ryfid", "space", "guswkd", "F2", "d"}),
                                   keys({"l", "Return", "rhk"}), keys({"dwn", "space", "rhdwkd", "F2", "Escape"})};
    for (const int delayMs : {15, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<RealInputMethod::HeldTyping> typing;
        const QStringList stored = sitesTyped([&](QDialog& d) {
            typing = std::make_unique<RealInputMethod::HeldTyping>(parts, delayMs, RealInputMethod::focusEntersTextBoxOf(d));
            typing->start();
        });
        EXPECT_TRUE(typing->done()) << typing->failure().toStdString();
        EXPECT_EQ(m_typedSites, stored);
    }
}

// A town name that two zip codes hold, typed into the zip box with the detail address right behind it while
// the program is held: the zip-code list that Enter opens takes none of the keys typed ahead of it. The
// detail and Enter typed ahead neither move its row nor choose; Down and Enter pressed after a pause once
// it shows take the second row, and the detail typed again once the focus is in the detail box lands
// there, as the same choice does on an idle computer.
TEST_F(SiteWindowRealImeTest, TheZipCodeListTakesOnlyKeysPressedAfterItShowed)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    PostDatabaseBuilder()
        .row(QStringLiteral("135080"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼동"))
        .row(QStringLiteral("135081"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼1동"))
        .write(folder().filePath(QStringLiteral("DBS/dbPost.mdb")));
    RegisterZipCodeWindow();
    using RealInputMethod::keys;
    // 역삼 Enter 123 Enter typed at once; a pause and Down Enter on seeing the list; 123 in the detail box.
    const QList<QStringList> parts{keys({"durtka", "Return", "123", "Return"}),
                                   QStringList{RealInputMethod::kPause} + keys({"Down", "Return"}), keys({"123"})};
    for (const int delayMs : {15, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        testMessages().clear();
        const std::unique_ptr<FrmSite_Sub> edit = openEdit(nullptr, UpdateModeNew);
        QPointer<DUText> detail = field(*edit, Detail);
        field(*edit, Zip)->setFocus();
        ASSERT_TRUE(Readiness::until([&] { return hasFocus(field(*edit, Zip)); }));
        bool listClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(listClosed);
        int listsShown = 0;
        // Held as the list becomes the active window, then as the detail box takes the focus after it.
        RealInputMethod::HeldTyping typing(parts, delayMs, [&listsShown, detail](QObject* watched, QEvent* event) {
            if (event->type() == QEvent::WindowActivate && watched->objectName() == QLatin1String("frmZipcode"))
                return ++listsShown == 1;
            const auto* widget = qobject_cast<QWidget*>(watched);
            return listsShown > 0 && event->type() == QEvent::FocusIn && widget && detail
                   && (widget == detail || detail->isAncestorOf(widget));
        });
        typing.start();
        // Waited for until the last key has landed; the checks below tell what came of the typing.
        (void)Readiness::until([&] { return typing.done() && detail && detail->Text() == QLatin1String("123"); });
        EXPECT_TRUE(typing.done()) << typing.failure().toStdString();
        EXPECT_TRUE(listClosed);
        EXPECT_EQ(1, listsShown);
        EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QStringLiteral("135-081"), field(*edit, Zip)->Text());
        EXPECT_EQ(QStringLiteral("서울 강남구 역삼1동"), field(*edit, Address)->Text());
        EXPECT_EQ(QStringLiteral("123"), field(*edit, Detail)->Text());
        DialogService::clearDrivers();
        edit->reject();
    }
}

}  // namespace
