#pragma once

// The control's and its property page's keys under HKEY_CLASSES_ROOT: written for the module at
// a path (its short path name, which containers of every age can read) and taken out again.

#include <string>

namespace velkan::windows {

// False at the first key or value that could not be written; those before it stay.
bool RegisterClasses(const std::wstring& modulePath);
// Removes the ProgID's key and both classes' keys; keys already gone are no failure.
bool UnregisterClasses();

} // namespace velkan::windows
