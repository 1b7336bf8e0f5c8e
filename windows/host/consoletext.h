#pragma once

// Text for the console: velkan-host.exe writes UTF-8 bytes, so that a test or a terminal
// reading its output under any code page gets the same text.

#include <oaidl.h>

#include <string>
#include <string_view>

namespace velkan::windows {

std::string Utf8(BSTR text);
void WriteOut(std::string_view text);
void WriteError(std::string_view text);

} // namespace velkan::windows
