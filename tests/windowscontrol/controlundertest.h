#pragma once

// The control object made from the module under test through its class factory, as COM would
// make it, without the registry.

#include "tests/windowsmodule/moduleundertest.h"
#include "velkanfilesearch/controlfacts.h"

#include <oaidl.h>
#include <objbase.h>

#include <cstring>

namespace velkan::test {

inline GUID Guid(const facts::GuidFields& fields)
{
    GUID guid{fields.data1, fields.data2, fields.data3, {}};
    std::memcpy(guid.Data4, fields.data4, sizeof guid.Data4);
    return guid;
}

// A new object of the module's class holding one reference, as iid, or null when the module
// would not give one.
template <class Interface> Interface* CreateObject(const facts::GuidFields& clsid, REFIID iid)
{
    static HMODULE module = LoadLibraryW(ModuleUnderTestPath().c_str());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto entry =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (entry == nullptr || FAILED(entry(Guid(clsid), IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    Interface* object = nullptr;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

inline IDispatch* CreateControl()
{
    return CreateObject<IDispatch>(facts::kControlClass, IID_IDispatch);
}

} // namespace velkan::test
