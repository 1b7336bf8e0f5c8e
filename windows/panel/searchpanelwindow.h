#pragma once

#include "search/resulttable.h"
#include "search/searchengine.h"
#include "search/searchlistener.h"
#include "search/searchview.h"
#include "search/startupconfig.h"
#include "windows/panel/bitmapbutton.h"
#include "windows/panel/fileicons.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velkan::windows {

class ResultListView;
class ServerInfoWindow;

struct PanelHooks {
    // The user asked to connect to a result's server: nick and folder as the Connect event carries
    // them (CP949 bytes).
    std::function<void(const std::string& nick, const std::string& folder)> connect;
    // The search came to rest (the engine's idle news).
    std::function<void()> searchIdle;
    // When set, replaces the panel's message box (text UTF-8).
    std::function<void(const std::string& text)> showMessage;
    // When set, runs the server-information window in place of a modal loop (the window is
    // made, its query started; it closes when the object goes).
    std::function<void(ServerInfoWindow& window)> runServerInfo;
};

// The control's whole visible surface in Windows' own controls: the dialog of the panel's
// template with its progress bar and texts, the owner-data results list over the engine's table
// and the row of picture buttons. It owns the search engine, which runs on the panel's thread.
class SearchPanelWindow final : public search::SearchView, private search::SearchListener {
public:
    // Makes the panel's dialog from `resources` (the module holding the .rc) as a WS_CHILD of
    // parent (a top-level window when parent is null). A null seams.loop gets a WindowLoop of the
    // calling thread.
    SearchPanelWindow(HINSTANCE resources, HWND parent, search::SearchSeams seams,
                      PanelHooks hooks);
    ~SearchPanelWindow() override; // destroys the window and every window it opened
    SearchPanelWindow(const SearchPanelWindow&) = delete;
    SearchPanelWindow& operator=(const SearchPanelWindow&) = delete;

    // As the Linux panel: starts the stored search.
    void Initialize(const search::StartupProperties& properties);
    [[nodiscard]] HWND Handle() const { return m_window; }
    [[nodiscard]] SIZE TemplateSize() const; // the template's size in pixels
    void Move(const RECT& bounds);           // places and lays out the panel in its parent
    [[nodiscard]] search::SearchEngine& Engine() { return *m_engine; }
    [[nodiscard]] const search::ResultTable& Table() const { return m_table; }
    [[nodiscard]] search::ResultTable& Table() { return m_table; }
    [[nodiscard]] bool AtRest() const; // no search under way
    // Selects the row as a click would and runs the download button's action (Connect).
    void ConnectToRow(int row);
    // Lets the panel's dialog take keyboard messages (Tab, Enter, Escape, arrows) when a host's
    // loop asks: true when the message was the panel's.
    bool TranslateKeyboard(MSG& message);

    // The about box, modal over the panel.
    void ShowAbout();
    [[nodiscard]] ResultListView& ResultList() const { return *m_list; }
    [[nodiscard]] const FileIcons& Icons() const { return m_icons; }
    [[nodiscard]] BitmapButton& Button(search::PanelButton button) { return m_buttons.at(button); }

    // search::SearchView
    void SetButtonEnabled(search::PanelButton button, bool enabled) override;
    void SetButtonVisible(search::PanelButton button, bool visible) override;
    void SetProgressPosition(int percent) override;
    void ShowProgressTexts(const std::string& progress, const std::string& found) override;
    void SetIdentityLabel(const std::string& text) override;
    [[nodiscard]] int SelectedRow() const override;
    void ShowMessage(const std::string& text) override;
    void FireConnect(const std::string& nick, const std::string& folder) override;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit();
    void SetUpButtons();
    bool OnCommand(int id);
    bool OnNotify(const NMHDR& header, LRESULT& result);
    INT_PTR OnControlColour(HDC dc, HWND control) const;
    void Stop();
    void OnServerInfo();

    // search::SearchListener
    void SearchIdle() override;

    HINSTANCE m_resources;
    PanelHooks m_hooks;
    search::ResultTable m_table;
    FileIcons m_icons;
    HBRUSH m_ground;
    HWND m_window = nullptr;
    std::map<search::PanelButton, BitmapButton> m_buttons;
    std::unique_ptr<ResultListView> m_list;
    std::unique_ptr<search::SearchEngine> m_engine;
    // The server-information window while it runs modally, and whether this panel still stands
    // when that loop returns: a host may destroy the panel from within it.
    ServerInfoWindow* m_openServerInfo = nullptr;
    std::shared_ptr<bool> m_standing = std::make_shared<bool>(true);
};

} // namespace velkan::windows
