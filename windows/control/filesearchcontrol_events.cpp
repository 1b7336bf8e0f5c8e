// The control's events: the connection point containers and script hosts advise, and Connect.

#include "windows/control/filesearchcontrol.h"

#include "control/core/automationstrings.h"
#include "search/connectfolder.h"
#include "windows/control/bstrtext.h"
#include "windows/control/guidfacts.h"
#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

// No enumeration is offered; containers reach the one event point through FindConnectionPoint.
STDMETHODIMP FileSearchControl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (points != nullptr) {
        *points = nullptr;
    }
    return E_NOTIMPL;
}

// Only the event interface has a point: m_events, handed out with an added reference.
STDMETHODIMP FileSearchControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (point == nullptr) {
        return E_POINTER;
    }
    if (!IsEqualIID(iid, ToGuid(facts::kEventInterface))) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = &m_events;
    m_events.AddRef();
    return S_OK;
}

void FileSearchControl::FireConnect(const std::string& nick, const std::string& folder)
{
    // While FreezeEvents holds the count above zero, the event is dropped, not queued.
    if (m_freezeCount > 0) {
        return;
    }
    // Held while the container's handlers run: one of them may release the control.
    AddRef();
    // During the fire, ConnectFolder can report the selected row's folder. The path itself is used
    // when search::ConnectFolder finds none.
    const int row = m_panel ? m_panel->SelectedRow() : -1;
    if (row >= 0 && row < m_panel->Table().RowCount()) {
        const std::string_view path = m_panel->Table().Row(row).record->path();
        m_connectFolder = core::Cp949ToAutomation(search::ConnectFolder(path).value_or(path));
    }
    const auto bstr = [](const std::string& cp949) { return NewBstr(core::Cp949ToAutomation(cp949)); };
    // Arguments go last-first, so arguments[1] is nick (the first parameter) and arguments[0] is
    // folder.
    VARIANTARG arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    V_VT(&arguments[1]) = VT_BSTR;
    V_BSTR(&arguments[1]) = bstr(nick);
    V_VT(&arguments[0]) = VT_BSTR;
    V_BSTR(&arguments[0]) = bstr(folder);
    m_events.Fire(facts::kDispidConnect, arguments, 2);
    VariantClear(&arguments[0]);
    VariantClear(&arguments[1]);
    // The folder is readable only while the handlers run.
    m_connectFolder.reset();
    Release();
}

} // namespace velkan::windows
