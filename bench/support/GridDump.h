#pragma once
// Every text a grid shows, written to a dump so that two builds can be compared byte for byte: its size,
// then row by row (the header rows first) each cell that has a text, with the text it shows (number
// formats applied), the hidden data rows, and the joined cells.
#include <QString>
#include <cstdio>
#include <vector>

#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"

namespace bench {

inline void dumpGrid(FILE* out, SpreadGrid& grid)
{
    const SpreadModel& sheet = grid.sheet();
    std::fprintf(out, "grid %d x %d\n", grid.MaxCols(), grid.MaxRows());
    std::vector<int> rows;
    for (int h = 0; h < sheet.colHeaderRows(); ++h)
        rows.push_back(Spread::kHeader + h);
    for (int r = 1; r <= grid.MaxRows(); ++r)
        rows.push_back(r);
    for (const int r : rows) {
        for (int c = 0; c <= grid.MaxCols(); ++c) {
            const QString text = sheet.text(c, r);
            if (!text.isEmpty())
                std::fprintf(out, "g %d %d %s|%s\n", r, c, text.toUtf8().constData(),
                             sheet.displayText(c, r).toUtf8().constData());
        }
        grid.setRow(r);
        if (r >= 1 && grid.RowHidden())
            std::fprintf(out, "hidden %d\n", r);
    }
    for (const CellSpan& s : sheet.spans())
        std::fprintf(out, "span %d %d %d %d\n", s.col, s.row, s.cols, s.rows);
}

}  // namespace bench
