/*
 * Keeps the sinks clients advise on the control's event interface, each held as an IDispatch
 * pointer under a cookie counted up from 1, and calls them when the control fires an event.
 * Counting is passed to the container, so the point lives and dies with it. The reference to each
 * sink is its own, released on Unadvise, DropSinks or destruction.
 */
#include "windows/control/eventconnectionpoint.h"

#include <olectl.h>

#include <vector>

namespace velkan::windows {

EventConnectionPoint::~EventConnectionPoint()
{
    DropSinks();
}

STDMETHODIMP EventConnectionPoint::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP EventConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (iid == nullptr) {
        return E_POINTER;
    }
    *iid = m_iid;
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (container == nullptr) {
        return E_POINTER;
    }
    *container = &m_container;
    // The returned pointer carries a reference the caller is to release.
    m_container.AddRef();
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (sink == nullptr || cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    // A sink is the event interface itself or, for script hosts, any dispatch interface.
    IDispatch* dispatch = nullptr;
    // Whichever query succeeds leaves a reference in dispatch; m_sinks owns that reference until
    // the sink is let go.
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = m_nextCookie++;
    m_sinks.emplace(*cookie, dispatch);
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::Unadvise(DWORD cookie)
{
    const auto found = m_sinks.find(cookie);
    if (found == m_sinks.end()) {
        return CONNECT_E_NOCONNECTION;
    }
    IDispatch* sink = found->second;
    // Erased before the release, so a sink whose Release calls back into Unadvise no longer finds
    // itself.
    m_sinks.erase(found);
    sink->Release();
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (connections != nullptr) {
        *connections = nullptr;
    }
    return E_NOTIMPL;
}

void EventConnectionPoint::Fire(DISPID dispid, VARIANTARG* reversedArguments, UINT count)
{
    // A sink may unadvise itself or others while it is told: tell those advised at the start,
    // each held until its call returns.
    std::vector<IDispatch*> sinks;
    for (const auto& [cookie, sink] : m_sinks) {
        sink->AddRef();
        sinks.push_back(sink);
    }
    for (IDispatch* sink : sinks) {
        DISPPARAMS parameters{reversedArguments, nullptr, count, 0};
        // The result is ignored: one failing sink does not stop the others from being told.
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
        sink->Release();
    }
}

void EventConnectionPoint::DropSinks()
{
    std::map<DWORD, IDispatch*> sinks;
    // Emptied before any Release runs, so a sink that calls Unadvise while being released finds no
    // entry to release twice.
    sinks.swap(m_sinks);
    for (const auto& [cookie, sink] : sinks) {
        sink->Release();
    }
}

} // namespace velkan::windows
