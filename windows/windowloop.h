#pragma once

#include "search/eventloop.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace velkan::windows {

// The engine's event loop on Windows: a hidden message-only window of the thread that makes it,
// so that whatever pumps that thread's messages (our Run, a host's loop, a modal dialog's) runs
// the engine. Sockets report through WSAAsyncSelect, timers are SetTimer's, turns are posted
// messages. A watch is called back for as long as its socket stays ready; a low turn waits while
// normal turns, input, paint or timers wait, which a stream of posted messages would otherwise
// starve.
class WindowLoop final : public search::EventLoop {
public:
    WindowLoop();
    ~WindowLoop() override;
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    [[nodiscard]] std::unique_ptr<search::SocketWatch> MakeSocketWatch(search::SocketWatch::Kind kind,
                                                                       std::function<void()> onReady) override;
    [[nodiscard]] std::unique_ptr<search::LoopTimer> MakeTimer() override;
    [[nodiscard]] std::unique_ptr<search::TurnPoster> MakePoster() override;

    // Pumps the thread's messages until Quit.
    void Run();
    // Run returns after the message under way; from any thread.
    void Quit();
    // Handles the messages that have come, waiting at most maxWait for the first.
    void RunOnce(std::chrono::milliseconds maxWait);

private:
    using Clock = std::chrono::steady_clock;
    class WatchHandle;
    class TimerHandle;
    class PosterHandle;

    struct WatchState {
        search::SocketWatch::Kind kind;
        std::function<void()> onReady;
        SOCKET socket = INVALID_SOCKET; // while off
    };
    struct TimerState {
        std::function<void()> onTimeout;
        bool active = false;
        bool repeating = false;
        UINT_PTR systemId = 0; // the SetTimer of the current start
    };
    struct Turn {
        std::uint64_t poster;
        std::function<void()> run;
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(const MSG& message);

    void SelectEvents(SOCKET socket);
    void OnSocketMessage(SOCKET socket);
    void StartTimer(std::uint64_t id, std::chrono::milliseconds interval, bool repeating);
    void StopTimer(TimerState& timer);
    void OnTimer(UINT_PTR systemId);
    void PostTurn(std::uint64_t poster, std::function<void()> turn, search::TurnPriority priority);
    void RunNormalTurn();
    void OnLowTurnMessage();
    void OnLowTurnTimer();
    void RunLowTurn();
    void PostLowTurnMessage();
    void DropTurnsOf(std::uint64_t poster);

    HWND m_window = nullptr;
    std::uint64_t m_nextId = 1;
    UINT_PTR m_nextSystemTimer = 1;
    std::map<std::uint64_t, std::shared_ptr<WatchState>> m_watches;
    std::set<SOCKET> m_recheckPosted; // sockets with a readiness check of ours waiting
    std::map<std::uint64_t, std::shared_ptr<TimerState>> m_timers;
    std::map<UINT_PTR, std::uint64_t> m_timerBySystemId;
    bool m_lowTurnDeferred = false; // waiting for the timer that lets paint and timers go first

    // Turns and the quit request come from any thread.
    std::mutex m_mutex;
    std::deque<Turn> m_normal;
    std::deque<Turn> m_low;
    bool m_lowTurnPosted = false;
    std::atomic<bool> m_quit = false;
};

} // namespace velkan::windows
