// The seam our own hosts and tests reach by QueryInterface: where the application server is,
// and a view of the panel a host without eyes can drive.

#include "windows/control/filesearchcontrol.h"

#include "channel/cp949convert.h"
#include "control/core/automationstrings.h"
#include "search/resulttexts.h"
#include "windows/control/bstrtext.h"
#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

namespace {

// What read gives of the panel, into value: the checks every reader of the panel makes.
template <typename Value, typename Read> HRESULT ReadPanel(SearchPanelWindow* panel, Value* value, const Read& read)
{
    // The out pointer is checked first, so a null pointer gives E_POINTER even when no panel
    // exists.
    if (value == nullptr) {
        return E_POINTER;
    }
    if (panel == nullptr) {
        return E_UNEXPECTED;
    }
    *value = read(*panel);
    return S_OK;
}

} // namespace

// The endpoint is only stored. It is used, ahead of the environment's server, when ActivateInPlace
// next creates a panel; an existing panel is not changed.
STDMETHODIMP FileSearchControl::SetAppServer(const char* host, int port)
{
    if (host == nullptr) {
        return E_POINTER;
    }
    search::AppServerEndpoint endpoint;
    endpoint.host = host;
    endpoint.port = port;
    m_appServer = endpoint;
    return S_OK;
}

// The handler and context are captured into the panel's hooks at creation, so a change reaches
// only a panel made afterwards.
STDMETHODIMP FileSearchControl::SetMessageHandler(PanelMessageHandler handler, void* context)
{
    m_messageHandler = handler;
    m_messageContext = context;
    return S_OK;
}

STDMETHODIMP FileSearchControl::SetDesignMode(BOOL designMode)
{
    // This overrides the ambient value until the next ReadAmbientUserMode, which a new client site
    // or an ambient change triggers.
    m_designMode = designMode != FALSE;
    return S_OK;
}

STDMETHODIMP FileSearchControl::RowCount(int* rows)
{
    return ReadPanel(m_panel.get(), rows, [](SearchPanelWindow& panel) { return panel.Table().RowCount(); });
}

STDMETHODIMP FileSearchControl::AtRest(BOOL* atRest)
{
    return ReadPanel(m_panel.get(), atRest, [](SearchPanelWindow& panel) { return panel.AtRest() ? TRUE : FALSE; });
}

STDMETHODIMP FileSearchControl::RowLine(int row, BSTR* line)
{
    if (line == nullptr) {
        return E_POINTER;
    }
    *line = nullptr;
    if (!m_panel) {
        return E_UNEXPECTED;
    }
    const search::ResultTable& table = m_panel->Table();
    if (row < 0 || row >= table.RowCount()) {
        return E_INVALIDARG;
    }
    std::string text;
    // For example, cells a, b, c, d and speed level 3 give "a\tb\tc\td\t3". Each cell is converted
    // from cp949 to UTF-8 before the whole line becomes UTF-16.
    for (int column = 0; column < 4; ++column) {
        text += cp949::ToUtf8(table.CellText(row, column));
        text += '\t';
    }
    text += std::to_string(search::SpeedLevel(table.Row(row).record->speed));
    *line = NewBstr(core::Utf8ToUtf16(text));
    return *line != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP FileSearchControl::ConnectToRow(int row)
{
    if (!m_panel) {
        return E_UNEXPECTED;
    }
    const bool exists = row >= 0 && row < m_panel->Table().RowCount();
    // The panel is asked even for a row outside the table; only the return value tells the caller
    // it was out of range.
    m_panel->ConnectToRow(row);
    return exists ? S_OK : E_INVALIDARG;
}

STDMETHODIMP FileSearchControl::ConnectFolder(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = nullptr;
    // m_connectFolder is set only while FireConnect runs its handlers, so this succeeds only from
    // inside a Connect handler.
    if (!m_connectFolder) {
        return E_UNEXPECTED;
    }
    *text = NewBstr(*m_connectFolder);
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace velkan::windows
