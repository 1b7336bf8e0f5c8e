#pragma once

#include "platform/socketcalls.h"

#include <span>

namespace velkan::platform {

// A signal one thread raises to end another's wait at once; once raised it stays raised until
// lowered.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // False when the system had no descriptor to spare for it.
    [[nodiscard]] bool IsValid() const { return m_handle != kNoSocket; }
    // From any thread.
    void Raise() const;
    void Lower() const;

    enum class Wait { Ready, TimedOut, Woken, Failed };
    enum class Direction { Read, Write };
    // Waits until socket is ready, this signal is raised, or timeoutMs pass (below zero: no
    // limit).
    [[nodiscard]] Wait WaitFor(SocketHandle socket, Direction direction, int timeoutMs) const;
    // Waits until other is raised, this signal is, or timeoutMs pass.
    [[nodiscard]] Wait WaitFor(const WakeSignal& other, int timeoutMs) const;

    // One socket of a wait for many, and what the wait found.
    struct SocketWait {
        enum class Found : unsigned char { NotReady, Ready, NoSocket };
        SocketHandle socket = kNoSocket;
        Direction direction = Direction::Read;
        Found found = Found::NotReady; // NoSocket: the handle names no open socket
    };
    // Waits until a socket is ready, this signal is raised, or timeoutMs pass, and says of
    // each socket what was found. Woken when raised, whether or not sockets are ready too.
    [[nodiscard]] Wait WaitFor(std::span<SocketWait> sockets, int timeoutMs) const;

private:
    SocketHandle m_handle = kNoSocket;
};

} // namespace velkan::platform
