// The control's picture for containers that draw it themselves: a print or design view, or a
// container that is not showing it in place.

#include "windows/control/filesearchcontrol.h"

#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

STDMETHODIMP FileSearchControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC target, LPCRECTL bounds,
                                     LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    if (target == nullptr || bounds == nullptr) {
        return E_INVALIDARG;
    }
    const RECT area{bounds->left, bounds->top, bounds->right, bounds->bottom};
    if (m_panel) {
        // The panel paints itself and its children into the container's context.
        POINT origin{};
        OffsetViewportOrgEx(target, area.left, area.top, &origin);
        SendMessageW(m_panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(target),
                     PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND | PRF_NONCLIENT);
        SetViewportOrgEx(target, origin.x, origin.y, nullptr);
        return S_OK;
    }
    // Without a window: the face a form designer shows, a framed area naming the control.
    FillRect(target, &area, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(target, &area, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT text = area;
    SetBkMode(target, TRANSPARENT);
    DrawTextA(target, facts::kControlTypeName, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours)
{
    if (colours != nullptr) {
        *colours = nullptr;
    }
    return S_FALSE;
}

STDMETHODIMP FileSearchControl::Freeze(DWORD, LONG, void*, DWORD*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    if (sink != nullptr) {
        sink->AddRef();
    }
    if (m_viewAdvise != nullptr) {
        m_viewAdvise->Release();
    }
    m_viewAdvise = sink;
    m_viewAdviseAspects = aspects;
    m_viewAdviseFlags = flags;
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    if (aspects != nullptr) {
        *aspects = m_viewAdviseAspects;
    }
    if (flags != nullptr) {
        *flags = m_viewAdviseFlags;
    }
    if (sink != nullptr) {
        *sink = m_viewAdvise;
        if (m_viewAdvise != nullptr) {
            m_viewAdvise->AddRef();
        }
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size)
{
    return GetExtent(aspect, size);
}

} // namespace velkan::windows
