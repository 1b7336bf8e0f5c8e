/*
 * Builds the panel's window from the dialog template in the resources and wires it to a search
 * engine that runs on the panel's thread. The constructor patches the template into a top-level
 * captioned window when there is no parent, creates the dialog, creates the engine, and then shows
 * the window. WM_INITDIALOG stores the panel in DWLP_USER and creates the buttons and the results
 * list. Later messages reach OnMessage, which routes commands, list notifications, drawing and
 * control colours. The engine drives the panel through the SearchView overrides at the end of the
 * file, and PanelHooks can take over connect, idle, message and server-information handling.
 */
#include "windows/panel/searchpanelwindow.h"

#include "search/panelfacts.h"
#include "windows/panel/aboutbox.h"
#include "windows/panel/panellayout.h"
#include "windows/panel/panelresources.h"
#include "windows/panel/resultlistview.h"
#include "windows/panel/serverinfowindow.h"
#include "windows/panel/widetext.h"
#include "windows/windowloop.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

namespace velkan::windows {

using search::PanelButton;

namespace {

// The template's size in dialog units; TemplateSize turns it into pixels using the dialog's font.
constexpr int kTemplateWidth = 364;
constexpr int kTemplateHeight = 267;
// Where an extended dialog template keeps its style: after its version, signature, help id and
// extended style.
constexpr std::size_t kTemplateStyleOffset = 12;

// Registers the list view, progress bar and bar classes. It runs before the dialog is created so
// that the template's controls of those classes can be made.
void InitCommonControls()
{
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
}

// The panel's template as resources holds it; with no parent to be a child of, a window of its
// own with a caption.
std::vector<std::byte> PanelTemplate(HINSTANCE resources, bool child)
{
    // Looks up the panel's template. If any step fails, bytes stays null and the result is an
    // empty vector, which the constructor treats as having no window at all.
    HRSRC found =
        ::FindResourceW(resources, MAKEINTRESOURCEW(VELKAN_IDD_SEARCH_PANEL), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found != nullptr ? ::LoadResource(resources, found) : nullptr;
    const auto* bytes =
        loaded != nullptr ? static_cast<const std::byte*>(::LockResource(loaded)) : nullptr;
    if (bytes == nullptr) {
        return {};
    }
    // Resource memory is read-only, so the style is changed in a copy that is as long as the
    // resource.
    std::vector<std::byte> copy(bytes, bytes + ::SizeofResource(resources, found));
    // Only a template long enough to hold the style DWORD, at least 16 bytes, is patched; a
    // shorter one is used as it is.
    if (!child && copy.size() >= kTemplateStyleOffset + sizeof(DWORD)) {
        DWORD style = 0;
        std::memcpy(&style, copy.data() + kTemplateStyleOffset, sizeof style);
        // Removing WS_CHILD and DS_CONTROL and adding popup, caption, system menu and minimise box
        // turns the dialog into a top-level window with a title bar.
        style = (style & ~static_cast<DWORD>(WS_CHILD | DS_CONTROL)) | WS_POPUP | WS_CAPTION |
                WS_SYSMENU | WS_MINIMIZEBOX;
        std::memcpy(copy.data() + kTemplateStyleOffset, &style, sizeof style);
    }
    return copy;
}

// A PanelButton's value is its button's control id in the template.
int IdOf(PanelButton button)
{
    return static_cast<int>(button);
}

} // namespace

SearchPanelWindow::SearchPanelWindow(HINSTANCE resources, HWND parent, search::SearchSeams seams,
                                     PanelHooks hooks)
    : m_resources(resources), m_hooks(std::move(hooks)), m_icons(resources),
      m_ground(::CreateSolidBrush(ColourOf(search::kPanelGround)))
{
    InitCommonControls();
    if (!seams.loop) {
        seams.loop = std::make_shared<WindowLoop>();
    }
    // The template is patched into a top-level window only when parent is null.
    const std::vector<std::byte> dialog = PanelTemplate(resources, parent != nullptr);
    // WM_INITDIALOG arrives inside CreateDialogIndirectParamW, so m_window and m_list are already
    // set when it returns. With no template, both stay null.
    if (!dialog.empty()) {
        ::CreateDialogIndirectParamW(resources, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()),
                                     parent, &SearchPanelWindow::Procedure,
                                     reinterpret_cast<LPARAM>(this));
    }
    // The engine is created after the dialog, so any message that arrives while the dialog is
    // being made finds m_engine null; OnCommand and OnNotify check for that. The engine uses this
    // panel as its view and fills the same table the list shows.
    m_engine = std::make_unique<search::SearchEngine>(*this, m_table, m_icons, std::move(seams));
    m_engine->AddListener(*this);
    ShowProgressTexts("0%", "0 개");
    if (m_window != nullptr) {
        ::ShowWindow(m_window, SW_SHOW);
    }
}

// The shared flag is cleared first so that an OnServerInfo still on the stack knows the panel is
// gone. Abandon then ends the server window's query and closes that window.
SearchPanelWindow::~SearchPanelWindow()
{
    *m_standing = false;
    if (m_openServerInfo != nullptr) {
        m_openServerInfo->Abandon();
    }
    // The engine closes its connections and waits for its fetch while the window still stands.
    m_engine->RemoveListener(*this);
    // The engine goes before the list view it fills, and the list view goes before the window that
    // holds its control.
    m_engine.reset();
    m_list.reset();
    // DWLP_USER is zeroed first, so messages sent during DestroyWindow reach Procedure with no
    // panel and get FALSE.
    if (m_window != nullptr) {
        ::SetWindowLongPtrW(m_window, DWLP_USER, 0);
        ::DestroyWindow(m_window);
    }
    ::DeleteObject(m_ground);
}

// Messages that arrive before WM_INITDIALOG find DWLP_USER still zero and get FALSE. WM_INITDIALOG
// carries the creation parameter, which is this panel; it is stored for every later message and
// sets m_window before OnInit runs.
INT_PTR CALLBACK SearchPanelWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* panel = reinterpret_cast<SearchPanelWindow*>(lParam);
        panel->m_window = window;
        panel->OnInit();
        return TRUE;
    }
    auto* panel = reinterpret_cast<SearchPanelWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return panel != nullptr ? panel->OnMessage(message, wParam, lParam) : FALSE;
}

