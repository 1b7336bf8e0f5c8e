#pragma once

// The system's socket types (in_addr, sockaddr_in and the socket handle) from its own headers,
// so that the layers above compile unchanged on both systems.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

namespace velkan::platform {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

} // namespace velkan::platform
