#pragma once

// The control's persistent state: the five string properties, whether they changed since the
// host last loaded or saved them, and the size the host gave it, with the exchange that reads
// or writes them all through a host's property bag.

#include "search/startupconfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkan::core {

// A size in HIMETRIC (hundredths of a millimetre), always positive on both axes and within a
// 32-bit integer: containers size the control from it, and a zero, negative or overflowing size
// would make it vanish or misbehave there.
struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// Pixels at 96 per inch as a recorded extent; nothing for an axis below 1 pixel or too large.
std::optional<Extent> HimetricExtent(int widthPixels, int heightPixels);
// A stored extent: both texts plain decimal digits (no sign, no spaces) naming 1 to
// 2147483647; nothing for anything else, either text missing included.
std::optional<Extent> ParseExtent(std::optional<std::string_view> x, std::optional<std::string_view> y);
// The panel's template, 364 x 267 units of its 10-point font, in pixels of a font whose average
// character is charWidth wide and charHeight high.
std::optional<Extent> TemplateExtent(int charWidth, int charHeight);

// One host's property bag, a name at a time; values are CP949.
class PropertyExchanger {
public:
    virtual ~PropertyExchanger() = default;
    [[nodiscard]] virtual bool IsLoading() const = 0;
    // The bag's value, or nothing when it lacks name (never called when saving).
    virtual std::optional<std::string> Read(std::u16string_view name) = 0;
    // Never called when loading.
    virtual void Write(std::u16string_view name, const std::string& value) = 0;
};

class ControlProperties {
public:
    // The value of the property with this dispatch identifier; empty for another identifier.
    [[nodiscard]] std::string Get(std::int32_t dispid) const;
    // Replaces the value and marks the control modified, even when the value is the same.
    void Set(std::int32_t dispid, std::string value);

    // What the panel reads when its window is made; a form designer's panel starts no search.
    [[nodiscard]] search::StartupProperties Startup(bool designMode) const;

    [[nodiscard]] bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // The size the host last gave, by loading a stored set or by sizing the window.
    [[nodiscard]] std::optional<Extent> GivenExtent() const { return m_extent; }
    void SetExtent(Extent extent) { m_extent = extent; }

    // Reads or writes every persistent property. A save records the given extent, else
    // templateExtent, else none at all rather than an invalid one; a stored extent that is not
    // a valid one leaves the extent as it was. Loading leaves the control unmodified.
    void Exchange(PropertyExchanger& bag, std::optional<Extent> templateExtent);

private:
    template <class Self> static auto* Slot(Self& self, std::int32_t dispid);

    std::string m_param;
    std::string m_search;
    std::string m_banWord;
    std::string m_searchBanWord;
    std::string m_replaceParam;
    bool m_modified = false;
    std::optional<Extent> m_extent;
};

} // namespace velkan::core
