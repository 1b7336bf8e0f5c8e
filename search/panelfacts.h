#pragma once

#include "search/compareresults.h"
#include "search/searchview.h"

#include <array>
#include <cstdint>

// What every face of the panel draws alike, whatever toolkit draws it: the buttons' pictures and
// tooltips, the results list's columns and the panel's colours. Texts are UTF-8.
namespace velkan::search {

struct PanelButtonFacts {
    PanelButton button;
    int picture;         // at rest and under the mouse
    int disabledPicture; // the greyed form of the same
    const char* tooltip;
};

// In the order the panel sets them up: download, server information, stop, connect.
inline constexpr std::array<PanelButtonFacts, 4> kPanelButtons = {{
    {PanelButton::Download, 218, 211, "다운로드"},
    {PanelButton::ServerInfo, 214, 215, "서버정보"},
    {PanelButton::Stop, 202, 203, "검색중지"},
    {PanelButton::Connect, 204, 205, "서버연결"},
}};

// The server-information window's OK button, one picture for every state.
inline constexpr int kOkPicture = 219;
inline constexpr const char* kOkTooltip = "확인";
// Six gauges of 33 x 12 pixels side by side, five grey bars to five green ones.
inline constexpr int kSpeedGaugesPicture = 213;
// Eight folder pictures of 16 x 16 pixels side by side, ahead of the file-type icons.
inline constexpr int kFolderPictures = 220;

enum class ColumnAlignment { Left, Right, Centre };

struct ResultColumnFacts {
    const char* title;
    int width; // as the panel is first laid out
    ColumnAlignment alignment;
};

inline constexpr std::array<ResultColumnFacts, kResultColumnCount> kResultColumns = {{
    {"서버닉네임", 80, ColumnAlignment::Left},
    {"파일이름", 330, ColumnAlignment::Left},
    {"파일크기", 80, ColumnAlignment::Right},
    {"날짜", 80, ColumnAlignment::Centre},
    {"속도", 50, ColumnAlignment::Centre},
}};

// The columns' widths for a results list of listWidth pixels: the file name takes what the fixed
// columns and the vertical scroll bar leave, nothing when that is less than nothing.
std::array<int, kResultColumnCount> ResultColumnWidths(int listWidth);

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The ground of the panel and of all its controls, whatever the system's colours are.
inline constexpr Rgb kPanelGround{255, 255, 255};
// The progress and found-count texts, and the server-information window's values.
inline constexpr Rgb kValueColour{150, 52, 100};
// The identity label: practically invisible on the white ground.
inline constexpr Rgb kIdentityColour{254, 254, 254};
// The band behind every odd row of the results list.
inline constexpr Rgb kOddRowColour{244, 240, 240};
// Pixels of this colour in a button's picture let the ground show through.
inline constexpr Rgb kPictureTransparent{255, 0, 255};

} // namespace velkan::search
