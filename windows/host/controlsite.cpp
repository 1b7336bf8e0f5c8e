/*
 * Gives an embedded control the host window as its client site, in-place site and frame, plus a
 * dispatch for ambient properties. All four interfaces come from one object, and QueryInterface
 * hands out the matching base without counting references. GetWindowContext reports the host
 * window's client area as both position and clip. SetActiveObject records the control's active
 * object so the host can route keys to it. Invoke answers only the user-mode ambient property, and
 * answers it as true.
 */
#include "windows/host/controlsite.h"

#include <olectl.h>

namespace velkan::windows {

STDMETHODIMP ControlSite::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    void* found = nullptr;
    // IOleWindow comes through IOleInPlaceSite, and IOleInPlaceUIWindow through IOleInPlaceFrame,
    // because each of those bases derives from the requested interface.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
        found = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
        found = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
        found = static_cast<IOleInPlaceFrame*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch)) {
        found = static_cast<IDispatch*>(this);
    }
    *object = found;
    // No AddRef: the site's counts are fixed, and it lives as long as the window.
    return found != nullptr ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker != nullptr) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** container)
{
    if (container != nullptr) {
        *container = nullptr;
    }
    // Tells the control there is no container holding other objects.
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND* window)
{
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = m_window;
    return S_OK;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr) {
        return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    *document = nullptr;
    // The control fills the window's client area.
    GetClientRect(m_window, position);
    *clip = *position;
    // No MDI and no accelerator table: the frame is the host window itself.
    info->fMDIApp = FALSE;
    info->hwndFrame = m_window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR)
{
    // A null pointer arrives when the control deactivates and clears the record.
    m_active = active;
    return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info != nullptr) {
        *info = nullptr;
    }
    return DISP_E_BADINDEX;
}

STDMETHODIMP ControlSite::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                 UINT*)
{
    // Only property reads are answered; method calls and property writes find nothing.
    if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // Initialised before the switch, so an unknown member leaves the result VT_EMPTY.
    VariantInit(result);
    switch (member) {
    // True tells the control it runs in an application rather than a designer, so it starts
    // searching.
    case DISPID_AMBIENT_USERMODE:
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = VARIANT_TRUE;
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace velkan::windows
