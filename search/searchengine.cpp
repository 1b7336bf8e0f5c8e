/*
 * Drives one search at a time across many peer servers. A search first fetches the server list on
 * a ServerListFetch worker, or reuses a recent list; the fetch's result comes back as a posted
 * turn. A repeating timer then opens one peer slot per tick, and each slot sends the same find
 * line. Find replies are queued and listed into the result table in bounded low-priority turns.
 * Reading from every peer pauses once the queued bytes pass a limit and resumes a few peers at a
 * time below it. Each opened server's outcome settles only after its connection ended and its
 * queued replies were listed.
 */
#include "search/searchengine.h"

#include "channel/base64codec.h"
#include "search/connectfolder.h"
#include "channel/cp949.h"
#include "channel/cp949convert.h"
#include "search/descriptorbudget.h"
#include "search/imageindexprovider.h"
#include "channel/peerprotocol.h"
#include "search/resulttable.h"
#include "search/resulttexts.h"
#include "search/searchview.h"
#include "channel/sendline.h"
#include "search/ticksource.h"
#include "channel/wirekey.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace velkan::search {

namespace {

std::string FoundText(int count)
{
    return std::to_string(count) + " 개";
}

} // namespace

// Each seam left empty is replaced by one the engine makes and keeps in an m_own member; the plain
// pointer used everywhere else points at whichever is in force. The input budget is shared by
// every peer connection and the list fetch, nested in a wider one when the seams give it.
SearchEngine::SearchEngine(SearchView& view, ResultTable& table, ImageIndexProvider& images,
                           SearchSeams seams)
    : m_view(view), m_table(table), m_images(images), m_loop(std::move(seams.loop)),
      m_poster(m_loop->MakePoster()), m_appServer(std::move(seams.appServer)),
      m_ownTicks(seams.ticks ? nullptr : std::make_unique<SteadyTickSource>()),
      m_ticks(seams.ticks ? seams.ticks : m_ownTicks.get()),
      m_ownTimer(seams.timer ? nullptr : m_loop->MakeTimer()),
      m_timer(seams.timer ? seams.timer : m_ownTimer.get()),
      m_ownResolver(seams.resolver ? nullptr : std::make_unique<SystemResolver>()),
      m_resolver(seams.resolver ? seams.resolver : m_ownResolver.get()), m_limits(seams.limits),
      m_budget(seams.wholeInputBudget
                   ? std::make_shared<InputBudget>(m_limits.inputBudgetBytes, std::move(seams.wholeInputBudget))
                   : std::make_shared<InputBudget>(m_limits.inputBudgetBytes)),
      m_connectionBudget(std::move(seams.connectionBudget)), m_addresses(*m_loop, *m_resolver),
      m_progressText("0%"),
      m_foundText(FoundText(0)), m_replies(m_config, m_table, m_images), m_outcomes(std::move(seams.log)),
      m_random(std::random_device{}())
{
    // The cipher is keyed before any list, find or info line is built with it.
    [[maybe_unused]] const bool keyed = m_cipher.Initialize(channel::kWireKey);
    m_timer->SetCallback([this] { OnTimer(); });
    const PeerTimeouts timeouts{.connect = m_limits.connectTimeout,
                                .idle = m_limits.peerIdle,
                                .lifetime = m_limits.peerLifetime,
                                .lookup = m_limits.hostLookup};
    // The slots' connections are made once and reused by every search; each call back carries its
    // slot index, and a failed connect takes the same path as a close.
    for (int slot = 0; slot < kPeerSlots; ++slot) {
        m_peers[slot].connection = std::make_unique<PeerConnection>(
            *m_loop,
            PeerConnection::Callbacks{
                .connected = [this, slot] { OnPeerConnected(slot); },
                .connectFailed = [this, slot](ConnectionEnd why) { OnPeerClosed(slot, why); },
                .lineReceived = [this, slot](std::string line) { OnFindReply(slot, std::move(line)); },
                .closed = [this, slot](ConnectionEnd why) { OnPeerClosed(slot, why); },
            },
            m_budget, timeouts, &m_addresses);
    }
}

