/*
 * Feeds byte streams built with PageFrame to a FrameReader and compares what comes out. The reader
 * gets one or more pieces and is drained with Next after each. It must give the same messages
 * however the bytes are split, and a frame it must refuse ends reading with a fault carrying the
 * close code. ReadAll is the one driver the reader tests share, and Outcome lets a whole run be
 * compared at once. The writer tests pin the shortest length form, the close frame's size cap and
 * the pong form, and IsUtf8 is checked on its own.
 */
#include "tests/web/pageframes.h"
#include "web/websocketframes.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace velkan::web {
namespace {

using namespace pagetest;
using Kind = WebSocketMessage::Kind;
// Payload limit for every reader here; the too-big cases are sized from it, so changing it moves
// them too.
constexpr qsizetype kLimit = 1000;

// Everything the bytes give: the messages, then the fault if one came.
struct Outcome {
    std::vector<std::pair<Kind, QByteArray>> messages;
    std::optional<CloseCode> fault;
    // Defaulted, so two runs (messages in order, then the fault) compare in one EXPECT_EQ.
    bool operator==(const Outcome&) const = default;
};

// Appends the parts in order and after each calls Next until it yields neither a message nor a
// fault; anything else ends the draining and the next part is appended. A fault returns at once,
// so later parts are never read and the messages before it stay in the outcome.
Outcome ReadAll(const std::vector<QByteArray>& parts)
{
    FrameReader reader(kLimit);
    Outcome outcome;
    for (const QByteArray& part : parts) {
        reader.Append(part);
        for (;;) {
            FrameReader::Result result = reader.Next();
            if (auto* message = std::get_if<WebSocketMessage>(&result)) {
                outcome.messages.emplace_back(message->kind, message->payload);
                continue;
            }
            if (auto* fault = std::get_if<FrameFault>(&result)) {
                outcome.fault = fault->code;
                return outcome;
            }
            break;
        }
    }
    return outcome;
}

TEST(FrameReaderTest, FramesSplitAnywhereGiveTheSameMessages)
{
    const QByteArray korean = "\xea\xb2\x80\xec\x83\x89"; // two Hangul syllables
    // The Korean text is 6 bytes cut into 4 and 2, so UTF-8 can only be judged on the joined
    // message. The 126-byte text uses the 16-bit length form, where that form is the shortest.
    const QByteArray stream = PageFrame(0x81, "hello") +
                              PageFrame(0x01, korean.left(4)) +   // a text message in two fragments,
                              PageFrame(0x89, "ping in between") + // a ping between them,
                              PageFrame(0x80, korean.mid(4)) +     // its character split across them
                              PageFrame(0x82, QByteArray(300, 'b')) +
                              PageFrame(0x81, QByteArray(126, 'c'), true, 16) +
                              PageFrame(0x8A, "") + PageFrame(0x88, CloseCodePayload(1001, "bye"));
    // The ping comes out before the text it interrupted, since that text is only given once its
    // final fragment arrives. The close payload is given whole, code and reason.
    const Outcome expected{{{Kind::Text, "hello"},
                            {Kind::Ping, "ping in between"},
                            {Kind::Text, korean},
                            {Kind::Binary, QByteArray(300, 'b')},
                            {Kind::Text, QByteArray(126, 'c')},
                            {Kind::Pong, ""},
                            {Kind::Close, CloseCodePayload(1001, "bye")}},
                           std::nullopt};
    EXPECT_EQ(ReadAll({stream}), expected);
    // Every two-piece split, from one byte first to all but the last; ASSERT stops at the first
    // split that differs and names it.
    for (qsizetype split = 1; split < stream.size(); ++split) {
        ASSERT_EQ(ReadAll({stream.left(split), stream.mid(split)}), expected) << "split at " << split;
    }
    std::vector<QByteArray> bytes;
    for (const char byte : stream) {
        bytes.emplace_back(1, byte);
    }
    EXPECT_EQ(ReadAll(bytes), expected);
}

TEST(FrameReaderTest, WhatAPageMayNotSendEndsTheConnectionWithItsCode)
{
    // A masked frame of 1001 bytes has a 2-byte start, a 16-bit length and a 4-byte mask, so
    // left(8) is its head alone. The fragment case is 1000 then 1 byte: each frame fits the limit,
    // the message does not. The long ping has 126 bytes, one more than a control frame may carry.
    const struct {
        const char* what;
        QByteArray bytes;
        CloseCode code;
    } cases[] = {
        {"unmasked", PageFrame(0x81, "hi", false), CloseCode::ProtocolError},
        {"reserved bit", PageFrame(0xC1, "hi"), CloseCode::ProtocolError},
        {"unknown opcode", PageFrame(0x83, "hi"), CloseCode::ProtocolError},
        {"fragmented ping", PageFrame(0x09, "hi"), CloseCode::ProtocolError},
        {"long ping", PageFrame(0x89, QByteArray(126, 'p')), CloseCode::ProtocolError},
        {"continuation first", PageFrame(0x80, "hi"), CloseCode::ProtocolError},
        {"text inside a fragmented text", PageFrame(0x01, "a") + PageFrame(0x81, "b"), CloseCode::ProtocolError},
        {"16-bit length that fits in 7", PageFrame(0x81, "short", true, 16), CloseCode::ProtocolError},
        {"64-bit length that fits in 16", PageFrame(0x81, "short", true, 64), CloseCode::ProtocolError},
        // Refused from the head alone: nothing of the payload is waited for.
        {"over the limit", PageFrame(0x81, QByteArray(kLimit + 1, 'x')).left(8), CloseCode::TooBig},
        {"fragments over the limit", PageFrame(0x01, QByteArray(kLimit, 'x')) + PageFrame(0x80, "y"), CloseCode::TooBig},
        {"64-bit length with its top bit", QByteArray::fromHex("81ff8000000000000001") + "mask", CloseCode::ProtocolError},
        {"text that is not UTF-8", PageFrame(0x81, "\xc0\x80"), CloseCode::InvalidText},
        {"fragmented text not UTF-8", PageFrame(0x01, "\xea\xb2") + PageFrame(0x80, "A"), CloseCode::InvalidText},
        {"close with half a code", PageFrame(0x88, "\x03"), CloseCode::ProtocolError},
        {"close code never sent", PageFrame(0x88, CloseCodePayload(1005)), CloseCode::ProtocolError},
        {"close reason not UTF-8", PageFrame(0x88, CloseCodePayload(1000, "\xff")), CloseCode::InvalidText},
    };
    // Each case alone must give its code and no message at all.
    for (const auto& c : cases) {
        const Outcome outcome = ReadAll({c.bytes});
        EXPECT_EQ(outcome.fault, c.code) << c.what;
        EXPECT_TRUE(outcome.messages.empty()) << c.what;
    }
}

TEST(FrameReaderTest, AFaultStaysAndNothingAfterItIsRead)
{
    FrameReader reader(kLimit);
    // The first frame is refused for lacking a mask; the second is well formed but must stay
    // unread.
    reader.Append(PageFrame(0x81, "x", false) + PageFrame(0x81, "fine"));
    EXPECT_TRUE(std::holds_alternative<FrameFault>(reader.Next()));
    // Asking again gives the fault again rather than reading on.
    EXPECT_TRUE(std::holds_alternative<FrameFault>(reader.Next()));
}

TEST(FrameWriterTest, LengthsTakeTheirShortestForm)
{
    const struct {
        qsizetype length;
        QByteArray head;
    } cases[] = {
        {0, QByteArray::fromHex("8100")},
        {125, QByteArray::fromHex("817d")},
        {126, QByteArray::fromHex("817e007e")},
        {65535, QByteArray::fromHex("817effff")},
        {65536, QByteArray::fromHex("817f0000000000010000")},
    };
    // Frames written here carry no mask, so the size is the head plus the payload; the head grows
    // from 2 to 4 to 10 bytes as the length passes 125 and then 65535.
    for (const auto& c : cases) {
        const QByteArray frame = TextFrame(QByteArray(c.length, 'a'));
        EXPECT_EQ(frame.left(c.head.size()), c.head) << c.length;
        EXPECT_EQ(frame.size(), c.head.size() + c.length) << c.length;
    }
    EXPECT_EQ(CloseFrame(CloseCode::PolicyViolation, "unread"), QByteArray::fromHex("880803f0") + "unread");
    // A 200-byte reason is cut so the payload is 125 bytes, the most a control frame may carry: 2
    // code bytes and 123 reason bytes.
    EXPECT_EQ(CloseFrame(CloseCode::Normal, QByteArray(200, 'r')).size(), 2 + 125);
    EXPECT_EQ(PongFrame("p"), QByteArray::fromHex("8a0170"));
}

TEST(Utf8Test, OnlyWellFormedUtf8)
{
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xea\xb2\x80\xec\x83\x89", true},      // Hangul
        {"\xf0\x9f\x98\x80", true},              // outside the basic plane
        {"\xf4\x8f\xbf\xbf", true},              // U+10FFFF
        {"\xc0\x80", false},                     // overlong NUL
        {"\xe0\x80\x80", false},                 // overlong
        {"\xed\xa0\x80", false},                 // a surrogate
        {"\xf4\x90\x80\x80", false},             // past U+10FFFF
        {"\xea\xb2", false},                     // cut short
        {"\x80", false},                         // a lone continuation byte
        {"\xea\x41\x80", false},                 // a continuation byte missing
    };
    for (const auto& c : cases) {
        // Failures print the bytes in hex, since most cases are not printable.
        EXPECT_EQ(IsUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
    }
}

} // namespace
} // namespace velkan::web
