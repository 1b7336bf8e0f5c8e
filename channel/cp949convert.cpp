/*
 * Converts text between CP949 and UTF-8 through the platform converter. The lenient form puts one
 * '?' in place of each bad character, and the strict form gives nothing when any character is bad.
 * A failing platform call ends both forms, and the lenient ones then return an empty string.
 */
#include "channel/cp949convert.h"

#include "channel/cp949.h"
#include "platform/textconversion.h"

namespace velkan::cp949 {

namespace {

enum class OnInvalid { Substitute, Fail };

// Length of the malformed or unconvertible character at the front of input, so that it is
// replaced by one '?' rather than one per byte.
using SkipFunction = std::size_t (*)(std::string_view);

std::size_t SkipCp949(std::string_view input)
{
    return CharLength(input, 0);
}

// A UTF-8 lead byte plus at most three continuation bytes after it; for "\xE4\xBD" followed by 'A'
// that is 2, so 'A' survives after the '?'.
std::size_t SkipUtf8(std::string_view input)
{
    std::size_t length = 1;
    while (length < input.size() && length < 4 &&
           (static_cast<unsigned char>(input[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

std::optional<std::string> Convert(std::string_view input, platform::TextEncoding from, SkipFunction skip,
                                   OnInvalid onInvalid)
{
    std::string output;
    output.reserve(input.size() * 2);
    for (;;) {
        const std::optional<std::size_t> converted = platform::ConvertUpToInvalid(input, from, output);
        if (!converted) {
            return std::nullopt;
        }
        // Each pass keeps the converted run and drops its bytes; whatever is left starts with a
        // character the converter refused.
        input.remove_prefix(*converted);
        if (input.empty()) {
            return output;
        }
        if (onInvalid == OnInvalid::Fail) {
            return std::nullopt;
        }
        output.push_back('?');
        input.remove_prefix(skip(input));
    }
}

} // namespace

std::string ToUtf8(std::string_view cp949)
{
    return Convert(cp949, platform::TextEncoding::Cp949, SkipCp949, OnInvalid::Substitute).value_or("");
}

std::string FromUtf8(std::string_view utf8)
{
    return Convert(utf8, platform::TextEncoding::Utf8, SkipUtf8, OnInvalid::Substitute).value_or("");
}

std::optional<std::string> FromUtf8Strict(std::string_view utf8)
{
    return Convert(utf8, platform::TextEncoding::Utf8, SkipUtf8, OnInvalid::Fail);
}

std::optional<std::string> ToUtf8Strict(std::string_view cp949)
{
    return Convert(cp949, platform::TextEncoding::Cp949, SkipCp949, OnInvalid::Fail);
}

} // namespace velkan::cp949
