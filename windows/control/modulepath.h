#pragma once

// Where the module was loaded from, as the registry records it.

#include <optional>
#include <string>

namespace velkan::windows {

// The full path of the module holding this code; nothing when the system cannot say.
std::optional<std::wstring> ModulePath();
// The 8.3 form of an existing file's path; nothing when the system cannot give one.
std::optional<std::wstring> ShortPathName(const std::wstring& path);

} // namespace velkan::windows
