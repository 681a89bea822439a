#pragma once
#include <QDialog>
#include <QString>

#include "controls/DateEntryGroup.h"

class DateMaskEdit;
class QPushButton;

/// The period picker "기간 간편설정": two masked date boxes with up-downs and calendar buttons, 27
/// period shortcuts (`cmdTermCng`(0..26)) that fill both dates and confirm at once, and 12 shift
/// buttons (`cmdMvDate`(0..11)) that move the period shown and leave the window open.
///
/// Calling order: create; set `Text1` and `Text2` to the caller's dates (texts that are no dates
/// are ignored, so the box keeps today); move it; run it through ExecDialog; read `OK` and, when
/// true, `Text1` and `Text2`; release it. 확인 and the shortcuts confirm; 닫기, Escape and the close
/// box leave `OK` false. The dates and their order are not compared.
class FrmEasyDate final : public QDialog {
    Q_OBJECT
public:
    explicit FrmEasyDate(QWidget* parent = nullptr);

    /// True once the period was confirmed.
    bool OK() const { return m_ok; }
    /// The last date given through setText1, or after confirmation the from-box as it stood
    /// ("" for an empty box).
    QString Text1() const { return m_text1; }
    QString Text2() const { return m_text2; }
    /// A text that reads as a date is kept and shown in the from-box (to-box); any other is ignored.
    void setText1(const QString& text);
    void setText2(const QString& text);

    /// The from-box (0) and the to-box (1).
    DateMaskEdit* meDate(int index) const;
    DateEntryGroup* dateGroup(int index) const { return m_groups[index]; }
    QPushButton* cmdTermCng(int index) const { return m_shortcuts[index]; }
    QPushButton* cmdMvDate(int index) const { return m_shifts[index]; }

    /// The shortcut button `index`: sets both boxes by the shortcut table and confirms.
    void applyShortcut(int index);
    /// The shift button `index`: both boxes must hold dates; moves them by the shift table.
    void applyShift(int index);
    /// 확인: confirms the two boxes as they stand.
    void confirm();

private:
    void buildTopStrip();
    void buildRows();
    bool boxesMayBeLeft();
    void markTodayButtons();

    EntrySettings m_settings;
    DateEntryGroup* m_groups[2] = {};
    QPushButton* m_shortcuts[27] = {};
    QPushButton* m_shifts[12] = {};
    QPushButton* m_okButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_ok = false;
    QString m_text1;
    QString m_text2;
};
