/*
 * Turns a peer's find reply line into result rows. HandleLine walks the line's items from the
 * offset kept in a ReplyProgress and judges each item with the filter. Kept items are added to the
 * result table as records, and their rows are collected, with a folder row whenever the folder
 * changes. The collected rows are then appended in one batch. Handle and HandleUncounted process a
 * whole line at once. HandlePart can stop after maxItems items, so a long line is listed over
 * several calls that share one progress.
 */
#include "search/findreplyhandler.h"

#include "channel/appserverprotocol.h"
#include "search/imageindexprovider.h"
#include "channel/peerprotocol.h"
#include "search/resulttable.h"
#include "search/resulttexts.h"

#include <cstdint>
#include <optional>

namespace velkan::search {

namespace {

// Counts each item under the rule that decided it.
struct TallyCounter {
    ReplyTally& tally;

    void Parsed() { ++tally.items; }
    void Dropped(ItemVerdict verdict)
    {
        switch (verdict) {
        case ItemVerdict::DropAdult:
            ++tally.adult;
            break;
        case ItemVerdict::DropStrictBanWord:
            ++tally.strictBanWords;
            break;
        // When the rest of the line is dropped from this item on, the drop is tallied as a person
        // folder.
        case ItemVerdict::DropRestOfLine:
            ++tally.personFolder;
            break;
        case ItemVerdict::DropBanWord:
            ++tally.banWords;
            break;
        case ItemVerdict::List:
            break;
        }
    }
    void NoRoom() { ++tally.rowLimit; }
    void Listed(int rows)
    {
        ++tally.listed;
        tally.rows += rows;
    }
};

struct NoCounter {
    void Parsed() {}
    void Dropped(ItemVerdict) {}
    void NoRoom() {}
    void Listed(int) {}
};

} // namespace

FindReplyHandler::FindReplyHandler(const StartupConfig& config, ResultTable& table,
                                   ImageIndexProvider& images)
    : m_filter(config), m_table(table), m_images(images)
{
}

bool FindReplyHandler::Handle(std::string_view line, std::string_view nick,
                              const channel::ServerEntry* server, int& foundCount)
{
    // A fresh progress each time, so the line is handled from its first item, and its tally is
    // kept as the last line's.
    ReplyProgress progress;
    const bool isFind = HandlePart(line, nick, server, foundCount, progress, SIZE_MAX);
    m_lastLine = progress.tally;
    return isFind;
}

bool FindReplyHandler::HandlePart(std::string_view line, std::string_view nick,
                                  const channel::ServerEntry* server, int& foundCount,
                                  ReplyProgress& progress, std::size_t maxItems)
{
    return HandleLine(line, nick, server, foundCount, progress, maxItems, TallyCounter{progress.tally});
}

bool FindReplyHandler::HandleUncounted(std::string_view line, std::string_view nick,
                                       const channel::ServerEntry* server, int& foundCount)
{
    ReplyProgress progress;
    return HandleLine(line, nick, server, foundCount, progress, SIZE_MAX, NoCounter{});
}

template <typename Counter>
bool FindReplyHandler::HandleLine(std::string_view line, std::string_view nick,
                                  const channel::ServerEntry* server, int& foundCount,
                                  ReplyProgress& progress, std::size_t maxItems, Counter counter)
{
    // Zero means this is the first part of the line. A line without found items is not a find
    // reply and is left untouched.
    if (progress.next == 0) {
        const std::optional<std::size_t> start = channel::FoundItemsStart(line);
        if (!start) {
            return false;
        }
        progress.next = *start;
    }
    // Rows built earlier are cleared, so only this pass's rows are checked for room and appended.
    m_rows.clear();
    m_filter.FollowConfig();

    std::size_t visited = 0;
    bool restDropped = false;
    const bool walked = channel::VisitFoundItemsFrom(line, progress.next, [&](const channel::FoundItemView& item) {
        ++visited;
        counter.Parsed();
        const ItemVerdict verdict = m_filter.Judge(item);
        if (verdict != ItemVerdict::List) {
            counter.Dropped(verdict);
            restDropped = verdict == ItemVerdict::DropRestOfLine;
            // Returning false stops the walk, either at a rest-of-line drop or once maxItems items
            // have been visited.
            return !restDropped && visited < maxItems;
        }
        const std::string_view folder = FolderOf(item.path);
        const bool newFolder = folder != progress.previousFolder;
        // Room is asked for this pass's rows plus one, or plus two when a folder row must come
        // first. An item without room is tallied, but the walk goes on, so later items are still
        // counted.
        if (!m_table.HasRoomFor(m_rows.size() + (newFolder ? 2 : 1))) {
            counter.NoRoom();
            return visited < maxItems;
        }
        const SearchResult* record = m_table.AddRecord({
            .nick = nick,
            .path = item.path,
            .date = item.date,
            .host = server ? std::string_view(server->host) : std::string_view(),
            .size = item.size,
            .extra = item.extra,
            .flags = item.flags,
            .speed = server ? server->speed : 0,
            .port = server ? server->port : 0,
        });
        if (newFolder) {
            // Taken from the record's stored path rather than from line, so the kept folder points
            // into the table's copy.
            progress.previousFolder = record->path().substr(0, folder.size());
            const int picture = (item.flags & kItemPerson) != 0  ? kPersonFolderPicture
                                : (item.flags & kItemAdult) != 0 ? kAdultFolderPicture
                                                                 : kClosedFolderPicture;
            m_rows.push_back({record, m_images.BuiltInImageIndex(picture), ResultRow::Kind::Folder});
        }
        m_rows.push_back({record, m_images.ImageIndexFor(record->path()), ResultRow::Kind::File});
        counter.Listed(newFolder ? 2 : 1);
        return visited < maxItems;
    });
    // An unfinished part leaves done false, so the caller comes back for the rest.
    progress.done = walked || restDropped;
    // Folder rows count toward the found total too.
    foundCount += static_cast<int>(m_rows.size());
    m_table.AppendRows(m_rows);
    return true;
}

} // namespace velkan::search
