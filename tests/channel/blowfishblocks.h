#pragma once

#include "channel/blowfish.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Blocks through the cipher the way the published vectors and other implementations take them.
namespace velkan::test {

// Reverses the bytes of each 32-bit half: the published vectors' order to ours and back.
inline std::vector<std::uint8_t> SwapHalves(std::vector<std::uint8_t> block)
{
    for (std::size_t at = 0; at + 4 <= block.size(); at += 4) {
        std::reverse(block.begin() + static_cast<long>(at), block.begin() + static_cast<long>(at) + 4);
    }
    return block;
}

inline std::string KeyText(const std::vector<std::uint8_t>& key)
{
    return {key.begin(), key.end()};
}

inline std::vector<std::uint8_t> Encrypt(channel::BlowFish& cipher, const std::vector<std::uint8_t>& plain)
{
    std::vector<std::uint8_t> out(channel::BlowFish::PaddedLength(plain.size()) + 1, 0xEE);
    out.resize(cipher.EncryptBuffer(plain.data(), out.data(), plain.size()));
    return out;
}

} // namespace velkan::test
