// The control as an OLE object: its client site, verbs, size, advise holder and status bits.

#include "windows/control/filesearchcontrol.h"

#include "windows/control/guidfacts.h"
#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

namespace {

// AddRef comes before Release so that replacing a pointer with itself never drops its last
// reference.
template <class Interface> void Replace(Interface*& held, Interface* given)
{
    if (given != nullptr) {
        given->AddRef();
    }
    if (held != nullptr) {
        held->Release();
    }
    held = given;
}

} // namespace

// A null site releases the held one. A new site has its user mode read again, so design mode
// follows the container.
STDMETHODIMP FileSearchControl::SetClientSite(IOleClientSite* site)
{
    Replace(m_clientSite, site);
    if (m_clientSite != nullptr) {
        ReadAmbientUserMode();
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetClientSite(IOleClientSite** site)
{
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = m_clientSite;
    if (m_clientSite != nullptr) {
        m_clientSite->AddRef();
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::Close(DWORD saveOption)
{
    // The control saves through the site only for OLECLOSE_SAVEIFDIRTY with modified properties;
    // other options, such as OLECLOSE_PROMPTSAVE, do not save. It then leaves in-place activation
    // and tells the advise sinks.
    if (saveOption == OLECLOSE_SAVEIFDIRTY && m_properties.Modified() && m_clientSite != nullptr) {
        m_clientSite->SaveObject();
    }
    InPlaceDeactivate();
    if (m_oleAdvise != nullptr) {
        m_oleAdvise->SendOnClose();
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker != nullptr) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::GetClipboardData(DWORD, IDataObject** data)
{
    if (data != nullptr) {
        *data = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position)
{
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        // All four activating verbs take the same path. A site passed with the verb wins over the
        // stored one.
        return ActivateInPlace(site != nullptr ? site : m_clientSite, parent, position);
    case OLEIVERB_HIDE:
        if (m_panel) {
            // Hiding keeps the panel and its state; a later activating verb shows it again.
            ShowWindow(m_panel->Handle(), SW_HIDE);
        }
        return S_OK;
    case OLEIVERB_PROPERTIES:
        return OLEOBJ_S_CANNOT_DOVERB_NOW;
    default:
        // Negative verbs are OLE's reserved ones and are not carried out; unknown positive verbs
        // are reported as invalid.
        return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP FileSearchControl::EnumVerbs(IEnumOLEVERB** verbs)
{
    // The verbs come from the registry entries of the control's class, not from this code.
    return OleRegEnumVerbs(ToGuid(facts::kControlClass), verbs);
}

STDMETHODIMP FileSearchControl::Update()
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::IsUpToDate()
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetUserClassID(CLSID* clsid)
{
    return GetClassID(clsid);
}

STDMETHODIMP FileSearchControl::GetUserType(DWORD form, LPOLESTR* type)
{
    return OleRegGetUserType(ToGuid(facts::kControlClass), form, type);
}

STDMETHODIMP FileSearchControl::SetExtent(DWORD aspect, SIZEL* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    // A size that cannot be recorded keeps the one given before.
    if (size->cx < 1 || size->cy < 1) {
        // For example, a width of 0 or a height of -5 is refused with E_INVALIDARG.
        return E_INVALIDARG;
    }
    m_properties.SetExtent({size->cx, size->cy});
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetExtent(DWORD aspect, SIZEL* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    // A container-given extent wins. Otherwise the extent is measured from the panel or from the
    // template font, and E_FAIL means neither could be worked out.
    const std::optional<core::Extent> extent = CurrentExtent();
    if (!extent) {
        return E_FAIL;
    }
    *size = {extent->width, extent->height};
    return S_OK;
}

STDMETHODIMP FileSearchControl::Advise(IAdviseSink* sink, DWORD* connection)
{
    // The holder is made on the first Advise only, so Unadvise and EnumAdvise must cope with it
    // being null.
    if (m_oleAdvise == nullptr) {
        const HRESULT result = CreateOleAdviseHolder(&m_oleAdvise);
        if (FAILED(result)) {
            return result;
        }
    }
    return m_oleAdvise->Advise(sink, connection);
}

STDMETHODIMP FileSearchControl::Unadvise(DWORD connection)
{
    return m_oleAdvise != nullptr ? m_oleAdvise->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP FileSearchControl::EnumAdvise(IEnumSTATDATA** advises)
{
    if (advises == nullptr) {
        return E_POINTER;
    }
    *advises = nullptr;
    // With no holder there is nothing to list: S_OK with a null enumerator.
    return m_oleAdvise != nullptr ? m_oleAdvise->EnumAdvise(advises) : S_OK;
}

STDMETHODIMP FileSearchControl::GetMiscStatus(DWORD, DWORD* status)
{
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = facts::kMiscStatus;
    return S_OK;
}

STDMETHODIMP FileSearchControl::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

std::optional<core::Extent> FileSearchControl::CurrentExtent() const
{
    const std::optional<core::Extent> given = m_properties.GivenExtent();
    return given ? given : DefaultExtent();
}

void FileSearchControl::ReadAmbientUserMode()
{
    // A container in design mode says so through its ambient properties.
    IDispatch* ambient = nullptr;
    if (m_clientSite == nullptr ||
        FAILED(m_clientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
        return;
    }
    DISPPARAMS none{};
    VARIANT userMode;
    VariantInit(&userMode);
    // Only a VT_BOOL answer changes the mode. A container lacking the property, or answering with
    // another type, leaves m_designMode as it was. A user mode of false means design mode.
    if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  &userMode, nullptr, nullptr)) &&
        V_VT(&userMode) == VT_BOOL) {
        m_designMode = V_BOOL(&userMode) == VARIANT_FALSE;
    }
    // VariantClear is safe on the still-empty variant when Invoke failed.
    VariantClear(&userMode);
    ambient->Release();
}

} // namespace velkan::windows
