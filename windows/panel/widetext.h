#pragma once

#include "search/panelfacts.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace velkan::windows {

// The panel speaks UTF-16 to Windows' controls; the engine's screen texts are UTF-8 and the
// service's own texts CP949.
std::wstring WideFromUtf8(std::string_view utf8);
std::wstring WideFromCp949(std::string_view cp949);
std::string Utf8FromWide(std::wstring_view wide);

// A window's text, UTF-8.
std::string WindowTextUtf8(HWND window);

constexpr COLORREF ColourOf(search::Rgb rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

} // namespace velkan::windows
