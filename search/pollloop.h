#pragma once

#include "platform/wakesignal.h"
#include "search/eventloop.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace velkan::search {

// An event loop of poll(2) alone, for programs and tests without a toolkit. Each pass waits for
// the first of: a watched socket ready, a timer due, a turn posted; then calls back the ready
// sockets, the timers due when the wait ended in the order they came due, the normal turns
// posted before the pass, and then those low turns while no normal one waits.
class PollLoop final : public EventLoop {
public:
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    [[nodiscard]] std::unique_ptr<SocketWatch> MakeSocketWatch(SocketWatch::Kind kind,
                                                               std::function<void()> onReady) override;
    [[nodiscard]] std::unique_ptr<LoopTimer> MakeTimer() override;
    [[nodiscard]] std::unique_ptr<TurnPoster> MakePoster() override;

    // Passes until Quit.
    void Run();
    // Run returns after the pass under way; from any thread.
    void Quit();
    // One pass that waits at most maxWait for something to do.
    void RunOnce(std::chrono::milliseconds maxWait);

private:
    using Clock = std::chrono::steady_clock;
    class WatchHandle;
    class TimerHandle;
    class PosterHandle;

    struct WatchState {
        SocketWatch::Kind kind;
        std::function<void()> onReady;
        platform::SocketHandle socket = platform::kNoSocket; // while off
    };
    struct TimerState {
        std::function<void()> onTimeout;
        bool active = false;
        bool repeating = false;
        Clock::duration interval{};
        Clock::time_point due;
        std::uint64_t start = 0; // which start the due time belongs to
    };
    struct Turn {
        std::uint64_t poster;
        std::function<void()> run;
    };

    void Wake();
    [[nodiscard]] int PollTimeoutMs(std::chrono::milliseconds maxWait);
    // Returns when the wait ended.
    Clock::time_point CallReadySockets(std::chrono::milliseconds wait);
    // The timers due by now.
    void CallDueTimers(Clock::time_point now);
    void RunTurns();
    [[nodiscard]] bool RunOneTurn(std::deque<Turn>& queue);
    void DropTurnsOf(std::uint64_t poster);

    const platform::WakeSignal m_wake; // raised by a turn posted or a quit
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<WatchState>> m_watches;
    std::map<std::uint64_t, std::shared_ptr<TimerState>> m_timers;

    // Turns and the quit request come from any thread.
    std::mutex m_mutex;
    std::deque<Turn> m_normal;
    std::deque<Turn> m_low;
    bool m_quit = false;
};

} // namespace velkan::search
