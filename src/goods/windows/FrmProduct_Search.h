#pragma once
#include "shell/SearchWindow.h"

class QComboBox;

/// The goods picker "물품검색": lists the goods of the user's business place whose name, short name or
/// goods code contains the search text, and hands the chosen goods to the window that asked: code, name
/// and standard to the stock entry, voucher item and purchase/sale dialogs, code and name to the repair
/// and cost record windows, nothing to any other window. It has no edit buttons.
///
/// Callers run it through LookupGoods (goods/windows/GoodsLookup.h): one match is taken at once, several
/// show the picker modally.
///
/// Grid spList, 13 columns under two header rows: 1 key (hidden), 2 goods code ("물품CORD"), 3 name,
/// 4 standard, 5 unit, 6 plate number, 7 to 12 stock counts (hidden, empty), 13 unique-equipment flag.
/// The class list cmbCheck offers "모두보기" and the classes of every business place; the search does
/// not read it.
class FrmProduct_Search final : public SearchWindow {
    Q_OBJECT
public:
    explicit FrmProduct_Search(QWidget* parent = nullptr);

    /// The caller (when given), the search text and the four location codes of the caller's movement
    /// (destination site and client, source site and client; 0 from callers without locations), which
    /// are kept and do not narrow the search.
    void SetFormMode(QWidget* frmTemp, const QString& sInput, qint64 nInSiteCode = 0, qint64 nInClientCode = 0,
                     qint64 nOutSiteCode = 0, qint64 nOutClientCode = 0);

    /// Hands the goods of a row (-1 the active row) to the caller and closes the picker: the code of
    /// column 1 (0 for an empty grid), the name of column 3 and, to the callers that take it, the
    /// standard of column 4.
    void ChoiceValue(int nRow) override;

    /// The location codes SetFormMode kept: destination site, destination client, source site, source
    /// client.
    std::array<qint64, 4> locationCodes() const { return m_locations; }

protected:
    void designSheet() override;

private:
    void fillClassCombo();

    QComboBox* cmbCheck = nullptr;
    std::array<qint64, 4> m_locations{};
};
