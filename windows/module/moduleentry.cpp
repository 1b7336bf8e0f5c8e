// The module's entry points, which COM and regsvr32 find by name (velkanfilesearch.def).

#include "windows/control/classfactory.h"
#include "windows/control/filesearchcontrol.h"
#include "windows/control/guidfacts.h"
#include "windows/control/modulepath.h"
#include "windows/control/propertypage.h"
#include "windows/control/thismodule.h"
#include "windows/module/classregistration.h"
#include "windows/module/typelibregistration.h"

#include <olectl.h>
#include <windows.h>

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    using velkan::windows::ClassFactory;
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    static ClassFactory control([]() -> IUnknown* {
        return static_cast<IDispatch*>(velkan::windows::FileSearchControl::Create());
    });
    static ClassFactory page([]() -> IUnknown* { return velkan::windows::PropertyPage::Create(); });
    if (IsEqualCLSID(clsid, velkan::windows::ToGuid(velkan::facts::kControlClass))) {
        return control.QueryInterface(iid, object);
    }
    if (IsEqualCLSID(clsid, velkan::windows::ToGuid(velkan::facts::kPropPageClass))) {
        return page.QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Loaded while any object, or a factory a client holds or locked, is alive.
STDAPI DllCanUnloadNow()
{
    return velkan::windows::ModuleInUse() ? S_FALSE : S_OK;
}

// The type library first, then the classes; the first step that fails says which it was, and
// what it wrote before failing stays.
STDAPI DllRegisterServer()
{
    const std::optional<std::wstring> path = velkan::windows::ModulePath();
    if (!path || !velkan::windows::RegisterTypeLibrary(*path)) {
        return SELFREG_E_TYPELIB;
    }
    const std::optional<std::wstring> shortPath = velkan::windows::ShortPathName(*path);
    if (!shortPath || !velkan::windows::RegisterClasses(*shortPath)) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    if (!velkan::windows::UnregisterTypeLibrary()) {
        return SELFREG_E_TYPELIB;
    }
    if (!velkan::windows::UnregisterClasses()) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

} // extern "C"
