#pragma once

#include <cstdint>
#include <optional>

namespace velkan::platform {

// The most descriptors the process may hold open (its soft limit); nothing when there is no limit
// or it cannot be read.
[[nodiscard]] std::optional<std::int64_t> DescriptorLimit();
// Descriptors the process holds open now; nothing when they cannot be counted.
[[nodiscard]] std::optional<std::int64_t> OpenDescriptors();

} // namespace velkan::platform
