#pragma once

#include <windows.h>

namespace velkan::windows {

// The control's about box, modal over owner: its name and version and an OK button.
void ShowAboutBox(HINSTANCE resources, HWND owner);

} // namespace velkan::windows
