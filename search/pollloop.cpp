/*
 * Runs a single-threaded event loop over poll-style waits, with socket watches, timers and posted
 * turns each held in a map or queue of the loop. The handles given to callers reach their state
 * only by id, so a destroyed handle removes its state, and a pass that already collected it finds
 * the id gone. Each pass first works out how long it may wait. It then calls back the ready
 * sockets, then the timers due when the wait ended, then the turns. Only the turn queues and the
 * quit flag sit under the mutex, since Post and Quit may come from other threads.
 */
#include "search/pollloop.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace velkan::search {

class PollLoop::WatchHandle final : public SocketWatch {
public:
    WatchHandle(PollLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    // Erasing the entry while a pass holds its shared_ptr leaves that pass's copy alive; the pass
    // then sees the id gone and skips it.
    ~WatchHandle() override { m_loop.m_watches.erase(m_id); }
    // at() finds the entry while this handle lives, since only its destructor erases it.
    void Watch(platform::SocketHandle socket) override { m_loop.m_watches.at(m_id)->socket = socket; }
    // Off is the kNoSocket value: CallReadySockets leaves such a watch out of the wait.
    void Stop() override { m_loop.m_watches.at(m_id)->socket = platform::kNoSocket; }

private:
    PollLoop& m_loop;
    const std::uint64_t m_id;
};

class PollLoop::TimerHandle final : public LoopTimer {
public:
    TimerHandle(PollLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    ~TimerHandle() override { m_loop.m_timers.erase(m_id); }
    void SetCallback(std::function<void()> onTimeout) override { State().onTimeout = std::move(onTimeout); }
    void StartOnce(std::chrono::milliseconds delay) override { Start(delay, false); }
    void StartRepeating(std::chrono::milliseconds interval) override { Start(interval, true); }
    // A stopped timer keeps its due time and stamp; the active flag alone keeps it out of
    // PollTimeoutMs and CallDueTimers.
    void Stop() override { State().active = false; }
    [[nodiscard]] bool IsActive() const override { return m_loop.m_timers.at(m_id)->active; }

private:
    TimerState& State() { return *m_loop.m_timers.at(m_id); }
    void Start(std::chrono::milliseconds interval, bool repeating)
    {
        TimerState& state = State();
        state.active = true;
        state.repeating = repeating;
        // A negative interval counts as zero, so the timer is due on the next pass.
        state.interval = std::max(interval, std::chrono::milliseconds{0});
        state.due = Clock::now() + state.interval;
        // A fresh stamp from the shared id counter marks this start, so CallDueTimers can tell a
        // timer restarted by an earlier call back in the same pass from the one it collected.
        state.start = m_loop.m_nextId++;
    }

    PollLoop& m_loop;
    const std::uint64_t m_id;
};

class PollLoop::PosterHandle final : public TurnPoster {
public:
    PosterHandle(PollLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    // Turns still queued by this poster are dropped so none of them runs after it is gone; a turn
    // a pass has already taken out of its queue is not reached.
    ~PosterHandle() override { m_loop.DropTurnsOf(m_id); }
    void Post(std::function<void()> turn, TurnPriority priority) override
    {
        {
            // The queue is chosen and pushed under the lock because the loop pops from both deques
            // on its own thread.
            const std::lock_guard lock(m_loop.m_mutex);
            (priority == TurnPriority::Low ? m_loop.m_low : m_loop.m_normal).push_back({m_id, std::move(turn)});
        }
        // Raised after the lock is released, so a wait under way returns and the next
        // PollTimeoutMs sees the queued turn and waits zero.
        m_loop.Wake();
    }

private:
    PollLoop& m_loop;
    const std::uint64_t m_id;
};

PollLoop::PollLoop() = default;

PollLoop::~PollLoop() = default;

std::unique_ptr<SocketWatch> PollLoop::MakeSocketWatch(SocketWatch::Kind kind, std::function<void()> onReady)
{
    // Watches, timers, posters and timer starts all draw from this one counter, so no two share a
    // number.
    const std::uint64_t id = m_nextId++;
    m_watches.emplace(id, std::make_shared<WatchState>(WatchState{kind, std::move(onReady)}));
    return std::make_unique<WatchHandle>(*this, id);
}

std::unique_ptr<LoopTimer> PollLoop::MakeTimer()
{
    const std::uint64_t id = m_nextId++;
    m_timers.emplace(id, std::make_shared<TimerState>());
    return std::make_unique<TimerHandle>(*this, id);
}

std::unique_ptr<TurnPoster> PollLoop::MakePoster()
{
    // A poster keeps no state in the loop; its id only tags the turns it posts.
    return std::make_unique<PosterHandle>(*this, m_nextId++);
}

void PollLoop::Run()
{
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            // The flag is reset as it is read, so a later Run runs again until the next Quit.
            if (std::exchange(m_quit, false)) {
                return;
            }
        }
        // INT_MAX is the longest wait PollTimeoutMs can pass on; a queued turn, a timer or a wake
        // shortens it.
        RunOnce(std::chrono::milliseconds{INT_MAX});
    }
}

void PollLoop::Quit()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    Wake();
}

void PollLoop::RunOnce(std::chrono::milliseconds maxWait)
{
    // Timers that come due while the sockets are called back wait for the next pass, behind the
    // sockets ready by then: a peer's input that the engine was busy taking in is no silence.
    const Clock::time_point waitEnded = CallReadySockets(std::chrono::milliseconds{PollTimeoutMs(maxWait)});
    CallDueTimers(waitEnded);
    // Turns come last, so a turn posted by a socket or timer call back of this pass is counted and
    // run in this same pass.
    RunTurns();
}

void PollLoop::Wake()
{
    m_wake.Raise();
}