void SearchPanelWindow::OnInit()
{
    SetUpButtons();
    m_list = std::make_unique<ResultListView>(::GetDlgItem(m_window, VELKAN_IDC_RESULTS), m_table,
                                              m_icons, m_resources);
}

void SearchPanelWindow::SetUpButtons()
{
    // Each entry of kPanelButtons is attached to its template control by id and stored in
    // m_buttons under its PanelButton. The same picture serves as the first two bitmaps, and
    // colour entries 0, 2 and 4 are set to the panel's ground colour.
    for (const search::PanelButtonFacts& facts : search::kPanelButtons) {
        BitmapButton& button = m_buttons[facts.button];
        button.Attach(::GetDlgItem(m_window, IdOf(facts.button)));
        button.SetBitmapResources(m_resources, facts.picture, facts.picture, facts.disabledPicture,
                                  ColourOf(search::kPictureTransparent));
        for (const int entry : {0, 2, 4}) {
            button.SetColor(static_cast<std::uint8_t>(entry), ColourOf(search::kPanelGround), true);
        }
        button.SetTooltipText(WideFromUtf8(facts.tooltip), true);
    }
}

INT_PTR SearchPanelWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // WM_SIZE can arrive while the dialog is still being created, before the list view exists,
        // so layout waits until m_list is set. Returning FALSE lets the dialog's default handling
        // run too.
        if (m_list) {
            LayoutPanel(m_window, LOWORD(lParam), HIWORD(lParam));
        }
        return FALSE;
    case WM_COMMAND:
        // Only button clicks are taken; the message counts as handled only when OnCommand knows
        // the id.
        return HIWORD(wParam) == BN_CLICKED && OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        // A dialog procedure's return value only says whether the message was handled, so the
        // notification's answer goes through DWLP_MSGRESULT.
        if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
            return FALSE;
        }
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Owner-drawn buttons are matched by handle; a WM_DRAWITEM for any other control falls
        // through to FALSE.
        for (auto& [id, button] : m_buttons) {
            if (button.Handle() == item.hwndItem) {
                button.Draw(item);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        // For these messages a dialog procedure returns the brush itself rather than TRUE.
        return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
        return FALSE;
    }
}

