#pragma once

namespace velkan::search {

// The about box's words, shown by the Qt and the Windows about boxes and sent to pages by the
// bridge.
inline constexpr const char* kAboutTitle = "About VelkanFileSearch Control";
inline constexpr const char* kAboutVersion = "VelkanFileSearch Control, Version 1.0";
inline constexpr const char* kAboutOk = "OK";

} // namespace velkan::search
