/*
 * Answers a safety request: accepted only for a known interface, with a mask naming just the two
 * known options, each of them enabled; mask 0x3 with enabled 0x1 is refused.
 */
#include "control/core/safetyoptions.h"

namespace velkan::core {

SafetyAnswer SetSafetyOptions(bool interfaceKnown, std::uint32_t mask, std::uint32_t enabled)
{
    if (!interfaceKnown) {
        return SafetyAnswer::NoInterface;
    }
    if ((mask & ~kSafetyOptions) != 0 || (mask & enabled) != mask) {
        return SafetyAnswer::Refused;
    }
    return SafetyAnswer::Accepted;
}

} // namespace velkan::core
