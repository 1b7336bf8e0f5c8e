#pragma once

// An automation value of our component layer as the control's core takes it.

#include "control/core/automationvalue.h"
#include "velkanfilesearch/velkancom.h"

namespace velkan::com {

core::AutomationValue ToAutomationValue(const Variant& value);

} // namespace velkan::com
