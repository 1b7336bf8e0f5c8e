/*
 * Implements the same socket calls with Winsock, which OpenTcpSocket starts before creating a
 * socket. Errors come from WSAGetLastError read right after the failing call, and Moved maps
 * SOCKET_ERROR to -1 together with that error. Where Winsock counts in int or u_short, sizes and
 * linger seconds are clamped rather than wrapped. Non-blocking mode is set after creation with
 * ioctlsocket, so a socket that fails that step is closed before its error is returned.
 */
#include "platform/socketcalls.h"

#include "platform/winsockstartup.h"

#include <algorithm>
#include <climits>

namespace velkan::platform {

namespace {

Transfer Moved(int bytes)
{
    // A successful call passes its byte count through, 0 meaning the peer closed the stream.
    return {.bytes = bytes == SOCKET_ERROR ? -1 : bytes, .error = bytes == SOCKET_ERROR ? ::WSAGetLastError() : 0};
}

// Winsock counts in int.
int Clamped(std::size_t size)
{
    // A size above INT_MAX is cut to INT_MAX, so one call moves at most that many bytes and the
    // caller sees a partial transfer.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

OpenedSocket OpenTcpSocket()
{
    StartWinsock();
    // WSA_FLAG_NO_HANDLE_INHERIT: not inherited by child processes.
    const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        return {.error = ::WSAGetLastError()};
    }
    u_long nonBlocking = 1;
    // FIONBIO with 1 turns on non-blocking mode. On failure the error is saved before closesocket
    // can overwrite it.
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        const int error = ::WSAGetLastError();
        ::closesocket(socket);
        return {.error = error};
    }
    return {.socket = socket};
}

void SetLinger(SocketHandle socket, int seconds)
{
    // Here l_linger is a u_short, so seconds are clamped to 0..65535: -5 gives 0 and 70000 gives
    // 65535.
    const ::linger option{1, static_cast<u_short>(std::clamp(seconds, 0, USHRT_MAX))};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
}

int StartConnect(SocketHandle socket, const sockaddr_in& target)
{
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ? 0
                                                                                               : ::WSAGetLastError();
}

int ConnectError(SocketHandle socket)
{
    int error = 0;
    int length = sizeof error;
    // Winsock's getsockopt takes a char pointer and an int length, unlike the POSIX socklen_t.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        error = ::WSAGetLastError();
    }
    return error;
}

// Winsock raises no signal for a peer that has gone.
Transfer Send(SocketHandle socket, std::string_view bytes)
{
    return Moved(::send(socket, bytes.data(), Clamped(bytes.size()), 0));
}

Transfer Receive(SocketHandle socket, char* into, std::size_t size)
{
    return Moved(::recv(socket, into, Clamped(size), 0));
}

void ShutdownBoth(SocketHandle socket)
{
    ::shutdown(socket, SD_BOTH);
}

void CloseSocket(SocketHandle socket)
{
    ::closesocket(socket);
}

// A non-blocking connect under way says WSAEWOULDBLOCK, where POSIX says EINPROGRESS.
bool IsConnectInProgress(int error)
{
    // WSAEINPROGRESS is also taken as a connect under way.
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

bool IsWouldBlock(int error)
{
    return error == WSAEWOULDBLOCK;
}

bool IsInterrupted(int error)
{
    return error == WSAEINTR;
}

bool IsOutOfDescriptors(int error)
{
    // WSAENOBUFS also counts as out of descriptors, alongside WSAEMFILE.
    return error == WSAEMFILE || error == WSAENOBUFS;
}

int OutOfDescriptorsError()
{
    return WSAEMFILE;
}

} // namespace velkan::platform
