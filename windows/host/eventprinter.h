#pragma once

// The control's events as velkan-host.exe prints them, in the words velkan-search uses.

#include "windows/control/panelaccess.h"

#include <oaidl.h>
#include <windows.h>

namespace velkan::windows {

class EventPrinter final : public IDispatch {
public:
    // access: where the folder of a Connect is read as text while it is raised.
    explicit EventPrinter(IVelkanPanelAccess& access) : m_access(access) {}

    [[nodiscard]] int ConnectCount() const { return m_connects; }

    // Lives as long as the host, which owns it: its references are not counted.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    IVelkanPanelAccess& m_access;
    int m_connects = 0;
};

} // namespace velkan::windows
