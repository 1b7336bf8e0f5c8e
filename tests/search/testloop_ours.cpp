#include "tests/search/testloop.h"

// Without Qt, the engine runs on a loop of our own: the window loop on Windows, as its hosts
// run it there, and the poll(2) loop elsewhere. Both are driven a pass at a time.
#ifdef _WIN32
#include "windows/windowloop.h"
#else
#include "search/pollloop.h"
#endif

#include <algorithm>
#include <chrono>

namespace velkan::test {

namespace {

#ifdef _WIN32
using OurLoop = windows::WindowLoop;
#else
using OurLoop = search::PollLoop;
#endif
using Clock = std::chrono::steady_clock;

// One loop for the whole process, as a toolkit's application loop is.
const std::shared_ptr<OurLoop>& SharedLoop()
{
    static const auto loop = std::make_shared<OurLoop>();
    return loop;
}

OurLoop& Loop()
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
