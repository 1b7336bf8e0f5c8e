/*
 * Resolves a name to its first IPv4 address with getaddrinfo. Failures are sorted into a system
 * error or a resolver code, and the result list is freed whenever one came back.
 */
#include "platform/namelookup.h"

#include <cerrno>
#include <netdb.h>

namespace velkan::platform {

NameLookup LookUpIPv4(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    NameLookup lookup;
    if (status == EAI_SYSTEM) {
        // EAI_SYSTEM puts the cause in errno. When errno is 0, EIO is used so that systemError
        // still marks a failure.
        lookup.systemError = errno != 0 ? errno : EIO;
    } else if (status != 0) {
        lookup.resolverCode = status;
    } else if (found == nullptr) {
        // A success that returns no entry is reported as EAI_NONAME.
        lookup.resolverCode = EAI_NONAME;
    } else {
        // Because the hints ask only for AF_INET, the first entry's address is a sockaddr_in.
        lookup.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
    return lookup;
}

} // namespace velkan::platform
