/*
 * Tests SearchEngine against a local network of peers and an application server that serves the
 * peer list. Each test adds peers with shares and behaviours, starts a search, lets the fixture's
 * timer contact one server per tick, then checks the rows in m_table, the view's texts and
 * buttons, and the network's counters. m_ticks.now and m_timer.Tick control time, so list reuse
 * and progress don't depend on the wall clock. The cases cover list fetch and reuse, progress,
 * stopping, hostile and generated peers, server information, teardown time and the pending-input
 * budget.
 */
#include "channel/base64codec.h"
#include "channel/cp949convert.h"
#include "tests/search/enginefixture.h"
#include "tests/search/fakes.h"
#include "search/findreplyhandler.h"
#include "tools/velkan-localnet/replies.h"
#include "tools/velkan-localnet/sharegenerator.h"
#include "tools/velkan-localnet/network.h"
#include "channel/protectedtext.h"
#include "search/resulttable.h"
#include "search/searchengine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <set>
#include <tuple>
#include <sys/socket.h>
#include <unistd.h>

using namespace velkan;
using search::PanelButton;
using search::SearchEngine;

namespace {

using test::File;
using test::HostilePeersTest;
using test::SearchEngineTest;
using test::kWaitMs;

TEST_F(SearchEngineTest, SearchFindsRowsOfEveryPeer)
{
    // AddPeer returns the peer's port; the last argument, 150, is the speed the served list gives
    // kim, and it reaches kim's rows at the end of the test.
    const std::uint16_t kim = AddPeer("kim", {File("C:\\music\\a song.mp3", 2048), File("C:\\music\\b.txt")}, localnet::PeerBehaviour::Normal, 150);
    AddPeer("lee", {File("D:\\share\\song<1>.mp3", 10), File("D:\\x\\other.avi")});
    SearchEngine& engine = Engine();
    test::EngineEvents events(engine);

    // The spaces around the text are trimmed before the find request is built, as the request's
    // ending shows.
    engine.StartSearch("  song ");
    ASSERT_TRUE(RunFanOut());
    // Only "a song.mp3" and "song<1>.mp3" match; each match brings a folder row and a file row, so
    // two matches give four names.
    EXPECT_EQ(Names(), (std::vector<std::string>{"kim:C:\\music", "kim:a song.mp3", "lee:D:\\share",
                                                 "lee:song<1>.mp3"}));
    // FoundCount includes folder rows: 4 here, the same as the table's row count.
    EXPECT_EQ(engine.FoundCount(), 4);
    EXPECT_EQ(m_view.foundTexts.back(), "4 개");
    EXPECT_EQ(m_view.progressTexts.back(), "100%\n");
    // Once every listed server has been contacted, the Stop button is disabled and the search
    // reports idle.
    EXPECT_FALSE(m_view.buttons[PanelButton::Stop].enabled);
    EXPECT_GT(events.idle, 0);

    // Each peer got one find request with the trimmed text and the user ID.
    const auto requests = m_network.PeerCounters(kim).requests;
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests[0].starts_with("/find "));
    // The request ends with the search text and then the user ID, each after a '|'.
    EXPECT_TRUE(requests[0].ends_with("|song|tester")) << requests[0];
    EXPECT_EQ(requests[0], engine.FindRequestText());
    // The list's speed reaches the rows.
    const auto& kimRow = m_table.Row(0).record->nick() == "kim" ? m_table.Row(0) : m_table.Row(2);
    EXPECT_EQ(kimRow.record->speed, 150);
}