SearchEngine::~SearchEngine()
{
    // The timer is stopped and its call back emptied first, so no tick reaches the engine while
    // its members go.
    m_timer->Stop();
    m_timer->SetCallback([] {});
    // The panel is going: its hosts hear of no more outcomes.
    m_listeners.clear();
    // Replies are dropped before the peers close, so each slot's pending count is zero and every
    // open outcome settles at once, with no listener left to hear it.
    DiscardPendingReplies();
    ClosePeers();
    m_worker.reset(); // wakes the fetch and waits for it
}

void SearchEngine::Configure(const StartupProperties& properties)
{
    m_config = ParseStartupConfig(m_cipher, properties);
    if (m_config.identityLabel) {
        // Base64, so the same in any ASCII-based encoding.
        m_view.SetIdentityLabel(*m_config.identityLabel);
    }
    // A non-empty search property starts a search as soon as the configuration is read.
    if (!properties.search.empty()) {
        StartSearch(properties.search);
    }
}

bool SearchEngine::IsOperator() const
{
    return m_config.userId == kOperatorUserId;
}

std::int32_t SearchEngine::NextRequestNumber()
{
    // Keeps the low 15 bits: a number from 0 to 32767.
    return static_cast<std::int32_t>(m_random() & 0x7FFF);
}

void SearchEngine::StartSearch(std::string_view text)
{
    // The list request takes its number now, even when the list is reused below.
    const std::string listRequest = channel::ListRequest(NextRequestNumber());

    std::string prepared(cp949::Trim(text));
    const std::size_t caret = cp949::FindByte(prepared, '^');
    // A caret after the first byte makes the text lose all spaces: "a b^c" becomes "ab^c", while
    // "^a b" keeps them.
    if (caret != cp949::npos && caret > 0) {
        prepared = cp949::ReplaceAll(prepared, " ", "");
    }

    // The previous search goes down in this order: no more fan-out ticks, queued replies dropped
    // so that closing the peers settles every open outcome at once, then a fresh outcome record
    // and an empty table.
    m_timer->Stop();
    DiscardPendingReplies();
    ClosePeers();
    m_outcomes.Begin();
    m_table.Clear();
    m_searchText = std::move(prepared);

    // A fetch under way ends in OnListDone, which fans out with the newest search text.
    if (m_worker) {
        return;
    }
    const std::uint32_t now = m_ticks->Now();
    // Unsigned 32-bit ticks, so the difference stays right across a wrap: a fetch at 0xFFFFFF00
    // and now at 0x100 give 512.
    if (now - m_listFetchTick < kListReuseMs && !m_serverList.empty()) {
        m_outcomes.ListReused();
        StartFanOut();
        return;
    }
    m_outcomes.FetchStarted();
    // The reuse window counts from the start of the fetch.
    m_listFetchTick = m_ticks->Now();
    // The old list and its index are emptied so a lookup during the fetch finds no entry of a
    // stale list.
    m_serverList.clear();
    m_serverIndex.Rebuild(m_serverList);
    m_worker = std::make_unique<ServerListFetch>(
        m_appServer, listRequest, m_cipher, m_config.options,
        ServerListFetch::Settings{.budget = m_budget,
                                  .connectTimeout = m_limits.connectTimeout,
                                  .resolver = m_resolver,
                                  .lookupTimeout = m_limits.hostLookup},
        [this](ServerListFetch::Result result) {
            // Posted as a turn, so the result is handled inside a pass of the loop, like every
            // other change to the engine's state.
            m_poster->Post([this, result = std::move(result)]() mutable { OnListDone(std::move(result)); });
        });
}

void SearchEngine::AddListener(SearchListener& listener)
{
    m_listeners.push_back(&listener);
}

void SearchEngine::RemoveListener(SearchListener& listener)
{
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), &listener);
    if (found == m_listeners.end()) {
        return;
    }
    // While listeners are being told, the entry is nulled rather than erased, so Tell's index
    // stays on the right listener; the outermost Tell erases it.
    if (m_telling > 0) {
        *found = nullptr;
    } else {
        m_listeners.erase(found);
    }
}

template <typename Call>
void SearchEngine::Tell(const Call& call)
{
    // m_telling counts nested Tell calls; only the outermost one sweeps out the nulled entries.
    ++m_telling;
    // By index: a listener told may add another, which is told too.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        if (SearchListener* listener = m_listeners[i]) {
            call(*listener);
        }
    }
    if (--m_telling == 0) {
        std::erase(m_listeners, nullptr);
    }
}

