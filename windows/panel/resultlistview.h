#pragma once

#include "search/resulttable.h"
#include "windows/panel/resultcelldraw.h"
#include "windows/panel/sortheader.h"

#include <windows.h>
#include <commctrl.h>

namespace velkan::windows {

class FileIcons;

// The results list: a report-mode list view with owner data over the engine's results table,
// which it copies nothing of. It asks the table for each cell as it shows it, follows the
// table's appends, clears and sorts, and sorts the table on a heading click (a new column
// ascending, the same column again the other way).
class ResultListView final : public search::ResultTableObserver {
public:
    ResultListView(HWND list, search::ResultTable& table, const FileIcons& icons,
                   HINSTANCE resources);
    ~ResultListView();
    ResultListView(const ResultListView&) = delete;
    ResultListView& operator=(const ResultListView&) = delete;

    [[nodiscard]] HWND Handle() const { return m_list; }
    [[nodiscard]] SortHeader& Header() { return m_header; }
    [[nodiscard]] const ResultCellDraw& Cells() const { return m_cells; }

    // The list's notifications to its dialog; true when handled, with the answer in result.
    bool OnNotify(const NMHDR& header, LRESULT& result);

    void SortByColumn(int column, bool ascending);
    [[nodiscard]] int SortColumn() const { return m_sortColumn; }
    [[nodiscard]] bool SortAscending() const { return m_ascending; }

    // The first selected row, or -1.
    [[nodiscard]] int SelectedRow() const;
    // Selects one row (none for a row that is not there) and shows it.
    void SelectRow(int row);

    // search::ResultTableObserver
    void RowsAboutToBeAppended(int first, int last) override;
    void RowsAppended() override;
    void AboutToReset() override;
    void Reset() override;
    void AboutToReorder() override;
    void Reordered(std::span<const std::uint32_t> order) override;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    void AddColumns();
    void FillDisplayInfo(NMLVDISPINFOW& info) const;

    HWND m_list;
    search::ResultTable& m_table;
    ResultCellDraw m_cells;
    SortHeader m_header;
    int m_sortColumn = -1;
    bool m_ascending = true;
    int m_selectedBeforeReorder = -1;
};

} // namespace velkan::windows