TEST_F(SearchEngineTest, ServersSharingANicknameAllGetTheFirstEntrysFigures)
{
    using Figures = std::set<std::tuple<std::string, std::int32_t, std::int32_t>>;
    const int first = AddPeer("kim", {File("C:\\a\\one.txt")}, localnet::PeerBehaviour::Normal, 150);
    const int second = AddPeer("kim", {File("C:\\b\\two.txt")}, localnet::PeerBehaviour::Normal, 90);
    // "Kim" differs from "kim" only in case and counts as a nickname of its own, with its own
    // figures.
    const int other = AddPeer("Kim", {File("C:\\c\\six.txt")}, localnet::PeerBehaviour::Normal, 30);
    SearchEngine& engine = Engine();
    const auto figures = [&] {
        Figures seen;
        for (int row = 0; row < m_table.RowCount(); ++row) {
            const search::SearchResult& record = *m_table.Row(row).record;
            seen.emplace(record.nick(), record.speed, record.port());
        }
        return seen;
    };

    engine.StartSearch("txt");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(m_table.RowCount(), 6);
    // Six rows come, two per server, yet both "kim" servers show speed 150 and the first one's
    // port: entries sharing a nickname take the first entry's figures.
    EXPECT_EQ(figures(), (Figures{{"kim", 150, first}, {"Kim", 30, other}}));

    // A list fetched later names the second peer first: it now answers for both.
    m_network.ServeScript({.pieces = {"kim,127.0.0.1," + std::to_string(second) + ",90|kim,127.0.0.1," +
                                      std::to_string(first) + ",150\r\n"}});
    // Advancing by exactly kListReuseMs makes the stored list too old, so this search fetches the
    // scripted list.
    m_ticks.now += SearchEngine::kListReuseMs;
    engine.StartSearch("txt");
    ASSERT_TRUE(RunFanOut());
    // The new list has no "Kim" and both kim entries take the second server's figures, so its one
    // matching file comes back twice, as four rows.
    ASSERT_EQ(m_table.RowCount(), 4);
    EXPECT_EQ(figures(), (Figures{{"kim", 90, second}}));
}

TEST_F(SearchEngineTest, ProgressOfThreeServers)
{
    for (const char* nick : {"a", "b", "c"}) {
        // Silent peers accept but never answer, so only timer ticks move the progress.
        AddPeer(nick, {}, localnet::PeerBehaviour::Silent);
    }
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(WaitForFanOut());
    EXPECT_EQ(m_timer.interval, 30);
    EXPECT_TRUE(m_view.buttons[PanelButton::Stop].enabled);
    // Each tick contacts one server; positions are whole percents of three: 1/3 gives 33, 2/3
    // gives 66, 3/3 gives 100, after the 0 set at the start.
    EXPECT_EQ(m_timer.Tick(3), 3);
    EXPECT_EQ(m_view.positions, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(m_view.progressTexts,
              (std::vector<std::string>{"33%\n", "66%\n", "100%\n"}));
    // The fourth tick finds no server left, stops the timer and disables Stop; it still counts as
    // one tick run.
    EXPECT_EQ(m_timer.Tick(), 1);
    EXPECT_FALSE(m_timer.IsActive());
    EXPECT_FALSE(m_view.buttons[PanelButton::Stop].enabled);
    // Contacting the last server ends the search without closing the connections that are still
    // waiting.
    EXPECT_EQ(engine.OpenPeerConnections(), 3); // silent peers keep theirs
}

TEST_F(SearchEngineTest, ListIsReusedWithinSixtySecondsOfItsFetch)
{
    const std::uint16_t port = AddPeer("kim", {File("C:\\a\\one.txt"), File("C:\\a\\two.txt")});
    SearchEngine& engine = Engine();
    engine.StartSearch("one");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(m_table.RowCount(), 2);

    // 59999 ms after the fetch the list is still reused; one more millisecond, below, makes the
    // next search fetch again.
    m_ticks.now += 59999;
    engine.StartSearch("two");
    // StartSearch clears the old rows before the fan-out runs.
    EXPECT_EQ(m_table.RowCount(), 0); // the old rows go at once
    ASSERT_TRUE(RunFanOut());
    // Still one fetch, but the peer was connected to once per search.
    EXPECT_EQ(m_network.AppServerCounters().accepted, 1U);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kim:C:\\a", "kim:two.txt"}));
    EXPECT_EQ(m_network.PeerCounters(port).accepted, 2U);

    m_ticks.now += 1;
    engine.StartSearch("one");
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(m_network.AppServerCounters().accepted, 2U);
}

TEST_F(SearchEngineTest, SecondSearchDuringAFetchRunsOnceWithTheNewerText)
{
    const std::uint16_t port = AddPeer("kim", {File("C:\\a\\old.txt"), File("C:\\a\\new.txt")});
    // The reply comes in two pieces with a pause between them, so the fetch is still running.
    m_network.ServeScript({.pieces = {"kim,127.0.0.1,", std::to_string(port) + ",100\r\n"},
                           .pause = std::chrono::milliseconds(300)});
    SearchEngine& engine = Engine();
    test::EngineEvents events(engine);
    // The fetch is held mid-reply by the 300 ms pause when the second search starts.
    engine.StartSearch("old");
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return m_network.AppServerCounters().accepted == 1; }, kWaitMs));
    engine.StartSearch("new");
    EXPECT_TRUE(engine.IsFetching());
    ASSERT_TRUE(RunFanOut());
    // One fetch and one peer connection: the pending text is replaced, and only "new" is asked for
    // once the list arrives.
    EXPECT_EQ(events.fetched.size(), 1U);
    EXPECT_EQ(m_network.AppServerCounters().accepted, 1U);
    EXPECT_EQ(m_network.PeerCounters(port).accepted, 1U);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kim:C:\\a", "kim:new.txt"}));
}

