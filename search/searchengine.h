#pragma once

#include "search/addressbook.h"
#include "search/appserverendpoint.h"
#include "channel/appserverprotocol.h"
#include "channel/blowfish.h"
#include "search/connectionbudget.h"
#include "search/connectionlimits.h"
#include "search/eventloop.h"
#include "search/findreplyhandler.h"
#include "search/outcomerecorder.h"
#include "search/peerconnection.h"
#include "search/serverindex.h"
#include "search/serverinfoquery.h"
#include "search/searchlistener.h"
#include "search/serverlistfetch.h"
#include "search/startupconfig.h"

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velkan::search {

class ImageIndexProvider;
class ResultTable;
class SearchView;
class TickSource;

// What the engine is given from outside; only the loop, the view, the table and the images are
// required. searchqt::FillQtDefaults gives what Qt hosts use.
struct SearchSeams {
    std::shared_ptr<EventLoop> loop; // the loop of the panel's thread
    std::shared_ptr<LogSink> log;    // where the outcomes are logged; nowhere when not given
    AppServerEndpoint appServer;
    TickSource* ticks = nullptr;     // the steady clock when not given
    LoopTimer* timer = nullptr;      // the fan-out's tick, a timer of the loop when not given
    HostResolver* resolver = nullptr; // the system's when not given
    ConnectionLimits limits;
    // Where one process runs many panels: the input budget this panel's is a share of, and the
    // peer connections they may hold open between them. Each panel for itself when not given.
    std::shared_ptr<InputBudget> wholeInputBudget;
    std::shared_ptr<ConnectionBudget> connectionBudget;
};

// The search panel's state and everything a search does: start-up configuration, the server
// list fetch, the fan-out to sharing servers and the handling of their replies. It lives on
// the panel's thread and reaches the screen only through SearchView and ResultTable.
class SearchEngine {
public:
    static constexpr int kPeerSlots = 500;
    static constexpr int kFanOutIntervalMs = 30;
    static constexpr std::uint32_t kListReuseMs = 60000;
    // The most items of received replies listed in one turn of the event loop: a reply of ten
    // thousand items goes in over ten turns, none of which holds the loop for long.
    static constexpr std::size_t kItemsPerTurn = 1000;
    // A turn lists its items a slice at a time, and stops after the slice that reaches this
    // time: well within the 8 ms a handler may hold the loop.
    static constexpr std::size_t kItemsPerSlice = 250;
    static constexpr std::chrono::milliseconds kTurnTime{4};

    SearchEngine(SearchView& view, ResultTable& table, ImageIndexProvider& images,
                 SearchSeams seams = {});
    // Closes every connection, abandons every host lookup and waits for a running fetch, which
    // is woken at once.
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // A listener is told from now until it is removed; it may be removed while it is told.
    void AddListener(SearchListener& listener);
    void RemoveListener(SearchListener& listener);

    // The start-up configuration from the control's properties; starts the stored search.
    void Configure(const StartupProperties& properties);

    // texts in CP949
    void StartSearch(std::string_view text);
    // The stop button and the host's StopSearch.
    void OnCancel();
    // The download button and a double click: the host's Connect event for the selected row.
    void ConnectToSelected();
    // A mouse click in the results list: the buttons follow the clicked row.
    void OnResultClick();
    // Asks the server of the table's row for its statistics: the query, started, hands back
    // the figures or why none came. Empty (no-such-row) when the row or its server is not
    // there. The caller owns the query; letting it go ends the conversation.
    [[nodiscard]] std::unique_ptr<ServerInfoQuery> QueryServerInfo(int row);

    [[nodiscard]] const channel::ServerEntry* FindServerEntry(std::string_view nick) const;
    [[nodiscard]] channel::BlowFish& Cipher() { return m_cipher; }
    // What a server-information query of this panel connects with: the panel's input budget,
    // resolver and time-outs.
    [[nodiscard]] ServerInfoQuerySettings ServerInfoSettings() const;

    // State, for the panel and for tests.
    [[nodiscard]] const StartupConfig& Config() const { return m_config; }
    [[nodiscard]] const std::vector<channel::ServerEntry>& ServerList() const { return m_serverList; }
    [[nodiscard]] const std::string& SearchText() const { return m_searchText; }
    [[nodiscard]] const std::string& FindRequestText() const { return m_findRequest; }
    [[nodiscard]] bool IsFetching() const { return m_worker != nullptr; }
    [[nodiscard]] bool IsFanningOut() const;
    [[nodiscard]] int OpenPeerConnections() const;
    // Find replies received and not yet wholly listed.
    [[nodiscard]] std::size_t PendingReplies() const { return m_pending.size(); }
    // The bytes of those replies, held until they are listed.
    [[nodiscard]] std::size_t WaitingReplyBytes() const { return m_pendingBytes; }
    [[nodiscard]] int FoundCount() const { return m_foundCount; }
    [[nodiscard]] int ContactedCount() const { return m_contactedCount; }
    // Slots the current fan-out may use: 500, or fewer when descriptors are short.
    [[nodiscard]] int PeerSlotCount() const { return m_slotCount; }
    [[nodiscard]] const InputBudget& Budget() const { return *m_budget; }
    // What became of each server the current search contacted, in the order contacted; those
    // still connected are "still-open", with their figures so far.
    [[nodiscard]] std::vector<ServerOutcome> Outcomes() const;
    // The counts of Outcomes().
    [[nodiscard]] OutcomeCounts OutcomeCountsNow() const;
    // The fetch behind the current search's list.
    [[nodiscard]] const FetchOutcome& Fetch() const { return m_outcomes.Fetch(); }

    // The engine's side of the fan-out tick, public so that a hand-driven timer can reach it.
    void OnTimer();

private:
    struct PeerSlot {
        std::unique_ptr<PeerConnection> connection;
        ConnectionBudget::Lease lease; // held while the connection is open, when places are shared
        std::string nick;
        int outcome = -1; // the server's record while its connection is open
        // Replies of this connection waiting to be listed: the slot is not taken again, and
        // its outcome not settled, before they are.
        int pendingReplies = 0;
        // How and when the connection ended while replies of it were waiting.
        std::optional<ConnectionEnd> endedWith;
        std::chrono::steady_clock::time_point endedAt;
    };

    // A received find reply and how far its listing has come.
    struct PendingReply {
        int slot = 0;
        std::string line;
        ReplyProgress progress;
    };

    void OnListDone(ServerListFetch::Result result);
    void StartFanOut();
    void ClosePeers();
    [[nodiscard]] PeerSlot* FreeSlot();
    void OnPeerConnected(int slot);
    void OnPeerClosed(int slot, ConnectionEnd why);
    void Settle(PeerSlot& peer, ConnectionEnd why,
                std::chrono::steady_clock::time_point closedAt = std::chrono::steady_clock::now());
    // The connection is closed; its outcome is settled now, or once its replies are listed.
    void Ended(PeerSlot& peer, ConnectionEnd why);
    void OnFindReply(int slot, std::string line);
    // One turn: lists up to kItemsPerTurn items of the waiting replies, oldest first, or as
    // many as kTurnTime takes, and posts a turn for the rest. False when none was waiting.
    bool ListPendingReplies();
    // A posted turn of listing.
    void OnListTurn();
    void FinishReply(const PendingReply& reply);
    // A new search: what the earlier one received and has not listed goes unlisted.
    void DiscardPendingReplies();
    // Past the limit on waiting bytes the peers' sockets are left unread, and read again once the
    // listing turns have brought the waiting bytes back under it.
    void PauseReadingPastLimit();
    void ResumeReadingUnderLimit();
    // Reads count more of the connections left paused, in slot order. The paused ones are taken
    // up a few at a time, one more for each reply or close: all at once, each would begin its
    // long line beside the others and the input budget would close the largest.
    void ResumeSome(int count);
    void PushTexts();
    void CheckIdle();
    template <typename Call>
    void Tell(const Call& call);
    [[nodiscard]] std::int32_t NextRequestNumber();
    [[nodiscard]] bool IsOperator() const;

    SearchView& m_view;
    ResultTable& m_table;
    ImageIndexProvider& m_images;
    const std::shared_ptr<EventLoop> m_loop;
    // Before everything that may post to it: the fetch's thread and the listing turns.
    const std::unique_ptr<TurnPoster> m_poster;
    AppServerEndpoint m_appServer;
    std::unique_ptr<TickSource> m_ownTicks;
    TickSource* m_ticks;
    std::unique_ptr<LoopTimer> m_ownTimer;
    LoopTimer* m_timer;
    std::unique_ptr<HostResolver> m_ownResolver;
    HostResolver* m_resolver;
    const ConnectionLimits m_limits;
    // Before the connections and the fetch that hold shares of it.
    const std::shared_ptr<InputBudget> m_budget;
    const std::shared_ptr<ConnectionBudget> m_connectionBudget;

    channel::BlowFish m_cipher;
    StartupConfig m_config;
    std::unique_ptr<ServerListFetch> m_worker;
    AddressBook m_addresses; // the current search's; before the connections that use it
    std::array<PeerSlot, kPeerSlots> m_peers;
    int m_slotCount = kPeerSlots;
    std::vector<channel::ServerEntry> m_serverList;
    ServerIndex m_serverIndex; // rebuilt wherever m_serverList changes
    std::size_t m_nextServer = 0; // index of the entry to contact next
    std::uint32_t m_listFetchTick = 0;
    std::string m_searchText;
    std::string m_findRequest;
    std::shared_ptr<const std::string> m_findLine; // on the wire, shared by every slot
    int m_foundCount = 0;
    int m_contactedCount = 0;
    std::string m_progressText;
    std::string m_foundText;
    FindReplyHandler m_replies;
    std::deque<PendingReply> m_pending;
    std::size_t m_pendingBytes = 0;
    bool m_turnPosted = false;
    bool m_readingPaused = false;
    // Lines of up to PeerConnection::kMaxPendingBytes each that fit the default input budget.
    static constexpr int kResumedAtOnce = 4;
    int m_resumeNext = kPeerSlots; // the slot ResumeSome looks at next
    OutcomeRecorder m_outcomes;
    std::minstd_rand m_random;
    // A listener removed while they are told leaves a gap, closed once the telling is over.
    std::vector<SearchListener*> m_listeners;
    int m_telling = 0;
};

} // namespace velkan::search
