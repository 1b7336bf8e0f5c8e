#pragma once

#include "platform/systemsockets.h"

#include <cstddef>
#include <string_view>

// The few socket calls the engine and the wire make, so that each system supplies its own:
// POSIX or Winsock. Errors are the system's numbers (errno, WSAGetLastError), as the outcome
// records keep them.
namespace velkan::platform {

struct OpenedSocket {
    SocketHandle socket = kNoSocket;
    int error = 0; // why there is none
};

// What a send or receive did: bytes moved (0 for a stream the peer closed) or, below zero, the
// error in error.
struct Transfer {
    std::ptrdiff_t bytes = 0;
    int error = 0;
};

// An IPv4 TCP socket that never blocks and is not inherited by child processes.
[[nodiscard]] OpenedSocket OpenTcpSocket();
// Closing waits up to seconds for unsent bytes to go.
void SetLinger(SocketHandle socket, int seconds);
// 0 when connected at once; otherwise the error, which IsConnectInProgress tells from failure.
[[nodiscard]] int StartConnect(SocketHandle socket, const sockaddr_in& target);
// The outcome of a connect that was in progress: 0 or its error.
[[nodiscard]] int ConnectError(SocketHandle socket);
// Never raises a signal for a peer that has gone.
[[nodiscard]] Transfer Send(SocketHandle socket, std::string_view bytes);
[[nodiscard]] Transfer Receive(SocketHandle socket, char* into, std::size_t size);
// Ends both directions now, waking whatever waits on the socket.
void ShutdownBoth(SocketHandle socket);
void CloseSocket(SocketHandle socket);

[[nodiscard]] bool IsConnectInProgress(int error);
[[nodiscard]] bool IsWouldBlock(int error);
[[nodiscard]] bool IsInterrupted(int error);
[[nodiscard]] bool IsOutOfDescriptors(int error);
// The error that says no socket could be had, for a failure found before asking the system.
[[nodiscard]] int OutOfDescriptorsError();

} // namespace velkan::platform