TEST_F(SearchEngineTest, FailedFetchIsRetriedAtOnce)
{
    // The application server closes without a line, so the fetch fails.
    m_network.ServeCloseWithoutAnswer();
    SearchEngine& engine = Engine();
    test::EngineEvents events(engine);
    engine.StartSearch("x");
    ASSERT_TRUE(events.WaitForFetch(kWaitMs));
    // A failed fetch still reports idle and leaves the timer off, since there is nothing to
    // contact.
    EXPECT_FALSE(events.fetched[0]);
    EXPECT_EQ(events.idle, 1);
    EXPECT_FALSE(m_timer.IsActive());

    // Without advancing time, the empty list from the failed fetch is not reused: the server is
    // connected to a second time.
    engine.StartSearch("x"); // same tick: no reuse of an empty list
    ASSERT_TRUE(events.WaitForFetch(kWaitMs));
    EXPECT_EQ(m_network.AppServerCounters().accepted, 2U);
}

// A host may stop listening while it is told; the hosts after it are told all the same.
TEST_F(SearchEngineTest, AListenerMayLeaveWhileItIsTold)
{
    m_network.ServeCloseWithoutAnswer();
    SearchEngine& engine = Engine();
    // A listener that removes itself from inside its own SearchIdle notification.
    struct Leaving final : search::SearchListener {
        explicit Leaving(SearchEngine& listened) : engine(listened) {}
        void SearchIdle() override
        {
            ++told;
            engine.RemoveListener(*this);
        }
        SearchEngine& engine;
        int told = 0;
    } leaving(engine);
    engine.AddListener(leaving);
    test::EngineEvents after(engine);
    engine.StartSearch("x");
    ASSERT_TRUE(after.WaitForIdle(kWaitMs));
    engine.StartSearch("x"); // the failed fetch is tried again
    ASSERT_TRUE(after.WaitForIdle(kWaitMs));
    // The removal holds for the next search, and the listener added after it was told both times.
    EXPECT_EQ(leaving.told, 1);
    EXPECT_EQ(after.idle, 2);
}

TEST_F(SearchEngineTest, ReplyAfterAnEmptyLineAndInPieces)
{
    const std::uint16_t port = AddPeer("kim", {File("C:\\a\\x.txt")});
    // A blank line first, then the entry split mid-address and mid-number, then text with no line
    // end, 20 ms apart; only the one complete entry becomes the list, with speed 77.
    m_network.ServeScript({.pieces = {"\r\n", "kim,127.0.", "0.1," + std::to_string(port), ",77\r\nleft over"},
                           .pause = std::chrono::milliseconds(20)});
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(engine.ServerList().size(), 1U);
    EXPECT_EQ(engine.ServerList()[0].speed, 77);
    EXPECT_EQ(m_table.RowCount(), 2);
}

TEST_F(SearchEngineTest, SilentApplicationServerFailsAfterItsTimeOut)
{
    m_network.ServeSilence();
    // With 300 ms passed, a silent application server makes the fetch fail well within kWaitMs.
    SearchEngine& engine = Engine(300);
    test::EngineEvents events(engine);
    engine.StartSearch("x");
    ASSERT_TRUE(events.WaitForFetch(kWaitMs));
    EXPECT_FALSE(events.fetched[0]);
}