void SearchEngine::OnListDone(ServerListFetch::Result result)
{
    // The worker is dropped first, so CheckIdle and a StartSearch made from a listener below no
    // longer see a fetch under way.
    m_worker.reset();
    m_outcomes.FetchEnded(result.ok, result.end, result.figures);
    Tell([](SearchListener& listener) { listener.FetchSettled(); });
    Tell([&](SearchListener& listener) { listener.ServerListFetched(result.ok); });
    // A failed fetch leaves no list to fan out over, so the search is at rest.
    if (!result.ok) {
        Tell([](SearchListener& listener) { listener.SearchIdle(); });
        return;
    }
    m_serverList = std::move(result.servers);
    m_serverIndex.Rebuild(m_serverList);
    // Fans out with m_searchText: the newest text, even when several searches were started during
    // the fetch.
    StartFanOut();
}

void SearchEngine::StartFanOut()
{
    m_timer->Stop();
    // The counts start over at every fan-out.
    m_contactedCount = 0;
    m_foundCount = 0;
    ClosePeers();
    m_findRequest = channel::FindRequest(NextRequestNumber(), m_searchText, m_config.userId);
    // One shared line is handed to every connection that connects, rather than a copy per peer.
    m_findLine = std::make_shared<const std::string>(channel::RequestLine(m_cipher, m_findRequest));
    m_progressText = "0%";
    m_foundText = FoundText(0);
    m_view.SetProgressPosition(0);
    m_view.SetButtonEnabled(PanelButton::Download, false);
    m_view.SetButtonEnabled(PanelButton::Connect, false);
    if (IsOperator()) {
        m_view.SetButtonVisible(PanelButton::ServerInfo, true);
        m_view.SetButtonEnabled(PanelButton::ServerInfo, false);
    }
    m_view.SetButtonEnabled(PanelButton::Stop, true);
    m_nextServer = 0;
    // Only as many slots are used as the descriptor limit allows, at most kPeerSlots.
    m_slotCount = ConnectionsWithinDescriptorLimit(kPeerSlots);
    // Each tick opens at most one server, so the fan-out is spread over time.
    m_timer->StartRepeating(std::chrono::milliseconds{kFanOutIntervalMs});
}

void SearchEngine::OnTimer()
{
    // Every entry has been opened: the fan-out ends, and the search may be idle once its peers
    // close.
    if (m_nextServer >= m_serverList.size()) {
        m_view.SetButtonEnabled(PanelButton::Stop, false);
        m_timer->Stop();
        CheckIdle();
        return;
    }
    PeerSlot* free = FreeSlot();
    if (free == nullptr) {
        return; // every slot busy: the entry waits for a later tick
    }
    // Stays empty without a connection budget; on the early returns below, a lease just taken goes
    // back when this function returns.
    ConnectionBudget::Lease lease;
    if (m_connectionBudget && !(lease = m_connectionBudget->Take())) {
        return; // the process holds all the connections it may: the entry waits
    }
    const channel::ServerEntry& entry = m_serverList[m_nextServer];
    PeerConnection& connection = *free->connection;
    // Counters and start tick are reset before Open, since a failing Open settles the outcome from
    // this connection at once.
    connection.ResetCounters();
    connection.SetStartTick(m_ticks->Now());
    // A host known not to resolve, or a connect refused on the spot, frees the slot at once; a
    // host name being looked up holds it.
    const PeerConnection::OpenResult opened = connection.Open(entry.host, entry.port, false);
    if (opened == PeerConnection::OpenResult::NoDescriptors) {
        return; // no descriptor to spare: the entry waits, as for a busy slot
    }
    free->lease = std::move(lease);
    free->outcome = m_outcomes.Open(entry);
    // FreeSlot only gives slots with no queued replies, so Ended here settles the outcome straight
    // away as no socket or refused; the entry still counts as contacted.
    if (opened != PeerConnection::OpenResult::Connecting) {
        Ended(*free, opened == PeerConnection::OpenResult::SocketFailed ? ConnectionEnd::NoSocket
                                                                        : ConnectionEnd::Refused);
    }
    free->nick = entry.nick;
    ++m_nextServer;

    ++m_contactedCount;
    // Truncated: 1 entry of 3 gives 33, the last entry 100.
    const auto percent = static_cast<int>(static_cast<double>(m_contactedCount) /
                                          static_cast<double>(m_serverList.size()) * 100.0);
    m_view.SetProgressPosition(percent);
    m_progressText = std::to_string(percent) + "%\n";
    PushTexts();
}

