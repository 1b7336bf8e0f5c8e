/*
 * Tests the search panel window as a whole. It checks where the template puts the controls, their
 * colours, the layout after a resize, and how clicks and keys on result rows become connect
 * events. It also covers how a running search is stopped and the server-information and about
 * boxes the panel opens. Each test builds on PanelFixture, which creates the panel as a child of a
 * shared host window and records the hooks' calls in connects, messages and idles. Searches run
 * against FakeNetwork with the seams' application server pointed at its port, and PumpUntil drives
 * the message loop until the awaited state appears.
 */
#include "tests/windowspanel/fakenetwork.h"
#include "tests/windowspanel/panelfixture.h"

#include "search/abouttext.h"
#include "search/panelfacts.h"
#include "windows/panel/panelresources.h"
#include "windows/panel/resultlistview.h"
#include "windows/panel/widetext.h"

#include <commctrl.h>

#include <algorithm>

namespace velkan::test {

namespace {

using search::PanelButton;

// One control as the template declares it, with the state the panel should leave it in once
// created; a null text means its text goes unchecked.
struct TemplateControl {
    int id;
    const wchar_t* className;
    RECT units; // left, top, width, height in dialog units
    bool visible;
    bool enabled;
    const char* text;
};

// Every control of the panel's template with an id of its own.
const TemplateControl kTemplate[] = {
    {IDOK, L"Button", {259, 253, 48, 14}, true, false, ""},
    {IDCANCEL, L"Button", {315, 253, 48, 14}, true, false, ""},
    {VELKAN_IDC_RESULTS, L"SysListView32", {0, 34, 364, 211}, true, true, nullptr},
    {VELKAN_IDC_CONNECT, L"Button", {204, 253, 48, 14}, false, true, ""},
    {VELKAN_IDC_PROGRESS, L"msctls_progress32", {48, 2, 292, 11}, true, true, nullptr},
    {VELKAN_IDC_PROGRESS_TEXT, L"Static", {344, 3, 16, 9}, true, true, "0%"},
    {VELKAN_IDC_FOUND_TEXT, L"Static", {48, 17, 36, 10}, true, true, "0 개"},
    {VELKAN_IDC_SERVER_INFO, L"Button", {146, 253, 48, 14}, false, false, ""},
    {VELKAN_IDC_IDENTITY, L"Static", {274, 18, 87, 10}, true, true, "VELKAN"},
};

// 64 wide characters hold every class name the table compares against.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

bool Enabled(const windows::SearchPanelWindow& panel, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(panel.Handle(), id)) != FALSE;
}

// Sends the NM_CLICK the list would send its parent, so the panel reacts to the selection
// SelectRow made without a real mouse click.
void NotifyClick(HWND panel, HWND list)
{
    NMITEMACTIVATE click{};
    click.hdr = {list, VELKAN_IDC_RESULTS, NM_CLICK};
    ::SendMessageW(panel, WM_NOTIFY, VELKAN_IDC_RESULTS, reinterpret_cast<LPARAM>(&click));
}

} // namespace

using SearchPanelWindowTest = PanelFixture;

