#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

#include "controls/DUControlBase.h"

class QComboBox;

/// The coded list box: a pick-only drop-down list whose items carry, besides the shown text, a hidden
/// code text (the code list, `Text2`/`List2`) and a 32-bit number (`ItemData`). Items are added with
/// AddItem() and removed with Clear() only, so that shown item i and code i belong together.
///
/// The shown list is the child QComboBox "cmbMain". Indexes are 0-based; -1 means no item.
/// Index faults (List, List2, ItemData, ListIndex beyond the items) throw AppError 381 (380 for a
/// ListIndex write), as the platform list did; nothing else throws.
///
/// `KeyDown` is raised before the AutoTab keys are handled: KeyCode set to 0 switches them off and
/// keeps the list from acting on the key.
///
/// Value() / setValueQuietly() work on the code: the quiet write selects the first item with that
/// code (nothing when no item has it) without raising `Click`.
class DUCombo : public DUControlBase {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    // The name the shell's text services (ControlText, CheckRequired) read.
    Q_PROPERTY(QString currentText READ Text)
    Q_PROPERTY(QString Text2 READ Text2 WRITE setText2)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
    Q_PROPERTY(bool AutoShowItem READ AutoShowItem WRITE setAutoShowItem)

public:
    explicit DUCombo(QWidget* parent = nullptr);

    /// Stored-only settings (no visible effect). Default 0.
    qint16 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint16 value);
    qint16 BackStyle() const { return m_backStyle; }
    void setBackStyle(qint16 value);

    /// Adds Item at index (at the end when index < 0) and its code item2 at the same place. When item2
    /// reads as a number within +-2147483647, the new item's datum is that number rounded to a whole
    /// number, halves to even (12.5 gives 12); otherwise the datum is 0. Nothing is selected by it.
    void AddItem(const QString& item, int index = -1, const QString& item2 = QString());
    /// Empties both lists; nothing selected afterwards. Raises no `Click`.
    void Clear();
    int ListCount() const;
    /// Selected index, -1 for none.
    int ListIndex() const;
    /// Selects index (-1 for none) in both lists and raises `Click` when the selection changes.
    void setListIndex(int index);
    /// Index of the item most recently added (-1 before the first AddItem()).
    int NewIndex() const { return m_newIndex; }

    /// The list drops down when the control gets the focus. Default true.
    bool AutoShowItem() const { return m_autoShowItem; }
    void setAutoShowItem(bool value);

    /// Sizes the dropped-down part: TwipWidth is its smallest width, TwipHeight the height of the list
    /// window with the part dropped down (so it sets how many rows show).
    void SetListSize(qint32 TwipWidth, qint32 TwipHeight);

    /// Shown text of the selected item, "" when none.
    QString Text() const;
    /// Selects the first item that shows exactly text (raising `Click`); "" selects none. A text no
    /// item shows throws AppError 383 and changes nothing.
    void setText(const QString& text);
    /// The code list's current text: the code of the selected item after every selection change.
    QString Text2() const { return m_text2; }
    /// Sets the code list's current text without selecting anything.
    void setText2(const QString& text);

    QString List(int index) const;
    void setList(int index, const QString& text);
    QString List2(int index) const;
    void setList2(int index, const QString& code);
    /// Datum of item index; -2 reads the selected item (an index fault when none is selected).
    qint32 ItemData(int index) const;
    /// Sets the datum of item index (no -2 rule).
    void setItemData(int index, qint32 value);

    /// First index whose datum equals nItem, or -1. The selection is not changed.
    int FindItemData(qint32 nItem) const;
    /// First index whose code equals code exactly (case-sensitive), or -1. With bMoveListidx the item
    /// is selected too (raising `Click`); no match changes nothing.
    int FindCODE(const QString& code, bool bMoveListidx);

    /// Colours of the shown list as &H00BBGGRR.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 bgr);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 bgr);
    /// The enabled state as written with QWidget::setEnabled().
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    /// The list's font: QWidget::setFont() on the control, which then takes the list's new height.
    QFont Font() const { return font(); }

    QString Value() const override { return Text2(); }

signals:
    /// The selection changed (by the user or by code), after the code list followed it.
    void Click();
    void DblClick();

protected:
    QWidget* entryWidget() const override;
    /// The stored keys in their order; "ListIndex", "Text" and "Text2" are written but never read,
    /// so a loaded list starts empty.
    std::span<const StoredSetting> storedSettings() const override;
    void writeValueQuietly(const QString& value) override;
    void onEntering() override;
    void onLeaving() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class DUComboList;
    void placeList();
    void onSelectionChanged(int index);
    bool handleKeyDown(QKeyEvent* event);
    void applyColours(quint32 background);
    void checkIndex(int index) const;

    QComboBox* m_cmbMain;
    QStringList m_codes;
    QString m_text2;
    int m_newIndex = -1;
    bool m_autoShowItem = true;
    qint16 m_borderStyle = 0;
    qint16 m_backStyle = 0;
    quint32 m_backColor = 0x80000005;
    quint32 m_foreColor = 0x80000008;
};
