#pragma once

#include "search/serverinfoquery.h"
#include "windows/panel/bitmapbutton.h"

#include <windows.h>

#include <memory>

namespace velkan::windows {

// The server-information window: the server's download and upload figures and the number and
// size of its shared files, as its started query brings them. The search goes on meanwhile.
class ServerInfoWindow {
public:
    ServerInfoWindow(HINSTANCE resources, std::unique_ptr<search::ServerInfoQuery> query);
    ~ServerInfoWindow();
    ServerInfoWindow(const ServerInfoWindow&) = delete;
    ServerInfoWindow& operator=(const ServerInfoWindow&) = delete;

    // Until OK, Escape or the close box; the owner is disabled meanwhile.
    void RunModal(HWND owner);
    // Opens without waiting; the window goes with this object or when the user closes it.
    HWND Open(HWND owner);
    [[nodiscard]] HWND Handle() const { return m_window; }
    // The panel is going while the window is open: the conversation ends at once (it uses the
    // panel's cipher) and the window closes.
    void Abandon();

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit();
    void Show(const search::ServerInfoTexts& texts) const;
    void Close();

    HINSTANCE m_resources;
    std::unique_ptr<search::ServerInfoQuery> m_query;
    HWND m_window = nullptr;
    bool m_modal = false;
    BitmapButton m_ok;
};

} // namespace velkan::windows
