#pragma once

#include "platform/socketcalls.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velkan::search {

// Watches one socket for one kind of readiness and calls back from the loop for as long as the
// socket stays ready and the watch is on. Made off.
class SocketWatch {
public:
    enum class Kind { Read, Write };

    virtual ~SocketWatch() = default;
    // Watches socket from now on (another socket than before is fine).
    virtual void Watch(platform::SocketHandle socket) = 0;
    // No call back follows, not even one the loop has already seen coming.
    virtual void Stop() = 0;
};

// A time-out on the loop, single-shot or repeating; starting it again restarts it.
class LoopTimer {
public:
    virtual ~LoopTimer() = default;
    virtual void SetCallback(std::function<void()> onTimeout) = 0;
    virtual void StartOnce(std::chrono::milliseconds delay) = 0;
    virtual void StartRepeating(std::chrono::milliseconds interval) = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
};

// A low turn goes after the normal turns waiting when it is posted and those posted with it in
// the same turn: the list's layout and paint go before the next part of a long reply.
enum class TurnPriority { Normal, Low };

// Where an object's turns are posted, so that they go with it: once the poster is destroyed, no
// turn posted to it runs.
class TurnPoster {
public:
    virtual ~TurnPoster() = default;
    // Runs turn on the loop's thread in a pass of its own; callable from any thread while the
    // poster exists.
    virtual void Post(std::function<void()> turn, TurnPriority priority = TurnPriority::Normal) = 0;
};

// What the engine needs of an event loop: it says which sockets and time-outs it waits on and
// the loop calls it back, on the one thread that runs the loop. Everything made here is used on
// that thread (but TurnPoster::Post) and goes before the loop does.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    [[nodiscard]] virtual std::unique_ptr<SocketWatch> MakeSocketWatch(SocketWatch::Kind kind,
                                                                       std::function<void()> onReady) = 0;
    [[nodiscard]] virtual std::unique_ptr<LoopTimer> MakeTimer() = 0;
    [[nodiscard]] virtual std::unique_ptr<TurnPoster> MakePoster() = 0;
};

} // namespace velkan::search
