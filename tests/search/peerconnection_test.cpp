/*
 * Drives single PeerConnections against peers that a local network serves on loopback with
 * scripted behaviours, or against a bare socket, and checks how and why each conversation ends.
 * Each Conversation owns a test loop and a connection whose connected callback sends one encrypted
 * find request, then records the received lines and the end reason, whether from a failed connect
 * or a close. The fixture sets up the cipher before each test, adds every peer before starting the
 * network, and stops the network afterwards. A shared InputBudget lets tests check that held bytes
 * return to zero, stay under the limit, and that one connection is evicted for another.
 */
#include "channel/blowfish.h"
#include "tests/search/fakes.h"
#include "tools/velkan-localnet/network.h"
#include "search/peerconnection.h"
#include "channel/peerprotocol.h"
#include "channel/sendline.h"
#include "tools/velkan-localnet/socketutil.h"
#include "channel/wirekey.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/socket.h>

using namespace velkan;
using namespace std::chrono_literals;
using localnet::PeerBehaviour;
using search::ConnectionEnd;
using search::InputBudget;
using search::PeerConnection;

namespace {

// Upper bound, in milliseconds, for each wait on the event loop; the long send test allows three
// times this.
constexpr int kWaitMs = 10000;

// One connection as the fan-out drives it, with what it reported.
struct Conversation {
    // The callbacks capture this, so a Conversation must stay where it was built for as long as
    // its connection can call back.
    Conversation(channel::BlowFish& cipher, std::shared_ptr<InputBudget> budget,
                 search::PeerTimeouts timeouts)
        : connection(
              *loop,
              PeerConnection::Callbacks{
                  .connected = [this, &cipher] {
                      connection.SendRequest(cipher, channel::FindRequest(1, "song", "me"));
                  },
                  .connectFailed = [this](ConnectionEnd why) { end = why; },
                  .lineReceived = [this](const std::string& line) { lines.push_back(line); },
                  .closed = [this](ConnectionEnd why) { end = why; },
              },
              std::move(budget), timeouts)
    {
    }

    bool WaitForEnd() { return test::RunEventLoopUntil([&] { return end.has_value(); }, kWaitMs); }

    // Declared before connection so that the loop exists when the connection's constructor takes
    // *loop; members initialise in declaration order.
    const std::shared_ptr<search::EventLoop> loop = test::TestLoop();
    PeerConnection connection;
    std::vector<std::string> lines;
    std::optional<ConnectionEnd> end;
};

class PeerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cipher.Initialize(channel::kWireKey)); }
    void TearDown() override { m_network.Stop(); }

    std::uint16_t Add(PeerBehaviour behaviour, localnet::HostileTuning tuning = {})
    {
        // Every peer shares the same single file, and the nick is the behaviour's name, so peers
        // differ only in behaviour and tuning; the returned port is where that peer listens.
        return m_network.AddPeer({.nick = std::string(localnet::BehaviourName(behaviour)),
                                  .behaviour = behaviour,
                                  .files = {{.path = "C:\\a\\song.mp3", .date = "2004-01-02 10:11", .size = 10}},
                                  .tuning = tuning});
    }

    channel::BlowFish m_cipher;
    localnet::Network m_network;
};

