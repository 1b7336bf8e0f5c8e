#include "search/panelfacts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace velkan::search {

namespace {

// Fixed widths as negative numbers; the one positive entry is a share of the room left.
constexpr std::array<int, kResultColumnCount> kWidthEntries = {-80, 100, -80, -80, -50};
constexpr int kScrollBarRoom = 18 + 3;

} // namespace

std::array<int, kResultColumnCount> ResultColumnWidths(int listWidth)
{
    int room = listWidth - kScrollBarRoom;
    for (const int entry : kWidthEntries) {
        room += entry < 0 ? entry : 0;
    }
    std::array<int, kResultColumnCount> widths{};
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int entry = kWidthEntries[column];
        const int width = entry < 0 ? -entry : entry * room / 100;
        // The list takes a column's width as a 16-bit number.
        widths[column] = std::max(0, static_cast<int>(static_cast<std::int16_t>(width)));
    }
    return widths;
}

} // namespace velkan::search
