/*
 * Receives the control's outgoing events as a dispatch sink, and prints each Connect event to
 * standard output while counting them. Other events are accepted and ignored. For the folder text,
 * it asks the panel-access interface while the event is still being raised. When that call fails,
 * it falls back to the text the event carried.
 */
#include "windows/host/eventprinter.h"

#include "velkanfilesearch/controlfacts.h"
#include "windows/control/guidfacts.h"
#include "windows/host/consoletext.h"

namespace velkan::windows {

STDMETHODIMP EventPrinter::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    // The control's event interface identifier is accepted too, because a connection point asks
    // its sink for that interface.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, ToGuid(facts::kEventInterface))) {
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP EventPrinter::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventPrinter::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info != nullptr) {
        *info = nullptr;
    }
    return DISP_E_BADINDEX;
}

STDMETHODIMP EventPrinter::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                  UINT*)
{
    if (member != facts::kDispidConnect) {
        // S_OK for every other event, so the control sees it handled.
        return S_OK;
    }
    // Connect must carry exactly two strings; anything else is refused before any argument is
    // read.
    if (parameters == nullptr || parameters->cArgs != 2 || V_VT(&parameters->rgvarg[0]) != VT_BSTR ||
        V_VT(&parameters->rgvarg[1]) != VT_BSTR) {
        return DISP_E_BADPARAMCOUNT;
    }
    // Arguments arrive last first.
    const std::string nick = Utf8(V_BSTR(&parameters->rgvarg[1]));
    const std::string raised = Utf8(V_BSTR(&parameters->rgvarg[0]));
    BSTR folder = nullptr;
    // ConnectFolder answers only while Connect is being raised, as it is here; on failure folder
    // stays null and the raised text is printed.
    const std::string folderText = SUCCEEDED(m_access.ConnectFolder(&folder)) ? Utf8(folder) : raised;
    // SysFreeString accepts null, so this runs whether or not a string came back.
    SysFreeString(folder);
    ++m_connects;
    WriteOut("Connect event: nick " + nick + ", folder " + folderText + " (as raised: " + raised + ")\n");
    return S_OK;
}

} // namespace velkan::windows
