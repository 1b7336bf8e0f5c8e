#include "tests/search/testloop.h"

#include "windows/windowloop.h"

#include <algorithm>
#include <chrono>

namespace velkan::test {

namespace {

using Clock = std::chrono::steady_clock;

// One loop for the whole process, as a toolkit's application loop is.
const std::shared_ptr<windows::WindowLoop>& SharedLoop()
{
    static const auto loop = std::make_shared<windows::WindowLoop>();
    return loop;
}

windows::WindowLoop& Loop()
{
    return *SharedLoop();
}

// Passes until done() holds or the deadline; each waits at most 5 ms, so that done() is asked
// again soon after whatever the pass did.
bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline)
{
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return done();
        }
        Loop().RunOnce(std::min(left, std::chrono::milliseconds{5}));
    }
    return true;
}

} // namespace

std::shared_ptr<search::EventLoop> TestLoop()
{
    return SharedLoop();
}

bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    return RunUntil(done, Clock::now() + std::chrono::milliseconds{timeoutMs});
}

void RunEventLoopFor(int ms)
{
    RunUntil([] { return false; }, Clock::now() + std::chrono::milliseconds{ms});
}

void ProcessEvents()
{
    Loop().RunOnce(std::chrono::milliseconds{0});
}

} // namespace velkan::test
