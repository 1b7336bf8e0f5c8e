/*
 * Reads integers and floating-point numbers from the front of text, and writes numbers with
 * comma-grouped thousands. Integer parsing skips leading space, takes one sign and then digits up
 * to the first non-digit, and clamps a value past the type's range to its limit. The in-range
 * variant turns that clamp into nothing. Floating-point parsing first cuts the text down to a
 * plain decimal prefix, so text without digits reads as 0.
 */
#include "channel/decimal.h"

#include "channel/cp949.h"
#include "platform/clocalenumbers.h"

#include <cstdio>
#include <limits>

namespace velkan::decimal {

namespace {

// clamped, when given, tells whether the value was beyond the type's range.
template <typename Integer> Integer ParseClamped(std::string_view text, bool* clamped = nullptr)
{
    text = cp949::TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate toward the sign so that the most negative value is reachable.
    constexpr Integer kMax = std::numeric_limits<Integer>::max();
    constexpr Integer kMin = std::numeric_limits<Integer>::min();
    Integer value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const Integer digit = c - '0';
        if (negative) {
            // (kMin + digit) / 10 truncates toward zero: for int32 and digit 8 the bound is
            // -214748364, which still admits -2147483648, while digit 9 raises it to -214748363
            // and clamps.
            if (value < (kMin + digit) / 10) {
                if (clamped != nullptr) {
                    *clamped = true;
                }
                return kMin;
            }
            value = static_cast<Integer>(value * 10 - digit);
        } else {
            // For int32, 214748364 followed by 7 passes and gives 2147483647; followed by 8, the
            // bound drops to 214748363 and the result clamps to kMax.
            if (value > (kMax - digit) / 10) {
                if (clamped != nullptr) {
                    *clamped = true;
                }
                return kMax;
            }
            value = static_cast<Integer>(value * 10 + digit);
        }
    }
    // Text with no digits, or a sign alone, gives 0; a clamp returns at once and ignores the
    // digits after it.
    return value;
}

std::size_t SkipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at;
}

// The longest prefix that reads as a plain decimal floating-point number.
std::string_view DecimalPrefix(std::string_view text)
{
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    const std::size_t integerStart = end;
    end = SkipDigits(text, end);
    bool hasDigits = end > integerStart;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    // A sign or point with no digit around it, as in "-.e5", is no number at all; an exponent is
    // taken only when digits follow it, so "1.5e+" reads as "1.5".
    if (!hasDigits) {
        return {};
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponentEnd = SkipDigits(text, exponent);
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    return text.substr(0, end);
}

} // namespace

std::int32_t ParseInt32(std::string_view text)
{
    return ParseClamped<std::int32_t>(text);
}

std::int64_t ParseInt64(std::string_view text)
{
    return ParseClamped<std::int64_t>(text);
}

std::optional<std::int64_t> ParseInt64InRange(std::string_view text)
{
    bool clamped = false;
    const std::int64_t value = ParseClamped<std::int64_t>(text, &clamped);
    return clamped ? std::nullopt : std::optional(value);
}

double ParseDouble(std::string_view text)
{
    // The copy gives the C-string parser a terminated string, which a string_view does not
    // promise.
    const std::string number(DecimalPrefix(cp949::TrimLeft(text)));
    if (number.empty()) {
        return 0.0;
    }
    // The host application may have set a locale whose decimal point is not '.'.
    return platform::ParseDoubleInCLocale(number.c_str());
}

std::string GroupDigits(double value)
{
    char formatted[400];
    const int length = std::snprintf(formatted, sizeof formatted, "%.0f", value);
    const std::string_view text(formatted, length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::size_t digitsStart = !text.empty() && text[0] == '-' ? 1 : 0;
    std::string grouped(text.substr(0, digitsStart));
    for (std::size_t i = digitsStart; i < text.size(); ++i) {
        grouped.push_back(text[i]);
        const std::size_t remaining = text.size() - i;
        // remaining counts this digit and those after it; a comma follows when a multiple of three
        // digits remain, so "1234567" becomes "1,234,567" and "-1234" becomes "-1,234".
        if (remaining != 1 && remaining % 3 == 1) {
            grouped.push_back(',');
        }
    }
    return grouped;
}

} // namespace velkan::decimal
