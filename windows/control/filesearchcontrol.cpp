// The control object's identity: its creation, the interfaces it answers, its class and the
// page it names.

#include "windows/control/filesearchcontrol.h"

#include "windows/control/guidfacts.h"
#include "windows/control/thismodule.h"
#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

FileSearchControl* FileSearchControl::Create()
{
    // The count starts at 1, the caller's reference.
    return new FileSearchControl();
}

// The connection point counts its references on this object, so it needs the control as its
// container.
FileSearchControl::FileSearchControl()
    : m_events(static_cast<IConnectionPointContainer&>(*this), ToGuid(facts::kEventInterface))
{
    // Each live control keeps the module loaded; the destructor unlocks it.
    LockModule();
}

FileSearchControl::~FileSearchControl()
{
    // The panel goes first, then the event sinks, then each interface still held; the module lock
    // goes last, after all else.
    DestroyPanel();
    m_events.DropSinks();
    for (IUnknown* held : std::initializer_list<IUnknown*>{m_typeInfo, m_clientSite, m_inPlaceSite, m_oleAdvise,
                                                           m_viewAdvise}) {
        // Interfaces never given stay null and are skipped.
        if (held != nullptr) {
            held->Release();
        }
    }
    UnlockModule();
}

STDMETHODIMP FileSearchControl::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    void* found = nullptr;
    // IUnknown always yields the IDispatch pointer, so the same interface asked twice gives the
    // same pointer, as COM identity needs.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, ToGuid(facts::kDispatchInterface))) {
        found = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        found = static_cast<IConnectionPointContainer*>(this);
    } else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2)) {
        found = static_cast<IProvideClassInfo2*>(this);
    } else if (IsEqualIID(iid, IID_IOleObject)) {
        found = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
        // IOleWindow is answered through IOleInPlaceObject, though IOleInPlaceActiveObject also
        // derives from it.
        found = static_cast<IOleInPlaceObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
        found = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleControl)) {
        found = static_cast<IOleControl*>(this);
    } else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
        found = static_cast<IViewObject2*>(this);
    } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
        found = static_cast<IPersistStreamInit*>(this);
    } else if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
        found = static_cast<IPersistPropertyBag*>(this);
    } else if (IsEqualIID(iid, IID_IObjectSafety)) {
        found = static_cast<IObjectSafety*>(this);
    } else if (IsEqualIID(iid, IID_ISpecifyPropertyPages)) {
        found = static_cast<ISpecifyPropertyPages*>(this);
    } else if (IsEqualIID(iid, IID_IVelkanPanelAccess)) {
        found = static_cast<IVelkanPanelAccess*>(this);
    }
    *object = found;
    if (found == nullptr) {
        return E_NOINTERFACE;
    }
    // Only a found interface gains a reference; on failure *object is left null.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FileSearchControl::AddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) FileSearchControl::Release()
{
    // The decremented value is read once, so only the Release that reaches zero deletes, and after
    // the delete only the local is used.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

STDMETHODIMP FileSearchControl::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = ToGuid(facts::kControlClass);
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetPages(CAUUID* pages)
{
    if (pages == nullptr) {
        return E_POINTER;
    }
    // One page, in memory from CoTaskMemAlloc because the caller frees the array with
    // CoTaskMemFree.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) {
        // On failure the array is empty and null, so the caller frees nothing.
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = ToGuid(facts::kPropPageClass);
    return S_OK;
}

} // namespace velkan::windows
