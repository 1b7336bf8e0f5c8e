/*
 * Implements the socket calls with POSIX, returning each failure as the errno read right after the
 * failing call. Moved folds a send or receive result into a Transfer. Non-blocking mode and
 * close-on-exec come from socket flags at creation, in one call.
 */
#include "platform/socketcalls.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace velkan::platform {

namespace {

Transfer Moved(ssize_t bytes)
{
    // errno is read only when bytes is below zero, immediately after the call, before anything
    // else can change it.
    return {.bytes = bytes, .error = bytes < 0 ? errno : 0};
}

} // namespace

OpenedSocket OpenTcpSocket()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return socket < 0 ? OpenedSocket{.error = errno} : OpenedSocket{.socket = socket};
}

void SetLinger(SocketHandle socket, int seconds)
{
    // l_onoff 1 with l_linger seconds makes close wait up to that many seconds for unsent data.
    const ::linger option{1, seconds};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
}

int StartConnect(SocketHandle socket, const sockaddr_in& target)
{
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ? 0 : errno;
}

int ConnectError(SocketHandle socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR returns the pending error of a non-blocking connect, 0 on success. If getsockopt
    // itself fails, its own errno is returned instead.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    return error;
}

Transfer Send(SocketHandle socket, std::string_view bytes)
{
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the call returns EPIPE
    // instead.
    return Moved(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

Transfer Receive(SocketHandle socket, char* into, std::size_t size)
{
    return Moved(::recv(socket, into, size, 0));
}

void ShutdownBoth(SocketHandle socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

void CloseSocket(SocketHandle socket)
{
    ::close(socket);
}

bool IsConnectInProgress(int error)
{
    return error == EINPROGRESS;
}

bool IsWouldBlock(int error)
{
    // EAGAIN and EWOULDBLOCK may differ on some systems, so both are checked.
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool IsInterrupted(int error)
{
    return error == EINTR;
}

bool IsOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

int OutOfDescriptorsError()
{
    return EMFILE;
}

} // namespace velkan::platform
