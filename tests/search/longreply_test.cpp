// Replies longer than one turn's share of items: listed over several turns of the event loop,
// in arrival order, whole even when a stop comes between turns, with the search at rest and
// the server's outcome settled only after the last part; a new search drops what is pending.

#include "tests/search/enginefixture.h"
#include "search/resulttable.h"
#include "search/searchengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velkan;
using search::SearchEngine;

namespace {

using test::File;
using test::kWaitMs;

// Two and a half turns' worth of items, five to a folder: six rows for five items.
constexpr int kLongReplyItems = static_cast<int>(SearchEngine::kItemsPerTurn) * 5 / 2;

std::vector<localnet::SharedFile> LongShare(const std::string& drive, const std::string& extension)
{
    std::vector<localnet::SharedFile> files;
    for (int i = 0; i < kLongReplyItems; ++i) {
        files.push_back(File(drive + ":\\f" + std::to_string(i / 5) + "\\n" + std::to_string(i) + extension));
    }
    return files;
}

// What a list of the share gives: a folder row before each run of five files.
std::vector<std::string> RowsOf(const std::string& nick, const std::vector<localnet::SharedFile>& files)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i].path;
        const std::size_t slash = path.rfind('\\');
        if (i % 5 == 0) {
            rows.push_back(nick + ":" + path.substr(0, slash));
        }
        rows.push_back(nick + ":" + path.substr(slash + 1));
    }
    return rows;
}

// Calls back after each insertion into the table with its row count: at once, or in a turn of
// its own posted then, as a host's queued handler runs.
class Insertions final : public search::ResultTableObserver {
public:
    enum class When { AtOnce, Queued };

    Insertions(search::ResultTable& table, When when, std::function<void(int rows)> onInsert)
        : m_table(table), m_when(when), m_onInsert(std::move(onInsert))
    {
        m_table.SetObserver(this);
    }
    ~Insertions() { m_table.SetObserver(nullptr); }
    Insertions(const Insertions&) = delete;
    Insertions& operator=(const Insertions&) = delete;

private:
    void RowsAboutToBeAppended(int first, int last) override { m_rows = last - first + 1; }
    void RowsAppended() override
    {
        if (m_when == When::AtOnce) {
            m_onInsert(m_rows);
            return;
        }
        m_poster->Post([this, rows = m_rows] { m_onInsert(rows); });
    }
    void AboutToReset() override {}
    void Reset() override {}
    void AboutToReorder() override {}
    void Reordered(std::span<const std::uint32_t>) override {}

    search::ResultTable& m_table;
    const When m_when;
    const std::function<void(int rows)> m_onInsert;
    const std::shared_ptr<search::EventLoop> m_loop = test::TestLoop();
    const std::unique_ptr<search::TurnPoster> m_poster = m_loop->MakePoster();
    int m_rows = 0;
};

// Tells the test when the engine rests and when it settles an outcome.
class RestAndSettle final : public search::SearchListener {
public:
    RestAndSettle(SearchEngine& engine, std::function<void()> onIdle,
                  std::function<void(const search::ServerOutcome&)> onSettled)
        : m_engine(engine), m_onIdle(std::move(onIdle)), m_onSettled(std::move(onSettled))
    {
        m_engine.AddListener(*this);
    }
    ~RestAndSettle() { m_engine.RemoveListener(*this); }
    RestAndSettle(const RestAndSettle&) = delete;
    RestAndSettle& operator=(const RestAndSettle&) = delete;

private:
    void SearchIdle() override { m_onIdle(); }
    void OutcomeSettled(const search::ServerOutcome& outcome) override { m_onSettled(outcome); }

    SearchEngine& m_engine;
    const std::function<void()> m_onIdle;
    const std::function<void(const search::ServerOutcome&)> m_onSettled;
};

class LongReplyTest : public test::SearchEngineTest {
protected:
    // The rows in list order, as "nick:name".
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < m_table.RowCount(); ++row) {
            rows.push_back(m_table.CellText(row, 0) + ":" + m_table.CellText(row, 1));
        }
        return rows;
    }

    // From now on, the row count of each insertion into the list.
    void RecordInsertions()
    {
        m_recorder = std::make_unique<Insertions>(m_table, Insertions::When::AtOnce,
                                                  [this](int rows) { m_insertions.push_back(rows); });
    }

    std::vector<int> m_insertions;
    std::unique_ptr<Insertions> m_recorder;
};

TEST_F(LongReplyTest, LongRepliesGoInOverSeveralTurnsEachWholeAndInArrivalOrder)
{
    const auto kim = LongShare("C", ".mp3");
    const auto lee = LongShare("D", ".mp3");
    AddPeer("kim", kim);
    AddPeer("lee", lee);
    SearchEngine& engine = Engine();
    RecordInsertions();

    engine.StartSearch("mp3");
    ASSERT_TRUE(RunFanOut());
    ASSERT_EQ(engine.PendingReplies(), 0U);

    // Each reply's rows in one run, in the order its server sent them: the list is one reply's
    // rows followed by the other's.
    const std::vector<std::string> kimRows = RowsOf("kim", kim);
    const std::vector<std::string> leeRows = RowsOf("lee", lee);
    const std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), kimRows.size() + leeRows.size());
    const bool kimFirst = listed.front().starts_with("kim:");
    std::vector<std::string> expected = kimFirst ? kimRows : leeRows;
    const std::vector<std::string>& second = kimFirst ? leeRows : kimRows;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(engine.FoundCount(), static_cast<int>(listed.size()));
    EXPECT_EQ(m_view.foundTexts.back(), std::to_string(listed.size()) + " 개");

    // No insertion took more than one turn's share of items (and their folder rows).
    ASSERT_GE(m_insertions.size(), 6U);
    for (const int size : m_insertions) {
        EXPECT_LE(size, static_cast<int>(SearchEngine::kItemsPerTurn * 6 / 5));
    }
}

