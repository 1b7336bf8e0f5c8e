#pragma once

#include "ui/searchpanel.h"

#include <memory>

namespace velkan::bench {

// The rows a click is measured on: the generated shares of the other search benchmarks (paths
// of about 29 bytes, a few files a folder), or 40-byte paths twenty files a folder.
enum class ClickShape { GeneratedShares = 0, FortyBytePaths = 1 };

// A shown panel whose list was filled through the reply handler up to rows (its row limit).
std::unique_ptr<ui::SearchPanel> FilledPanel(ClickShape shape, int rows);

} // namespace velkan::bench
