/*
 * Moves the panel's controls after a size change, then spreads the list's width over its columns.
 * The bar and the percentage keep the left, top and height they have now, read back through
 * ClientRectOf, so only their widths or left edges follow the panel.
 */
#include "windows/panel/panellayout.h"

#include "search/panelfacts.h"
#include "windows/panel/panelresources.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace velkan::windows {

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 22;

// The control's screen rectangle, with both corners mapped into the panel's client coordinates.
RECT ClientRectOf(HWND panel, HWND control)
{
    RECT bounds{};
    ::GetWindowRect(control, &bounds);
    ::MapWindowPoints(HWND_DESKTOP, panel, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// Wide enough for "100%" in the label's own font.
int PercentWidth(HWND label)
{
    // The label's font is selected in so that the measured width is the width it draws; one pixel
    // is added to it.
    HDC dc = ::GetDC(label);
    HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, L"100%", 4, &size);
    ::SelectObject(dc, before);
    ::ReleaseDC(label, dc);
    return size.cx + 1;
}

} // namespace

void LayoutPanel(HWND panel, int width, int height)
{
    const HWND list = ::GetDlgItem(panel, VELKAN_IDC_RESULTS);
    if (list == nullptr) {
        return;
    }
    ::MoveWindow(list, 0, 56, width - 2, height - 90, TRUE);

    // The left edge of each button, counted from the right. At width 600 the buttons start at 515,
    // 430, 345 and 260, all 25 pixels above the bottom.
    const std::pair<int, int> buttons[] = {
        {IDCANCEL, 85}, {IDOK, 170}, {VELKAN_IDC_CONNECT, 255}, {VELKAN_IDC_SERVER_INFO, 340}};
    for (const auto& [id, fromRight] : buttons) {
        ::MoveWindow(::GetDlgItem(panel, id), width - fromRight, height - 25, kButtonWidth,
                     kButtonHeight, TRUE);
    }

    const HWND bar = ::GetDlgItem(panel, VELKAN_IDC_PROGRESS);
    // The bar keeps its left and top and now ends 50 pixels short of the right edge.
    const RECT barBounds = ClientRectOf(panel, bar);
    ::MoveWindow(bar, barBounds.left, barBounds.top, width - 50 - barBounds.left,
                 barBounds.bottom - barBounds.top, TRUE);
    // The percentage starts one pixel right of the bar and stays wide enough for "100%".
    const HWND percent = ::GetDlgItem(panel, VELKAN_IDC_PROGRESS_TEXT);
    const RECT percentBounds = ClientRectOf(panel, percent);
    const int percentWidth =
        std::max<int>(percentBounds.right - percentBounds.left, PercentWidth(percent));
    ::MoveWindow(percent, width - 49, percentBounds.top, percentWidth,
                 percentBounds.bottom - percentBounds.top, TRUE);

    // The columns share the list's window width after the move above, borders included.
    RECT listBounds{};
    ::GetWindowRect(list, &listBounds);
    const auto widths = search::ResultColumnWidths(listBounds.right - listBounds.left);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(widths[column], 0));
    }
}

} // namespace velkan::windows
