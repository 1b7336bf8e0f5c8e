#pragma once

// The control's one property page, "General": a dialog with a single text, which edits nothing.

#include <ocidl.h>
#include <windows.h>

#include <atomic>

namespace velkan::windows {

class PropertyPage final : public IPropertyPage {
public:
    // A new page holding one reference, the caller's.
    static PropertyPage* Create();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT bounds, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT bounds) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpDirectory) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;

private:
    PropertyPage();
    ~PropertyPage();

    std::atomic<ULONG> m_references{1};
    IPropertyPageSite* m_site = nullptr;
    HWND m_window = nullptr;
};

} // namespace velkan::windows
