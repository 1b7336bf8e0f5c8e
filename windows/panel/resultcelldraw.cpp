/*
 * Paints the results list cell by cell. The custom-draw handler asks for per-subitem
 * notifications; DrawCell then paints each cell, and the handler tells the list to skip its own
 * drawing. DrawCell finds the cell's rectangle and selection, picks the row's colours and hands
 * the cell to DrawImageCell, to DrawTextCell or, for the file name, to both in turn. The system
 * colours are read once at construction, and the gauges are a resource strip cut into 33 by 12
 * pictures.
 */
#include "windows/panel/resultcelldraw.h"

#include "search/compareresults.h"
#include "search/panelfacts.h"
#include "search/resulttable.h"
#include "search/resulttexts.h"
#include "windows/panel/widetext.h"

#include <algorithm>

namespace velkan::windows {

namespace {

constexpr int kGaugeWidth = 33;
constexpr int kGaugeHeight = 12;
constexpr int kImageOffset = 2; // before a picture
constexpr int kTextGap = 2;     // between the file-name picture and its text
constexpr int kTextOffset = 3;  // before a text

// Turns the column's alignment fact into DrawText flags; any other value draws left-aligned.
UINT AlignmentOf(int column)
{
    switch (search::kResultColumns[static_cast<std::size_t>(column)].alignment) {
    case search::ColumnAlignment::Centre:
        return DT_CENTER;
    case search::ColumnAlignment::Right:
        return DT_RIGHT;
    default:
        return DT_LEFT;
    }
}

// ETO_OPAQUE with no text fills the rectangle in the background colour without making a brush;
// DrawCell's RestoreDC undoes the changed colour.
void Fill(HDC dc, const RECT& cell, COLORREF colour)
{
    ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
}

} // namespace

ResultCellDraw::ResultCellDraw(HINSTANCE resources)
    : m_windowText(::GetSysColor(COLOR_WINDOWTEXT)), m_window(::GetSysColor(COLOR_WINDOW)),
      m_highlight(::GetSysColor(COLOR_HIGHLIGHT)),
      m_highlightText(::GetSysColor(COLOR_HIGHLIGHTTEXT))
{
    auto* strip = static_cast<HBITMAP>(
        ::LoadImageW(resources, MAKEINTRESOURCEW(search::kSpeedGaugesPicture), IMAGE_BITMAP, 0, 0,
                     LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    if (strip == nullptr) {
        return; // the speed column stays blank
    }
    // Opaque, frame and all.
    m_gauges = ::ImageList_Create(kGaugeWidth, kGaugeHeight, ILC_COLOR24, 1, 1);
    // The list keeps its own copy, and the strip is deleted either way; a failed list leaves
    // HasGauges false.
    if (m_gauges != nullptr) {
        ::ImageList_Add(m_gauges, strip, nullptr);
    }
    ::DeleteObject(strip);
}

ResultCellDraw::~ResultCellDraw()
{
    if (m_gauges != nullptr) {
        ::ImageList_Destroy(m_gauges);
    }
}

ResultCellDraw::Colours ResultCellDraw::ColoursOf(int row, bool selected) const
{
    if (selected) {
        return {m_highlightText, m_highlight};
    }
    // Selection comes before banding. Unselected even rows get the window colour and odd rows
    // kOddRowColour, so row 3 is banded and row 4 is not.
    return {m_windowText, row % 2 == 0 ? m_window : ColourOf(search::kOddRowColour)};
}

LRESULT ResultCellDraw::OnCustomDraw(NMLVCUSTOMDRAW& draw, const search::ResultTable& table) const
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        // A row the table does not have is left to the list's own drawing.
        if (row < 0 || row >= table.RowCount()) {
            return CDRF_DODEFAULT;
        }
        DrawCell(draw.nmcd.hdr.hwndFrom, draw.nmcd.hdc, row, draw.iSubItem, table);
        return CDRF_SKIPDEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void ResultCellDraw::DrawCell(HWND list, HDC dc, int row, int column,
                              const search::ResultTable& table) const
{
    // LVM_GETSUBITEMRECT reads the kind of rectangle from left and the subitem from top.
    RECT cell{LVIR_BOUNDS, column, 0, 0};
    ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
    if (column == 0) {
        // The first column's bounds are the whole row's.
        RECT next{LVIR_BOUNDS, 1, 0, 0};
        if (::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&next))) {
            cell.right = next.left;
        }
    }
    const bool selected =
        (::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
         LVIS_SELECTED) != 0;
    const Colours colours = ColoursOf(row, selected);
    // Fills, clipping and text colour change the DC; RestoreDC gives it back as the list left it.
    const int saved = ::SaveDC(dc);
    switch (column) {
    case search::NameColumn: {
        const auto images =
            reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        const int width = DrawImageCell(dc, cell, colours.ground, images, table.Row(row).image);
        // The picture was drawn at left + 2 on a copy of the rectangle. A 16-pixel icon moves the
        // text start to left + 18, and DrawTextCell adds 3 to reach left + 21; with no picture the
        // text starts at left + 5.
        cell.left += width + kTextGap;
        DrawTextCell(dc, cell, colours, column, table, row);
        break;
    }
    case search::SpeedColumn:
        DrawImageCell(dc, cell, colours.ground, m_gauges,
                      search::SpeedLevel(table.Row(row).record->speed));
        break;
    default:
        DrawTextCell(dc, cell, colours, column, table, row);
        break;
    }
    ::RestoreDC(dc, saved);
}

int ResultCellDraw::DrawImageCell(HDC dc, RECT cell, COLORREF ground, HIMAGELIST images,
                                  int image) const
{
    Fill(dc, cell, ground);
    cell.left += kImageOffset;
    int width = 0;
    int height = 0;
    // Only the fill is drawn when there is no list (no gauges loaded), the index is negative or no
    // room is left past the offset.
    if (images == nullptr || image < 0 || !::ImageList_GetIconSize(images, &width, &height) ||
        cell.right <= cell.left) {
        return 0;
    }
    // Centred vertically: top 20, bottom 37 and a 16-pixel icon give y = 28 - 8 = 20. The picture
    // is cut to the cell's width and height, so a narrow column shows only part of it.
    const int y = (cell.top + cell.bottom) / 2 - height / 2;
    ::ImageList_DrawEx(images, image, dc, cell.left, y,
                       std::min<int>(cell.right - cell.left, width),
                       std::min<int>(cell.bottom - cell.top, height), ground, CLR_NONE, ILD_NORMAL);
    return width;
}

void ResultCellDraw::DrawTextCell(HDC dc, RECT cell, const Colours& colours, int column,
                                  const search::ResultTable& table, int row) const
{
    Fill(dc, cell, colours.ground);
    cell.left += kTextOffset;
    const std::wstring text = WideFromCp949(table.CellText(row, column));
    // An empty text leaves just the fill. The clip below keeps long text inside its column, and
    // the transparent mode keeps the fill under it.
    if (text.empty() || cell.right <= cell.left) {
        return;
    }
    ::IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colours.text);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | AlignmentOf(column));
}

} // namespace velkan::windows
