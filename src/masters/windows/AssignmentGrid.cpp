/*
 * Loads the sites of a client or the clients of a site into one common form, ten texts and an
 * assigned key, and writes the records that the view lets through into the spread grid. The chosen
 * key and view are kept between calls, so setChoice has to run before fill. Both sides use the
 * same column positions, which lets fill, markRow and the window's click handler work without
 * asking which side they serve.
 */
#include "masters/windows/AssignmentGrid.h"

#include <array>

#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "masters/repo/ClientSiteRepo.h"

namespace {

using AssignmentRules::Side;

struct Column {
    const char16_t* header;
    double width;
};

// Both column tables have this size. Grid columns count from 1 and the arrays from 0, so column 12
// is read at index 11; a column number outside 1 to 12 makes at() throw.
constexpr int kColumns = 12;

// Column 12 holds the chosen key; a width of 0 keeps the grid's default.
constexpr std::array<Column, kColumns> kSiteColumns{{{u"투입여부", 7},
                                                     {u"현장 code", 8.25},
                                                     {u"현 장 명", 15.25},
                                                     {u"본    부", 5.75},
                                                     {u"전화번호", 12.83},
                                                     {u"팩    스", 12.83},
                                                     {u"주    소", 20.75},
                                                     {u"상세주소", 20.75},
                                                     {u"우편번호", 7},
                                                     {u"소    장", 5.75},
                                                     {u"담당직원", 7},
                                                     {u"거래처 code", 9.83}}};
constexpr std::array<Column, kColumns> kClientColumns{{{u"투입여부", 7},
                                                       {u"거래처 code", 9.83},
                                                       {u"거래처명", 11.08},
                                                       {u"약    칭", 11.08},
                                                       {u"사업장번호", 12.5},
                                                       {u"대표자명", 7},
                                                       {u"업    태", 12.25},
                                                       {u"종    목", 12.25},
                                                       {u"전화번호1", 12.5},
                                                       {u"팩    스", 12.5},
                                                       {u"담당직원", 0},
                                                       {u"현장 code", 0}}};

/// A record of the list: the texts of columns 2 to 11 and the key it is assigned to (0 when not).
struct Listed {
    QStringList cells;
    qint64 assignedTo = 0;
};

// The texts follow the order of kSiteColumns from column 2 on. The site key has to stay first,
// because fill puts the first text into the key column that clicks read back.
std::vector<Listed> sitesOf(qint64 client)
{
    std::vector<Listed> listed;
    for (const SiteAssignment& a : ClientSiteRepo::sitesForClient(g_nOfficeCode, client)) {
        const SiteRow& s = a.site;
        listed.push_back({{QString::number(s.site_code), s.site_name, s.site_headoffice, s.site_tel1, s.site_fax, s.site_addr1,
                           s.site_addr2, s.site_postzip, s.site_captain, s.site_empname},
                          a.assignedClient});
    }
    return listed;
}

// The mirror of sitesOf: the texts follow kClientColumns from column 2 on, with the client key
// first, and assignedTo holds a site key instead of a client key.
std::vector<Listed> clientsOf(qint64 site)
{
    std::vector<Listed> listed;
    for (const ClientAssignment& a : ClientSiteRepo::clientsForSite(g_nOfficeCode, site)) {
        const ClientRow& c = a.client;
        listed.push_back({{QString::number(c.client_code), c.client_name, c.client_alias, c.client_serial, c.client_ceo,
                           c.client_uptae, c.client_jongmok, c.client_tel1, c.client_fax, c.client_empname},
                          a.assignedSite});
    }
    return listed;
}

}  // namespace

QString AssignmentGrid::assignedCaption()
{
    return QStringLiteral("투입");
}

AssignmentGrid::AssignmentGrid(Side side) : m_side(side)
{
}

void AssignmentGrid::setChoice(qint64 chosenKey, AssignmentRules::View view)
{
    m_chosen = chosenKey;
    m_view = view;
}

int AssignmentGrid::columnCount() const
{
    return kColumns;
}

QString AssignmentGrid::header(int col) const
{
    const auto& columns = m_side == Side::ClientSites ? kSiteColumns : kClientColumns;
    return QString::fromUtf16(columns.at(size_t(col - 1)).header);
}

double AssignmentGrid::width(int col) const
{
    const auto& columns = m_side == Side::ClientSites ? kSiteColumns : kClientColumns;
    return columns.at(size_t(col - 1)).width;
}

// Works in two passes: the button column is prepared for all records, then the shown ones are
// written from the top. The test for a key other than 0 keeps unassigned records from matching
// when no key is chosen.
int AssignmentGrid::fill(SpreadGrid& grid) const
{
    const std::vector<Listed> records = m_side == Side::ClientSites ? sitesOf(m_chosen) : clientsOf(m_chosen);
    const int count = int(records.size());
    // The grid first gets room for every record, since how many the view shows is known only after
    // the loop.
    grid.setMaxRows(count);
    if (count == 0)
        return 0;
    // Column 1 from row 1 to the last row is set as one block: button cells with an empty caption.
    // markRow then has to caption only the assigned rows.
    grid.setCol(kButtonCol);
    grid.setRow(1);
    grid.setRow2(count);
    grid.setCellType(Spread::CellTypeButton);
    grid.setButtonText(QString());

    int row = 0;
    for (const Listed& record : records) {
        // A pair counts as assigned only to the chosen key.
        const bool assigned = record.assignedTo != 0 && record.assignedTo == m_chosen;
        if (!AssignmentRules::shows(m_view, assigned))
            continue;
        // Only shown records advance the row, so no gaps appear: if records 2 and 5 of five pass
        // the view, they land in rows 1 and 2, the grid is cut to 2 rows and 5 is returned.
        ++row;
        // Text 0 goes to column 2 and text 9 to column 11, which leaves column 12 to markRow.
        for (int i = 0; i < record.cells.size(); ++i)
            grid.SetText(kKeyCol + i, row, record.cells.at(i));
        if (assigned)
            markRow(grid, row, m_chosen);
    }
    grid.setMaxRows(row);
    return count;
}

bool AssignmentGrid::fillRow(SpreadGrid&, int, qint64) const
{
    return false;
}

// Writes the caption and the hidden key together, because the next click reads column 12, not the
// caption, to learn whether the pair is assigned. The grid's current cell is left on the row's
// button.
void AssignmentGrid::markRow(SpreadGrid& grid, int row, qint64 assignedTo)
{
    grid.setCol(kButtonCol);
    grid.setRow(row);
    grid.setButtonText(assignedTo != 0 ? assignedCaption() : QString());
    grid.SetText(kAssignedCol, row, assignedTo != 0 ? QString::number(assignedTo) : QString());
}
