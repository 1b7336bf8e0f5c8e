/*
 * Turns an existing push button into an owner-drawn one that shows bitmaps. Attach subclasses the
 * button and swaps its type for BS_OWNERDRAW; SetBitmaps or SetBitmapResources give it In, Out and
 * Disabled pictures, which it owns and deletes; Draw paints from the DRAWITEMSTRUCT that Windows
 * sends to an owner-drawn button's parent. OnMessage keeps the default-button style, hover state
 * and focus in step, and SetTooltipText works only once the button is attached.
 */
#include "windows/panel/bitmapbutton.h"

#include <commctrl.h>

#include <utility>

namespace velkan::windows {

namespace {

// Pixels a pressed picture moves right and down.
constexpr int kPressedOffset = 1;
// Tooltip width in pixels beyond which its text wraps.
constexpr int kTooltipWidth = 400;
constexpr UINT_PTR kTool = 1;

// False when GetObjectW cannot describe the handle.
bool SizeOf(HBITMAP bitmap, SIZE& size)
{
    BITMAP description{};
    if (::GetObjectW(bitmap, sizeof description, &description) == 0) {
        return false;
    }
    size = {description.bmWidth, description.bmHeight};
    return true;
}

} // namespace

BitmapButton::BitmapButton()
{
    SetDefaultColors(false);
}

BitmapButton::~BitmapButton()
{
    if (m_button != nullptr) {
        ::RemoveWindowSubclass(m_button, &BitmapButton::Procedure, 0);
    }
    // A tooltip is owned by the button's top-level window, which may outlive the panel.
    if (m_tooltip != nullptr) {
        ::DestroyWindow(m_tooltip);
    }
    ReleaseImages();
}

void BitmapButton::Attach(HWND button)
{
    m_button = button;
    const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    // The default-push type is remembered before the type bits are replaced, since BS_OWNERDRAW
    // takes the same bits.
    m_default = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    ::SetWindowLongPtrW(button, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    ::SetWindowSubclass(button, &BitmapButton::Procedure, 0, reinterpret_cast<DWORD_PTR>(this));
    ::SetWindowPos(button, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BitmapButton::ReleaseImages()
{
    for (Image& image : m_images) {
        if (image.bitmap != nullptr) {
            ::DeleteObject(image.bitmap);
        }
        image = {};
    }
}

BitmapButton::Status BitmapButton::SetBitmaps(HBITMAP in, HBITMAP out, HBITMAP disabled,
                                              COLORREF transparent)
{
    // Old pictures are deleted first, even if the new ones then fail.
    ReleaseImages();
    m_transparent = transparent;
    Status status = Ok;
    // Without an In picture nothing is stored and the button draws only its ground.
    if (in != nullptr) {
        const HBITMAP given[] = {in, out, disabled};
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            if (given[i] == nullptr) {
                continue;
            }
            m_images[i].bitmap = given[i];
            if (!SizeOf(given[i], m_images[i].size)) {
                status = NoSize;
            }
        }
        // One picture whose size cannot be read drops all of them and reports NoSize.
        if (status != Ok) {
            ReleaseImages();
        }
    }
    Repaint();
    return status;
}

BitmapButton::Status BitmapButton::SetBitmapResources(HINSTANCE module, int in, int out,
                                                      int disabled, COLORREF transparent)
{
    // A failed load yields null, which SetBitmaps treats as that picture missing.
    const auto load = [module](int picture) {
        return static_cast<HBITMAP>(
            ::LoadImageW(module, MAKEINTRESOURCEW(picture), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    };
    // One resource may serve two pictures: each picture its own copy, as each is released alone.
    return SetBitmaps(load(in), load(out), load(disabled), transparent);
}

BitmapButton::Status BitmapButton::SetColor(std::uint8_t index, COLORREF colour, bool repaint)
{
    // Indices past the table are refused without change.
    if (index >= m_colours.size()) {
        return BadColourIndex;
    }
    m_colours[index] = colour;
    if (repaint) {
        Repaint();
    }
    return Ok;
}

void BitmapButton::SetDefaultColors(bool repaint)
{
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        // Even indices get the button face colour, odd ones the button text colour.
        m_colours[i] = ::GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
    }
    if (repaint) {
        Repaint();
    }
}

void BitmapButton::SetTooltipText(const std::wstring& text, bool activate)
{
    if (m_button == nullptr) {
        return;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = m_button;
    tool.uId = kTool;
    // The first call creates the tooltip, owned by the button, and registers the tool over the
    // button's client rectangle at that moment; later calls only change the text.
    if (m_tooltip == nullptr) {
        m_tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      m_button, nullptr, nullptr, nullptr);
        ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, kTooltipWidth);
        // The tooltip watches the button's mouse itself.
        tool.uFlags = TTF_SUBCLASS;
        ::GetClientRect(m_button, &tool.rect);
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, activate ? TRUE : FALSE, 0);
}

BitmapButton::Picture BitmapButton::PictureFor(UINT itemState) const
{
    // Pressed or hovering shows In, even over a disabled button; disabled falls back to Out
    // without a Disabled picture; otherwise Out, or In without it.
    if (m_images[In].bitmap == nullptr) {
        return None;
    }
    if ((itemState & ODS_SELECTED) != 0 || m_hovering) {
        return In;
    }
    if ((itemState & ODS_DISABLED) != 0) {
        return m_images[Disabled].bitmap != nullptr ? Disabled : Out;
    }
    return m_images[Out].bitmap != nullptr ? Out : In;
}

COLORREF BitmapButton::GroundFor(UINT itemState) const
{
    // Ground colour: entry 0 when pressed or hovering, 4 with focus, 2 otherwise.
    if (m_hovering || (itemState & ODS_SELECTED) != 0) {
        return m_colours[0];
    }
    return (itemState & ODS_FOCUS) != 0 ? m_colours[4] : m_colours[2];
}

void BitmapButton::Draw(const DRAWITEMSTRUCT& item)
{
    const RECT bounds = item.rcItem;
    HDC dc = item.hDC;
    ::SetBkMode(dc, TRANSPARENT);
    // The ground fills the whole button before any picture, so with no picture only the ground
    // shows.
    HBRUSH ground = ::CreateSolidBrush(GroundFor(item.itemState));
    ::FillRect(dc, &bounds, ground);
    ::DeleteObject(ground);

    const Picture picture = PictureFor(item.itemState);
    if (picture == None) {
        return;
    }
    const Image& image = m_images[static_cast<std::size_t>(picture)];
    // Centred with the halves cut toward zero: a picture larger than the button overhangs
    // both sides alike and is clipped.
    int x = bounds.left + (bounds.right - bounds.left - image.size.cx) / 2;
    // For example, a 16-pixel picture in a 41-pixel button starts 12 in, as 25/2 is cut to 12; a
    // 50-pixel picture in 40 starts at -5.
    int y = bounds.top + (bounds.bottom - bounds.top - image.size.cy) / 2;
    if ((item.itemState & ODS_SELECTED) != 0) {
        x += kPressedOffset;
        y += kPressedOffset;
    }
    // TransparentBlt below leaves out pixels of m_transparent's colour, so the ground shows
    // through them.
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ before = ::SelectObject(source, image.bitmap);
    ::TransparentBlt(dc, x, y, image.size.cx, image.size.cy, source, 0, 0, image.size.cx,
                     image.size.cy, m_transparent);
    ::SelectObject(source, before);
    ::DeleteDC(source);
}

void BitmapButton::Repaint() const
{
    if (m_button != nullptr) {
        ::InvalidateRect(m_button, nullptr, TRUE);
    }
}

void BitmapButton::OnMouseMove()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const HWND under = ::WindowFromPoint(cursor);
    // A drag that began elsewhere does not start hovering.
    if ((::GetKeyState(VK_LBUTTON) & 0x8000) != 0 && !m_hovering) {
        return;
    }
    // The cursor over any other window, a child or an overlapping one included, ends the hover.
    if (under != m_button) {
        EndHover();
        return;
    }
    if (m_hovering) {
        return;
    }
    m_hovering = true;
    Repaint();
    // Asks once per hover for a WM_MOUSELEAVE, which ends it.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_button, 0};
    ::TrackMouseEvent(&track);
}

void BitmapButton::EndHover()
{
    // Repaints only when the state actually changes.
    if (std::exchange(m_hovering, false)) {
        Repaint();
    }
}

LRESULT CALLBACK BitmapButton::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self)
{
    // The subclass is removed and m_button cleared on the window's last message, so the destructor
    // and Repaint then leave the destroyed window alone.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, &BitmapButton::Procedure, 0);
        reinterpret_cast<BitmapButton*>(self)->m_button = nullptr;
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    return reinterpret_cast<BitmapButton*>(self)->OnMessage(message, wParam, lParam);
}

LRESULT BitmapButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND button = m_button;
    switch (message) {
    case WM_GETDLGCODE:
        // Adds the push-button code the dialog manager uses to move the default button and handle
        // Enter.
        return ::DefSubclassProc(button, message, wParam, lParam) |
               (m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE: {
        const auto type = static_cast<UINT>(wParam & BS_TYPEMASK);
        if (type == BS_DEFPUSHBUTTON) {
            m_default = true;
        } else if (type == BS_PUSHBUTTON) {
            m_default = false;
        }
        // The dialog moving its default button about must not take the owner drawing away.
        const WPARAM style = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK | 4)) | BS_OWNERDRAW;
        return ::DefSubclassProc(button, message, style, lParam);
    }
    case BM_SETCHECK:
    case BM_GETCHECK:
        // The button keeps no check state.
        return 0;
    case WM_LBUTTONDBLCLK:
        // A quick second click is a second press.
        return ::DefSubclassProc(button, WM_LBUTTONDOWN, wParam, lParam);
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = ::DefSubclassProc(button, message, wParam, lParam);
        // Default colours follow the system's after it changes; colours set with SetColor are
        // replaced.
        SetDefaultColors(true);
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = ::DefSubclassProc(button, message, wParam, lParam);
        OnMouseMove();
        return result;
    }
    case WM_MOUSELEAVE:
        EndHover();
        return 0;
    case WM_KILLFOCUS:
        // A null wParam means focus went to no window; WM_ENABLE uses this to move focus on.
        m_focusDropped = wParam == 0;
        [[fallthrough]];
    case WM_CANCELMODE: {
        const LRESULT result = ::DefSubclassProc(button, message, wParam, lParam);
        EndHover();
        return result;
    }
    case WM_ENABLE: {
        const LRESULT result = ::DefSubclassProc(button, message, wParam, lParam);
        if (wParam == FALSE) {
            // The keyboard goes on to the next control of the dialog rather than stay on a dead
            // button; a host's control that holds it keeps it.
            const HWND dialog = ::GetParent(button);
            const HWND next = ::GetNextDlgTabItem(dialog, button, FALSE);
            const HWND focus = ::GetFocus();
            if (std::exchange(m_focusDropped, false) ||
                (focus != nullptr && (focus == dialog || ::IsChild(dialog, focus)))) {
                ::SetFocus(next != nullptr && next != button ? next : dialog);
            }
            EndHover();
        }
        return result;
    }
    default:
        return ::DefSubclassProc(button, message, wParam, lParam);
    }
}

} // namespace velkan::windows
