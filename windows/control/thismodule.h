#pragma once

// The module the control's code lives in, and whether anything it handed out is still held.

#include <windows.h>

namespace velkan::windows {

// The .ocx (or the program the code is linked into): where its resources and window classes are.
HINSTANCE ThisModule();

// Objects, class factories held by LockServer, and anything else that needs the module loaded.
void LockModule();
void UnlockModule();
[[nodiscard]] bool ModuleInUse();

} // namespace velkan::windows
