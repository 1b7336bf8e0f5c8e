#pragma once

#include "tools/velkan-localnet/sharedfile.h"

#include <vector>

namespace velkan::bench {

// Shares whose rows fill the list in the shapes the memory and click figures are given for.
enum class RowShape { TwoRowsPerFile = 0, TwentyPerFolder = 1, KoreanPaths = 2 };

// How many files a peer shares: ten thousand, or half as many with Korean paths, whose replies
// would otherwise outgrow the panel's input budget when many arrive at once.
int FilesPerPeer(RowShape shape);

// A peer's files: 40-byte paths, each in a folder of its own or twenty to a folder; or Korean
// paths of 120 bytes on average, twenty to a folder.
std::vector<localnet::SharedFile> ShapedFiles(RowShape shape, int peer);

// Peers enough for a little more than a full list: the list ends at its limit.
int PeersForFullList(RowShape shape);

// Zero-padded to digits.
std::string Padded(int value, int digits);

} // namespace velkan::bench
