#pragma once

#include "channel/cp949convert.h"
#include "search/resulttable.h"
#include "windows/panel/searchpanelwindow.h"
#include "windows/panel/serverinfowindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velkan::test {

// A panel of its own on the screen, with the hooks recording what it tells its host.
class PanelFixture : public ::testing::Test {
protected:
    static HINSTANCE Resources() { return ::GetModuleHandleW(nullptr); }

    // The window the panels are children of, as a control's window holds its panel: a popup
    // without a caption, which no window manager waits on when it goes.
    static HWND Host()
    {
        static const HWND host = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &::DefWindowProcW;
            windowClass.hInstance = Resources();
            windowClass.lpszClassName = L"VelkanPanelTestHost";
            ::RegisterClassW(&windowClass);
            return ::CreateWindowExW(WS_EX_CONTROLPARENT, windowClass.lpszClassName, L"",
                                     WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr,
                                     Resources(), nullptr);
        }();
        return host;
    }

    void MakePanel(search::SearchSeams seams = {}, bool child = true)
    {
        windows::PanelHooks hooks;
        hooks.connect = [this](const std::string& nick, const std::string& folder) {
            connects.emplace_back(nick, folder);
        };
        hooks.searchIdle = [this] { ++idles; };
        hooks.showMessage = [this](const std::string& text) { messages.push_back(text); };
        hooks.runServerInfo = [this](windows::ServerInfoWindow& window) {
            if (runServerInfo) {
                runServerInfo(window);
            }
        };
        panel.reset();
        panel = std::make_unique<windows::SearchPanelWindow>(Resources(), child ? Host() : nullptr,
                                                             std::move(seams), std::move(hooks));
        ASSERT_NE(panel->Handle(), nullptr);
    }

    void SetUp() override { MakePanel(); }
    void TearDown() override { panel.reset(); }

    // A file row under its folder row, as a reply would list them; texts given in UTF-8.
    void AddItem(const std::string& nick, const std::string& path, std::int64_t size,
                 std::int32_t speed)
    {
        search::ResultTable& table = panel->Table();
        const std::string nickBytes = cp949::FromUtf8(nick);
        const std::string pathBytes = cp949::FromUtf8(path);
        const search::SearchResult* record = table.AddRecord({.nick = nickBytes,
                                                              .path = pathBytes,
                                                              .date = "2004-01-02",
                                                              .size = size,
                                                              .speed = speed});
        table.AppendRows({{record, 1, search::ResultRow::Kind::Folder},
                          {record, 8, search::ResultRow::Kind::File}});
    }

    // Lets the panel handle what waits, keyboard included, for at most timeout; true once done()
    // holds.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (!panel->TranslateKeyboard(message)) {
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                }
            }
        }
        return true;
    }

    void Pump(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        PumpUntil([end] { return std::chrono::steady_clock::now() > end; },
                  time + std::chrono::seconds(1));
    }

    // What the window shows at a point of its client area, once painted.
    static COLORREF PixelAt(HWND window, int x, int y)
    {
        ::RedrawWindow(window, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = ::GetDC(window);
        const COLORREF pixel = ::GetPixel(dc, x, y);
        ::ReleaseDC(window, dc);
        return pixel;
    }

    // A control's rectangle in the panel's client area.
    RECT PlaceOf(int id) const
    {
        RECT bounds{};
        ::GetWindowRect(::GetDlgItem(panel->Handle(), id), &bounds);
        ::MapWindowPoints(HWND_DESKTOP, panel->Handle(), reinterpret_cast<POINT*>(&bounds), 2);
        return bounds;
    }

    std::unique_ptr<windows::SearchPanelWindow> panel;
    std::vector<std::pair<std::string, std::string>> connects;
    std::vector<std::string> messages;
    int idles = 0;
    // What the test does with a server-information window the panel opens.
    std::function<void(windows::ServerInfoWindow&)> runServerInfo;
};

} // namespace velkan::test

// Where gtest finds them for RECT, which lives in the global namespace.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