TEST_F(SearchPanelWindowTest, ControlsStandWhereTheTemplatePutsThem)
{
    const HWND dialog = panel->Handle();
    for (const TemplateControl& control : kTemplate) {
        SCOPED_TRACE(control.id);
        const HWND window = ::GetDlgItem(dialog, control.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ClassOf(window), control.className);
        // Position and size are converted each on its own, as the dialog manager does.
        RECT place = control.units;
        ::MapDialogRect(dialog, &place);
        // place.right and place.bottom now hold the converted width and height, so the expected
        // corner is the position plus the size.
        EXPECT_EQ(PlaceOf(control.id), (RECT{place.left, place.top, place.left + place.right,
                                             place.top + place.bottom}));
        // Reads WS_VISIBLE from the control's own style, which unlike IsWindowVisible does not
        // depend on its parents.
        EXPECT_EQ((::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0, control.visible);
        EXPECT_EQ(::IsWindowEnabled(window) != FALSE, control.enabled);
        if (control.text != nullptr) {
            EXPECT_EQ(windows::WindowTextUtf8(window), control.text);
        }
    }
    // The picture buttons draw themselves.
    for (const int id : {IDOK, IDCANCEL, VELKAN_IDC_CONNECT, VELKAN_IDC_SERVER_INFO}) {
        EXPECT_EQ(::GetWindowLongPtrW(::GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK,
                  BS_OWNERDRAW)
            << id;
    }
    // Each button's tooltip tells what its picture shows.
    for (const search::PanelButtonFacts& facts : search::kPanelButtons) {
        // Each tooltip is registered under the button's window with uId 1; TTM_GETTEXTW finds the
        // tool by that pair and fills tip.
        windows::BitmapButton& button = panel->Button(facts.button);
        wchar_t tip[64] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = button.Handle();
        tool.uId = 1;
        tool.lpszText = tip;
        ::SendMessageW(button.Tooltip(), TTM_GETTEXTW, std::size(tip),
                       reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(windows::Utf8FromWide(tip), facts.tooltip);
    }
    RECT client{};
    ::GetClientRect(dialog, &client);
    // The client area is exactly the template's size, and its width is 364 dialog units converted
    // with the panel's font.
    const SIZE size = panel->TemplateSize();
    EXPECT_EQ(client.right, size.cx);
    EXPECT_EQ(client.bottom, size.cy);
    RECT units{0, 0, 364, 267};
    ::MapDialogRect(dialog, &units);
    EXPECT_EQ(size.cx, units.right);

    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    // The font MapDialogRect uses above is the one the dialog really has, whose face name is
    // compared as given.
    EXPECT_EQ(std::wstring(font.lfFaceName), L"돋움");
    EXPECT_EQ(::GetParent(dialog), Host());
    // With a host the panel is created as a child window, not a popup.
    EXPECT_NE(::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD, 0);
}

TEST_F(SearchPanelWindowTest, WithoutAParentThePanelIsAWindowOfItsOwn)
{
    // false leaves the panel without a parent, so it becomes a captioned top-level window under
    // the desktop.
    MakePanel({}, false);
    const HWND dialog = panel->Handle();
    const LONG_PTR style = ::GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_EQ(style & WS_CHILD, 0);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(::GetAncestor(dialog, GA_PARENT), ::GetDesktopWindow());
    RECT client{};
    ::GetClientRect(dialog, &client);
    // The client area still matches the template's size, the caption aside.
    EXPECT_EQ(client.right, panel->TemplateSize().cx);
    EXPECT_EQ(client.bottom, panel->TemplateSize().cy);
    EXPECT_NE(::GetDlgItem(dialog, VELKAN_IDC_RESULTS), nullptr);
}

TEST_F(SearchPanelWindowTest, EverythingStandsOnWhiteWithTheCountsInTheirColour)
{
    // A memory DC is handed to WM_CTLCOLORSTATIC as a static control would pass its own; the
    // handler sets the DC's colours and returns the brush for the ground.
    HDC dc = ::CreateCompatibleDC(nullptr);
    const struct {
        int id;
        COLORREF text;
    } labels[] = {
        {VELKAN_IDC_PROGRESS_TEXT, windows::ColourOf(search::kValueColour)},
        {VELKAN_IDC_FOUND_TEXT, windows::ColourOf(search::kValueColour)},
        {VELKAN_IDC_IDENTITY, windows::ColourOf(search::kIdentityColour)},
        {-1, RGB(1, 2, 3)}, // the fixed labels keep the text colour they are given
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.id);
        // -1 takes the window after the connect button in z-order, one of the fixed labels with no
        // id of its own.
        HWND control =
            label.id == -1
                ? ::GetWindow(::GetDlgItem(panel->Handle(), VELKAN_IDC_CONNECT), GW_HWNDNEXT)
                : ::GetDlgItem(panel->Handle(), label.id);
        ::SetTextColor(dc, RGB(1, 2, 3));
        ::SetBkMode(dc, OPAQUE);
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(panel->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(control)));
        LOGBRUSH ground{};
        ASSERT_NE(::GetObjectW(brush, sizeof ground, &ground), 0);
        EXPECT_EQ(ground.lbColor, RGB(255, 255, 255));
        EXPECT_EQ(::GetTextColor(dc), label.text);
        // Transparent mode draws the text without filling a box behind it, so the labels keep the
        // white ground.
        EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
    }
    // WM_CTLCOLORDLG returns the panel's own ground, also white.
    const auto dialogGround = reinterpret_cast<HBRUSH>(
        ::SendMessageW(panel->Handle(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(panel->Handle())));
    LOGBRUSH ground{};
    ::GetObjectW(dialogGround, sizeof ground, &ground);
    EXPECT_EQ(ground.lbColor, RGB(255, 255, 255));
    ::DeleteDC(dc);
}

TEST_F(SearchPanelWindowTest, LayoutFollowsThePanelsSize)
{
    // At 300 pixels the fixed columns leave the file name nothing.
    for (const SIZE size : {SIZE{800, 500}, SIZE{600, 420}, SIZE{300, 300}}) {
        SCOPED_TRACE(size.cx);
        // Move sets the panel's outer rectangle; the expectations use the client size read back
        // afterwards.
        panel->Move({0, 0, size.cx, size.cy});
        RECT client{};
        ::GetClientRect(panel->Handle(), &client);
        const int cx = client.right;
        const int cy = client.bottom;
        // The list starts 56 pixels down, leaving 2 pixels on the right and 34 at the bottom for
        // the button row.
        EXPECT_EQ(PlaceOf(VELKAN_IDC_RESULTS), (RECT{0, 56, cx - 2, cy - 34}));
        // Each button is 90 wide, set back from the right edge by the given amount; at cx = 800
        // IDOK spans 630 to 720 across and cy - 25 to cy - 3 down.
        const std::pair<int, int> buttons[] = {
            {IDCANCEL, 85}, {IDOK, 170}, {VELKAN_IDC_CONNECT, 255}, {VELKAN_IDC_SERVER_INFO, 340}};
        for (const auto& [id, fromRight] : buttons) {
            EXPECT_EQ(PlaceOf(id), (RECT{cx - fromRight, cy - 25, cx - fromRight + 90, cy - 3}))
                << id;
        }
        EXPECT_EQ(PlaceOf(VELKAN_IDC_PROGRESS).right, cx - 50);
        EXPECT_EQ(PlaceOf(VELKAN_IDC_PROGRESS_TEXT).left, cx - 49);
        const HWND list = ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS);
        // Four columns are fixed and the second takes the rest: at cx = 800 it is 798 - 311 = 487;
        // at 300, 298 - 311 is negative and clamps to 0.
        const int expected[] = {80, std::max(0, cx - 2 - 311), 80, 80, 50};
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), expected[column])
                << column;
        }
    }
}

