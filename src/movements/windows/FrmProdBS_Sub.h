#pragma once
#include <QString>
#include <optional>

#include "movements/rows/MovementRow.h"
#include "movements/rows/StockLocation.h"
#include "movements/rules/PurchaseSaleRules.h"
#include "shell/EditDialog.h"

class QComboBox;
class QLabel;
class QRadioButton;

/// The purchase and sale entry dialog "매입, 매출 관리": one purchase ("매입") or sale ("매출") of the
/// movement ledger, new or existing. Its caller is the purchase and sale list `FrmProdBS_Admin`
/// (SetFormMode; it is told of each save by SyncUpdate and offers the continue box for new entries).
///
/// Fields: the kind `cmbSelect`; the lookup boxes txtData(0) source site, (1) source firm, (2)
/// destination site, (3) destination firm, (6) goods, each holding the chosen code in its Tag ("1"
/// while nothing is chosen; any change of its text undoes the choice); txtData(13) the goods' standard
/// (always disabled); the quantities txtData(4), (5) leaving count and grade, (7), (8) arriving count
/// and grade, each with its stock label (`lblOutCount`, `lblOutQuality`, `lblInCount`,
/// `lblInQuality`); the purchase price txtData(11) and the sale price txtData(12); the fees txtData(9)
/// daily, (10) monthly and the basis options `optPrice_0..2` ("일당", "월당", "미적용"); the dates
/// `mbAccessDate` (적용일자), `mbInDate` (투입일자), `mbEndDate` (만료일자); the remarks `txtBigo`.
///
/// A purchase opens the destination side, a sale the source side (PurchaseSale::KindRule); picking a
/// site opens its side's firm box; every pick (goods, site or firm) loads the goods' fee and price
/// defaults over the fields; the stock labels show the ledger's stock at each side whose site and firm
/// are chosen. Enter in a lookup box runs its lookup (MovementDialogs::entryLookups). F2 saves after the
/// box being left has run its rule (the fee conversion of the daily and monthly boxes); Esc closes
/// without saving.
class FrmProdBS_Sub final : public EditDialog, public InputDataTarget {
    Q_OBJECT
public:
    explicit FrmProdBS_Sub(QWidget* parent = nullptr);
    /// Cuts the children's calls into this dialog before the base classes take the children down.
    ~FrmProdBS_Sub() override;

    /// The list's entry: a new movement (UpdateModeNew, nPMoveCode 0) or the stored movement nPMoveCode
    /// (UpdateModeEdit). The caption becomes "매입, 매출 관리 - 『신규등록』" or "매입, 매출 관리 -
    /// 『수정』" only for the caller `FrmProdBS_Admin`; the continue box shows only for its new entries.
    void SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode);

    /// A picker's or the goods edit dialog's answer, by the answering window's name: `FrmProduct_Search`
    /// and `FrmProduct_Sub` fill the goods box (name, code) and the standard; `FrmSite_Search` fills the
    /// site box whose lookup ran and opens the firm box of its side; `FrmClient_Search` fills the firm
    /// box whose lookup ran; others change no field. Then the stock labels and the fee defaults.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    /// The movement as the save would write it now (the stored row of an edit, with the fields over it).
    MovementRow EntryRow() const;

    /// Indexes of the txtData boxes.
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
        PriceIn = 11,
        PriceOut = 12,
        Stand = 13,
        BoxCount = 14
    };

protected:
    void SetMaxLengths() override;
    void ClearFields() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFields();
    void connectFields();
    void FillKindCombo();
    /// Selects the kind item of that text (the kind rule runs); an empty or unknown text changes nothing.
    void SelectComboText(const QString& text);
    void kindChosen();
    /// Gives the box the kind opens the focus, when a kind was chosen while the dialog is shown.
    void focusKindBox();
    void boxChanged(int index);
    void lookupKey(int index, int& keyCode);
    void feeLeft(int index);
    void LoadPriceDefaults();
    void ShowStockLabels();
    /// Empties a box and puts "1" into its code.
    void emptyBox(int index);
    /// Puts a looked-up record into a box: the name first, then the code.
    void takeIntoBox(int index, qint64 code, const QString& name);
    qint64 codeOf(int index) const;
    double numberOf(int index) const;
    QWidget* widgetOf(StockEntry::EntryBox box) const;
    /// The caption the caller gives the dialog (the list's own for the list, else the design caption).
    void applyCaption(const QString& listCaption);
    bool calledByList() const;

    QComboBox* cmbSelect = nullptr;
    QLabel* lblOutCount = nullptr;
    QLabel* lblOutQuality = nullptr;
    QLabel* lblInCount = nullptr;
    QLabel* lblInQuality = nullptr;
    QRadioButton* optPrice[3] = {};
    DUDateAdv* mbAccessDate = nullptr;
    DUDateAdv* mbInDate = nullptr;
    DUDateAdv* mbEndDate = nullptr;

    /// The box whose site or firm lookup ran last: InputData fills it.
    int m_lookupOrigin = -1;
    /// The box the kind rule gives the focus when the dialog is shown.
    StockEntry::EntryBox m_kindFocus = StockEntry::EntryBox::None;
    bool m_kindFocusDue = false;
    /// The stored movement of an edit: the columns the dialog does not show keep its values.
    std::optional<MovementRow> m_stored;
};