TEST_F(SearchEngineTest, SixHundredServersThatNeverCloseGetFiveHundredConnections)
{
    const std::uint16_t port = AddPeer("mute", {}, localnet::PeerBehaviour::Silent);
    std::string list;
    // Six hundred nicknames all point at the one silent peer, so each is a server of its own that
    // never closes.
    for (int i = 0; i < 600; ++i) {
        list += "p" + std::to_string(i) + ",127.0.0.1," + std::to_string(port) + ",10|";
    }
    m_network.ServeScript({.pieces = {list + "\r\n"}});
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(WaitForFanOut());
    // All 600 ticks run, but only 500 connections are opened; the other entries wait, so the timer
    // stays on.
    EXPECT_EQ(m_timer.Tick(600), 600);
    EXPECT_TRUE(m_timer.IsActive()); // entries still wait for a free slot
    EXPECT_EQ(engine.ContactedCount(), 500);
    // Progress counts contacted servers: 500 of 600 is 83.3, shown as 83.
    EXPECT_EQ(m_view.positions.back(), 83);
    EXPECT_EQ(engine.OpenPeerConnections(), 500);
    ASSERT_TRUE(m_network.WaitUntil([&] { return m_network.PeerCounters(port).accepted == 500; },
                                    std::chrono::milliseconds(kWaitMs)));
    // Handling pending events after the 500th accept shows no further connection is made.
    test::ProcessEvents();
    EXPECT_EQ(m_network.PeerCounters(port).accepted, 500U);

    // Teardown with 500 silent connections open returns at once.
    EXPECT_LT(Timed([&] { m_engine.reset(); }).count(), kTeardownBoundMs);
    EXPECT_TRUE(m_network.WaitUntil([&] { return m_network.OpenPeerConnections() == 0; },
                                    std::chrono::milliseconds(kWaitMs)));
}

TEST_F(SearchEngineTest, StopDuringAFetchStillFansOutAfterIt)
{
    const std::uint16_t port = AddPeer("kim", {File("C:\\a\\x.txt")});
    m_network.ServeScript({.pieces = {"kim,127.0.0.1,", std::to_string(port) + ",100\r\n"},
                           .pause = std::chrono::milliseconds(200)});
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    // Stopping during the fetch disables Stop at once, yet the fetched list is still fanned out
    // and its rows arrive.
    engine.OnCancel();
    EXPECT_FALSE(m_view.buttons[PanelButton::Stop].enabled);
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(m_table.RowCount(), 2);
}

TEST_F(SearchEngineTest, StopClosesConnectionsAndKeepsRows)
{
    AddPeer("kim", {File("C:\\a\\x.txt")});
    AddPeer("mute", {}, localnet::PeerBehaviour::Silent);
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(WaitForFanOut());
    // Two ticks contact both peers; kim answers with two rows while mute keeps its connection
    // open.
    m_timer.Tick(2);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return m_table.RowCount() == 2; }, kWaitMs));
    engine.OnCancel();
    EXPECT_FALSE(m_timer.IsActive());
    // Stopping closes the open connections and the timer, but keeps the rows and the found text.
    EXPECT_EQ(engine.OpenPeerConnections(), 0);
    EXPECT_EQ(m_table.RowCount(), 2);
    EXPECT_EQ(m_view.foundTexts.back(), "2 개");
}

TEST_F(SearchEngineTest, RepliesOfAnAbandonedSearchNeverReachTheNextOne)
{
    for (int i = 0; i < 5; ++i) {
        // Slow peers are still answering when the second search begins.
        AddPeer("slow" + std::to_string(i), {File("C:\\a\\match.txt")}, localnet::PeerBehaviour::Slow);
    }
    SearchEngine& engine = Engine();
    engine.StartSearch("match");
    ASSERT_TRUE(WaitForFanOut());
    m_timer.Tick(5);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return m_network.OpenPeerConnections() == 5; }, kWaitMs));
    // The new text matches nothing, so any row would have to come from a late reply to the first
    // search.
    engine.StartSearch("nothing at all");
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(m_table.RowCount(), 0);
}

TEST_F(SearchEngineTest, HostilePeersNeitherHangNorCorruptTheSearch)
{
    AddPeer("good", {File("C:\\a\\x.txt")});
    for (const localnet::PeerBehaviour behaviour :
         {localnet::PeerBehaviour::Refuse, localnet::PeerBehaviour::Garbage,
          localnet::PeerBehaviour::Reset, localnet::PeerBehaviour::Endless}) {
        // Each hostile behaviour gets one peer named after it, sharing a matching file; only
        // good's rows should arrive.
        AddPeer(std::string(localnet::BehaviourName(behaviour)), {File("C:\\b\\x.txt")}, behaviour);
    }
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(RunFanOut()); // the endless line is cut off at the pending-input cap
    EXPECT_EQ(Names(), (std::vector<std::string>{"good:C:\\a", "good:x.txt"}));
}

