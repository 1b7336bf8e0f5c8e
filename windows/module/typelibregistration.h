#pragma once

// The type library the module carries as its resource TYPELIB 1, registered under the system's
// type-library key (with the dispatch interfaces it describes) and taken out again.

#include <string>

namespace velkan::windows {

// Reads the library from the module at modulePath and records it with no help directory.
bool RegisterTypeLibrary(const std::wstring& modulePath);
// Removes the library's registration at its version; a library not registered is no failure.
bool UnregisterTypeLibrary();

} // namespace velkan::windows
