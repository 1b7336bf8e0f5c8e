#pragma once

// The C++ seam between the control and our own Windows hosts (velkan-host.exe) and tests:
// reachable by QueryInterface only, never through automation, and never registered, so it may
// change with the module; a change takes a new identifier.

#include <windows.h>
#include <unknwn.h>

namespace velkan::windows {

// {3E0B7A52-61C4-4F0E-9D41-7A2C5B8E0F13}
inline constexpr IID IID_IVelkanPanelAccess = {
    0x3E0B7A52, 0x61C4, 0x4F0E, {0x9D, 0x41, 0x7A, 0x2C, 0x5B, 0x8E, 0x0F, 0x13}};

// Told a message the panel would show in its message box, as UTF-8; context is the host's own.
using PanelMessageHandler = void(STDMETHODCALLTYPE*)(void* context, const char* text);

class IVelkanPanelAccess : public IUnknown {
public:
    // Where windows created afterwards find the application server; host is ASCII or UTF-8.
    virtual HRESULT STDMETHODCALLTYPE SetAppServer(const char* host, int port) = 0;
    // Replaces the panel's message box, which a host without anyone at the screen cannot have
    // (a modal box would wait for ever); null gives the box back. For windows created afterwards.
    virtual HRESULT STDMETHODCALLTYPE SetMessageHandler(PanelMessageHandler handler, void* context) = 0;
    // For a form designer: windows created afterwards start no search.
    virtual HRESULT STDMETHODCALLTYPE SetDesignMode(BOOL designMode) = 0;
    // E_UNEXPECTED while the control has no window, for this and what follows.
    virtual HRESULT STDMETHODCALLTYPE RowCount(int* rows) = 0;
    // S_OK when no search is under way.
    virtual HRESULT STDMETHODCALLTYPE AtRest(BOOL* atRest) = 0;
    // The row as the list shows it, its fields separated by tabs: nick, name, size, date, speed
    // level; E_INVALIDARG for a row that does not exist. The caller frees the string.
    virtual HRESULT STDMETHODCALLTYPE RowLine(int row, BSTR* line) = 0;
    // Selects the row as a click would and runs the download button's action.
    virtual HRESULT STDMETHODCALLTYPE ConnectToRow(int row) = 0;
    // While Connect is being raised: the folder of the row that raised it as text, the path
    // before its last backslash, or the whole path when the event carries it unencoded.
    // E_UNEXPECTED at any other time. The caller frees the string.
    virtual HRESULT STDMETHODCALLTYPE ConnectFolder(BSTR* text) = 0;
};

} // namespace velkan::windows
