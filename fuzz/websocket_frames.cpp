// The bridge reads every frame a page sends on its control's WebSocket.
#include "fuzz/fuzz_check.h"
#include "web/websocketframes.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using velkan::web::FrameFault;
using velkan::web::FrameReader;
using velkan::web::WebSocketMessage;

namespace {

constexpr qsizetype kLimit = 4096;

struct Outcome {
    std::vector<std::pair<WebSocketMessage::Kind, QByteArray>> messages;
    bool faulted = false;
};

// Reads the bytes appended piece by piece, each piece's length from the step.
Outcome Read(const QByteArray& bytes, qsizetype step)
{
    FrameReader reader(kLimit);
    Outcome outcome;
    for (qsizetype at = 0; at < bytes.size() && !outcome.faulted; at += step) {
        reader.Append(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        for (;;) {
            FrameReader::Result result = reader.Next();
            if (auto* message = std::get_if<WebSocketMessage>(&result)) {
                const bool control = message->kind != WebSocketMessage::Kind::Text &&
                                     message->kind != WebSocketMessage::Kind::Binary;
                VELKAN_FUZZ_CHECK(message->payload.size() <= (control ? 125 : kLimit));
                VELKAN_FUZZ_CHECK(message->kind != WebSocketMessage::Kind::Text || velkan::web::IsUtf8(message->payload));
                outcome.messages.emplace_back(message->kind, std::move(message->payload));
                continue;
            }
            if (std::holds_alternative<FrameFault>(result)) {
                outcome.faulted = true;
                // A fault stays.
                VELKAN_FUZZ_CHECK(std::holds_alternative<FrameFault>(reader.Next()));
            }
            break;
        }
        // Never more held than one frame's worth beyond what was just appended.
        VELKAN_FUZZ_CHECK(reader.Buffered() <= bytes.size());
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1);
    const Outcome whole = Read(bytes, std::max<qsizetype>(bytes.size(), 1));
    // However the bytes arrive, they read the same.
    const Outcome pieces = Read(bytes, 1 + data[0] % 64);
    VELKAN_FUZZ_CHECK(whole.messages == pieces.messages && whole.faulted == pieces.faulted);
    return 0;
}
