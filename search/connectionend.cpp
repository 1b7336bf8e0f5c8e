/*
 * Turns connection ends into short fixed names, and error numbers into readable text.
 */
#include "search/connectionend.h"

#include "platform/errortexts.h"

namespace velkan::search {

std::string_view ConnectionEndName(ConnectionEnd end)
{
    switch (end) {
    case ConnectionEnd::NoSocket:
        return "no-socket";
    case ConnectionEnd::Refused:
        return "refused";
    case ConnectionEnd::ConnectTimeOut:
        return "connect-timeout";
    case ConnectionEnd::PendingCap:
        return "pending-cap";
    case ConnectionEnd::OverBudget:
        return "over-budget";
    case ConnectionEnd::Idle:
        return "idle";
    case ConnectionEnd::Lifetime:
        return "lifetime";
    case ConnectionEnd::Reset:
        return "reset";
    case ConnectionEnd::ClosedByPeer:
        return "closed-by-peer";
    case ConnectionEnd::ClosedByUs:
        return "closed-by-us";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

std::string ErrorText(int error)
{
    // Tested first, ahead of the lookup range below.
    if (error == kHostLookupTimedOut) {
        return "host lookup timed out";
    }
    // Values below kLookupErrorBase carry a resolver code shifted by that base, and subtracting
    // the base recovers the code. Zero and other values that reach past this give empty text; only
    // positive values are treated as system errors.
    if (error < kLookupErrorBase) {
        return platform::ResolverCodeText(error - kLookupErrorBase);
    }
    if (error <= 0) {
        return {};
    }
    return platform::SystemErrorText(error);
}

} // namespace velkan::search