SearchEngine::PeerSlot* SearchEngine::FreeSlot()
{
    for (int slot = 0; slot < m_slotCount; ++slot) {
        // A closed slot whose replies are still queued stays busy: those replies read its nick and
        // outcome, which a new open would replace.
        if (!m_peers[slot].connection->IsOpen() && m_peers[slot].pendingReplies == 0) {
            return &m_peers[slot];
        }
    }
    return nullptr;
}

void SearchEngine::OnPeerConnected(int slot)
{
    PeerConnection& connection = *m_peers[slot].connection;
    // A connection opened while reading is paused starts paused too, so it adds no reply past the
    // limit.
    if (m_readingPaused) {
        connection.PauseReading();
    }
    connection.SendRequest(m_findLine);
}

void SearchEngine::OnPeerClosed(int slot, ConnectionEnd why)
{
    m_peers[slot].connection->Close();
    Ended(m_peers[slot], why);
    // The slot just closed no longer reads, so one more paused peer may.
    ResumeSome(1);
    CheckIdle();
}

void SearchEngine::Ended(PeerSlot& peer, ConnectionEnd why)
{
    // The connection lease goes back at the end, whatever replies still wait.
    peer.lease = {};
    if (peer.pendingReplies == 0) {
        Settle(peer, why);
    } else if (!peer.endedWith) {
        peer.endedWith = why;
        peer.endedAt = std::chrono::steady_clock::now();
    }
}

void SearchEngine::Settle(PeerSlot& peer, ConnectionEnd why, std::chrono::steady_clock::time_point closedAt)
{
    peer.endedWith.reset();
    // No open outcome: a slot never opened, or already settled. The exchange makes a second settle
    // do nothing.
    if (peer.outcome < 0) {
        return;
    }
    const int index = std::exchange(peer.outcome, -1);
    const ServerOutcome& outcome = m_outcomes.Settle(index, why, *peer.connection, closedAt);
    Tell([&](SearchListener& listener) { listener.OutcomeSettled(outcome); });
}

void SearchEngine::ClosePeers()
{
    // Every slot, opened or not, goes through Ended: on a slot without an outcome it only clears
    // the lease and the end.
    for (PeerSlot& peer : m_peers) {
        peer.connection->Close();
        Ended(peer, ConnectionEnd::ClosedByUs);
    }
    m_addresses.Forget();
}

std::vector<ServerOutcome> SearchEngine::Outcomes() const
{
    std::vector<ServerOutcome> outcomes = m_outcomes.Outcomes();
    // Open slots are not yet settled: their figures are read from the connection now and given a
    // provisional outcome.
    for (const PeerSlot& peer : m_peers) {
        if (peer.outcome >= 0) {
            ServerOutcome& open = outcomes[static_cast<std::size_t>(peer.outcome)];
            OutcomeRecorder::TakeFigures(open, *peer.connection);
            open.outcome = OutcomeRecorder::SoFar(open);
        }
    }
    return outcomes;
}

OutcomeCounts SearchEngine::OutcomeCountsNow() const
{
    OutcomeCounts counts = m_outcomes.SettledCounts();
    for (const PeerSlot& peer : m_peers) {
        if (peer.outcome >= 0) {
            // Each open slot adds its provisional outcome to the count, indexed by the outcome's
            // value.
            ++counts[static_cast<std::size_t>(
                OutcomeRecorder::SoFar(m_outcomes.Outcomes()[static_cast<std::size_t>(peer.outcome)]))];
        }
    }
    return counts;
}

bool SearchEngine::IsFanningOut() const
{
    return m_timer->IsActive();
}

int SearchEngine::OpenPeerConnections() const
{
    int open = 0;
    for (const PeerSlot& peer : m_peers) {
        open += peer.connection->IsOpen() ? 1 : 0;
    }
    return open;
}

void SearchEngine::CheckIdle()
{
    // Idle means no fetch, no fan-out tick, no open peer and no reply waiting to be listed.
    if (!m_worker && !m_timer->IsActive() && OpenPeerConnections() == 0 && m_pending.empty()) {
        Tell([](SearchListener& listener) { listener.SearchIdle(); });
    }
}

