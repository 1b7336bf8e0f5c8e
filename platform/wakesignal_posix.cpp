/*
 * Builds the wake signal on an eventfd counter: Raise adds one, and Lower reads the counter back
 * to zero. The signal is readable while the count is above zero. Each wait polls the wake
 * descriptor beside the sockets, so raising it from another thread ends the poll at once. When
 * both are ready, Woken wins over Ready.
 */
#include "platform/wakesignal.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace velkan::platform {

namespace {

WakeSignal::Wait PollBoth(pollfd watched, int wake, int timeoutMs)
{
    // poll passes over a negative descriptor: without a wake-up, only the first is watched.
    pollfd both[2] = {watched, {wake, POLLIN, 0}};
    for (;;) {
        // An interrupted poll is retried, with the full timeout again.
        const int ready = ::poll(both, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return WakeSignal::Wait::Failed;
        }
        if (ready == 0) {
            return WakeSignal::Wait::TimedOut;
        }
        return both[1].revents != 0 ? WakeSignal::Wait::Woken : WakeSignal::Wait::Ready;
    }
}

} // namespace

// Non-blocking, so Lower returns at once on a counter already at zero instead of waiting.
WakeSignal::WakeSignal() : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal()
{
    if (IsValid()) {
        ::close(m_handle);
    }
}

void WakeSignal::Raise() const
{
    if (IsValid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_handle, &one, sizeof one);
    }
}

void WakeSignal::Lower() const
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_handle, &count, sizeof count);
}

WakeSignal::Wait WakeSignal::WaitFor(SocketHandle socket, Direction direction, int timeoutMs) const
{
    const short events = direction == Direction::Read ? POLLIN : POLLOUT;
    return PollBoth({socket, events, 0}, m_handle, timeoutMs);
}

WakeSignal::Wait WakeSignal::WaitFor(const WakeSignal& other, int timeoutMs) const
{
    return PollBoth({other.m_handle, POLLIN, 0}, m_handle, timeoutMs);
}

WakeSignal::Wait WakeSignal::WaitFor(std::span<SocketWait> sockets, int timeoutMs) const
{
    std::vector<pollfd> polled{{.fd = m_handle, .events = POLLIN, .revents = 0}};
    polled.reserve(sockets.size() + 1);
    for (const SocketWait& socket : sockets) {
        const short events = socket.direction == Direction::Read ? POLLIN : POLLOUT;
        polled.push_back({.fd = socket.socket, .events = events, .revents = 0});
    }
    // Slot 0 holds the wake descriptor, so socket i sits at slot i + 1.
    const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    if (ready < 0) {
        // Unlike PollBoth, this does not retry an interrupted poll: it reports a time-out and
        // leaves every found as it was.
        return errno == EINTR ? Wait::TimedOut : Wait::Failed;
    }
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const short found = polled[i + 1].revents;
        // POLLNVAL marks a handle that is not open. Any other event, hang-up and error included,
        // counts as ready. A negative handle gets no events and stays NotReady.
        sockets[i].found = (found & POLLNVAL) != 0 ? SocketWait::Found::NoSocket
                           : found != 0            ? SocketWait::Found::Ready
                                                   : SocketWait::Found::NotReady;
    }
    if (ready == 0) {
        return Wait::TimedOut;
    }
    return polled[0].revents != 0 ? Wait::Woken : Wait::Ready;
}

} // namespace velkan::platform
