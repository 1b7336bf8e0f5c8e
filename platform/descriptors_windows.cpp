#include "platform/descriptors.h"

namespace velkan::platform {

// Windows sets no per-process limit on sockets that a count of open handles could be held
// against: the engine's own slot limit is the only one.
std::optional<std::int64_t> DescriptorLimit()
{
    return std::nullopt;
}

std::optional<std::int64_t> OpenDescriptors()
{
    return std::nullopt;
}

} // namespace velkan::platform