bool SearchPanelWindow::OnCommand(int id)
{
    // Any command that arrives while m_engine is null is left unhandled.
    if (!m_engine) {
        return false;
    }
    switch (id) {
    case IDOK:
    case VELKAN_IDC_CONNECT:
        // The download and connect buttons, and Enter, do what a double click does.
        m_engine->ConnectToSelected();
        return true;
    // IDCANCEL is what the dialog sends for Escape, so it goes to Stop.
    case IDCANCEL:
        Stop();
        return true;
    case VELKAN_IDC_SERVER_INFO:
        OnServerInfo();
        return true;
    default:
        return false;
    }
}

// The stop button, and Escape while there is something to stop; when there is not, Escape
// stays the host's.
void SearchPanelWindow::Stop()
{
    // The Stop button's enabled state, which SetButtonEnabled sets, is the test for whether there
    // is something to stop.
    if (::IsWindowEnabled(m_buttons.at(PanelButton::Stop).Handle())) {
        m_engine->OnCancel();
    }
}

bool SearchPanelWindow::OnNotify(const NMHDR& header, LRESULT& result)
{
    // Only notifications from the results list are taken, and only while both the list view and
    // the engine exist.
    if (header.idFrom != VELKAN_IDC_RESULTS || !m_list || !m_engine) {
        return false;
    }
    switch (header.code) {
    case NM_CLICK:
        m_engine->OnResultClick();
        result = 0;
        return true;
    case NM_DBLCLK:
    case NM_RETURN:
        m_engine->ConnectToSelected();
        result = 0;
        return true;
    case LVN_KEYDOWN:
        // Reaches here when the host's loop lets the list have Escape itself.
        if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_ESCAPE) {
            Stop();
        }
        result = 0;
        return true;
    default:
        // Any other notification goes to ResultListView, and its return value decides whether the
        // dialog reports it as handled.
        return m_list->OnNotify(header, result);
    }
}

// White behind everything, whatever the system's colours; the counts in their colour and the
// identity label all but invisible.
INT_PTR SearchPanelWindow::OnControlColour(HDC dc, HWND control) const
{
    // A null control or the dialog itself gets only the brush. For a child, the class name is
    // compared without regard to case; Static text is drawn transparent so the ground shows
    // through, and the three listed labels get their own colours.
    if (control != nullptr && control != m_window) {
        wchar_t className[16] = {};
        ::GetClassNameW(control, className, 16);
        if (::lstrcmpiW(className, L"Static") == 0) {
            ::SetBkMode(dc, TRANSPARENT);
            switch (::GetDlgCtrlID(control)) {
            case VELKAN_IDC_PROGRESS_TEXT:
            case VELKAN_IDC_FOUND_TEXT:
                ::SetTextColor(dc, ColourOf(search::kValueColour));
                break;
            case VELKAN_IDC_IDENTITY:
                ::SetTextColor(dc, ColourOf(search::kIdentityColour));
                break;
            default:
                break;
            }
        }
    }
    // Every case returns the same ground brush, which the panel owns and deletes in its
    // destructor.
    return reinterpret_cast<INT_PTR>(m_ground);
}

void SearchPanelWindow::OnServerInfo()
{
    // If there is no query for the selected row, no window opens.
    std::unique_ptr<search::ServerInfoQuery> query = m_engine->QueryServerInfo(SelectedRow());
    if (!query) {
        return;
    }
    // The window lives on this stack frame, and m_openServerInfo lets the destructor reach it if
    // the panel is destroyed while the window runs.
    ServerInfoWindow window(m_resources, std::move(query));
    // The flag is copied so that it outlives the panel. If a host destroys the panel inside the
    // loop, *standing reads false and no member is touched after the loop returns.
    const std::shared_ptr<bool> standing = m_standing;
    m_openServerInfo = &window;
    // A hook, when set, replaces the modal loop; otherwise RunModal disables the panel until the
    // window closes.
    if (m_hooks.runServerInfo) {
        m_hooks.runServerInfo(window);
    } else {
        window.RunModal(m_window);
    }
    if (*standing) {
        m_openServerInfo = nullptr;
    }
}

void SearchPanelWindow::ShowAbout()
{
    ShowAboutBox(m_resources, m_window);
}

void SearchPanelWindow::Initialize(const search::StartupProperties& properties)
{
    m_engine->Configure(properties);
}

