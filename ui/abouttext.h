#pragma once

#include "search/abouttext.h"

namespace velkan::ui {

// The about box's words live with the engine, where the Windows panel reads them too.
using search::kAboutOk;
using search::kAboutTitle;
using search::kAboutVersion;

} // namespace velkan::ui
