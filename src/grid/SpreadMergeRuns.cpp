/*
 * Stores for each merging column the row at which every row's run starts, and derives the visible
 * blocks from those starts. Columns are handled from left to right, because mode 2 reads the
 * finished starts of its left neighbour. After a rebuild, update recomputes only the rows a change
 * can affect, reports the blocks that differ and hands its row range to the next column.
 */
#include "grid/SpreadMergeRuns.h"

#include <algorithm>

#include "grid/SpreadModel.h"

void SpreadMergeRuns::clear()
{
    m_built = false;
    m_start.clear();
    m_modes.clear();
}

bool SpreadMergeRuns::sameRunOnLeft(int col, int r) const
{
    if (col <= 1)
        return false;
    const std::vector<int>& left = m_start[size_t(col - 1)];
    // Runs have distinct first rows, so equal starts mean the same run. r must be at least 2 to
    // have a row above it.
    return !left.empty() && left[size_t(r)] == left[size_t(r - 1)];
}

int SpreadMergeRuns::runEnd(int col, int r) const
{
    const std::vector<int>& start = m_start[size_t(col)];
    while (r < m_rows && start[size_t(r + 1)] == start[size_t(r)])
        ++r;
    return r;
}

void SpreadMergeRuns::spansOf(int col, int a, int b, std::vector<Span>& out) const
{
    const std::vector<int>& start = m_start[size_t(col)];
    // Starts 1, 1, 3, 4, 4, 4 give blocks at rows 1-2 and 4-6; row 3 stands alone and yields none.
    for (int r = a; r <= b;) {
        int end = r;
        while (end < b && start[size_t(end + 1)] == r)
            ++end;
        if (end > r)
            out.push_back(Span{r, col, end - r + 1});
        r = end + 1;
    }
}

void SpreadMergeRuns::compute(const SpreadModel& model, int col, int mode, int a, int b)
{
    std::vector<int>& start = m_start[size_t(col)];
    int first = a;
    QString prev = model.text(col, a);
    start[size_t(a)] = a;
    for (int r = a + 1; r <= b; ++r) {
        const QString cur = model.text(col, r);
        // Empty cells never join, not even each other: A, A, empty, empty, B gives starts 1, 1, 3,
        // 4, 5 in mode 1. In mode 2 three equal texts beside left starts 1, 1, 3 also split at row
        // 3.
        const bool same = !cur.isEmpty() && cur == prev && (mode == 1 || sameRunOnLeft(col, r));
        if (!same) {
            first = r;
            prev = cur;
        }
        start[size_t(r)] = first;
    }
}

void SpreadMergeRuns::rebuild(const SpreadModel& model, const QHash<int, int>& modes, std::vector<Span>& spans)
{
    m_rows = model.maxRows();
    m_cols = model.maxCols();
    m_modes = modes;
    m_start.assign(size_t(m_cols) + 1, {});
    // Set before the early return, so a grid without rows counts as built too.
    m_built = true;
    if (m_rows < 1)
        return;
    for (int c = 1; c <= m_cols; ++c) {
        const int mode = modes.value(c, 0);
        if (mode == 0)
            continue;
        m_start[size_t(c)].resize(size_t(m_rows) + 1);
        compute(model, c, mode, 1, m_rows);
        spansOf(c, 1, m_rows, spans);
    }
}

bool SpreadMergeRuns::update(const SpreadModel& model, const QHash<int, int>& modes, int c1, int r1, int c2, int r2,
                             std::vector<Span>& removed, std::vector<Span>& added)
{
    if (!m_built || m_rows != model.maxRows() || m_cols != model.maxCols() || m_modes != modes)
        return false;
    r1 = std::max(1, r1);
    r2 = std::min(m_rows, r2);
    c1 = std::max(1, c1);
    c2 = std::min(m_cols, c2);
    if (r1 > r2 || c1 > c2)
        return true;
    // Rows inheritA..inheritB of the column on the left were merged again: a column of mode 2 must follow.
    int inheritA = 0;
    int inheritB = -1;
    for (int c = c1; c <= m_cols; ++c) {
        const int mode = modes.value(c, 0);
        const bool own = c <= c2 && mode != 0;
        const bool inherit = mode == 2 && inheritB >= inheritA;
        if (!own && !inherit) {
            // Past c2 the walk goes on only while mode 2 columns follow one another; before c2 a
            // column that does not merge just ends the inheritance.
            if (c >= c2)
                break;
            inheritB = -1;
            continue;
        }
        // The change can join or split only the runs that touch the changed rows; the runs around keep
        // their edges, since the texts on both sides of those edges did not change.
        int a = m_rows + 1;
        int b = 0;
        if (own) {
            // Both edges come from the old starts. If row 5 changed, row 4's run starts at 2 and
            // row 6's run ends at 8, rows 2..8 are merged again.
            a = m_start[size_t(c)][size_t(std::max(1, r1 - 1))];
            b = runEnd(c, std::min(m_rows, r2 + 1));
        }
        if (inherit) {
            // A mode 2 run never crosses an edge of the runs on its left, so the inherited limits
            // are run edges here as well.
            a = std::min(a, inheritA);
            b = std::max(b, inheritB);
        }
        std::vector<Span> before;
        // Must be read before compute overwrites the starts; blocks found in both lists are
        // reported in neither.
        spansOf(c, a, b, before);
        compute(model, c, mode, a, b);
        std::vector<Span> after;
        spansOf(c, a, b, after);
        for (const Span& s : before)
            if (std::find(after.begin(), after.end(), s) == after.end())
                removed.push_back(s);
        for (const Span& s : after)
            if (std::find(before.begin(), before.end(), s) == before.end())
                added.push_back(s);
        inheritA = a;
        inheritB = b;
    }
    return true;
}
