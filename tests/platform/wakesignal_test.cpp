/*
 * Exercises WakeSignal waits with a limit in milliseconds, where 0 only checks and -1 waits
 * without end. A wait ends as Ready when the awaited signal or socket is ready, and as Woken when
 * the waiting signal is raised. A raised signal stays raised until lowered.
 */
#include "platform/socketcalls.h"
#include "platform/wakesignal.h"
#include "tests/channel/loopbacksockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace velkan {
namespace {

using platform::WakeSignal;
using Wait = WakeSignal::Wait;
using Found = WakeSignal::SocketWait::Found;

TEST(WakeSignal, StaysRaisedUntilLoweredAndEndsAnotherThreadsWait)
{
    const WakeSignal signal;
    const WakeSignal waiter;
    ASSERT_TRUE(signal.IsValid());
    ASSERT_TRUE(waiter.IsValid());
    EXPECT_EQ(waiter.WaitFor(signal, 0), Wait::TimedOut);
    signal.Raise();
    // Raising twice needs only one Lower below to clear it.
    signal.Raise();
    EXPECT_EQ(waiter.WaitFor(signal, 0), Wait::Ready);
    EXPECT_EQ(waiter.WaitFor(signal, 0), Wait::Ready) << "a wait does not lower it";
    signal.Lower();
    EXPECT_EQ(waiter.WaitFor(signal, 0), Wait::TimedOut);

    // Raised from another thread while this one waits without a limit.
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        waiter.Raise();
    });
    // Raising the waiter's own signal, not the awaited one, is what makes this Woken rather than
    // Ready.
    EXPECT_EQ(waiter.WaitFor(signal, -1), Wait::Woken);
    raiser.join();
}

TEST(WakeSignal, WaitForSocketsSaysWhichAreReady)
{
    const WakeSignal signal;
    test::LoopbackPair first;
    test::LoopbackPair second;
    std::vector<WakeSignal::SocketWait> sockets = {
        {.socket = first.server, .direction = WakeSignal::Direction::Read},
        {.socket = second.server, .direction = WakeSignal::Direction::Read},
        {.socket = second.client, .direction = WakeSignal::Direction::Write},
    };
    // Nothing has been sent to either server, so only the client's write entry is ready.
    EXPECT_EQ(signal.WaitFor(sockets, 0), Wait::Ready) << "a connected socket is writable";
    EXPECT_EQ(sockets[0].found, Found::NotReady);
    EXPECT_EQ(sockets[1].found, Found::NotReady);
    EXPECT_EQ(sockets[2].found, Found::Ready);

    // Dropping the always-writable entry means the next wait can end only on the byte sent to the
    // second server.
    sockets.pop_back();
    ASSERT_EQ(platform::Send(second.client, "x").bytes, 1);
    EXPECT_EQ(signal.WaitFor(sockets, 5000), Wait::Ready);
    EXPECT_EQ(sockets[0].found, Found::NotReady);
    EXPECT_EQ(sockets[1].found, Found::Ready);

    char byte = 0;
    ASSERT_EQ(platform::Receive(second.server, &byte, 1).bytes, 1);
    // Reading the byte back clears that readiness, so the short wait times out and only the raise
    // can end the unlimited one.
    EXPECT_EQ(signal.WaitFor(sockets, 10), Wait::TimedOut);
    signal.Raise();
    EXPECT_EQ(signal.WaitFor(sockets, -1), Wait::Woken);
}

TEST(WakeSignal, WaitForOneSocketEndsWhenItIsReadyOrTheSignalIsRaised)
{
    const WakeSignal signal;
    test::LoopbackPair pair;
    EXPECT_EQ(signal.WaitFor(pair.server, WakeSignal::Direction::Read, 10), Wait::TimedOut);
    EXPECT_EQ(signal.WaitFor(pair.client, WakeSignal::Direction::Write, 0), Wait::Ready);
    signal.Raise();
    // The signal is still raised, so even an unlimited wait on a socket without data ends as
    // Woken.
    EXPECT_EQ(signal.WaitFor(pair.server, WakeSignal::Direction::Read, -1), Wait::Woken);
    signal.Lower();
    pair.CloseServer();
    // The peer's end reads as readiness: the receive then says 0 or an error.
    EXPECT_EQ(signal.WaitFor(pair.client, WakeSignal::Direction::Read, 5000), Wait::Ready);
}

} // namespace
} // namespace velkan