// Every way a conversation ends is told apart, and each limit ends it by itself.
TEST_F(PeerConnectionTest, EachEndIsReportedWithItsReason)
{
    // One MiB; the over-budget peer sends twice this.
    constexpr std::size_t kBudget = 1 << 20;
    struct Case {
        const char* name;
        PeerBehaviour behaviour;
        localnet::HostileTuning tuning;
        search::PeerTimeouts timeouts;
        ConnectionEnd expected;
        std::size_t lines;
    };
    localnet::HostileTuning overBudget;
    overBudget.endlessCap = 2 * kBudget;
    localnet::HostileTuning overCap;
    // Sends one MiB past what a single connection may hold pending, so the per-connection cap is
    // crossed.
    overCap.endlessCap = PeerConnection::kMaxPendingBytes + (1 << 20);
    localnet::HostileTuning steady; // never silent for long, never done
    // At 100 bytes every 20 ms the peer writes about 5000 bytes a second, so it is never idle for
    // 300 ms and is far from its one GiB cap when the 700 ms lifetime runs out.
    steady.trickleCap = std::uint64_t{1} << 30;
    steady.trickleBytesPerWrite = 100;
    steady.trickleInterval = 20ms;
    const std::vector<Case> cases = {
        {"honest", PeerBehaviour::Normal, {}, {}, ConnectionEnd::ClosedByPeer, 1},
        {"refused", PeerBehaviour::Refuse, {}, {}, ConnectionEnd::Refused, 0},
        {"reset", PeerBehaviour::Reset, {}, {}, ConnectionEnd::Reset, 0},
        {"unanswered connect", PeerBehaviour::Blackhole, {}, {.connect = 200ms}, ConnectionEnd::ConnectTimeOut, 0},
        {"silent", PeerBehaviour::Silent, {}, {.idle = 200ms}, ConnectionEnd::Idle, 0},
        {"talks for too long", PeerBehaviour::Trickle, steady, {.idle = 300ms, .lifetime = 700ms},
         ConnectionEnd::Lifetime, 0},
        {"more than the budget", PeerBehaviour::Endless, overBudget, {}, ConnectionEnd::OverBudget, 0},
        {"more than one connection may hold", PeerBehaviour::Endless, overCap, {}, ConnectionEnd::PendingCap, 0},
    };
    std::vector<std::uint16_t> ports;
    // All peers are added before Start, and ports[i] matches cases[i].
    for (const Case& test : cases) {
        ports.push_back(Add(test.behaviour, test.tuning));
    }
    m_network.Start();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(test.name);
        // The pending-cap case gets the default budget instead of the one MiB one, because it
        // expects the cap on one connection to end it rather than the budget.
        auto budget = std::make_shared<InputBudget>(test.expected == ConnectionEnd::PendingCap
                                                        ? InputBudget::kDefaultBytes
                                                        : kBudget);
        Conversation conversation(m_cipher, budget, test.timeouts);
        ASSERT_EQ(conversation.connection.Open("127.0.0.1", ports[i], false),
                  PeerConnection::OpenResult::Connecting);
        ASSERT_TRUE(conversation.WaitForEnd());
        EXPECT_EQ(conversation.end, test.expected);
        EXPECT_EQ(conversation.lines.size(), test.lines);
        EXPECT_FALSE(conversation.connection.IsOpen());
        // Whatever the reason, an ended conversation gives back every byte it held, and it never
        // pushed the budget past its limit.
        EXPECT_EQ(budget->HeldBytes(), 0U);
        EXPECT_LE(budget->PeakBytes(), budget->LimitBytes());
    }
}

// When the budget runs short, the connection holding the most is closed, not the one asking.
TEST_F(PeerConnectionTest, TheLargestHolderIsClosedForTheBudget)
{
    // The two sums, 1,100,000, exceed the 1,000,000 budget, but each alone fits.
    constexpr std::uint64_t kFirst = 600000;
    constexpr std::uint64_t kSecond = 500000;
    localnet::HostileTuning first;
    first.endlessCap = kFirst;
    localnet::HostileTuning second;
    second.trickleCap = kSecond;
    second.trickleBytesPerWrite = 20000;
    second.trickleInterval = 5ms;
    const std::uint16_t big = Add(PeerBehaviour::Endless, first);
    const std::uint16_t growing = Add(PeerBehaviour::Trickle, second);
    m_network.Start();

    auto budget = std::make_shared<InputBudget>(1000000);
    Conversation holder(m_cipher, budget, {});
    Conversation grower(m_cipher, budget, {});
    ASSERT_EQ(holder.connection.Open("127.0.0.1", big, false), PeerConnection::OpenResult::Connecting);
    // The first peer's whole 600,000 bytes are held before the second connection opens, so the
    // second is the one asking when the budget runs short.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return holder.connection.PendingBytes() == kFirst; }, kWaitMs));
    ASSERT_EQ(grower.connection.Open("127.0.0.1", growing, false), PeerConnection::OpenResult::Connecting);
    // The grower's 20,000-byte writes push the total past the budget; the holder, with the larger
    // share, is the one closed.
    ASSERT_TRUE(holder.WaitForEnd());
    EXPECT_EQ(holder.end, ConnectionEnd::OverBudget);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return grower.connection.PendingBytes() == kSecond; }, kWaitMs));
    EXPECT_TRUE(grower.connection.IsOpen());
    EXPECT_FALSE(grower.end.has_value());
    // The budget counts the memory the pending input takes, not its length.
    EXPECT_EQ(budget->HeldBytes(), grower.connection.PendingCapacity());
    // Capacity can exceed length, so this is at least the 500,000 bytes received.
    EXPECT_GE(budget->HeldBytes(), kSecond);
    EXPECT_EQ(budget->Evictions(), 1U);
    EXPECT_LE(budget->PeakBytes(), budget->LimitBytes());
}

