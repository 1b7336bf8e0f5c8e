// The module's entry points, which COM and regsvr32 find by name (velkanfilesearch.def).

#include "windows/module/classregistration.h"
#include "windows/module/modulepath.h"
#include "windows/module/typelibregistration.h"

#include <olectl.h>
#include <windows.h>

extern "C" {

// No class can be created yet: the control object and its property page come with the module's
// COM objects, which this build does not hold.
STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Nothing the module hands out exists yet, so nothing holds it.
STDAPI DllCanUnloadNow()
{
    return S_OK;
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