void SearchEngine::OnCancel()
{
    // Replies already queued stay and are listed in later turns; OnListTurn reports idle once they
    // are done.
    m_view.SetButtonEnabled(PanelButton::Stop, false);
    m_timer->Stop();
    ClosePeers();
    CheckIdle();
}

void SearchEngine::PushTexts()
{
    m_view.ShowProgressTexts(m_progressText, m_foundText);
}

ServerInfoQuerySettings SearchEngine::ServerInfoSettings() const
{
    // A window may outlive its panel: it takes the resolver it was given from outside, and
    // otherwise one of its own rather than the panel's.
    return {.loop = m_loop,
            .budget = m_budget,
            .connectTimeout = m_limits.connectTimeout,
            .resolver = m_ownResolver ? nullptr : m_resolver,
            .lookupTimeout = m_limits.hostLookup};
}

const channel::ServerEntry* SearchEngine::FindServerEntry(std::string_view nick) const
{
    return m_serverIndex.Find(nick);
}

void SearchEngine::OnFindReply(int slot, std::string line)
{
    PeerSlot& peer = m_peers[slot];
    // Lines that carry no found items only count in the server's outcome.
    const std::optional<std::size_t> itemsStart = channel::FoundItemsStart(line);
    if (!itemsStart) {
        if (peer.outcome >= 0) {
            m_outcomes.OtherLine(peer.outcome);
        }
        return;
    }
    m_pendingBytes += line.size();
    // Listing starts at the first item of the line.
    m_pending.push_back({.slot = slot, .line = std::move(line), .progress = {.next = *itemsStart}});
    ++peer.pendingReplies;
    // A reply behind others waits for its turn; otherwise its first part goes in at once.
    if (m_pending.size() == 1) {
        ListPendingReplies();
    }
    // Each reply that arrives lets one more paused peer resume, after the first few resumed
    // together.
    ResumeSome(1);
    PauseReadingPastLimit();
}

void SearchEngine::PauseReadingPastLimit()
{
    // Every peer pauses once the queued bytes pass the limit, and stays paused until listing
    // brings them to the limit or under it.
    if (m_readingPaused || m_pendingBytes <= m_limits.waitingReplyBytes) {
        return;
    }
    // Listing them here at once would hold the loop for as long as the list takes; unread, the
    // replies wait in the sockets, and the peers that send them are held back by their kernels.
    m_readingPaused = true;
    for (PeerSlot& peer : m_peers) {
        peer.connection->PauseReading();
    }
}

void SearchEngine::ResumeReadingUnderLimit()
{
    if (!m_readingPaused || m_pendingBytes > m_limits.waitingReplyBytes) {
        return;
    }
    m_readingPaused = false;
    // Resuming starts over from the first slot: kResumedAtOnce now, the rest one at a time as
    // replies arrive or peers close.
    m_resumeNext = 0;
    ResumeSome(kResumedAtOnce);
}

void SearchEngine::ResumeSome(int count)
{
    if (m_readingPaused) {
        return;
    }
    // m_resumeNext walks the slots once per resume; slots not paused are passed over without using
    // the count.
    while (count > 0 && m_resumeNext < kPeerSlots) {
        PeerConnection& connection = *m_peers[m_resumeNext++].connection;
        if (connection.IsReadingPaused()) {
            connection.ResumeReading();
            --count;
        }
    }
}

