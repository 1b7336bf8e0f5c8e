#pragma once

// An automation argument as either system's component layer hands it over, and the text
// automation makes of it before a string property or parameter sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velkan::core {

// Automation's null, which has no text.
struct AutomationNull {};

// Empty, null, string, 32- and 64-bit integers, double, boolean.
using AutomationValue =
    std::variant<std::monostate, AutomationNull, std::u16string, std::int32_t, std::int64_t, double, bool>;

// Empty gives "", an integer its decimal text, a boolean "-1" or "0". A double gives at most 15
// significant digits without trailing zeros, always with a point whatever the process locale;
// the exponent form ("1E+15", "1.5E-07") only below 1E-04 or from 1E+15 up; negative zero "0".
// Nothing (a type mismatch) for null and for a double that is not finite.
std::optional<std::u16string> AutomationText(const AutomationValue& value);

} // namespace velkan::core
