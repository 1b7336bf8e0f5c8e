/*
 * Shows a ResultTable in a list view that holds no row data of its own. The view sets the row
 * count and answers LVN_GETDISPINFOW from the table, while ResultCellDraw paints the cells. As the
 * table's observer, the view updates the count, selection and painting on appends, resets and
 * reorders. The dialog passes WM_NOTIFY to OnNotify, and a subclass of the list passes the
 * header's WM_DRAWITEM to the header object. The image lists belong to FileIcons and are only
 * handed to the list.
 */
#include "windows/panel/resultlistview.h"

#include "search/panelfacts.h"
#include "windows/panel/fileicons.h"
#include "windows/panel/widetext.h"

#include <algorithm>
#include <cwchar>

namespace velkan::windows {

namespace {

int FormatOf(search::ColumnAlignment alignment)
{
    switch (alignment) {
    case search::ColumnAlignment::Centre:
        return LVCFMT_CENTER;
    case search::ColumnAlignment::Right:
        return LVCFMT_RIGHT;
    default:
        return LVCFMT_LEFT;
    }
}

} // namespace

// The row count is set last, once the columns, image lists, header, subclass and observer are in
// place.
ResultListView::ResultListView(HWND list, search::ResultTable& table, const FileIcons& icons,
                               HINSTANCE resources)
    : m_list(list), m_table(table), m_cells(resources)
{
    AddColumns();
    ::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    ::SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons.Small()));
    ::SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(icons.Large()));
    m_header.Attach(reinterpret_cast<HWND>(::SendMessageW(m_list, LVM_GETHEADER, 0, 0)));
    // The header's owner-drawn headings are drawn through the list, its parent.
    ::SetWindowSubclass(m_list, &ResultListView::Procedure, 0, reinterpret_cast<DWORD_PTR>(this));
    m_table.SetObserver(this);
    ::SendMessageW(m_list, LVM_SETITEMCOUNT, static_cast<WPARAM>(m_table.RowCount()), 0);
}

ResultListView::~ResultListView()
{
    // The observer and the subclass are undone so that no table change or list message reaches the
    // destroyed view.
    m_table.SetObserver(nullptr);
    ::RemoveWindowSubclass(m_list, &ResultListView::Procedure, 0);
}

void ResultListView::AddColumns()
{
    for (std::size_t column = 0; column < search::kResultColumns.size(); ++column) {
        const search::ResultColumnFacts& facts = search::kResultColumns[column];
        // title must live until the insert, because pszText points into it.
        std::wstring title = WideFromUtf8(facts.title);
        LVCOLUMNW description{};
        description.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        description.fmt = FormatOf(facts.alignment);
        description.cx = facts.width;
        description.pszText = title.data();
        // Subitem numbers equal the indexes into kResultColumns that CellText and the cell drawing
        // use.
        description.iSubItem = static_cast<int>(column);
        ::SendMessageW(m_list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&description));
    }
}

// self is the this pointer given when the subclass was set.
LRESULT CALLBACK ResultListView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self)
{
    auto* view = reinterpret_cast<ResultListView*>(self);
    if (message == WM_DRAWITEM) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Only the attached header's drawing is taken here; everything else goes on to the list.
        if (item.CtlType == ODT_HEADER && item.hwndItem == view->m_header.Handle()) {
            view->m_header.Draw(item);
            return TRUE;
        }
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Returns true with result set for the three codes it handles; false leaves the message to the
// caller.
bool ResultListView::OnNotify(const NMHDR& header, LRESULT& result)
{
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        result = 0;
        return true;
    case NM_CUSTOMDRAW:
        result = m_cells.OnCustomDraw(
            *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)), m_table);
        return true;
    case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
        // A click on the sorted column flips its direction, and any other column starts ascending:
        // clicking column 2 twice sorts it up, then down.
        SortByColumn(column, column == m_sortColumn ? !m_ascending : true);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

// What the list view itself reads of a row: its texts (for finding by typing and for screen
// readers) and its picture.
void ResultListView::FillDisplayInfo(NMLVDISPINFOW& info) const
{
    LVITEMW& item = info.item;
    // Requests for rows the table lacks are left unanswered.
    if (item.iItem < 0 || item.iItem >= m_table.RowCount()) {
        return;
    }
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        const std::wstring text = item.iSubItem >= 0 && item.iSubItem < search::kResultColumnCount
                                      ? WideFromCp949(m_table.CellText(item.iItem, item.iSubItem))
                                      : std::wstring();
        // At most cchTextMax - 1 characters are copied, always followed by a terminator: a
        // 300-character text given 260 slots keeps 259. Subitems outside the columns get empty
        // text.
        const std::size_t length =
            std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::wmemcpy(item.pszText, text.data(), length);
        item.pszText[length] = L'\0';
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        item.iImage = m_table.Row(item.iItem).image;
    }
}

void ResultListView::SortByColumn(int column, bool ascending)
{
    // The column and direction are kept so that the next header click can flip them.
    m_sortColumn = column;
    m_ascending = ascending;
    m_header.SetSortIndicator(column, ascending);
    m_table.Sort(column, ascending);
}

int ResultListView::SelectedRow() const
{
    // Starting from -1, the search begins before the first row; -1 comes back when nothing is
    // selected.
    return static_cast<int>(
        ::SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ResultListView::SelectRow(int row)
{
    // Selection and focus are first cleared on every row (item -1), so a row out of range leaves
    // nothing selected.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    ::SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&state));
    if (row < 0 || row >= m_table.RowCount()) {
        return;
    }
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ResultListView::RowsAboutToBeAppended(int, int) {}

// The rows already shown keep their place and the view its scroll position.
void ResultListView::RowsAppended()
{
    ::SendMessageW(m_list, LVM_SETITEMCOUNT, static_cast<WPARAM>(m_table.RowCount()),
                   LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ResultListView::AboutToReset() {}

void ResultListView::Reset()
{
    // The selection is cleared before the count drops to zero, and then the whole list repaints.
    SelectRow(-1);
    ::SendMessageW(m_list, LVM_SETITEMCOUNT, 0, 0);
    ::InvalidateRect(m_list, nullptr, TRUE);
}

void ResultListView::AboutToReorder()
{
    // The selected row's position before the sort, or -1 when none.
    m_selectedBeforeReorder = SelectedRow();
}

// The selected row keeps its selection wherever the sort put it, and the list shows it there.
void ResultListView::Reordered(std::span<const std::uint32_t> order)
{
    // order holds, at each new position, the row's old position. With row 5 selected and order
    // starting 5, 0, 1, the selection moves to row 0; a row missing from order leaves nothing
    // selected.
    if (m_selectedBeforeReorder >= 0) {
        const auto moved = std::find(order.begin(), order.end(),
                                     static_cast<std::uint32_t>(m_selectedBeforeReorder));
        SelectRow(moved == order.end() ? -1 : static_cast<int>(moved - order.begin()));
    }
    ::InvalidateRect(m_list, nullptr, TRUE);
}

} // namespace velkan::windows
