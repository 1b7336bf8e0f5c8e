#include "windows/windowloop.h"

#include "platform/winsockstartup.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velkan::windows {

namespace {

constexpr UINT kNormalTurnMessage = WM_APP;
constexpr UINT kLowTurnMessage = WM_APP + 1;
constexpr UINT kSocketMessage = WM_APP + 2;  // WSAAsyncSelect's, and our own readiness checks
constexpr UINT kWakeMessage = WM_APP + 3;    // a quit asked for from another thread
// The timer a deferred low turn waits on; engine timers count up from 1 and never reach it.
constexpr UINT_PTR kLowTurnTimer = ~UINT_PTR{0};

// The module that holds the window procedure: the program's, or a control's DLL that a host
// loaded. A class registered under the program's handle would outlive a DLL that is unloaded, and
// another copy of this code in another module would find the name taken by a procedure not its own.
HINSTANCE ModuleOf(WNDPROC procedure)
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(procedure), &module);
    return module;
}

const wchar_t* WindowClass(WNDPROC procedure)
{
    static const wchar_t* const name = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ModuleOf(procedure);
        windowClass.lpszClassName = L"VelkanEngineLoop";
        ::RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Whether socket is ready for kind now: readable (data, an end or an error) or writable (a
// connect that finished, well or not).
bool IsReady(SOCKET socket, search::SocketWatch::Kind kind)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval now{0, 0};
    const bool reading = kind == search::SocketWatch::Kind::Read;
    return ::select(0, reading ? &ready : nullptr, reading ? nullptr : &ready, &failed, &now) > 0;
}

} // namespace

