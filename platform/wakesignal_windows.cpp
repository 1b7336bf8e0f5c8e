/*
 * Builds the wake signal on a loopback UDP socket connected to itself. Raise sends it a one-byte
 * datagram, and Lower receives until its queue is empty. The signal reads as raised while any
 * datagram is queued. Waits use WSAPoll over the wake socket and the watched sockets, and Woken
 * wins over Ready when both are ready. If the socket could not be made, waits leave it out and
 * watch only the sockets.
 */
#include "platform/wakesignal.h"

#include "platform/winsockstartup.h"

#include <climits>
#include <vector>

namespace velkan::platform {

namespace {

// Windows has no event a socket wait can include: the signal is a loopback datagram socket
// talking to itself, readable while a datagram waits.
SocketHandle OpenSelfSocket()
{
    StartWinsock();
    const SOCKET socket = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        return kNoSocket;
    }
    // The zeroed address carries port zero, so bind picks a free port. getsockname then reads that
    // port back so connect can aim the socket at itself, and send and recv need no address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Non-blocking, so a Raise on a full queue fails instead of blocking, and Lower's recv loop
    // ends with an error once the queue is empty.
    u_long nonBlocking = 1;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(socket);
        return kNoSocket;
    }
    return socket;
}

short PollEvents(WakeSignal::Direction direction)
{
    // WSAPoll refuses the priority bands that POLLIN includes on some systems.
    return direction == WakeSignal::Direction::Read ? POLLRDNORM : POLLWRNORM;
}

WakeSignal::Wait PollBoth(WSAPOLLFD watched, SocketHandle wake, int timeoutMs)
{
    WSAPOLLFD both[2] = {watched, {wake, POLLRDNORM, 0}};
    // Without a wake socket, only the watched socket is passed, so its result alone decides Ready.
    const ULONG count = wake == kNoSocket ? 1 : 2;
    // Any negative timeout becomes WSAPoll's -1, meaning no limit.
    const int ready = ::WSAPoll(both, count, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == SOCKET_ERROR) {
        return WakeSignal::Wait::Failed;
    }
    if (ready == 0) {
        return WakeSignal::Wait::TimedOut;
    }
    return count == 2 && both[1].revents != 0 ? WakeSignal::Wait::Woken : WakeSignal::Wait::Ready;
}

} // namespace

WakeSignal::WakeSignal() : m_handle(OpenSelfSocket()) {}

WakeSignal::~WakeSignal()
{
    if (IsValid()) {
        ::closesocket(m_handle);
    }
}

void WakeSignal::Raise() const
{
    if (IsValid()) {
        // A full queue is a signal already raised.
        ::send(m_handle, "!", 1, 0);
    }
}

void WakeSignal::Lower() const
{
    char drained[64];
    // Each recv takes one whole datagram. The loop stops at the first failure, which on this
    // non-blocking socket includes an empty queue.
    while (IsValid() && ::recv(m_handle, drained, sizeof drained, 0) > 0) {
    }
}

WakeSignal::Wait WakeSignal::WaitFor(SocketHandle socket, Direction direction, int timeoutMs) const
{
    return PollBoth({socket, PollEvents(direction), 0}, m_handle, timeoutMs);
}

WakeSignal::Wait WakeSignal::WaitFor(const WakeSignal& other, int timeoutMs) const
{
    return PollBoth({other.m_handle, POLLRDNORM, 0}, m_handle, timeoutMs);
}

WakeSignal::Wait WakeSignal::WaitFor(std::span<SocketWait> sockets, int timeoutMs) const
{
    std::vector<WSAPOLLFD> polled{{m_handle, POLLRDNORM, 0}};
    polled.reserve(sockets.size() + 1);
    for (const SocketWait& socket : sockets) {
        polled.push_back({socket.socket, PollEvents(socket.direction), 0});
    }
    // WSAPoll fails outright for an empty set with nothing but a dead wake-up to wait on.
    const bool withWake = IsValid();
    // Only the pointer skips the dead wake slot. The vector itself is unchanged, so socket i is
    // still read back from index i + 1.
    WSAPOLLFD* first = polled.data() + (withWake ? 0 : 1);
    const auto count = static_cast<ULONG>(polled.size() - (withWake ? 0 : 1));
    // Zero only when no sockets were given and there is no wake socket. The wait is then a plain
    // sleep for the timeout, or forever when the timeout is negative.
    if (count == 0) {
        ::Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
        return Wait::TimedOut;
    }
    const int ready = ::WSAPoll(first, count, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == SOCKET_ERROR) {
        return Wait::Failed;
    }
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const short found = polled[i + 1].revents;
        sockets[i].found = (found & POLLNVAL) != 0 ? SocketWait::Found::NoSocket
                           : found != 0            ? SocketWait::Found::Ready
                                                   : SocketWait::Found::NotReady;
    }
    if (ready == 0) {
        return Wait::TimedOut;
    }
    return withWake && polled[0].revents != 0 ? Wait::Woken : Wait::Ready;
}

} // namespace velkan::platform
