/*
 * Tests ServerInfoQuery against peers on a local network. Each test adds peers, starts the
 * network, opens a query on the shared test loop, sets its handlers and starts it, then runs the
 * loop until a handler has fired. The first test checks the four texts built from one answer. The
 * second checks how the conversation ended and which failure is kept for each peer behaviour, and
 * the last two check the failure names and the title text.
 */
#include "channel/blowfish.h"
#include "tools/velkan-localnet/network.h"
#include "search/serverinfoquery.h"
#include "channel/wirekey.h"
#include "tests/search/fakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velkan;

namespace {

// Every test shares the cipher, which SetUp keys with the wire key and which aborts the test if
// keying fails, and the local network, which TearDown stops after each test.
class ServerInfoQueryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cipher.Initialize(channel::kWireKey)); }
    void TearDown() override { m_network.Stop(); }

    channel::BlowFish m_cipher;
    localnet::Network m_network;
};

TEST_F(ServerInfoQueryTest, ShowsTheFourValuesOfTheAnswer)
{
    // Peers are added before the network starts, as in every test here, and AddPeer gives back the
    // port the peer listens on.
    const std::uint16_t port = m_network.AddPeer(
        {.nick = "kim",
         .info = {.download1 = "3", .download2 = "10", .upload1 = "0", .upload2 = "5",
                  .fileCount = 1234, .totalBytes = 5368709120}});
    m_network.Start();
    search::ServerInfoQuery query(m_cipher, "127.0.0.1", port, {.loop = test::TestLoop()});
    std::vector<search::ServerInfoTexts> answered;
    query.SetHandlers({.answered = [&](const search::ServerInfoTexts& texts) { answered.push_back(texts); }});
    query.Start();
    EXPECT_EQ(m_network.PeerCounters(port).accepted, 0U); // the connect waits for its window
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !answered.empty(); }, 10000));
    const search::ServerInfoTexts texts = answered[0];
    // The two download values join with a slash, so 3 and 10 give "3/10"; 1234 files gain a
    // thousands comma, and 5368709120 bytes, five times 1073741824, read as "5GB".
    EXPECT_EQ(texts.download, "3/10");
    EXPECT_EQ(texts.upload, "0/5");
    EXPECT_EQ(texts.count, "1,234");
    EXPECT_EQ(texts.size, "5GB");
    // Only one request was sent: the "/sinf " line, with its trailing space.
    EXPECT_EQ(m_network.PeerCounters(port).requests, (std::vector<std::string>{"/sinf "}));
}

// Whoever waits for the window's values learns when there will be none, and why: an unreachable
// or wrong server shows nothing.
TEST_F(ServerInfoQueryTest, TheEndOfTheConversationAndWhyNoAnswerCame)
{
    // One peer behaviour with the end, answer count and kept failure it should give; only the
    // normal peer answers and leaves no failure.
    struct Case {
        localnet::PeerBehaviour behaviour;
        search::ConnectionEnd end;
        int answers;
        std::optional<search::ServerInfoFailure> failure;
    };
    const std::vector<Case> cases = {
        {localnet::PeerBehaviour::Normal, search::ConnectionEnd::ClosedByPeer, 1, std::nullopt},
        {localnet::PeerBehaviour::Garbage, search::ConnectionEnd::ClosedByPeer, 0, search::ServerInfoFailure::Malformed},
        {localnet::PeerBehaviour::Hangup, search::ConnectionEnd::ClosedByPeer, 0, search::ServerInfoFailure::Closed},
        {localnet::PeerBehaviour::Refuse, search::ConnectionEnd::Refused, 0, search::ServerInfoFailure::Refused},
        // A full accept queue drops the connect; the short time-out gives up on it.
        {localnet::PeerBehaviour::Blackhole, search::ConnectionEnd::ConnectTimeOut, 0, search::ServerInfoFailure::Timeout},
    };
    std::vector<std::uint16_t> ports;
    // All peers are added before the one Start, each on its own port, and are matched to their
    // case by index.
    for (const Case& test : cases) {
        ports.push_back(m_network.AddPeer({.nick = "kim", .behaviour = test.behaviour}));
    }
    m_network.Start();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(localnet::BehaviourName(cases[i].behaviour));
        // The query is made anew for each case, and the 200 ms connect time-out keeps the
        // blackhole case short.
        search::ServerInfoQuery query(m_cipher, "127.0.0.1", ports[i],
                                      {.loop = test::TestLoop(), .connectTimeout = std::chrono::milliseconds(200)});
        int answers = 0;
        std::vector<search::ConnectionEnd> ended;
        query.SetHandlers({
            .answered = [&](const search::ServerInfoTexts&) { ++answers; },
            .ended = [&](search::ConnectionEnd why) { ended.push_back(why); },
        });
        query.Start();
        ASSERT_TRUE(test::RunEventLoopUntil([&] { return !ended.empty(); }, 10000));
        test::ProcessEvents(); // a second end would come in the same pass or the next
        // Exactly one end must be reported, whatever the case.
        EXPECT_EQ(ended.size(), 1U);
        EXPECT_EQ(ended[0], cases[i].end);
        EXPECT_EQ(answers, cases[i].answers);
        EXPECT_EQ(query.Failure(), cases[i].failure);
        // After any end, the query is no longer connected.
        EXPECT_FALSE(query.IsConnected());
    }
}

TEST(ServerInfoFailureName, NamesOfTheRecords)
{
    using search::ServerInfoFailure;
    // Each of the five failures maps to its lower-case, hyphenated name.
    const std::vector<std::pair<ServerInfoFailure, std::string_view>> names = {
        {ServerInfoFailure::NoSuchRow, "no-such-row"}, {ServerInfoFailure::Refused, "refused"},
        {ServerInfoFailure::Closed, "closed"},         {ServerInfoFailure::Malformed, "malformed"},
        {ServerInfoFailure::Timeout, "timeout"},
    };
    for (const auto& [failure, name] : names) {
        EXPECT_EQ(search::ServerInfoFailureName(failure), name);
    }
}

TEST(ServerInfoTitle, NicknameThenTheLabel)
{
    EXPECT_EQ(search::ServerInfoTitle("\xC7\xD1"), "한 서버 정보");
}

} // namespace
