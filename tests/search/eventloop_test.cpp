/*
 * Runs one set of behaviour tests over every event-loop backend built in: the poll loop always,
 * plus the Qt loop when built with Qt, or else the window loop on Windows. Each driver pairs a
 * loop with the Run and Quit that drive it. EventLoopTest runs that loop through RunGuarded, so a
 * test ends when one of its callbacks quits or when a ten-second guard timer gives up. The tests
 * cover timer order and stopping, socket readiness watches, a refused non-blocking connect, turns
 * posted from another thread, and how low-priority turns share the loop with normal turns and
 * timers.
 */
#include "platform/ipv4address.h"
#include "platform/socketcalls.h"
#include "search/pollloop.h"
#include "tests/channel/loopbacksockets.h"
#ifdef VELKAN_WITH_QT
#include "searchqt/qteventloop.h"

#include <QEventLoop>
#endif
#ifdef _WIN32
#include "windows/windowloop.h"
#endif

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velkan {
namespace {

using namespace std::chrono_literals;
using search::SocketWatch;
using search::TurnPriority;

// Each loop, driven the same way: Run until a call back quits.
struct PollDriver {
    search::PollLoop loop;
    void Run() { loop.Run(); }
    void Quit() { loop.Quit(); }
};

#ifdef VELKAN_WITH_QT
// The timers, watches and posters come from the QtEventLoop, yet Run and Quit go to a separate
// QEventLoop; the tests pass only if the QtEventLoop's work is dispatched while that QEventLoop
// runs.
struct QtDriver {
    searchqt::QtEventLoop loop;
    QEventLoop qt;
    void Run() { qt.exec(); }
    void Quit() { qt.quit(); }
};
#endif

template <typename Driver>
class EventLoopTest : public ::testing::Test {
protected:
    // Runs until a call back quits, or the guard does after a time no healthy loop needs; false
    // then.
    bool RunGuarded()
    {
        bool guardFired = false;
        // Made on the same loop as the test's own timers and destroyed when RunGuarded returns, so
        // each call arms its own ten seconds.
        const auto guard = m_driver.loop.MakeTimer();
        guard->SetCallback([&] {
            guardFired = true;
            m_driver.Quit();
        });
        guard->StartOnce(10s);
        m_driver.Run();
        // False only when the guard's callback ran, meaning no test callback quit within ten
        // seconds.
        return !guardFired;
    }

    search::EventLoop& Loop() { return m_driver.loop; }
    void Quit() { m_driver.Quit(); }

private:
    Driver m_driver;
};

#ifdef _WIN32
struct WindowDriver {
    windows::WindowLoop loop;
    void Run() { loop.Run(); }
    void Quit() { loop.Quit(); }
};
#endif

#ifdef VELKAN_WITH_QT
using Drivers = ::testing::Types<PollDriver, QtDriver>;
#elif defined(_WIN32)
using Drivers = ::testing::Types<PollDriver, WindowDriver>;
#else
using Drivers = ::testing::Types<PollDriver>;
#endif
TYPED_TEST_SUITE(EventLoopTest, Drivers);

TYPED_TEST(EventLoopTest, TimersFireInTheOrderTheyComeDueAndStopWhenTold)
{
    std::vector<std::string> fired;
    const auto late = this->Loop().MakeTimer();
    const auto early = this->Loop().MakeTimer();
    const auto stopped = this->Loop().MakeTimer();
    const auto repeating = this->Loop().MakeTimer();
    late->SetCallback([&] {
        fired.push_back("late");
        this->Quit();
    });
    early->SetCallback([&] { fired.push_back("early"); });
    stopped->SetCallback([&] { fired.push_back("stopped"); });
    int ticks = 0;
    repeating->SetCallback([&] {
        if (++ticks == 3) {
            repeating->Stop();
        }
    });
    // The timers are started out of due order, and the 10ms one is stopped before the loop runs.
    // The 5ms repeater stops itself on its third tick at about 15ms. That leaves early at 60ms and
    // late at 120ms as the only one-shots to fire, and late quits the loop, giving {"early",
    // "late"}.
    late->StartOnce(120ms);
    stopped->StartOnce(10ms);
    early->StartOnce(60ms);
    repeating->StartRepeating(5ms);
    stopped->Stop();

    ASSERT_TRUE(this->RunGuarded());
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(ticks, 3);
    // A one-shot is no longer active once it has fired.
    EXPECT_FALSE(early->IsActive());
    EXPECT_FALSE(repeating->IsActive());
}

TYPED_TEST(EventLoopTest, SocketsAreCalledBackWhileReadyAndWatched)
{
    test::LoopbackPair ends;
    std::vector<std::string> calls;
    std::unique_ptr<SocketWatch> reader;
    std::unique_ptr<SocketWatch> writer;
    // One byte a call: the second comes only because the socket is still ready.
    reader = this->Loop().MakeSocketWatch(SocketWatch::Kind::Read, [&] {
        char byte = 0;
        calls.push_back(platform::Receive(ends.server, &byte, 1).bytes == 1 ? std::string(1, byte) : "nothing");
        // The writable entry counts too, so the third entry is the "b" just read; the reader stops
        // there.
        if (calls.size() == 3) {
            reader->Stop();
            this->Quit();
        }
    });
    writer = this->Loop().MakeSocketWatch(SocketWatch::Kind::Write, [&] {
        // Stopped before sending, so the still-writable client end does not call back again and
        // send "ab" twice.
        writer->Stop();
        calls.push_back("writable");
        EXPECT_EQ(platform::Send(ends.client, "ab").bytes, 2);
    });
    reader->Watch(ends.server);
    writer->Watch(ends.client);
    ASSERT_TRUE(this->RunGuarded());
    EXPECT_EQ(calls, (std::vector<std::string>{"writable", "a", "b"}));

    // Stopped watches are not called back although their sockets are ready.
    ASSERT_EQ(platform::Send(ends.client, "c").bytes, 1);
    const auto end = this->Loop().MakeTimer();
    end->SetCallback([&] { this->Quit(); });
    end->StartOnce(50ms);
    ASSERT_TRUE(this->RunGuarded());
    EXPECT_EQ(calls.size(), 3U);
}

TYPED_TEST(EventLoopTest, ARefusedConnectIsCalledBackForWriting)
{
    const test::RefusingPort refusing;
    const platform::OpenedSocket opened = platform::OpenTcpSocket();
    ASSERT_NE(opened.socket, platform::kNoSocket);
    int error = platform::StartConnect(opened.socket,
                                       platform::MakeAddress(*platform::DottedIPv4("127.0.0.1"), refusing.port));
    std::unique_ptr<SocketWatch> writer;
    writer = this->Loop().MakeSocketWatch(SocketWatch::Kind::Write, [&] {
        writer->Stop();
        error = platform::ConnectError(opened.socket);
        this->Quit();
    });
    // A loopback connect may be refused at once rather than left in progress; then the watch is
    // never armed and the immediate error is checked instead.
    if (platform::IsConnectInProgress(error)) {
        writer->Watch(opened.socket);
        ASSERT_TRUE(this->RunGuarded());
    }
    EXPECT_NE(error, 0);
    EXPECT_FALSE(platform::IsConnectInProgress(error)) << error;
    platform::CloseSocket(opened.socket);
}

TYPED_TEST(EventLoopTest, ATurnPostedFromAnotherThreadWakesTheLoop)
{
    const auto poster = this->Loop().MakePoster();
    std::thread::id ranOn;
    std::thread other([&] {
        poster->Post([&] {
            ranOn = std::this_thread::get_id();
            this->Quit();
        });
    });
    // Joined before Run, so the turn is already queued when the loop starts; the check is that it
    // runs on the loop's thread, not the poster's.
    other.join();
    ASSERT_TRUE(this->RunGuarded());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TYPED_TEST(EventLoopTest, LowTurnsWaitForNormalOnesAndGoWithTheirPoster)
{
    std::vector<std::string> ran;
    const auto poster = this->Loop().MakePoster();
    auto dropped = this->Loop().MakePoster();
    poster->Post([&] {
        ran.push_back("low 1");
        // As a list turn does: the next part posted before the paint it asked for.
        poster->Post([&] {
            ran.push_back("low 2");
            this->Quit();
        }, TurnPriority::Low);
        poster->Post([&] { ran.push_back("normal posted by low 1"); });
    }, TurnPriority::Low);
    dropped->Post([&] { ran.push_back("dropped"); });
    poster->Post([&] { ran.push_back("normal 1"); });
    poster->Post([&] { ran.push_back("normal 2"); });
    // Destroying this poster before the loop runs takes its queued turn with it, so "dropped"
    // never appears in the expected order.
    dropped.reset();

    ASSERT_TRUE(this->RunGuarded());
    EXPECT_EQ(ran, (std::vector<std::string>{"normal 1", "normal 2", "low 1", "normal posted by low 1", "low 2"}));
}

TYPED_TEST(EventLoopTest, AStreamOfLowTurnsLetsTimersFire)
{
    // Each turn posts the next, as a long reply's parts do; a loop that always takes a posted
    // turn first never sees the timer, and stops the stream after this many turns instead.
    constexpr int kTurnsAtMost = 100000;
    const auto poster = this->Loop().MakePoster();
    int turns = 0;
    std::function<void()> next = [&] {
        if (++turns == kTurnsAtMost) {
            this->Quit();
            return;
        }
        poster->Post(next, TurnPriority::Low);
    };
    poster->Post(next, TurnPriority::Low);
    bool fired = false;
    const auto timer = this->Loop().MakeTimer();
    timer->SetCallback([&] {
        fired = true;
        this->Quit();
    });
    timer->StartOnce(20ms);

    ASSERT_TRUE(this->RunGuarded());
    EXPECT_TRUE(fired) << "after " << turns << " turns";
    EXPECT_GT(turns, 0);
}

} // namespace
} // namespace velkan
