#pragma once
#include <QString>
#include <QStringList>
#include <vector>

/// The column sets of the goods list: for each of its three views (0 all goods, 1 goods only, 2
/// vehicles only) which of its columns show. They live in the per-user settings store (application
/// g_sAppTitle, section "FRMPRODUCT_COLUMSET"), one value per view and column header, "True" (shown) or
/// "False" (hidden), under the key "FRMPRODUCT_COLUMSET_CHK_" + view digit + "_" + the header text with
/// its inner blanks ("단    위").
namespace GoodsColumnSet {

/// The number of views.
inline constexpr int kViewCount = 3;

/// The headers of the goods list's 32 columns, in column order; they are also the keys of the column
/// sets, so they are kept exactly, blanks included.
const QStringList& ListHeaders();

/// Whether the column choice offers a column: every header but "물품 code" (the key) and "차량여부"
/// (the vehicle flag), which always stay hidden.
bool IsSelectable(const QString& header);

/// The settings key of one column of one view.
QString Key(int view, const QString& header);

/// Whether a column shows in a view: a stored "True" shows it, a stored "False" or any other text
/// hides it, and a view never saved from the column choice shows it (no value stored reads "True").
/// Columns the choice never offers are always hidden.
bool IsShown(int view, const QString& header);

/// Stores whether a column shows in a view ("True" or "False").
void Store(int view, const QString& header, bool shown);

/// Whether one column shows in one view.
struct Choice {
    int view = 0;
    QString header;
    bool shown = true;
};
/// Stores many choices in one write of the settings store.
void StoreAll(const std::vector<Choice>& choices);

}  // namespace GoodsColumnSet
