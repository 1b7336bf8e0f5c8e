/*
 * Maps a component-layer Variant onto the core's AutomationValue: Null becomes AutomationNull, and
 * any other alternative is returned as the same value.
 */
#include "control/com/variantconvert.h"

namespace velkan::com {

namespace {

struct AsAutomationValue {
    core::AutomationValue operator()(Null) const { return core::AutomationNull{}; }
    template <class Value> core::AutomationValue operator()(const Value& value) const { return value; }
};

} // namespace

core::AutomationValue ToAutomationValue(const Variant& value)
{
    return std::visit(AsAutomationValue{}, value);
}

} // namespace velkan::com
