#pragma once

// The control's size as persistence records it, where the panel's font is Qt's.

#include "control/core/controlproperties.h"

#include <optional>

namespace velkan::control {

// The panel template's size as its font measures it; nothing without a GUI application, which
// the measure needs.
std::optional<core::Extent> TemplateExtent();

} // namespace velkan::control
