#pragma once

#include <windows.h>

namespace velkan::windows {

// Places the panel's controls for a client area of width by height pixels: the list 56 pixels
// below the top and 34 above the bottom, the button row 3 pixels above the bottom from the right
// edge, the progress bar and its percentage following the right edge, and the file-name column
// taking whatever width the fixed columns leave. The labels keep their template positions.
void LayoutPanel(HWND panel, int width, int height);

} // namespace velkan::windows
