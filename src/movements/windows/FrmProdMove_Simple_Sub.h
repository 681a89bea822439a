#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

#include "movements/rows/GoodsGroup.h"
#include "movements/rows/StockLocation.h"
#include "shell/KeyPreview.h"
#include "shell/WindowParts.h"

class QLabel;
class QLineEdit;
class SSPanel;
class SpreadGrid;
class chameleonButton;

/// A window told by the unit picker how many units it has stocked in.
class UnitStockInTarget {
public:
    virtual ~UnitStockInTarget() = default;
    virtual void ProductIn_One(qint32 nCount) = 0;
};

/// The unit picker "물품 검색(고유장비)": the units of one kind of unique equipment (every product of
/// a name and standard, of any business place) that have never moved, to be ticked and stocked in at
/// one location. "완료 &S" asks, writes one "입고" row per ticked unit from no place (1, 1) to the
/// location in one transaction, tells the caller the count (ProductIn_One, also 0) and closes;
/// "닫기 &C" and the close box close without writing.
///
/// Grid `spList`: column 1 the product key (hidden), 2 "선택" the tick (1, or empty/0), 3 "물품CODE",
/// 4 "물 품 명", 5 "규    격". A click in column 2, a double-click anywhere in a row and every
/// character key in the grid (Space and Enter included, on the active row) toggle a tick. F5 lists
/// again (the ticks are lost); no other key has a binding.
class FrmProdMove_Simple_Sub final : public QDialog, public KeyPreview {
    Q_OBJECT
public:
    explicit FrmProdMove_Simple_Sub(QWidget* parent = nullptr);
    ~FrmProdMove_Simple_Sub() override;

    /// Keeps the caller (when given; it gets ProductIn_One when it is a UnitStockInTarget), the goods
    /// and the destination, and shows the goods name in the search box.
    void SetFormMode(QWidget* frmTemp, const QString& sName, const QString& sStand, ClientCode nClientCode, SiteCode nSiteCode);
    /// Lists the never-moved units. When no product of the name and standard exists at all, the
    /// floating message "검색된 결과가 없습니다." shows, only while the picker is visible.
    void Refresh_Sheet();
    /// "완료 &S": the question; on Yes the stock-in, the caller's ProductIn_One and the close.
    void ConfirmUnitStockIn();

    /// Ticks the row (1) or clears it, as a toggle does: (tick + 1) modulo 2.
    void ToggleRow(int row);
    bool isTicked(int row) const;
    SpreadGrid& spList() const { return *m_spList; }
    int MaxRows() const;

protected:
    bool previewKey(QKeyEvent& event) override;
    void done(int result) override;

private:
    void buildControls();
    void connectGrid();
    void Form_Load();
    void DesignSheet();
    void RemoveMovedUnits();
    /// The inserts; returns the number of rows written.
    qint32 InsertUnitStockIn();

    QPointer<QWidget> m_caller;
    GoodsGroup m_group;
    StockLocation m_at = StockLocation::none();
    FormPosition m_position;

    SSPanel* m_pnlTop = nullptr;
    SSPanel* m_pnlList = nullptr;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtinput = nullptr;
    SpreadGrid* m_spList = nullptr;
    chameleonButton* m_btnQuery = nullptr;
    chameleonButton* m_btnSel = nullptr;
    chameleonButton* m_btnRecAdd = nullptr;
    chameleonButton* m_btnRecEdit = nullptr;
    chameleonButton* m_btnClose = nullptr;
};
