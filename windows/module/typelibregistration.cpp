/*
 * Registers the type library carried by the module and removes it again by its LIBID, version and
 * locale.
 */
#include "windows/module/typelibregistration.h"

#include "windows/control/guidfacts.h"

#include <oleauto.h>

namespace velkan::windows {

bool RegisterTypeLibrary(const std::wstring& modulePath)
{
    ITypeLib* library = nullptr;
    // REGKIND_NONE only loads; the registration is made by RegisterTypeLib below with the path
    // given.
    if (FAILED(LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, &library))) {
        return false;
    }
    std::wstring path = modulePath; // RegisterTypeLib takes a writable string
    const HRESULT result = RegisterTypeLib(library, path.data(), nullptr);
    library->Release();
    return SUCCEEDED(result);
}

bool UnregisterTypeLibrary()
{
    const GUID libid = ToGuid(facts::kTypeLibrary);
    // Under the locale the library names itself by, which is where registering filed it.
    BSTR registeredPath = nullptr;
    const HRESULT found = QueryPathOfRegTypeLib(libid, facts::kLibraryMajorVersion, facts::kLibraryMinorVersion,
                                                facts::kLibraryLocale, &registeredPath);
    if (FAILED(found)) {
        // Not registered counts as done; any other failure gives false.
        return found == TYPE_E_LIBNOTREGISTERED;
    }
    // The path is only needed to learn that the registration exists.
    SysFreeString(registeredPath);
    // Removes the entry for the pointer size this module was built for.
    constexpr SYSKIND kSystem = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    return SUCCEEDED(UnRegisterTypeLib(libid, facts::kLibraryMajorVersion, facts::kLibraryMinorVersion,
                                       facts::kLibraryLocale, kSystem));
}

} // namespace velkan::windows
