/*
 * Finds the file path of the module holding this code, growing the buffer past MAX_PATH when
 * needed, and turns a path into its 8.3 short form with a size query followed by a fill.
 */
#include "windows/control/modulepath.h"

#include "windows/control/thismodule.h"

#include <windows.h>

#include <vector>

namespace velkan::windows {

std::optional<std::wstring> ModulePath()
{
    HMODULE module = ThisModule();
    if (module == nullptr) {
        return std::nullopt;
    }
    // Paths may be longer than MAX_PATH: grow until the name fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::nullopt;
        }
        // When GetModuleFileNameW truncates, it returns the full buffer size, so only a length
        // below it means the whole name fit; 260 of 260 doubles the buffer to 520.
        if (length < path.size()) {
            return std::wstring(path.data(), length);
        }
        path.resize(path.size() * 2);
    }
}

std::optional<std::wstring> ShortPathName(const std::wstring& path)
{
    // A null buffer makes the call report the size needed, counting the terminating null.
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
    // On success the length excludes the null, so it must be below size.
    if (length == 0 || length >= size) {
        return std::nullopt;
    }
    shortPath.resize(length);
    return shortPath;
}

} // namespace velkan::windows
