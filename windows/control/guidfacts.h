#pragma once

// The control's identifiers as the system's GUIDs and as the registry writes them.

#include "velkanfilesearch/controlfacts.h"

#include <windows.h>

#include <string>

namespace velkan::windows {

GUID ToGuid(const facts::GuidFields& fields);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::wstring GuidText(const facts::GuidFields& fields);

} // namespace velkan::windows
