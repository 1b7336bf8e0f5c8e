#include "bench/filledpanel.h"

#include "bench/replydata.h"
#include "bench/rowshapes.h"

#include "search/findreplyhandler.h"
#include "search/resulttable.h"
#include "tools/velkan-localnet/replies.h"

#include <QApplication>

#include <string>
#include <vector>

namespace velkan::bench {

namespace {

struct Reply {
    std::string line;
    channel::ServerEntry server;
};

std::vector<Reply> GeneratedReplies()
{
    // 400 items a line, about 1.4 rows an item: more than a million rows' worth.
    constexpr std::size_t kLines = 2000;
    constexpr std::uint64_t kSeed = 23;
    std::vector<std::string> lines = GeneratedReplyLines(kLines, 400, kSeed);
    std::vector<Reply> replies;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        replies.push_back({std::move(lines[i]), GeneratedServer(i, kSeed)});
    }
    return replies;
}

// One reply a peer, all its files at once, as the local network's peers send them.
std::vector<Reply> FortyBytePathReplies()
{
    std::vector<Reply> replies;
    for (int peer = 0; peer < PeersForFullList(RowShape::TwentyPerFolder); ++peer) {
        std::string line = "find";
        for (const localnet::SharedFile& file : ShapedFiles(RowShape::TwentyPerFolder, peer)) {
            line.append(">").append(localnet::FormatFoundItem(file));
        }
        replies.push_back({std::move(line),
                           {.nick = "peer" + Padded(peer, 3), .host = "127.0.0.1", .port = 20000 + peer,
                            .speed = 50 + peer % 200, .flags = 0}});
    }
    return replies;
}

} // namespace

std::unique_ptr<ui::SearchPanel> FilledPanel(ClickShape shape, int rows)
{
    auto panel = std::make_unique<ui::SearchPanel>();
    panel->resize(960, 640);
    panel->show();
    QApplication::processEvents();
    search::ResultTable& model = panel->Table();
    model.SetRowLimit(rows);
    search::FindReplyHandler handler(panel->Engine().Config(), model, panel->Icons());
    // Made afresh and dropped once the list is full, so that a clicked list holds no more than
    // the panel would.
    const std::vector<Reply> replies = shape == ClickShape::GeneratedShares ? GeneratedReplies() : FortyBytePathReplies();
    int found = 0;
    for (const Reply& reply : replies) {
        if (model.RowCount() >= rows) {
            break;
        }
        handler.Handle(reply.line, reply.server.nick, &reply.server, found);
    }
    QApplication::processEvents();
    return panel;
}

} // namespace velkan::bench
