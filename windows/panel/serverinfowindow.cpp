/*
 * Runs one server-information query in a dialog loaded from the module's resources, either modally
 * through RunModal or without waiting through Open. The constructor routes the query's answers to
 * Show, which fills four value labels once the window exists and drops answers that come before or
 * after it. Procedure keeps the object in DWLP_USER from WM_INITDIALOG on, and OnInit sets the
 * title and the picture OK button. Close ends a modal dialog with EndDialog or destroys a modeless
 * one, and Abandon drops the query before closing.
 */
#include "windows/panel/serverinfowindow.h"

#include "search/panelfacts.h"
#include "windows/panel/panelresources.h"
#include "windows/panel/widetext.h"

namespace velkan::windows {

// The handler captures this, so the object must stay where it is for as long as the query lives;
// copying is deleted for that reason.
ServerInfoWindow::ServerInfoWindow(HINSTANCE resources,
                                   std::unique_ptr<search::ServerInfoQuery> query)
    : m_resources(resources), m_query(std::move(query))
{
    // Set before any answer can come: the query connects a moment after it was started.
    m_query->SetHandlers(
        {.answered = [this](const search::ServerInfoTexts& texts) { Show(texts); }});
}

ServerInfoWindow::~ServerInfoWindow()
{
    // DWLP_USER is zeroed first so that messages sent during destruction do not reach this object.
    if (m_window != nullptr) {
        ::SetWindowLongPtrW(m_window, DWLP_USER, 0);
        ::DestroyWindow(m_window);
    }
}

void ServerInfoWindow::RunModal(HWND owner)
{
    m_modal = true;
    ::DialogBoxParamW(m_resources, MAKEINTRESOURCEW(VELKAN_IDD_SERVER_INFO), owner,
                      &ServerInfoWindow::Procedure, reinterpret_cast<LPARAM>(this));
    // DialogBoxParamW returns only after the dialog has been destroyed, so the handle that is no
    // longer valid is cleared here.
    m_window = nullptr;
}

HWND ServerInfoWindow::Open(HWND owner)
{
    m_modal = false;
    m_window = ::CreateDialogParamW(m_resources, MAKEINTRESOURCEW(VELKAN_IDD_SERVER_INFO), owner,
                                    &ServerInfoWindow::Procedure, reinterpret_cast<LPARAM>(this));
    ::ShowWindow(m_window, SW_SHOW);
    return m_window;
}

INT_PTR CALLBACK ServerInfoWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<ServerInfoWindow*>(lParam);
        self->m_window = window;
        self->OnInit();
        return TRUE;
    }
    auto* self = reinterpret_cast<ServerInfoWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

void ServerInfoWindow::OnInit()
{
    ::SetDlgItemTextW(m_window, VELKAN_IDC_INFO_TITLE,
                      WideFromUtf8(search::ServerInfoTitle(m_query->Server().nick)).c_str());
    m_ok.Attach(::GetDlgItem(m_window, IDOK));
    m_ok.SetBitmapResources(m_resources, search::kOkPicture, search::kOkPicture, search::kOkPicture,
                            ColourOf(search::kPictureTransparent));
    m_ok.SetTooltipText(WideFromUtf8(search::kOkTooltip), true);
}

void ServerInfoWindow::Show(const search::ServerInfoTexts& texts) const
{
    // Answers that arrive before the window exists, or after it has closed, are dropped.
    if (m_window == nullptr) {
        return;
    }
    ::SetDlgItemTextW(m_window, VELKAN_IDC_INFO_DOWNLOAD, WideFromUtf8(texts.download).c_str());
    ::SetDlgItemTextW(m_window, VELKAN_IDC_INFO_UPLOAD, WideFromUtf8(texts.upload).c_str());
    ::SetDlgItemTextW(m_window, VELKAN_IDC_INFO_COUNT, WideFromUtf8(texts.count).c_str());
    ::SetDlgItemTextW(m_window, VELKAN_IDC_INFO_SIZE, WideFromUtf8(texts.size).c_str());
}

void ServerInfoWindow::Abandon()
{
    // The query goes first so that no answer reaches Show while the window is closing.
    m_query.reset();
    if (m_window != nullptr) {
        Close();
    }
}

void ServerInfoWindow::Close()
{
    // For a modal dialog, EndDialog only ends the loop; the window lasts until DialogBoxParamW
    // returns, and RunModal clears m_window there.
    if (m_modal) {
        ::EndDialog(m_window, IDOK);
        return;
    }
    ::DestroyWindow(m_window);
    m_window = nullptr;
}

INT_PTR ServerInfoWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // IDCANCEL covers both Escape and the close box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            Close();
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.hwndItem == m_ok.Handle()) {
            m_ok.Draw(item);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetBkMode(dc, TRANSPARENT);
        switch (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) {
        case VELKAN_IDC_INFO_DOWNLOAD:
        case VELKAN_IDC_INFO_UPLOAD:
        case VELKAN_IDC_INFO_TITLE:
        case VELKAN_IDC_INFO_SIZE:
        case VELKAN_IDC_INFO_COUNT:
            ::SetTextColor(dc, ColourOf(search::kValueColour));
            break;
        default:
            break;
        }
        // The dialog's own ground.
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        return FALSE;
    }
}

} // namespace velkan::windows
