/*
 * Caps a wanted connection count by the descriptors the process has to spare.
 */
#include "search/descriptorbudget.h"

#include "platform/descriptors.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace velkan::search {

int ConnectionsWithinDescriptorLimit(int wanted)
{
    const std::optional<std::int64_t> soft = platform::DescriptorLimit();
    if (!soft) {
        return std::max(wanted, 1);
    }
    const std::int64_t open = platform::OpenDescriptors().value_or(0);
    // An unknown open count is taken as zero. Even when nothing is spare, the clamp still allows
    // one connection.
    const std::int64_t spare = open >= *soft ? 0 : *soft - open - kDescriptorMargin;
    return static_cast<int>(std::clamp<std::int64_t>(spare, 1, std::max(wanted, 1)));
}

} // namespace velkan::search
