#pragma once

// Text at the automation boundary: automation strings are UTF-16, the control keeps CP949 bytes.

#include <string>
#include <string_view>

namespace velkan::core {

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Malformed UTF-8 becomes U+FFFD, one per bad sequence.
std::u16string Utf8ToUtf16(std::string_view text);

// Characters CP949 lacks become '?'. A narrow text ends at its first zero, so what follows a
// zero character is dropped.
std::string AutomationToCp949(std::u16string_view text);
std::u16string Cp949ToAutomation(std::string_view text);

} // namespace velkan::core
