#pragma once

#include "platform/systemsockets.h"

#include <string>

namespace velkan::platform {

// What the system's resolver said of a host name: its first IPv4 address, or why there is none.
struct NameLookup {
    in_addr address{};
    int systemError = 0;  // the call itself failed: the system's error number
    int resolverCode = 0; // the resolver's own answer (getaddrinfo's), 0 when found
};

// Blocks until the resolver answers.
[[nodiscard]] NameLookup LookUpIPv4(const std::string& name);

} // namespace velkan::platform
