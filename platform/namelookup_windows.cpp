#include "platform/namelookup.h"

#include "platform/winsockstartup.h"

namespace velkan::platform {

NameLookup LookUpIPv4(const std::string& name)
{
    StartWinsock();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    NameLookup lookup;
    // Winsock's resolver answers with the system's own error numbers (WSAHOST_NOT_FOUND...),
    // whose texts are the system's.
    if (status != 0) {
        lookup.systemError = status;
    } else if (found == nullptr) {
        lookup.systemError = WSAHOST_NOT_FOUND;
    } else {
        lookup.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
    return lookup;
}

} // namespace velkan::platform
