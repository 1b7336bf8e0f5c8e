#pragma once

// The control's one outgoing interface, the event dispatch interface, with any number of sinks.
// Part of its container: its references are the container's.

#include <ocidl.h>
#include <windows.h>

#include <map>

namespace velkan::windows {

class EventConnectionPoint final : public IConnectionPoint {
public:
    EventConnectionPoint(IConnectionPointContainer& container, const IID& iid) : m_container(container), m_iid(iid) {}
    ~EventConnectionPoint();
    EventConnectionPoint(const EventConnectionPoint&) = delete;
    EventConnectionPoint& operator=(const EventConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_container.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_container.Release(); }

    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

    // Invokes the event on every sink advised when it starts; arguments in reverse order, as
    // DISPPARAMS holds them.
    void Fire(DISPID dispid, VARIANTARG* reversedArguments, UINT count);
    // Lets every sink go: the container is closing.
    void DropSinks();

private:
    IConnectionPointContainer& m_container;
    IID m_iid;
    std::map<DWORD, IDispatch*> m_sinks;
    DWORD m_nextCookie = 1;
};

} // namespace velkan::windows
