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

// A new control's IDispatch holding one reference, or null when the module would not give one.
inline IDispatch* CreateControl()
{
    static HMODULE module = LoadLibraryW(ModuleUnderTestPath().c_str());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto entry =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (entry == nullptr || FAILED(entry(Guid(facts::kControlClass), IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    IDispatch* control = nullptr;
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&control));
    factory->Release();
    return control;
}

} // namespace velkan::test
