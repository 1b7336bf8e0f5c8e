/*
 * A class factory with no count of its own: AddRef and Release lock and unlock the module.
 * CreateInstance gets a new object from the maker, asks it for the wanted interface and drops the
 * maker's reference.
 */
#include "windows/control/classfactory.h"

#include "windows/control/thismodule.h"

namespace velkan::windows {

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef()
{
    LockModule();
    // The factory is not deleted on its last Release, so the returned counts carry no meaning.
    return 2;
}

STDMETHODIMP_(ULONG) ClassFactory::Release()
{
    UnlockModule();
    return 1;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // The control cannot be part of another object.
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    IUnknown* made = m_make();
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = made->QueryInterface(iid, object);
    // Drops the maker's reference: if the query failed, this was the only one and the object goes
    // away.
    made->Release();
    return result;
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock)
{
    if (lock) {
        LockModule();
    } else {
        UnlockModule();
    }
    return S_OK;
}

} // namespace velkan::windows