TEST_F(LongReplyTest, AStopBetweenTurnsListsTheReplyWholeAndRestAndSettleWaitForItsLastPart)
{
    const auto kim = LongShare("C", ".mp3");
    AddPeer("kim", kim);
    SearchEngine& engine = Engine();
    const int full = static_cast<int>(RowsOf("kim", kim).size());

    // The stop comes from a queued call: after the first part, before the next turn.
    int rowsAtStop = -1;
    const Insertions stopper(m_table, Insertions::When::Queued, [&](int) {
        if (rowsAtStop < 0) {
            rowsAtStop = m_table.RowCount();
            engine.OnCancel();
        }
    });
    std::vector<int> rowsAtIdle;
    std::vector<search::ServerOutcome> settled;
    std::vector<int> rowsAtSettle;
    const RestAndSettle watch(
        engine, [&] { rowsAtIdle.push_back(m_table.RowCount()); },
        [&](const search::ServerOutcome& outcome) {
            settled.push_back(outcome);
            rowsAtSettle.push_back(m_table.RowCount());
        });

    engine.StartSearch("mp3");
    ASSERT_TRUE(WaitForFanOut());
    m_timer.Tick();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !rowsAtIdle.empty(); }, kWaitMs));

    ASSERT_GT(rowsAtStop, 0);
    EXPECT_LT(rowsAtStop, full); // the stop did come between the parts
    EXPECT_EQ(Listed(), RowsOf("kim", kim));
    EXPECT_EQ(rowsAtIdle, std::vector<int>{full});
    ASSERT_EQ(settled.size(), 1U);
    EXPECT_EQ(rowsAtSettle, std::vector<int>{full});
    EXPECT_EQ(settled[0].findLines, 1);
    EXPECT_EQ(settled[0].items.items, kLongReplyItems);
    EXPECT_EQ(settled[0].items.rows, full);
    EXPECT_EQ(settled[0].outcome, search::Outcome::Answered);
}

TEST_F(LongReplyTest, ANewSearchDropsWhatIsPending)
{
    std::vector<localnet::SharedFile> share = LongShare("C", ".mp3");
    share.push_back(File("C:\\other\\notes.txt"));
    AddPeer("kim", share);
    SearchEngine& engine = Engine();

    // The new search starts between the first part of the long reply and the next.
    bool restarted = false;
    const Insertions restarter(m_table, Insertions::When::Queued, [&](int) {
        if (!restarted) {
            restarted = true;
            engine.StartSearch("txt"); // the list is reused: the fan-out starts again at once
        }
    });
    engine.StartSearch("mp3");
    ASSERT_TRUE(WaitForFanOut());
    m_timer.Tick();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return restarted; }, kWaitMs));
    EXPECT_EQ(engine.PendingReplies(), 0U);
    EXPECT_EQ(m_table.RowCount(), 0);

    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"kim:C:\\other", "kim:notes.txt"}));
    EXPECT_EQ(engine.FoundCount(), 2);
}

} // namespace

// Replies that come faster than the turns list them cannot pile up, nor be listed in the
// handler that read them: past the limit on waiting bytes, the peers are left unread until the
// listing turns have caught up. With a limit of one byte, each reply waits alone, no handler
// lists more than a turn's share of it, and every reply is listed whole in the end.
TEST_F(LongReplyTest, PastTheWaitingLimitPeersWaitUnreadAndNoHandlerListsMoreThanATurn)
{
    const std::vector<std::string> nicks = {"kim", "lee", "park"};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < nicks.size(); ++i) {
        const auto share = LongShare(std::string(1, static_cast<char>('C' + i)), ".mp3");
        AddPeer(nicks[i], share);
        const std::vector<std::string> rows = RowsOf(nicks[i], share);
        expected.insert(expected.end(), rows.begin(), rows.end());
    }
    std::sort(expected.begin(), expected.end());
    m_limits.waitingReplyBytes = 1;
    SearchEngine& engine = Engine();
    // Seen by a call queued at each insertion: it runs once the handler that inserted is over.
    std::vector<int> rowsAfterHandlers;
    std::size_t mostWaiting = 0;
    const Insertions watch(m_table, Insertions::When::Queued, [&](int) {
        rowsAfterHandlers.push_back(m_table.RowCount());
        mostWaiting = std::max(mostWaiting, engine.PendingReplies());
    });
    std::vector<search::ServerOutcome> settled;
    const RestAndSettle outcomes(engine, [] {}, [&](const search::ServerOutcome& outcome) { settled.push_back(outcome); });

    engine.StartSearch("mp3");
    ASSERT_TRUE(RunFanOut());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(engine.WaitingReplyBytes(), 0U);
    EXPECT_EQ(mostWaiting, 1U);
    // No handler, the socket's included, listed more than one turn's share of items (and their
    // folder rows).
    ASSERT_GE(rowsAfterHandlers.size(), 3 * nicks.size());
    int before = 0;
    for (const int rows : rowsAfterHandlers) {
        EXPECT_LE(rows - before, static_cast<int>(SearchEngine::kItemsPerTurn * 6 / 5));
        before = rows;
    }
    ASSERT_EQ(settled.size(), nicks.size());
    for (const search::ServerOutcome& outcome : settled) {
        EXPECT_EQ(outcome.outcome, search::Outcome::Answered);
        EXPECT_EQ(outcome.items.items, kLongReplyItems);
    }
}
