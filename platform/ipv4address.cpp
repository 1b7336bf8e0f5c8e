/*
 * Converts IPv4 hosts between dotted text, in_addr and sockaddr_in using inet_addr, inet_ntop and
 * htons.
 */
#include "platform/ipv4address.h"

#include <cstdint>
// Winsock declares the same calls in the headers the interface already includes.
#ifndef _WIN32
#include <arpa/inet.h>
#endif

namespace velkan::platform {

std::optional<in_addr> DottedIPv4(const std::string& host)
{
    in_addr address{};
    address.s_addr = inet_addr(host.c_str());
    if (address.s_addr == INADDR_NONE) {
        return std::nullopt;
    }
    return address;
}

std::string AddressText(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

sockaddr_in MakeAddress(in_addr address, int port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr = address;
    // The port is cut to 16 bits and put in network byte order, so 65536 becomes 0.
    socketAddress.sin_port = htons(static_cast<std::uint16_t>(port));
    return socketAddress;
}

} // namespace velkan::platform