// A paused connection is not read: the peer's reply waits in the socket, and a silent peer is
// not closed as idle while the pause lasts, only once it has been silent for the idle time after
// it. Paused before its connect, as the fan-out may open one while reading is paused.
TEST_F(PeerConnectionTest, APausedConnectionIsNotReadNorTakenForIdle)
{
    constexpr auto kIdle = 200ms;
    const std::uint16_t honest = Add(PeerBehaviour::Normal);
    const std::uint16_t silent = Add(PeerBehaviour::Silent);
    m_network.Start();
    auto budget = std::make_shared<InputBudget>();
    Conversation answered(m_cipher, budget, {.idle = kIdle});
    Conversation quiet(m_cipher, budget, {.idle = kIdle});
    ASSERT_EQ(answered.connection.Open("127.0.0.1", honest, false), PeerConnection::OpenResult::Connecting);
    ASSERT_EQ(quiet.connection.Open("127.0.0.1", silent, false), PeerConnection::OpenResult::Connecting);
    // Paused right after Open, before the connect completes.
    answered.connection.PauseReading();
    quiet.connection.PauseReading();

    // Three idle times pass while paused, which would close the silent peer as idle if the pause
    // did not stop the idle clock.
    test::RunEventLoopFor(static_cast<int>(3 * kIdle.count()));
    EXPECT_TRUE(answered.lines.empty());
    EXPECT_FALSE(answered.end.has_value());
    EXPECT_FALSE(quiet.end.has_value());
    EXPECT_TRUE(quiet.connection.IsReadingPaused());

    // The idle time is counted from the resume, not from the connect.
    const auto resumed = std::chrono::steady_clock::now();
    answered.connection.ResumeReading();
    quiet.connection.ResumeReading();
    ASSERT_TRUE(answered.WaitForEnd());
    EXPECT_EQ(answered.end, ConnectionEnd::ClosedByPeer);
    EXPECT_EQ(answered.lines.size(), 1U);
    ASSERT_TRUE(quiet.WaitForEnd());
    EXPECT_EQ(quiet.end, ConnectionEnd::Idle);
    EXPECT_GE(std::chrono::steady_clock::now() - resumed, kIdle);
    EXPECT_FALSE(quiet.connection.IsReadingPaused()); // the close undid the pause
}

// A request many times what the socket takes at once reaches a peer that reads slowly whole,
// counted as it goes, and the peer's reply is read while the request is still going out.
TEST_F(PeerConnectionTest, ALongRequestGoesOutWholeWhileTheReplyIsRead)
{
    const localnet::FileDescriptor listener = localnet::OpenLoopbackSocket(0, true);
    // Set on the listener before accept, so the accepted socket takes the small receive buffer
    // too; with the small send buffer this keeps the one MiB request from leaving at once.
    const int small = 16 * 1024;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const auto line = std::make_shared<const std::string>(
        channel::RequestLine(m_cipher, channel::FindRequest(1, std::string(1 << 20, 'a'), "me")));
    std::vector<std::string> lines;
    std::optional<ConnectionEnd> end;
    const std::shared_ptr<search::EventLoop> loop = test::TestLoop();
    PeerConnection connection(*loop, {
        .connected =
            [&] {
                ::setsockopt(connection.Socket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
                connection.SendRequest(line);
            },
        .connectFailed = [&](ConnectionEnd why) { end = why; },
        .lineReceived = [&](const std::string& text) { lines.push_back(text); },
        .closed = [&](ConnectionEnd why) { end = why; },
    });
    ASSERT_EQ(connection.Open("127.0.0.1", localnet::LocalPort(listener.Get()), false),
              PeerConnection::OpenResult::Connecting);
    localnet::FileDescriptor peer;
    ASSERT_TRUE(test::RunEventLoopUntil(
        [&] {
            // The accept is tried on each turn; the peer socket is non-blocking, so neither
            // accept4 nor the later recv holds up the loop.
            if (peer.Get() < 0) {
                peer = localnet::FileDescriptor(::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK));
            }
            return peer.Get() >= 0;
        },
        kWaitMs));
    const std::string_view hello = "hello\r\n";
    // The reply line comes back before the peer has read any of the request, showing reads go on
    // while the send is unfinished.
    ASSERT_EQ(::send(peer.Get(), hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !lines.empty(); }, kWaitMs));
    EXPECT_EQ(lines, std::vector<std::string>{"hello"});
    EXPECT_GT(connection.BytesSent(), 0);
    EXPECT_LT(static_cast<std::size_t>(connection.BytesSent()), line->size()); // still going out

    std::string received;
    const bool whole = test::RunEventLoopUntil(
        [&] {
            // Reading in 64 KiB chunks drains the small buffers, letting the connection push the
            // rest of its request on later turns.
            char chunk[64 * 1024];
            const ssize_t count = ::recv(peer.Get(), chunk, sizeof chunk, 0);
            if (count > 0) {
                received.append(chunk, static_cast<std::size_t>(count));
            }
            return received.size() >= line->size();
        },
        kWaitMs * 3);
    ASSERT_TRUE(whole) << received.size() << " of " << line->size();
    // EXPECT_TRUE reports only the result, not the two megabyte strings.
    EXPECT_TRUE(received == *line);
    EXPECT_EQ(static_cast<std::size_t>(connection.BytesSent()), line->size());
    // The peer never closed, so the connection is still open with no end reported.
    EXPECT_FALSE(end.has_value());
}

} // namespace
