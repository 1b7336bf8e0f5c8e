#pragma once

// The module the tests read, named by VELKAN_MODULE (relative to the working directory or not).

#include <windows.h>

#include <cstdlib>
#include <string>

namespace velkan::test {

inline std::wstring ModuleUnderTestPath()
{
    const wchar_t* named = _wgetenv(L"VELKAN_MODULE");
    if (named == nullptr) {
        return {};
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetFullPathNameW(named, MAX_PATH, path, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

} // namespace velkan::test