class WindowLoop::WatchHandle final : public search::SocketWatch {
public:
    WatchHandle(WindowLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    ~WatchHandle() override
    {
        Stop();
        m_loop.m_watches.erase(m_id);
    }
    void Watch(platform::SocketHandle socket) override
    {
        const SOCKET before = std::exchange(m_loop.m_watches.at(m_id)->socket, socket);
        m_loop.SelectEvents(before);
        m_loop.SelectEvents(socket);
    }
    void Stop() override { Watch(INVALID_SOCKET); }

private:
    WindowLoop& m_loop;
    const std::uint64_t m_id;
};

class WindowLoop::TimerHandle final : public search::LoopTimer {
public:
    TimerHandle(WindowLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    ~TimerHandle() override
    {
        Stop();
        m_loop.m_timers.erase(m_id);
    }
    void SetCallback(std::function<void()> onTimeout) override { m_loop.m_timers.at(m_id)->onTimeout = std::move(onTimeout); }
    void StartOnce(std::chrono::milliseconds delay) override { m_loop.StartTimer(m_id, delay, false); }
    void StartRepeating(std::chrono::milliseconds interval) override { m_loop.StartTimer(m_id, interval, true); }
    void Stop() override { m_loop.StopTimer(*m_loop.m_timers.at(m_id)); }
    [[nodiscard]] bool IsActive() const override { return m_loop.m_timers.at(m_id)->active; }

private:
    WindowLoop& m_loop;
    const std::uint64_t m_id;
};

class WindowLoop::PosterHandle final : public search::TurnPoster {
public:
    PosterHandle(WindowLoop& loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    ~PosterHandle() override { m_loop.DropTurnsOf(m_id); }
    void Post(std::function<void()> turn, search::TurnPriority priority) override
    {
        m_loop.PostTurn(m_id, std::move(turn), priority);
    }

private:
    WindowLoop& m_loop;
    const std::uint64_t m_id;
};

WindowLoop::WindowLoop()
{
    platform::StartWinsock();
    m_window = ::CreateWindowExW(0, WindowClass(&WindowProcedure), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ModuleOf(&WindowProcedure), nullptr);
    // Until this is set, the window's messages (those of its creation) go to the default.
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowLoop::~WindowLoop()
{
    ::DestroyWindow(m_window);
}

std::unique_ptr<search::SocketWatch> WindowLoop::MakeSocketWatch(search::SocketWatch::Kind kind,
                                                                 std::function<void()> onReady)
{
    const std::uint64_t id = m_nextId++;
    m_watches.emplace(id, std::make_shared<WatchState>(WatchState{kind, std::move(onReady)}));
    return std::make_unique<WatchHandle>(*this, id);
}

std::unique_ptr<search::LoopTimer> WindowLoop::MakeTimer()
{
    const std::uint64_t id = m_nextId++;
    m_timers.emplace(id, std::make_shared<TimerState>());
    return std::make_unique<TimerHandle>(*this, id);
}

std::unique_ptr<search::TurnPoster> WindowLoop::MakePoster()
{
    return std::make_unique<PosterHandle>(*this, m_nextId++);
}

void WindowLoop::Run()
{
    while (!m_quit.exchange(false)) {
        MSG message;
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            return;
        }
        Dispatch(message);
    }
}

void WindowLoop::Quit()
{
    m_quit = true;
    ::PostMessageW(m_window, kWakeMessage, 0, 0);
}

void WindowLoop::RunOnce(std::chrono::milliseconds maxWait)
{
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max<std::int64_t>(maxWait.count(), 0)),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Bounded, so that turns that keep posting turns still end the pass.
    MSG message;
    for (int handled = 0; handled < 256 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
        Dispatch(message);
    }
}

void WindowLoop::Dispatch(const MSG& message)
{
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

LRESULT CALLBACK WindowLoop::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* loop = reinterpret_cast<WindowLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (loop == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case kNormalTurnMessage:
        loop->RunNormalTurn();
        return 0;
    case kLowTurnMessage:
        loop->OnLowTurnMessage();
        return 0;
    case kSocketMessage:
        loop->OnSocketMessage(static_cast<SOCKET>(wParam));
        return 0;
    case kWakeMessage:
        return 0;
    case WM_TIMER:
        loop->OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// One registration per socket: its events are those of every watch on it.
void WindowLoop::SelectEvents(SOCKET socket)
{
    if (socket == INVALID_SOCKET) {
        return;
    }
    long events = 0;
    for (const auto& [id, watch] : m_watches) {
        if (watch->socket == socket) {
            events |= watch->kind == search::SocketWatch::Kind::Read ? FD_READ | FD_CLOSE : FD_WRITE | FD_CONNECT;
        }
    }
    ::WSAAsyncSelect(socket, m_window, events == 0 ? 0 : kSocketMessage, events);
    // Winsock tells of readiness that comes, not always of readiness already there.
    if (events != 0 && m_recheckPosted.insert(socket).second) {
        ::PostMessageW(m_window, kSocketMessage, socket, 0);
    }
}

void WindowLoop::OnSocketMessage(SOCKET socket)
{
    m_recheckPosted.erase(socket);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, watch] : m_watches) {
        if (watch->socket == socket) {
            ids.push_back(id);
        }
    }
    bool stillReady = false;
    for (const std::uint64_t id : ids) {
        const auto found = m_watches.find(id);
        if (found == m_watches.end() || found->second->socket != socket || !IsReady(socket, found->second->kind)) {
            continue; // changed by an earlier call back, or not ready (a message that came late)
        }
        // Held, so that a call back may destroy its own watch.
        const std::shared_ptr<WatchState> watch = found->second;
        watch->onReady();
        const auto after = m_watches.find(id);
        stillReady = stillReady || (after != m_watches.end() && after->second->socket == socket &&
                                    IsReady(socket, after->second->kind));
    }
    // Winsock posts again only after a read or a blocked send: a watch stays called back while
    // ready.
    if (stillReady && m_recheckPosted.insert(socket).second) {
        ::PostMessageW(m_window, kSocketMessage, socket, 0);
    }
}

// Each start is a SetTimer of its own, so that a tick of an earlier start already queued is
// known for what it is.
void WindowLoop::StartTimer(std::uint64_t id, std::chrono::milliseconds interval, bool repeating)
{
    TimerState& timer = *m_timers.at(id);
    StopTimer(timer);
    timer.active = true;
    timer.repeating = repeating;
    timer.systemId = m_nextSystemTimer++;
    m_timerBySystemId[timer.systemId] = id;
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(interval.count(), USER_TIMER_MINIMUM,
                                                               USER_TIMER_MAXIMUM);
    ::SetTimer(m_window, timer.systemId, static_cast<UINT>(ms), nullptr);
}

void WindowLoop::StopTimer(TimerState& timer)
{
    if (timer.systemId != 0) {
        ::KillTimer(m_window, timer.systemId);
        m_timerBySystemId.erase(timer.systemId);
        timer.systemId = 0;
    }
    timer.active = false;
}

void WindowLoop::OnTimer(UINT_PTR systemId)
{
    if (systemId == kLowTurnTimer) {
        OnLowTurnTimer();
        return;
    }
    const auto owner = m_timerBySystemId.find(systemId);
    if (owner == m_timerBySystemId.end()) {
        ::KillTimer(m_window, systemId); // stopped or restarted since
        return;
    }
    const std::shared_ptr<TimerState> timer = m_timers.at(owner->second);
    if (!timer->repeating) {
        StopTimer(*timer);
    }
    if (timer->onTimeout) {
        timer->onTimeout();
    }
}

void WindowLoop::PostTurn(std::uint64_t poster, std::function<void()> turn, search::TurnPriority priority)
{
    const std::lock_guard lock(m_mutex);
    if (priority == search::TurnPriority::Normal) {
        m_normal.push_back({poster, std::move(turn)});
        ::PostMessageW(m_window, kNormalTurnMessage, 0, 0);
        return;
    }
    m_low.push_back({poster, std::move(turn)});
    if (!std::exchange(m_lowTurnPosted, true)) {
        ::PostMessageW(m_window, kLowTurnMessage, 0, 0);
    }
}

// One message a turn; a dropped turn leaves a message that finds the next turn or none.
void WindowLoop::RunNormalTurn()
{
    Turn turn;
    {
        const std::lock_guard lock(m_mutex);
        if (m_normal.empty()) {
            return;
        }
        turn = std::move(m_normal.front());
        m_normal.pop_front();
    }
    turn.run();
}

void WindowLoop::OnLowTurnMessage()
{
    {
        const std::lock_guard lock(m_mutex);
        m_lowTurnPosted = false;
        if (m_low.empty()) {
            return;
        }
        if (!m_normal.empty()) {
            // Behind the normal turns' messages.
            m_lowTurnPosted = true;
            ::PostMessageW(m_window, kLowTurnMessage, 0, 0);
            return;
        }
    }
    // Input, paint and timers come only when no posted message waits: a timer of ours, which
    // comes after them, brings the turn back.
    if (HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0) {
        if (!std::exchange(m_lowTurnDeferred, true)) {
            ::SetTimer(m_window, kLowTurnTimer, USER_TIMER_MINIMUM, nullptr);
        }
        return;
    }
    RunLowTurn();
}

// What waited when the turn was put off has gone first: it runs now without asking again, so
// that timers that keep coming cannot hold the low turns for ever.
void WindowLoop::OnLowTurnTimer()
{
    ::KillTimer(m_window, kLowTurnTimer);
    m_lowTurnDeferred = false;
    bool normalWaiting = false;
    {
        const std::lock_guard lock(m_mutex);
        normalWaiting = !m_normal.empty();
    }
    if (normalWaiting) {
        PostLowTurnMessage();
    } else {
        RunLowTurn();
    }
}

void WindowLoop::RunLowTurn()
{
    Turn turn;
    {
        const std::lock_guard lock(m_mutex);
        if (m_low.empty()) {
            return; // dropped with its poster meanwhile
        }
        turn = std::move(m_low.front());
        m_low.pop_front();
    }
    turn.run();
    PostLowTurnMessage();
}

void WindowLoop::PostLowTurnMessage()
{
    const std::lock_guard lock(m_mutex);
    if (!m_low.empty() && !m_lowTurnDeferred && !std::exchange(m_lowTurnPosted, true)) {
        ::PostMessageW(m_window, kLowTurnMessage, 0, 0);
    }
}

void WindowLoop::DropTurnsOf(std::uint64_t poster)
{
    const std::lock_guard lock(m_mutex);
    const auto ofPoster = [poster](const Turn& turn) { return turn.poster == poster; };
    std::erase_if(m_normal, ofPoster);
    std::erase_if(m_low, ofPoster);
}

} // namespace velkan::windows