TEST_F(SearchEngineTest, StoredSearchStartsOnConfigure)
{
    const std::uint16_t port = AddPeer("kim", {File("C:\\a\\x.txt")});
    m_network.Start();
    // Built directly so that Configure, not StartSearch, starts the search.
    m_engine = std::make_unique<SearchEngine>(
        m_view, m_table, m_images,
        search::SearchSeams{.loop = test::TestLoop(), .appServer = {"127.0.0.1", m_network.AppServerPort(), 10000},
                            .ticks = &m_ticks, .timer = &m_timer});
    // A stored search text in the configuration starts a search with no further call.
    m_engine->Configure({.param = UserParam("velkan", "A", 0), .search = "x"});
    EXPECT_NE(m_view.identityLabel, "VELKAN");
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(m_network.PeerCounters(port).requests.at(0).substr(0, 6), "/find ");
    // The operator's server-information button appears, disabled, with every fan-out.
    EXPECT_TRUE(m_view.buttons[PanelButton::ServerInfo].visible);
    EXPECT_FALSE(m_view.buttons[PanelButton::ServerInfo].enabled);
}

TEST_F(SearchEngineTest, ConnectToSelectedAndRowClicks)
{
    // Kim's folder contains a space; connect targets for a folder use its Base64 form, built below
    // for comparison.
    AddPeer("kim", {File("C:\\a b\\x.txt")});
    // "*star" shares a file with no folder, so it gives one file row, and the table holds three.
    AddPeer("*star", {File("top.txt")});
    SearchEngine& engine = Engine();
    engine.StartSearch("t");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(m_table.RowCount(), 3);

    // With no row selected, ConnectToSelected only shows a message and connects nowhere.
    engine.ConnectToSelected();
    EXPECT_EQ(m_view.messages, (std::vector<std::string>{"파일을 선택하세요"}));
    EXPECT_TRUE(m_view.connects.empty());

    for (int row = 0; row < m_table.RowCount(); ++row) {
        m_view.selectedRow = row;
        engine.ConnectToSelected();
        engine.OnResultClick();
        // Column 0 holds the nickname; rows of "*star" leave Download and Connect disabled.
        const bool starred = m_table.CellText(row, 0) == "*star";
        EXPECT_EQ(m_view.buttons[PanelButton::Download].enabled, !starred);
        EXPECT_EQ(m_view.buttons[PanelButton::Connect].enabled, !starred);
        EXPECT_FALSE(m_view.buttons[PanelButton::ServerInfo].enabled); // not the operator
    }
    // Row order between peers is not fixed, so the connect requests are sorted before the
    // comparison; both of kim's rows connect with its encoded folder.
    std::sort(m_view.connects.begin(), m_view.connects.end());
    const std::string folder = channel::Base64Codec::Encode("C:\\a b");
    EXPECT_EQ(m_view.connects, (std::vector<std::pair<std::string, std::string>>{
                                   {"*star", "top.txt"}, {"kim", folder}, {"kim", folder}}));
}

// A host without a list widget asks by row number; what the view has selected plays no part.
TEST_F(SearchEngineTest, ServerInformationOfARowWithoutASelection)
{
    // Kim's peer carries server-information figures that the query reads back.
    const std::uint16_t kim = m_network.AddPeer(
        {.nick = "kim",
         .files = {File("C:\\a\\x.txt")},
         .info = {.download1 = "3", .download2 = "10", .upload1 = "0", .upload2 = "5", .fileCount = 1234,
                  .totalBytes = 5368709120}});
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(m_table.RowCount(), 2);
    m_view.selectedRow = -1;

    // -1, the row count 2 and 100 name no row, so no query is made.
    for (const int row : {-1, 2, 100}) {
        EXPECT_EQ(engine.QueryServerInfo(row), nullptr) << row;
    }
    for (int row = 0; row < m_table.RowCount(); ++row) {
        SCOPED_TRACE(row);
        // Kim's folder row and file row both lead to the same server.
        const std::unique_ptr<search::ServerInfoQuery> query = engine.QueryServerInfo(row);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->Server().nick, "kim");
        EXPECT_EQ(query->Server().port, kim);
        std::vector<search::ServerInfoTexts> answered;
        query->SetHandlers({.answered = [&](const search::ServerInfoTexts& texts) { answered.push_back(texts); }});
        ASSERT_TRUE(test::RunEventLoopUntil([&] { return !answered.empty(); }, kWaitMs));
        const search::ServerInfoTexts texts = answered[0];
        EXPECT_EQ((std::vector<std::string>{texts.download, texts.upload, texts.count, texts.size}),
                  (std::vector<std::string>{"3/10", "0/5", "1,234", "5GB"}));
        EXPECT_EQ(query->Failure(), std::nullopt);
    }
}

