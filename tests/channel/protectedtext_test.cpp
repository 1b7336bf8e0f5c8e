/*
 * Tests the encrypted text path of the channel. EncryptToBase64 and DecryptFromBase64 run through
 * a BlowFish cipher keyed with kWireKey. Line breaks in request text are flattened to <br>.
 * SendLine writes the encrypted body and CRLF to a real loopback socket and adds the byte count to
 * a running total. The fixture keys the cipher in SetUp, so every test starts from the same key.
 */
#include "channel/base64codec.h"
#include "channel/blowfish.h"
#include "channel/protectedtext.h"
#include "channel/sendline.h"
#include "channel/wirekey.h"

#include "tests/channel/loopbacksockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace velkan::channel;
using velkan::test::LoopbackPair;

namespace {

class ProtectedText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cipher.Initialize(velkan::channel::kWireKey)); }
    BlowFish m_cipher;
};

TEST_F(ProtectedText, RoundTripsUpToTheFirstZeroByte)
{
    for (const std::string& plain : {std::string("a"), std::string("/slst 123|"),
                                    std::string("exactly8"), std::string("\xC7\xD1\xB1\xDB"),
                                    std::string("cut\0here", 8)}) {
        const std::string body = EncryptToBase64(m_cipher, plain);
        // The body is the padded cipher text in base64 without padding characters; 8 padded bytes
        // give (64 + 5) / 6 = 11, the length checked for an eight-character request below.
        EXPECT_EQ(body.size(), (BlowFish::PaddedLength(plain.size()) * 8 + 5) / 6);
        // Decryption stops at the first zero byte, so the last case returns "cut"; for strings
        // without a zero, find gives npos and substr keeps the whole string.
        EXPECT_EQ(DecryptFromBase64(m_cipher, body), plain.substr(0, plain.find('\0')));
    }
}

TEST_F(ProtectedText, DecryptFailsOnTextThatIsNotBase64OrEmpty)
{
    EXPECT_FALSE(DecryptFromBase64(m_cipher, ""));
    EXPECT_FALSE(DecryptFromBase64(m_cipher, "===="));
    EXPECT_FALSE(DecryptFromBase64(m_cipher, "abc\ndef"));
}

TEST_F(ProtectedText, RequestLinesAreFlattened)
{
    EXPECT_EQ(FlattenRequestText("a\r\nb"), "a<br>b");
    // The expected values fit carriage returns being dropped and each line feed becoming <br>:
    // these four characters give two breaks, and "\r\r" alone leaves nothing to send below.
    EXPECT_EQ(FlattenRequestText("\r\r\n\n"), "<br><br>");
    EXPECT_EQ(RequestLineBody(m_cipher, "a\r\nb"), EncryptToBase64(m_cipher, "a<br>b"));
    EXPECT_EQ(RequestLineBody(m_cipher, "12345678").size(), 11U);
    EXPECT_EQ(RequestLineBody(m_cipher, "").size(), 0U);
}

TEST_F(ProtectedText, SendLinePutsBodyAndTerminatorOnTheWire)
{
    LoopbackPair pair;
    // bytesSent starts at 5 to show that SendLine adds to the total rather than overwriting it.
    std::int32_t bytesSent = 5;
    const std::ptrdiff_t sent = SendLine(pair.client, m_cipher, "/find 1|a\nb|user", bytesSent);
    const std::string expected = RequestLineBody(m_cipher, "/find 1|a<br>b|user") + "\r\n";
    EXPECT_EQ(sent, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(bytesSent, 5 + static_cast<std::int32_t>(expected.size()));
    // ReadAll half-closes the client first, so everything SendLine wrote is read back in full.
    EXPECT_EQ(pair.ReadAll(), expected);
}

TEST_F(ProtectedText, SendLineSendsNothingForAnEmptyText)
{
    LoopbackPair pair;
    std::int32_t bytesSent = 0;
    EXPECT_EQ(SendLine(pair.client, m_cipher, "", bytesSent), 0);
    EXPECT_EQ(SendLine(pair.client, m_cipher, "\r\r", bytesSent), 0);
    // Nothing was sent, so the running total is untouched.
    EXPECT_EQ(bytesSent, 0);
    EXPECT_EQ(pair.ReadAll(), "");
}

TEST_F(ProtectedText, SendLineOnAClosedConnectionFailsWithoutKillingTheProcess)
{
    LoopbackPair pair;
    pair.CloseServer();
    std::int32_t bytesSent = 0;
    // The first send may still be accepted; the peer's reset makes a later one fail with
    // EPIPE (or its Winsock twin), which must not turn into a SIGPIPE.
    for (int attempt = 0; attempt < 50 && SendLine(pair.client, m_cipher, "x", bytesSent) > 0; ++attempt) {
        // The short sleep gives the reset from the closed server time to arrive; the 50 attempts
        // bound the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    // -1 is SendLine's failure result, and reaching this check at all means no signal ended the
    // process.
    EXPECT_EQ(SendLine(pair.client, m_cipher, "x", bytesSent), -1);
}

} // namespace
