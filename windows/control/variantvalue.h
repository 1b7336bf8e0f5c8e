#pragma once

// An automation argument as the control's core takes it.

#include "control/core/automationvalue.h"

#include <oaidl.h>

namespace velkan::windows {

// Arguments passed by reference are read through; kinds the core does not know become text as
// the system converts them, or automation's null (no text) when it cannot.
core::AutomationValue ToAutomationValue(const VARIANT& value);

} // namespace velkan::windows