// Same fixture under another suite name for the teardown cases.
class TeardownTest : public SearchEngineTest {};

TEST_F(TeardownTest, WhileTheFetchWaitsForItsReply)
{
    m_network.ServeSilence();
    SearchEngine& engine = Engine();
    engine.StartSearch("x");
    // Waiting until the request has arrived places the teardown inside the wait for the reply.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return m_network.AppServerCounters().requests.size() == 1; }, kWaitMs));
    EXPECT_LT(Timed([&] { m_engine.reset(); }).count(), kTeardownBoundMs);
}

TEST_F(TeardownTest, WhileTheFetchIsConnecting)
{
    // A listener whose backlog is full drops further connection attempts, which then hang.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 fills after very few pending connects.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Four non-blocking connects that are never accepted fill the backlog, so the engine's connect
    // hangs.
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    // Its own table and engine, so the fixture's m_engine plays no part.
    search::ResultTable table;
    auto engine = std::make_unique<SearchEngine>(
        m_view, table, m_images,
        search::SearchSeams{.loop = test::TestLoop(), .appServer = {"127.0.0.1", ntohs(address.sin_port), 10000},
                            .ticks = &m_ticks, .timer = &m_timer});
    engine->StartSearch("x");
    // After 50 ms of event loop the connect is under way and the fetch still running.
    test::RunEventLoopFor(50);
    EXPECT_TRUE(engine->IsFetching());
    // Destroying the engine must not wait for the hanging connect.
    EXPECT_LT(Timed([&] { engine.reset(); }).count(), kTeardownBoundMs);
    for (const int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

} // namespace

namespace {

// Two hundred generated peers, as velkan-localnet serves them: every peer is asked once and
// every row of every reply arrives, exactly as the replies' own lines give them.
TEST_F(SearchEngineTest, TwoHundredGeneratedPeersGiveEveryExpectedRow)
{
    // A fixed seed gives the same nicknames, shares and speeds on every run.
    constexpr std::uint64_t kSeed = 7;
    constexpr std::string_view kText = "mp3";
    search::StartupConfig config;
    config.userId = "velkan"; // no plain ban words
    config.userClass = "A";   // adult items shown
    search::ResultTable expected;
    test::FakeImages images;
    // The handler turns each peer's generated reply straight into rows, giving the table the
    // engine should reach; expectedCount is added to on each call.
    search::FindReplyHandler handler(config, expected, images);
    int expectedCount = 0;
    for (std::size_t i = 0; i < 200; ++i) {
        const std::string nick = localnet::GenerateNick(kSeed, i);
        const auto share = localnet::GenerateShare(kSeed, i);
        m_network.AddPeer({.nick = nick, .speed = localnet::GenerateSpeed(kSeed, i), .files = share});
        ASSERT_TRUE(handler.Handle(localnet::FindReply(share, kText), nick,
                                   nullptr, expectedCount));
    }
    // More than 200 rows means most peers contribute, so the comparison has substance.
    ASSERT_GT(expected.RowCount(), 200);

    m_network.Start();
    m_engine = std::make_unique<SearchEngine>(
        m_view, m_table, m_images,
        search::SearchSeams{.loop = test::TestLoop(), .appServer = {"127.0.0.1", m_network.AppServerPort(), 10000},
                            .ticks = &m_ticks, .timer = &m_timer});
    m_engine->Configure({.param = UserParam("velkan", "A", 0)});
    m_engine->StartSearch(kText);
    ASSERT_TRUE(RunFanOut());

    // Arrival order differs between the two tables, so each is compared as sorted strings of its
    // first four columns.
    const auto rowsOf = [](const search::ResultTable& model) {
        std::vector<std::string> rows;
        for (int row = 0; row < model.RowCount(); ++row) {
            std::string shown;
            for (int column = 0; column < 4; ++column) {
                shown += model.CellText(row, column) + "\t";
            }
            rows.push_back(shown);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(rowsOf(m_table), rowsOf(expected));
    EXPECT_EQ(m_engine->FoundCount(), expectedCount);
    // Each of the 200 generated peers was contacted once.
    EXPECT_EQ(m_engine->ContactedCount(), 200);
}

} // namespace

namespace {

using namespace std::chrono_literals;

// Peers that each send a long unfinished line, together far more than the budget: what they
// hold stays within it, and every honest row arrives.
TEST_F(HostilePeersTest, PendingInputStaysWithinTheBudgetWhileHonestRowsArrive)
{
    // 1 MiB budget, against eight trickle peers of up to 400000 bytes each and an endless line
    // capped at 3 MiB.
    constexpr std::size_t kBudget = 1 << 20;
    m_limits.inputBudgetBytes = kBudget;
    // A 500 ms idle limit closes trickle peers once they stop sending.
    m_limits.peerIdle = 500ms;
    localnet::HostileTuning tuning;
    tuning.trickleCap = 400000;
    tuning.trickleBytesPerWrite = 16384;
    tuning.trickleInterval = 2ms;
    tuning.endlessCap = 3 * kBudget;
    for (int i = 0; i < 8; ++i) {
        AddHostile("trickle" + std::to_string(i), localnet::PeerBehaviour::Trickle, tuning);
    }
    AddHostile("endless", localnet::PeerBehaviour::Endless, tuning);
    const std::vector<std::string> honest = AddHonest(8);
    SearchEngine& engine = Engine();
    engine.StartSearch("song");
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(Names(), honest);
    // 8 trickle, 1 endless and 8 honest peers give 17 servers.
    EXPECT_EQ(engine.ContactedCount(), 17);
    // The peak never passed the budget, at least one peer was evicted to keep it, and nothing is
    // held once the search ends.
    EXPECT_LE(engine.Budget().PeakBytes(), kBudget);
    EXPECT_GT(engine.Budget().Evictions(), 0U);
    EXPECT_EQ(engine.Budget().HeldBytes(), 0U);
}

// Silent peers, peers that never finish and peers whose connect is never answered are let go
// after the (short) limits, and the search ends by itself.
TEST_F(HostilePeersTest, SilentStalledAndUnreachablePeersAreLetGoAndTheSearchEnds)
{
    // Short limits let hung peers go quickly so the test ends promptly.
    m_limits.connectTimeout = 300ms;
    m_limits.peerIdle = 300ms;
    m_limits.peerLifetime = 1500ms;
    localnet::HostileTuning steady; // never silent for long, never done
    // A 1 GiB cap, at 100 bytes every 20 ms, never leaves a 300 ms gap, so only the 1500 ms
    // lifetime ends these peers.
    steady.trickleCap = std::uint64_t{1} << 30;
    steady.trickleBytesPerWrite = 100;
    steady.trickleInterval = 20ms;
    for (int i = 0; i < 3; ++i) {
        AddHostile("silent" + std::to_string(i), localnet::PeerBehaviour::Silent);
        AddHostile("blackhole" + std::to_string(i), localnet::PeerBehaviour::Blackhole);
        AddHostile("steady" + std::to_string(i), localnet::PeerBehaviour::Trickle, steady);
    }
    const std::vector<std::string> honest = AddHonest(2);
    SearchEngine& engine = Engine();
    test::EngineEvents events(engine);
    engine.StartSearch("song");
    ASSERT_TRUE(RunFanOut());
    EXPECT_GT(events.idle, 0);
    EXPECT_EQ(engine.OpenPeerConnections(), 0);
    // Three each of silent, blackhole and steady, plus two honest, give 11.
    EXPECT_EQ(engine.ContactedCount(), 11);
    EXPECT_EQ(m_view.progressTexts.back(), "100%\n");
    EXPECT_EQ(Names(), honest);
}

} // namespace
