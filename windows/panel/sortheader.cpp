/*
 * Owner-draws the list header's headings and marks the sort column. SetSortIndicator records the
 * column and direction, sets that heading's owner-draw flag and repaints the header. Draw is
 * called for each owner-drawn heading; it paints the face, then the title in the heading's
 * justification, and, on the sorted column only, the arrow from DrawArrow. Polyline draws
 * connected segments with a temporary pen that it restores and deletes afterwards.
 */
#include "windows/panel/sortheader.h"

#include <commctrl.h>

#include <initializer_list>

namespace velkan::windows {

namespace {

void Polyline(HDC dc, COLORREF colour, std::initializer_list<POINT> points)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ before = ::SelectObject(dc, pen);
    const POINT* point = points.begin();
    ::MoveToEx(dc, point->x, point->y, nullptr);
    for (++point; point != points.end(); ++point) {
        ::LineTo(dc, point->x, point->y);
    }
    ::SelectObject(dc, before);
    ::DeleteObject(pen);
}

} // namespace

void SortHeader::SetSortIndicator(int column, bool ascending)
{
    // This call only ever adds the owner-draw flag, so a column sorted earlier stays owner-drawn
    // and Draw paints it without an arrow. If HDM_GETITEMW fails for the column, only the stored
    // state changes.
    m_sortColumn = column;
    m_ascending = ascending;
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (::SendMessageW(m_header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item))) {
        item.fmt |= HDF_OWNERDRAW;
        ::SendMessageW(m_header, HDM_SETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
    ::InvalidateRect(m_header, nullptr, TRUE);
}

void SortHeader::Draw(const DRAWITEMSTRUCT& item) const
{
    const RECT bounds = item.rcItem;
    HDC dc = item.hDC;
    // SaveDC and RestoreDC undo the clip, background mode and text colour set below.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    ::FillRect(dc, &bounds, ::GetSysColorBrush(COLOR_BTNFACE));

    wchar_t title[256] = {};
    HDITEMW heading{};
    heading.mask = HDI_TEXT | HDI_FORMAT;
    heading.pszText = title;
    // A limit of 255 leaves the last of the 256 characters for the terminating zero.
    heading.cchTextMax = 255;
    ::SendMessageW(m_header, HDM_GETITEMW, item.itemID, reinterpret_cast<LPARAM>(&heading));
    UINT flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
    if ((heading.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) {
        flags |= DT_CENTER;
    } else if ((heading.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) {
        flags |= DT_RIGHT;
    }

    RECT text = bounds;
    // A pressed heading moves its text one pixel right and two pixels down.
    if (item.itemState == ODS_SELECTED) {
        text.left += 1;
        text.top += 2;
        text.right += 1;
    }
    // A quarter of the height is the margin unit. At a height of 20, o is 5, so a sorted heading's
    // text runs from left+5 to right-20, which leaves room for the arrow.
    const int o = (bounds.bottom - bounds.top) / 4;
    const bool sorted = static_cast<int>(item.itemID) == m_sortColumn;
    if (sorted) {
        text.right -= 3 * o;
    }
    text.left += o;
    text.right -= o;
    // A heading too narrow to hold any text gets only its face.
    if (text.left < text.right) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        ::DrawTextW(dc, title, -1, &text, flags);
    }
    if (sorted) {
        DrawArrow(dc, bounds);
    }
    ::RestoreDC(dc, saved);
}

// A triangle of a light and a dark edge at the heading's right end; the pressed shift of the
// text does not move it.
void SortHeader::DrawArrow(HDC dc, const RECT& bounds) const
{
    const int o = (bounds.bottom - bounds.top) / 4;
    const int r = bounds.right;
    const int b = bounds.bottom;
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    if (m_ascending) {
        // At o = 5, the ascending triangle spans r-17 to r-5 with its apex at the top, near y 5,
        // and its base at y 14. The descending one spans r-16 to r-6 with its point at the bottom,
        // at y 15.
        Polyline(dc, light, {{r - 2 * o, o}, {r - o, b - o - 1}, {r - 3 * o - 2, b - o - 1}});
        Polyline(dc, dark, {{r - 3 * o - 1, b - o - 1}, {r - 2 * o, o - 1}});
    } else {
        Polyline(dc, light, {{r - o - 1, o}, {r - 2 * o - 1, b - o}});
        Polyline(dc, dark, {{r - 2 * o - 2, b - o}, {r - 3 * o - 1, o}, {r - o - 1, o}});
    }
}

} // namespace velkan::windows
