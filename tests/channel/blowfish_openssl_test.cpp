/*
 * Checks the BlowFish class against OpenSSL's Blowfish over 200 rounds. Each round uses a random
 * key of 1 to 80 bytes and a random plaintext of 0 to 312 bytes in whole 8-byte blocks, drawn from
 * a fixed seed so every run sees the same cases. OpenSSL uses the other half order, so the
 * plaintext is half-swapped before OpenSSL's ECB encryption and the result is swapped back for
 * comparison.
 */
#include "channel/blowfish.h"
#include "tests/channel/blowfishblocks.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <random>

using velkan::channel::BlowFish;
using velkan::test::Encrypt;
using velkan::test::KeyText;
using velkan::test::SwapHalves;

namespace {

TEST(BlowFish, AgreesWithOpenSslOnRandomKeysAndBuffers)
{
    std::mt19937 random(20261210);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> key(1 + random() % 80);
        // Zero blocks can come up, so an empty buffer is compared too.
        std::vector<std::uint8_t> plain(8 * (random() % 40));
        for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
        for (auto& byte : plain) byte = static_cast<std::uint8_t>(random());

        BlowFish ours;
        ASSERT_TRUE(ours.Initialize(KeyText(key)));
        BF_KEY theirs;
        // OpenSSL, like our schedule, reads at most 72 key bytes.
        BF_set_key(&theirs, static_cast<int>(key.size()), key.data());
        std::vector<std::uint8_t> expected = SwapHalves(plain);
        // OpenSSL encrypts each 8-byte block in place, one at a time.
        for (std::size_t at = 0; at < expected.size(); at += 8) {
            BF_ecb_encrypt(expected.data() + at, expected.data() + at, &theirs, BF_ENCRYPT);
        }
        EXPECT_EQ(Encrypt(ours, plain), SwapHalves(expected)) << "round " << round;
    }
}

} // namespace