TEST_F(SearchPanelWindowTest, AClickedRowSetsTheDownloadAndConnectButtons)
{
    AddItem("*운영자", "C:\\공지\\a.txt", 10, 50);
    AddItem("kim", "C:\\music\\song.mp3", 3072, 250);
    const HWND list = ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS);
    const struct {
        int row;
        bool enabled;
    } clicks[] = {{3, true}, {0, false}, {2, true}, {1, false}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.row);
        panel->ResultList().SelectRow(click.row);
        NotifyClick(panel->Handle(), list);
        EXPECT_EQ(Enabled(*panel, IDOK), click.enabled);
        EXPECT_EQ(Enabled(*panel, VELKAN_IDC_CONNECT), click.enabled);
        EXPECT_FALSE(Enabled(*panel, VELKAN_IDC_SERVER_INFO)); // only for the operators
    }
}

TEST_F(SearchPanelWindowTest, DownloadRaisesConnectWithTheRowsServerAndFolder)
{
    AddItem("kim", "C:\\music\\song.mp3", 3072, 250);
    // Row 1 is the file row; the hook receives the nick and the folder in the encoded form shown,
    // not the raw path.
    panel->ConnectToRow(1);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0], (std::pair<std::string, std::string>{"kim", "QzpcbXVzaWM"}));
    EXPECT_TRUE(Enabled(*panel, IDOK));

    // The button itself, now that the click enabled it: the same event again.
    ::SendMessageW(::GetDlgItem(panel->Handle(), IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(connects.size(), 2u);

    // One AddItem gives only two rows, so row 7 raises no connect and the panel passes a message
    // to the host instead.
    panel->ConnectToRow(7);
    EXPECT_EQ(connects.size(), 2u);
    EXPECT_EQ(messages, std::vector<std::string>{"파일을 선택하세요"});
}

TEST_F(SearchPanelWindowTest, EscapeStopsTheSearchUnderWayAndOnlyThen)
{
    // 300 peers that never answer keep the fan-out running long enough for Escape to catch it
    // partway.
    FakeNetwork network(300);
    search::SearchSeams seams;
    seams.appServer.host = "127.0.0.1";
    seams.appServer.port = network.AppServerPort();
    MakePanel(std::move(seams));
    EXPECT_TRUE(panel->AtRest());

    panel->Initialize({.search = "mp3"});
    const HWND bar = ::GetDlgItem(panel->Handle(), VELKAN_IDC_PROGRESS);
    // Waits until the stop button is enabled and the bar has moved, which shows that contacts have
    // begun.
    ASSERT_TRUE(PumpUntil(
        [&] { return Enabled(*panel, IDCANCEL) && ::SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }));
    EXPECT_FALSE(Enabled(*panel, IDOK));
    EXPECT_TRUE(panel->Engine().IsFanningOut());
    EXPECT_FALSE(panel->AtRest());

    const HWND list = ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS);
    ::SetFocus(list);
    // The key message goes straight to TranslateKeyboard, as the host's loop would offer it,
    // without being posted.
    MSG escape{list, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // true means the panel took the key: the search stops, the stop button turns off, and fewer
    // than all 300 peers were contacted.
    EXPECT_TRUE(panel->TranslateKeyboard(escape));
    EXPECT_FALSE(Enabled(*panel, IDCANCEL));
    EXPECT_FALSE(panel->Engine().IsFanningOut());
    EXPECT_LT(panel->Engine().ContactedCount(), 300);
    // The bar and its text tell the share of the list contacted.
    const auto percent = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
    // If 57 of 300 peers were contacted, the bar shows 57 * 100 / 300 = 19 and the text reads 19%
    // followed by a newline.
    EXPECT_EQ(percent, panel->Engine().ContactedCount() * 100 / 300);
    EXPECT_EQ(windows::WindowTextUtf8(::GetDlgItem(panel->Handle(), VELKAN_IDC_PROGRESS_TEXT)),
              std::to_string(percent) + "%\n");
    // Stopping does not bring the panel to rest at once; pumping lets the search wind down, and by
    // then the idle hook has fired.
    ASSERT_TRUE(PumpUntil([this] { return panel->AtRest(); }));
    EXPECT_GE(idles, 1);

    // With nothing to stop, Escape is the host's, and reaching the list it changes nothing.
    EXPECT_FALSE(panel->TranslateKeyboard(escape));
    // The count is taken so that the posted Escape below can be shown to start no contacts.
    const int contacted = panel->Engine().ContactedCount();
    ::PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(std::chrono::milliseconds(100));
    EXPECT_EQ(panel->Engine().ContactedCount(), contacted);
    EXPECT_TRUE(panel->AtRest());
}

TEST_F(SearchPanelWindowTest, ServerInformationShowsTheFiguresOfTheRowsServer)
{
    // One peer whose reply the server-information window reads; the figures checked below come
    // from this line.
    FakeNetwork network(1, "/info 3,10,0,5,1234,5368709120\r\n");
    search::SearchSeams seams;
    seams.appServer.host = "127.0.0.1";
    seams.appServer.port = network.AppServerPort();
    MakePanel(std::move(seams));
    panel->Initialize({.search = "mp3"});
    // The fake server's list must have arrived before the row's nick can be matched to a server.
    ASSERT_TRUE(PumpUntil([this] { return !panel->Engine().ServerList().empty(); }));
    AddItem("peer0", "C:\\a\\b.txt", 1, 1);
    panel->ResultList().SelectRow(0);

    std::string title;
    std::vector<std::string> values;
    // runServerInfo runs inside the panel's hook while the click is handled, so the window is read
    // before SendMessageW returns.
    runServerInfo = [&](windows::ServerInfoWindow& window) {
        const HWND dialog = window.Open(panel->Handle());
        const auto text = [dialog](int id) {
            return windows::WindowTextUtf8(::GetDlgItem(dialog, id));
        };
        title = text(VELKAN_IDC_INFO_TITLE);
        // The size field fills in only once the peer's reply has been read, so pumping waits for
        // it.
        ASSERT_TRUE(PumpUntil([&] { return !text(VELKAN_IDC_INFO_SIZE).empty(); }));
        for (const int id : {VELKAN_IDC_INFO_DOWNLOAD, VELKAN_IDC_INFO_UPLOAD,
                             VELKAN_IDC_INFO_COUNT, VELKAN_IDC_INFO_SIZE}) {
            values.push_back(text(id));
        }
    };
    ::SendMessageW(panel->Handle(), WM_COMMAND, MAKEWPARAM(VELKAN_IDC_SERVER_INFO, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(panel->Handle(), VELKAN_IDC_SERVER_INFO)));
    EXPECT_EQ(title, "peer0 서버 정보");
    // The fields pair up as 3/10 and 0/5, 1234 gets a thousands separator, and 5368709120 bytes, 5
    // x 1024^3, shows as 5GB.
    EXPECT_EQ(values, (std::vector<std::string>{"3/10", "0/5", "1,234", "5GB"}));
}

TEST_F(SearchPanelWindowTest, APanelDestroyedWhileItsServerInformationIsOpenClosesIt)
{
    FakeNetwork network(1);
    search::SearchSeams seams;
    seams.appServer.host = "127.0.0.1";
    seams.appServer.port = network.AppServerPort();
    MakePanel(std::move(seams));
    panel->Initialize({.search = "mp3"});
    ASSERT_TRUE(PumpUntil([this] { return !panel->Engine().ServerList().empty(); }));
    AddItem("peer0", "C:\\a\\b.txt", 1, 1);
    panel->ResultList().SelectRow(0);

    HWND dialog = nullptr;
    runServerInfo = [&](windows::ServerInfoWindow& window) {
        dialog = window.Open(panel->Handle());
        ASSERT_TRUE(::IsWindow(dialog));
        // The panel is destroyed from inside its own hook, while it is still handling the click.
        panel.reset(); // the host lets the control go meanwhile
        // Gone with the panel, not only when this runner returns.
        EXPECT_FALSE(::IsWindow(dialog));
    };
    // The handle is kept first, as panel is null once the hook has run.
    const HWND panelWindow = panel->Handle();
    ::SendMessageW(panelWindow, WM_COMMAND, MAKEWPARAM(VELKAN_IDC_SERVER_INFO, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(panelWindow, VELKAN_IDC_SERVER_INFO)));
    EXPECT_EQ(panel, nullptr);
    EXPECT_FALSE(::IsWindow(panelWindow));
}

namespace {

// The hook procedure takes no context of its own, so what it reads goes through these globals.
std::string g_aboutTitle;
std::string g_aboutVersion;

// Reads the about box as it comes on screen and closes it.
LRESULT CALLBACK WatchAboutBox(int code, WPARAM wParam, LPARAM lParam)
{
    wchar_t className[16] = {};
    ::GetClassNameW(reinterpret_cast<HWND>(wParam), className, 16);
    // Dialogs' own class; the owner's coming back to the fore afterwards is not the box.
    if (code == HCBT_ACTIVATE && std::wstring(className) == L"#32770") {
        const auto box = reinterpret_cast<HWND>(wParam);
        g_aboutTitle = windows::WindowTextUtf8(box);
        g_aboutVersion = windows::WindowTextUtf8(::GetDlgItem(box, VELKAN_IDC_ABOUT_VERSION));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST_F(SearchPanelWindowTest, AboutBoxNamesTheControlAndItsVersion)
{
    // A CBT hook on this thread sees the about box activate while ShowAbout waits for it to close.
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &WatchAboutBox, nullptr, ::GetCurrentThreadId());
    panel->ShowAbout();
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_aboutTitle, search::kAboutTitle);
    EXPECT_EQ(g_aboutVersion, search::kAboutVersion);
}

TEST_F(SearchPanelWindowTest, APictureButtonHoversUnderTheMouseAndPassesTheFocusOnWhenDisabled)
{
    panel->Move({0, 0, 800, 500});
    windows::BitmapButton& stop = panel->Button(PanelButton::Stop);
    ::EnableWindow(stop.Handle(), TRUE);
    RECT bounds{};
    ::GetWindowRect(stop.Handle(), &bounds);
    ::SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    ::SendMessageW(stop.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(stop.Hovering());
    // Under the mouse the plain state shows the in picture, and after WM_MOUSELEAVE the out
    // picture again.
    EXPECT_EQ(stop.PictureFor(0), windows::BitmapButton::In);
    ::SendMessageW(stop.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(stop.Hovering());
    EXPECT_EQ(stop.PictureFor(0), windows::BitmapButton::Out);

    // Disabled under the mouse: no hover, and the keyboard goes on to the results list, the
    // next control of the template's tab order.
    ::SendMessageW(stop.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ::SetFocus(stop.Handle());
    ASSERT_EQ(::GetFocus(), stop.Handle());
    // Disabling through the panel, not through EnableWindow, ends the hover and moves the focus
    // off the button.
    panel->SetButtonEnabled(PanelButton::Stop, false);
    EXPECT_FALSE(stop.Hovering());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS));
}

TEST_F(SearchPanelWindowTest, EnterInTheListConnects)
{
    AddItem("kim", "C:\\music\\song.mp3", 3072, 250);
    panel->ResultList().SelectRow(0);
    const HWND list = ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS);
    ::SetFocus(list);
    ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    // Row 0 is kim's folder row, and Enter on it still connects with kim's nick.
    ASSERT_TRUE(PumpUntil([this] { return !connects.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(connects[0].first, "kim");
}

} // namespace velkan::test
