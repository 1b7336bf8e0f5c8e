#pragma once

// A picture of a window's client area, saved as PNG through the system's imaging codecs.

#include <windows.h>

#include <string>

namespace velkan::windows {

// Fails with the reason the picture could not be taken or written.
HRESULT SaveWindowPicture(HWND window, const std::wstring& path);

} // namespace velkan::windows