int PollLoop::PollTimeoutMs(std::chrono::milliseconds maxWait)
{
    {
        const std::lock_guard lock(m_mutex);
        // Queued turns or a pending quit mean the pass must not block.
        if (m_quit || !m_normal.empty() || !m_low.empty()) {
            return 0;
        }
    }
    Clock::duration wait = maxWait;
    const Clock::time_point now = Clock::now();
    for (const auto& [id, timer] : m_timers) {
        if (timer->active) {
            // A timer already overdue gives a zero wait, since the time left is clamped at zero.
            wait = std::min(wait, std::max(timer->due - now, Clock::duration{}));
        }
    }
    // Rounded up, so that a timer is never found not yet due after the wait.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    // Example: a timer due in 1.2 ms gives a 2 ms wait; a larger count than an int holds is cut to
    // INT_MAX.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(ms, 0, INT_MAX));
}

PollLoop::Clock::time_point PollLoop::CallReadySockets(std::chrono::milliseconds wait)
{
    using SocketWait = platform::WakeSignal::SocketWait;
    // sockets and ids run in parallel: entry i of one belongs to entry i of the other, and the
    // found field of each socket entry is read after the wait.
    std::vector<SocketWait> sockets;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, watch] : m_watches) {
        if (watch->socket != platform::kNoSocket) {
            const auto direction = watch->kind == SocketWatch::Kind::Read ? platform::WakeSignal::Direction::Read
                                                                          : platform::WakeSignal::Direction::Write;
            sockets.push_back({.socket = watch->socket, .direction = direction});
            ids.push_back(id);
        }
    }
    const platform::WakeSignal::Wait waited = m_wake.WaitFor(sockets, static_cast<int>(wait.count()));
    const Clock::time_point waitEnded = Clock::now();
    // On a timeout or a failed wait no socket is called back; the timers and turns of the pass
    // still run.
    if (waited == platform::WakeSignal::Wait::TimedOut || waited == platform::WakeSignal::Wait::Failed) {
        return waitEnded;
    }
    if (waited == platform::WakeSignal::Wait::Woken) {
        // Lowered before the call backs, so a turn posted during them raises it again for the next
        // wait.
        m_wake.Lower();
    }
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        // Looked up again by id, because an earlier call back may have stopped, moved or destroyed
        // this watch.
        const auto found = m_watches.find(ids[i]);
        if (sockets[i].found == SocketWait::Found::NotReady || found == m_watches.end() ||
            found->second->socket != sockets[i].socket) {
            continue; // not ready, or changed by an earlier call back of this pass
        }
        // Held, so that a call back may destroy its own watch.
        const std::shared_ptr<WatchState> watch = found->second;
        if (sockets[i].found == SocketWait::Found::NoSocket) {
            watch->socket = platform::kNoSocket; // a closed descriptor would wake every pass
            continue;
        }
        watch->onReady();
    }
    return waitEnded;
}

void PollLoop::CallDueTimers(Clock::time_point now)
{
    struct Due {
        Clock::time_point at;
        std::uint64_t id;
        std::uint64_t start;
    };
    std::vector<Due> due;
    for (const auto& [id, timer] : m_timers) {
        if (timer->active && timer->due <= now) {
            due.push_back({timer->due, id, timer->start});
        }
    }
    // Stable, so timers due at the same instant keep the map's ascending id order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    for (const Due& entry : due) {
        const auto found = m_timers.find(entry.id);
        if (found == m_timers.end() || !found->second->active || found->second->start != entry.start) {
            continue; // stopped, restarted or destroyed by an earlier call back
        }
        // Held for the same reason as a watch: the call back may destroy its own timer.
        const std::shared_ptr<TimerState> timer = found->second;
        // Example: with a 100 ms interval, due at 1000 ms and a wait that ended at 1350 ms, the
        // next due time is 1350 ms, not 1100 ms.
        if (timer->repeating) {
            // A late pass does not make up the ticks it missed.
            timer->due = std::max(timer->due + timer->interval, now);
        } else {
            // A one-shot timer is off before its call back runs, so the call back may start it
            // again.
            timer->active = false;
        }
        if (timer->onTimeout) {
            timer->onTimeout();
        }
    }
}

void PollLoop::RunTurns()
{
    std::size_t normal = 0;
    std::size_t low = 0;
    {
        const std::lock_guard lock(m_mutex);
        normal = m_normal.size();
        low = m_low.size();
    }
    // Only those posted before this pass: a turn that posts another does not hold the loop.
    while (normal-- > 0 && RunOneTurn(m_normal)) {
    }
    // A low turn runs only while no normal turn waits; a normal one posted meanwhile ends this
    // pass's turns, and the low turns left wait for the next pass.
    while (low-- > 0) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_normal.empty()) {
                return;
            }
        }
        if (!RunOneTurn(m_low)) {
            return;
        }
    }
}

bool PollLoop::RunOneTurn(std::deque<Turn>& queue)
{
    // The turn is moved out under the lock and run outside it, so it may post turns or destroy a
    // poster, both of which take the same mutex.
    Turn turn;
    {
        const std::lock_guard lock(m_mutex);
        if (queue.empty()) {
            // False when the queue is empty, e.g. after DropTurnsOf removed turns counted at the
            // start of RunTurns.
            return false;
        }
        turn = std::move(queue.front());
        queue.pop_front();
    }
    turn.run();
    return true;
}

void PollLoop::DropTurnsOf(std::uint64_t poster)
{
    const std::lock_guard lock(m_mutex);
    const auto ofPoster = [poster](const Turn& turn) { return turn.poster == poster; };
    std::erase_if(m_normal, ofPoster);
    std::erase_if(m_low, ofPoster);
}

} // namespace velkan::search
