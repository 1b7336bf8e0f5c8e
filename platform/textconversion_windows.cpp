#include "platform/textconversion.h"

#include <windows.h>

#include <climits>

namespace velkan::platform {

namespace {

constexpr UINT kCp949 = 949;

// Bytes of the character at the front of text, as far as they go.
std::size_t CharacterLength(std::string_view text, TextEncoding encoding)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (encoding == TextEncoding::Cp949) {
        return ::IsDBCSLeadByteEx(kCp949, lead) && text.size() > 1 ? 2 : 1;
    }
    std::size_t length = 1;
    while (length < text.size() && length < 4 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

// The whole of text converted, or nothing when any of it is malformed or has no counterpart.
std::optional<std::string> ConvertWhole(std::string_view text, TextEncoding from)
{
    if (text.size() > INT_MAX / 2) {
        return std::nullopt;
    }
    const UINT fromPage = from == TextEncoding::Cp949 ? kCp949 : CP_UTF8;
    const UINT toPage = from == TextEncoding::Cp949 ? CP_UTF8 : kCp949;
    const int length = static_cast<int>(text.size());
    const int wide = ::MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wide <= 0) {
        return std::nullopt;
    }
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, text.data(), length, utf16.data(), wide);
    // UTF-8 takes no substitution flags; CP949 reports a character it lacks and takes none of
    // the look-alikes Windows would put in its place.
    const DWORD flags = toPage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL substituted = FALSE;
    BOOL* substitutedOut = toPage == CP_UTF8 ? nullptr : &substituted;
    const int bytes = ::WideCharToMultiByte(toPage, flags, utf16.data(), wide, nullptr, 0, nullptr, substitutedOut);
    if (bytes <= 0 || substituted) {
        return std::nullopt;
    }
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(toPage, flags, utf16.data(), wide, converted.data(), bytes, nullptr, substitutedOut);
    return converted;
}

} // namespace

std::optional<std::size_t> ConvertUpToInvalid(std::string_view input, TextEncoding from, std::string& output)
{
    if (input.empty()) {
        return 0;
    }
    if (std::optional<std::string> whole = ConvertWhole(input, from)) {
        output += *whole;
        return input.size();
    }
    // Something is wrong: character by character up to it.
    std::size_t done = 0;
    while (done < input.size()) {
        const std::string_view character = input.substr(done, CharacterLength(input.substr(done), from));
        const std::optional<std::string> converted = ConvertWhole(character, from);
        if (!converted) {
            break;
        }
        output += *converted;
        done += character.size();
    }
    return done;
}

} // namespace velkan::platform
