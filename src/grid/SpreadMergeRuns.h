#pragma once
#include <QHash>
#include <vector>

class SpreadModel;

/// The runs of equal neighbouring texts that the merged columns of a grid (ColMerge) show as one cell:
/// mode 1 joins equal neighbours that are not empty, mode 2 only within the runs of the column to its
/// left. The runs are kept between changes, so that a change of a few cells re-merges only the rows
/// around them, not the whole column.
class SpreadMergeRuns {
public:
    /// A merged block of one column: first row, column (grid coordinates) and rows (2 or more).
    struct Span {
        int row = 0;
        int col = 0;
        int rows = 0;
        bool operator==(const Span&) const = default;
    };

    /// Computes the runs of every merged column afresh from the model's texts and the merge modes by
    /// column; spans receives every block to show.
    void rebuild(const SpreadModel& model, const QHash<int, int>& modes, std::vector<Span>& spans);
    /// Brings the runs up to date after the texts of rows r1..r2 in columns c1..c2 changed, and nothing
    /// else did. removed receives the blocks no longer shown, added the new ones. Returns false, and
    /// changes nothing, when the runs were not built for this grid's size and modes (rebuild instead).
    bool update(const SpreadModel& model, const QHash<int, int>& modes, int c1, int r1, int c2, int r2,
                std::vector<Span>& removed, std::vector<Span>& added);
    /// Forgets the runs (the next update answers false).
    void clear();

private:
    /// Whether rows r - 1 and r lie in one run of the column left of col (false for the first column and
    /// a column that does not merge).
    bool sameRunOnLeft(int col, int r) const;
    /// The last row of the run that holds row r.
    int runEnd(int col, int r) const;
    /// The blocks of rows a..b of a column (a starts a run, b ends one).
    void spansOf(int col, int a, int b, std::vector<Span>& out) const;
    /// Recomputes the runs of rows a..b of a column (a starts a run, b ends one, before and after).
    void compute(const SpreadModel& model, int col, int mode, int a, int b);

    bool m_built = false;
    int m_rows = 0;
    int m_cols = 0;
    QHash<int, int> m_modes;
    /// Per column 1..cols the first row of the run of each row ([row], index 0 unused); empty for a column
    /// that does not merge.
    std::vector<std::vector<int>> m_start;
};
