#pragma once
#include "masters/rules/AssignmentRules.h"
#include "shell/GridSource.h"

/// The grid of a client-site window: one row per site of the business place for a chosen client
/// (FrmClient_Site), or one row per client for a chosen site (FrmSite_Client), in key order.
///
/// Columns: 1 the assignment button ("투입" when the pair is assigned, an empty caption when not),
/// 2 the listed record's key (hidden), 3 to 11 its fields, 12 the chosen key when assigned, empty when
/// not (hidden). The view leaves out rows: the query counts every record, the grid holds the shown ones.
class AssignmentGrid final : public GridSource {
public:
    /// The assignment button's column, the listed key's and the assigned key's.
    static constexpr int kButtonCol = 1;
    static constexpr int kKeyCol = 2;
    static constexpr int kAssignedCol = 12;
    /// The caption of an assigned row's button.
    static QString assignedCaption();

    explicit AssignmentGrid(AssignmentRules::Side side);

    /// The chosen client (or site) and the view the next fill lists.
    void setChoice(qint64 chosenKey, AssignmentRules::View view);

    int columnCount() const override;
    QString header(int col) const override;
    /// 0 for the columns that keep the grid's default width.
    double width(int col) const override;

    /// Lists the records for the chosen key in the view; returns the number of records the query gave
    /// (the shown rows may be fewer).
    int fill(SpreadGrid& grid) const override;
    /// The window re-reads no single record (it has no edit window): nothing is written, false.
    bool fillRow(SpreadGrid& grid, int row, qint64 key) const override;

    /// Marks a row assigned to the chosen key (caption "투입", column 12 the key) or not (assignedTo 0).
    static void markRow(SpreadGrid& grid, int row, qint64 assignedTo);

private:
    AssignmentRules::Side m_side;
    qint64 m_chosen = 0;
    AssignmentRules::View m_view = AssignmentRules::View::All;
};