bool SearchEngine::ListPendingReplies()
{
    if (m_pending.empty()) {
        return false;
    }
    // A turn ends at its share of items or at its time, whichever comes first: the first
    // replies of a process look up their file types' pictures, and a busy machine is slower.
    const auto deadline = std::chrono::steady_clock::now() + kTurnTime;
    std::size_t budget = kItemsPerTurn;
    while (!m_pending.empty() && budget > 0) {
        PendingReply& reply = m_pending.front();
        const PeerSlot& peer = m_peers[reply.slot];
        const int itemsBefore = reply.progress.tally.items;
        // Each call lists at most kItemsPerSlice items, fewer when the turn's budget is smaller.
        m_replies.HandlePart(reply.line, peer.nick, FindServerEntry(peer.nick), m_foundCount, reply.progress,
                             std::min(budget, kItemsPerSlice));
        // An empty reply counts as one item, so a crowd of them is spread over turns too.
        budget -= std::min(budget, static_cast<std::size_t>(std::max(reply.progress.tally.items - itemsBefore, 1)));
        if (std::chrono::steady_clock::now() >= deadline) {
            budget = 0;
        }
        // An unfinished reply stays at the front, and the loop goes back to it while budget is
        // left: a budget of 3 after a part of no items becomes 2 and listing goes on.
        if (!reply.progress.done) {
            continue;
        }
        // Moved out before the pop, since the reference dies with it.
        const PendingReply finished = std::move(reply);
        m_pending.pop_front();
        m_pendingBytes -= finished.line.size();
        FinishReply(finished);
    }
    // The bytes may only have fallen under the limit after listing.
    ResumeReadingUnderLimit();
    m_foundText = FoundText(m_foundCount);
    PushTexts();
    // At most one list turn is queued at a time.
    if (!m_pending.empty() && !m_turnPosted) {
        m_turnPosted = true;
        // Low priority: what the list asked for while this part went in (its layout, its
        // repaint) goes before the next part, each in a handler of its own.
        m_poster->Post([this] { OnListTurn(); }, TurnPriority::Low);
    }
    return true;
}

void SearchEngine::OnListTurn()
{
    // Cleared first, so this pass can post the next turn.
    m_turnPosted = false;
    // Once the last reply is listed the search may be at rest. A turn within a connection's own
    // handler leaves that to the connection's close.
    if (ListPendingReplies() && m_pending.empty()) {
        CheckIdle();
    }
}

void SearchEngine::FinishReply(const PendingReply& reply)
{
    PeerSlot& peer = m_peers[reply.slot];
    --peer.pendingReplies;
    if (peer.outcome >= 0) {
        m_outcomes.FindLine(peer.outcome, reply.progress.tally);
    }
    // The last queued reply of a connection that has ended settles its outcome, with the time the
    // connection ended.
    if (peer.pendingReplies == 0 && peer.endedWith) {
        Settle(peer, *peer.endedWith, peer.endedAt);
    }
}

void SearchEngine::DiscardPendingReplies()
{
    // Every ended slot settles, since none has replies waiting any more.
    m_pending.clear();
    m_pendingBytes = 0;
    ResumeReadingUnderLimit();
    for (PeerSlot& peer : m_peers) {
        peer.pendingReplies = 0;
        if (peer.endedWith) {
            Settle(peer, *peer.endedWith, peer.endedAt);
        }
    }
}

void SearchEngine::ConnectToSelected()
{
    const int row = m_view.SelectedRow();
    // Without a valid selection the view shows a message instead.
    if (row < 0 || row >= m_table.RowCount()) {
        m_view.ShowMessage("파일을 선택하세요");
        return;
    }
    const SearchResult& record = *m_table.Row(row).record;
    const std::string_view path = record.path();
    const std::optional<std::string_view> cut = ConnectFolder(path);
    // A path that ConnectFolder cuts goes as the Base64 of the cut folder; otherwise the whole
    // path goes as it is.
    const std::string folder = cut ? channel::Base64Codec::Encode(*cut) : std::string(path);
    m_view.FireConnect(std::string(record.nick()), folder);
}

void SearchEngine::OnResultClick()
{
    const int row = m_view.SelectedRow();
    if (row < 0 || row >= m_table.RowCount()) {
        return;
    }
    // Rows whose nick starts with '*' cannot be downloaded or connected to; ServerInfo is offered
    // to the operator only.
    const bool starred = m_table.Row(row).record->nick().starts_with('*');
    m_view.SetButtonEnabled(PanelButton::Download, !starred);
    m_view.SetButtonEnabled(PanelButton::Connect, !starred);
    if (!starred && IsOperator()) {
        m_view.SetButtonEnabled(PanelButton::ServerInfo, true);
    }
}

std::unique_ptr<ServerInfoQuery> SearchEngine::QueryServerInfo(int row)
{
    if (row < 0 || row >= m_table.RowCount()) {
        return nullptr;
    }
    // No query when the row's nick is not in the current server list.
    const channel::ServerEntry* entry = FindServerEntry(m_table.Row(row).record->nick());
    if (entry == nullptr) {
        return nullptr;
    }
    auto query = std::make_unique<ServerInfoQuery>(m_cipher, *entry, ServerInfoSettings());
    // Started before it is handed back; the caller owns it.
    query->Start();
    return query;
}

} // namespace velkan::search