SIZE SearchPanelWindow::TemplateSize() const
{
    RECT bounds{0, 0, kTemplateWidth, kTemplateHeight};
    ::MapDialogRect(m_window, &bounds);
    return {bounds.right, bounds.bottom};
}

void SearchPanelWindow::Move(const RECT& bounds)
{
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    ::MoveWindow(m_window, bounds.left, bounds.top, width, height, TRUE);
    // A move that keeps the size brings no WM_SIZE; the layout runs all the same.
    RECT client{};
    ::GetClientRect(m_window, &client);
    LayoutPanel(m_window, client.right, client.bottom);
}

bool SearchPanelWindow::AtRest() const
{
    // The panel is at rest only when all four are quiet: no fetch, no fan-out, no open peer
    // connection and no pending reply.
    return !m_engine->IsFetching() && !m_engine->IsFanningOut() &&
           m_engine->OpenPeerConnections() == 0 && m_engine->PendingReplies() == 0;
}

void SearchPanelWindow::ConnectToRow(int row)
{
    // Follows the same order as a user's click: select the row, report the click to the engine,
    // then connect.
    m_list->SelectRow(row);
    m_engine->OnResultClick();
    m_engine->ConnectToSelected();
}

bool SearchPanelWindow::TranslateKeyboard(MSG& message)
{
    // Only keyboard messages for the panel or a window inside it are considered; IsChild matches
    // descendants at any depth.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || m_window == nullptr ||
        (message.hwnd != m_window && ::IsChild(m_window, message.hwnd) == FALSE)) {
        return false;
    }
    // Escape stops a search under way; with nothing to stop it is the host's.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
        !::IsWindowEnabled(m_buttons.at(PanelButton::Stop).Handle())) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter in the list connects, selected row or not; on a focused button it is that
        // button's click. The dialog's own rule would press the default button, which may be
        // disabled.
        if (m_list && message.hwnd == m_list->Handle()) {
            m_engine->ConnectToSelected();
            return true;
        }
        for (auto& [id, button] : m_buttons) {
            if (message.hwnd == button.Handle()) {
                if (::IsWindowEnabled(message.hwnd)) {
                    ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
                }
                return true;
            }
        }
    }
    // Everything else, including Tab, the arrows and Escape, goes through the dialog's own
    // keyboard handling. Escape becomes IDCANCEL there and so reaches Stop.
    return ::IsDialogMessageW(m_window, &message) != FALSE;
}

void SearchPanelWindow::SetButtonEnabled(PanelButton button, bool enabled)
{
    ::EnableWindow(m_buttons.at(button).Handle(), enabled ? TRUE : FALSE);
}

void SearchPanelWindow::SetButtonVisible(PanelButton button, bool visible)
{
    ::ShowWindow(m_buttons.at(button).Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void SearchPanelWindow::SetProgressPosition(int percent)
{
    ::SendDlgItemMessageW(m_window, VELKAN_IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent),
                          0);
}

void SearchPanelWindow::ShowProgressTexts(const std::string& progress, const std::string& found)
{
    ::SetDlgItemTextW(m_window, VELKAN_IDC_PROGRESS_TEXT, WideFromUtf8(progress).c_str());
    ::SetDlgItemTextW(m_window, VELKAN_IDC_FOUND_TEXT, WideFromUtf8(found).c_str());
}

void SearchPanelWindow::SetIdentityLabel(const std::string& text)
{
    ::SetDlgItemTextW(m_window, VELKAN_IDC_IDENTITY, WideFromUtf8(text).c_str());
}

int SearchPanelWindow::SelectedRow() const
{
    return m_list ? m_list->SelectedRow() : -1;
}

void SearchPanelWindow::ShowMessage(const std::string& text)
{
    if (m_hooks.showMessage) {
        m_hooks.showMessage(text);
        return;
    }
    ::MessageBoxW(m_window, WideFromUtf8(text).c_str(), L"", MB_OK);
}

void SearchPanelWindow::FireConnect(const std::string& nick, const std::string& folder)
{
    // Without a hook, the connect request goes nowhere.
    if (m_hooks.connect) {
        m_hooks.connect(nick, folder);
    }
}

void SearchPanelWindow::SearchIdle()
{
    if (m_hooks.searchIdle) {
        m_hooks.searchIdle();
    }
}

} // namespace velkan::windows
