#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "movements/rows/MovementRow.h"
#include "shell/EditDialog.h"

class QComboBox;
class QLabel;
class QRadioButton;
struct ProductRow;

/// What sets one movement item dialog apart from the others: its window data and the boxes it has
/// beyond the shared ones.
struct MovementItemDef {
    EditDialogDef dialog;
    /// How many txtData boxes there are, and the box of the goods' standard (always disabled).
    int boxCount = 12;
    int standBox = 11;
    /// The purchase price and sale price boxes, on a line of their own above the fees; -1 for none.
    int priceInBox = -1;
    int priceOutBox = -1;
    /// The standard stands beside the goods name; else on a line of its own below it.
    bool standBesideGoods = false;
    /// The quantities show thousands separators, as the fees and prices do.
    bool separatedCounts = false;
    /// The items of the kind list `cmbSelect` (none selected at first).
    QStringList kinds;
    /// The caller gives the kind and the four locations: the kind list and the location boxes stay
    /// disabled and out of the tab chain, which starts at the goods.
    bool placesGiven = false;
};

/// One line of the movement ledger in a dialog, new or existing: the shared part of the stock entry
/// dialog, the purchase and sale entry dialog and the bill item dialog.
///
/// Fields: the kind `cmbSelect`; the location boxes txtData(0) source site, (1) source firm, (2)
/// destination site, (3) destination firm and the goods box txtData(6), each a lookup box holding the
/// chosen code in its Tag ("1" while nothing is chosen; any change of its text undoes the choice); the
/// goods' standard; the quantities txtData(4), (5) leaving count and grade, (7), (8) arriving count and
/// grade, each with its stock label (`lblOutCount`, `lblOutQuality`, `lblInCount`, `lblInQuality`);
/// the fees txtData(9) daily, (10) monthly and the basis options `optPrice_0..2` ("일당", "월당",
/// "미적용"); the dates `mbAccessDate` (적용일자), `mbInDate` (투입일자), `mbEndDate` (만료일자); the
/// remarks `txtBigo`. The dialog's own boxes follow (MovementItemDef).
///
/// Shared behaviour: leaving a fee box, once the dialog is shown, sets the other fee (daily to monthly,
/// monthly to daily rounded to tens); Enter in a lookup box runs the dialog's lookup; a goods picker's
/// or goods dialog's answer fills the goods and its standard, a site or firm picker's answer the box
/// whose lookup ran (lookupRan), a site opening the firm box of its side; every answer then shows the
/// stock labels and loads the dialog's defaults. The stock labels show the ledger's stock at each side
/// whose site and firm are chosen. The save writes EntryRow through the dialog's rule.
///
/// A dialog derives from it, gives its MovementItemDef, implements the hooks and calls Form_Load() last
/// in its constructor.
class MovementItemDialog : public EditDialog, public InputDataTarget {
    Q_OBJECT
public:
    /// Cuts the children's calls into this dialog before the base classes take the children down.
    ~MovementItemDialog() override;

    /// The caller's entry: a new item (UpdateModeNew, nPMoveCode 0) or the stored movement nPMoveCode
    /// (UpdateModeEdit).
    void SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode);

    /// A picker's or the goods edit dialog's answer, by the answering window's name: `FrmProduct_Search`
    /// and `FrmProduct_Sub` fill the goods box (name, code) and the standard; `FrmSite_Search` fills the
    /// site box whose lookup ran and opens the firm box of its side; `FrmClient_Search` fills the firm
    /// box whose lookup ran; others change no field. Then the stock labels and the defaults.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    /// The movement as the save would write it now (the stored row of an edit, with the fields over it).
    MovementRow EntryRow() const;

    /// Indexes of the txtData boxes of the stock entry and the bill item. Boxes 0 to 10 are the same in
    /// every item dialog; the purchase and sale entry has its prices at 11 and 12, its standard at 13.
    enum Box {
        OutSite = 0,
        OutClient = 1,
        InSite = 2,
        InClient = 3,
        OutCount = 4,
        OutQuality = 5,
        Goods = 6,
        InCount = 7,
        InQuality = 8,
        PriceDay = 9,
        PriceMonth = 10,
        Stand = 11,
        BoxCount = 12
    };

protected:
    MovementItemDialog(MovementItemDef def, QWidget* parent);

    /// The five lookup boxes take 40 bytes.
    void SetMaxLengths() override;
    /// Each enabled box "0" when it takes numbers, else ""; the dates and the remarks empty; then the
    /// defaults.
    void ClearFields() override;
    /// EntryRow written by saveRow; an edit keeps the written row as its stored one.
    SaveOutcome SaveRecord() override;
    /// The goods name.
    QString NameText() const override;

    /// A box's text changed (by the user or by code).
    virtual void boxChanged(int index) { Q_UNUSED(index); }
    /// Enter was pressed in a lookup box.
    virtual void lookUp(int index) { Q_UNUSED(index); }
    /// The kind list's drop-down has closed.
    virtual void kindListClosed() {}
    /// The goods' defaults over the fields (after each picker's answer and on clearing).
    virtual void LoadPriceDefaults() = 0;
    /// Puts the dialog's own columns (the kind and what else it writes) into the row EntryRow builds.
    virtual void completeEntryRow(MovementRow& row) const = 0;
    /// Saves the row (insert or update by the mode, the new key into the row); false when a rule refused
    /// and has shown why, nothing written.
    virtual bool saveRow(MovementRow& row) = 0;

    /// Shows a stored movement and its goods: locations, goods and standard, then the defaults, the
    /// quantities, fees and prices, the basis, the dates, the remarks and the stock labels.
    void showStoredRow(const MovementRow& row, const ProductRow& goods);
    void ShowStockLabels();
    /// The dialog's site or firm lookup ran from this box: a picker's answer goes into it.
    void lookupRan(int index) { m_lookupOrigin = index; }
    /// Checks the basis option of that text; another text checks none and leaves them as they are.
    void selectBasis(const QString& basis);
    /// Unchecks the three basis options.
    void clearBasis();
    /// Empties a box and puts "1" into its code.
    void emptyBox(int index);
    /// Puts a looked-up record into a box: the name first, then the code.
    void takeIntoBox(int index, qint64 code, const QString& name);
    qint64 codeOf(int index) const;
    double numberOf(int index) const;
    DUText* standBox() const { return txtData[size_t(m_item.standBox)]; }
    /// A number as the boxes and labels show it: whole numbers without a decimal point.
    static QString numberText(double value);

    QComboBox* cmbSelect = nullptr;
    QLabel* lblOutCount = nullptr;
    QLabel* lblOutQuality = nullptr;
    QLabel* lblInCount = nullptr;
    QLabel* lblInQuality = nullptr;
    QRadioButton* optPrice[3] = {};
    DUDateAdv* mbAccessDate = nullptr;
    DUDateAdv* mbInDate = nullptr;
    DUDateAdv* mbEndDate = nullptr;
    /// The stored movement of an edit: the columns the dialog does not show keep its values.
    std::optional<MovementRow> m_stored;

private:
    /// A quantity, fee or price box and its column.
    struct NumberField {
        int box;
        double MovementRow::*column;
    };

    void buildFields();
    void layOutFields();
    void chainTabOrder();
    void connectFields();
    void fillKinds();
    void feeLeft(int index);
    std::vector<NumberField> numberFields() const;

    MovementItemDef m_item;
    /// The line of the three basis options.
    QWidget* m_basisOptions = nullptr;
    /// The box whose site or firm lookup ran last: InputData fills it.
    int m_lookupOrigin = -1;
};
