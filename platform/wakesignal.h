#pragma once

#include "platform/socketcalls.h"

namespace velkan::platform {

// A signal one thread raises to end another's wait at once; once raised it stays raised.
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

    enum class Wait { Ready, TimedOut, Woken, Failed };
    enum class Direction { Read, Write };
    // Waits until socket is ready, this signal is raised, or timeoutMs pass (below zero: no
    // limit).
    [[nodiscard]] Wait WaitFor(SocketHandle socket, Direction direction, int timeoutMs) const;
    // Waits until other is raised, this signal is, or timeoutMs pass.
    [[nodiscard]] Wait WaitFor(const WakeSignal& other, int timeoutMs) const;

private:
    SocketHandle m_handle = kNoSocket;
};

} // namespace velkan::platform
