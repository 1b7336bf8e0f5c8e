/*
 * Converts pixel and dialog-unit sizes into HIMETRIC extents and holds the five string properties,
 * the modified flag and the given extent. Slot maps a dispatch identifier to its string for both
 * Get and Set. Startup copies values for the panel. Exchange loads or saves everything through a
 * property bag and picks the extent to record. Set raises the modified flag and loading clears it.
 */
#include "control/core/controlproperties.h"

#include "velkanfilesearch/controlfacts.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velkan::core {

namespace {

constexpr double kHimetricPerInch = 2540.0;
constexpr double kPixelsPerInch = 96.0;
constexpr int kTemplateWidthUnits = 364;
constexpr int kTemplateHeightUnits = 267;
// Version 1.0 as persistence records it: major in the high word.
constexpr int kPersistedVersion = (1 << 16) | 0;

std::optional<int> HimetricFromPixels(int pixels)
{
    // The product is computed in double, so a large pixel count cannot overflow int before the
    // range check. For example, 100 pixels gives 254000 / 96 = 2645.83, which rounds to 2646.
    const double himetric = std::round(pixels * kHimetricPerInch / kPixelsPerInch);
    if (pixels < 1 || himetric > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(himetric);
}

std::optional<int> ParseAxis(std::optional<std::string_view> text)
{
    // from_chars alone would take a leading '-' and stop quietly at trailing garbage.
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // "0" parses but fails value < 1, and "2147483648" fails with an out-of-range error.
    if (error != std::errc() || end != text->data() + text->size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<Extent> HimetricExtent(int widthPixels, int heightPixels)
{
    const std::optional<int> width = HimetricFromPixels(widthPixels);
    const std::optional<int> height = HimetricFromPixels(heightPixels);
    if (!width || !height) {
        return std::nullopt;
    }
    return Extent{*width, *height};
}

std::optional<Extent> ParseExtent(std::optional<std::string_view> x, std::optional<std::string_view> y)
{
    const std::optional<int> width = ParseAxis(x);
    const std::optional<int> height = ParseAxis(y);
    if (!width || !height) {
        return std::nullopt;
    }
    return Extent{*width, *height};
}

std::optional<Extent> TemplateExtent(int charWidth, int charHeight)
{
    // Dialog units: a quarter of the average character's width, an eighth of its height.
    return HimetricExtent(kTemplateWidthUnits * charWidth / 4, kTemplateHeightUnits * charHeight / 8);
}

// One template serves both the const Get and the mutable Set. The typed null lets every return
// statement deduce the same pointer type.
template <class Self> auto* ControlProperties::Slot(Self& self, std::int32_t dispid)
{
    using Pointer = decltype(&self.m_param);
    switch (dispid) {
    case facts::kDispidParam:
        return &self.m_param;
    case facts::kDispidSearch:
        return &self.m_search;
    case facts::kDispidBanWord:
        return &self.m_banWord;
    case facts::kDispidSearchBanWord:
        return &self.m_searchBanWord;
    case facts::kDispidReplaceParam:
        return &self.m_replaceParam;
    default:
        return static_cast<Pointer>(nullptr);
    }
}

std::string ControlProperties::Get(std::int32_t dispid) const
{
    const std::string* slot = Slot(*this, dispid);
    return slot != nullptr ? *slot : std::string();
}

void ControlProperties::Set(std::int32_t dispid, std::string value)
{
    // An unknown identifier changes nothing and leaves the modified flag as it was.
    if (std::string* slot = Slot(*this, dispid)) {
        // A panel already made read the properties once, when its window was made; it is not told.
        *slot = std::move(value);
        m_modified = true;
    }
}

search::StartupProperties ControlProperties::Startup(bool designMode) const
{
    // banWord is not among the fields set here. In design mode search is handed over empty, while
    // the stored value itself is kept.
    return {.param = m_param,
            .search = designMode ? std::string() : m_search,
            .searchBanWord = m_searchBanWord,
            .replaceParam = m_replaceParam};
}

void ControlProperties::Exchange(PropertyExchanger& bag, std::optional<Extent> templateExtent)
{
    if (bag.IsLoading()) {
        // Both axes must parse, or the previous extent stays; both names are read either way.
        if (const std::optional<Extent> loaded = ParseExtent(bag.Read(u"_ExtentX"), bag.Read(u"_ExtentY"))) {
            m_extent = *loaded;
        }
        const auto load = [&](std::u16string_view name, std::string& value) {
            // A name missing from the bag keeps the current value, so a partial bag updates the
            // fields it has rather than clearing the others.
            if (std::optional<std::string> read = bag.Read(name)) {
                value = std::move(*read);
            }
        };
        load(u"param", m_param);
        load(u"search", m_search);
        load(u"banWord", m_banWord);
        load(u"bansearch", m_searchBanWord);
        load(u"replaceParam", m_replaceParam);
        m_modified = false;
        return;
    }
    // (1 << 16) | 0 is 65536, written as "65536".
    bag.Write(u"_Version", std::to_string(kPersistedVersion));
    // The given extent wins, then the template's; with neither, no extent names are written at
    // all.
    if (const std::optional<Extent> extent = m_extent ? m_extent : templateExtent) {
        bag.Write(u"_ExtentX", std::to_string(extent->width));
        bag.Write(u"_ExtentY", std::to_string(extent->height));
    }
    bag.Write(u"_StockProps", "0");
    bag.Write(u"param", m_param);
    bag.Write(u"search", m_search);
    bag.Write(u"banWord", m_banWord);
    // Pages have always named the SearchBanWord property "bansearch".
    bag.Write(u"bansearch", m_searchBanWord);
    bag.Write(u"replaceParam", m_replaceParam);
}

} // namespace velkan::core
