#include "control/core/automationvalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velkan::core {

namespace {

// Enough for any 64-bit integer and for a double at 15 significant digits with its exponent.
constexpr std::size_t kTextCapacity = 32;

template <class Integer> std::u16string DecimalText(Integer value)
{
    char buffer[kTextCapacity];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::u16string(buffer, end) : std::u16string();
}

// What C's %.15G writes in the "C" locale: hosts expect the digits automation gives, which
// drop the noise of the last binary digits (0.1 + 0.2 is "0.3") and keep whole numbers below
// 1E+15 out of the exponent form. to_chars never reads the process locale, so a host running
// with a decimal comma still gets a point.
std::u16string AutomationDoubleText(double value)
{
    constexpr int kSignificantDigits = 15;
    char buffer[kTextCapacity];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    if (error != std::errc()) {
        return std::u16string();
    }
    // Automation writes the exponent with a capital letter.
    std::replace(buffer, end, 'e', 'E');
    return std::u16string(buffer, end);
}

struct TextOf {
    std::optional<std::u16string> operator()(std::monostate) const { return std::u16string(); }
    std::optional<std::u16string> operator()(AutomationNull) const { return std::nullopt; }
    std::optional<std::u16string> operator()(const std::u16string& value) const { return value; }
    std::optional<std::u16string> operator()(std::int32_t value) const { return DecimalText(value); }
    std::optional<std::u16string> operator()(std::int64_t value) const { return DecimalText(value); }
    std::optional<std::u16string> operator()(double value) const
    {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        // Zero has one text: a host that computed -0.0 means zero.
        return value == 0.0 ? std::u16string(u"0") : AutomationDoubleText(value);
    }
    // Automation's true is all bits set.
    std::optional<std::u16string> operator()(bool value) const { return value ? u"-1" : u"0"; }
};

} // namespace

std::optional<std::u16string> AutomationText(const AutomationValue& value)
{
    return std::visit(TextOf{}, value);
}

} // namespace velkan::core
