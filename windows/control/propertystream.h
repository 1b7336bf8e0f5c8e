#pragma once

// The control's properties as a stream holds them: the names and values the exchange writes,
// in the order it writes them. A count, then for each pair the name's length and its UTF-16
// units, the value's length and its CP949 bytes; every length a little-endian 32-bit number.

#include "control/core/controlproperties.h"

#include <objidl.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velkan::windows {

// Collects what a save writes.
class PropertyStreamWriter final : public core::PropertyExchanger {
public:
    [[nodiscard]] bool IsLoading() const override { return false; }
    std::optional<std::string> Read(std::u16string_view) override { return std::nullopt; }
    void Write(std::u16string_view name, const std::string& value) override;

    [[nodiscard]] std::vector<unsigned char> Bytes() const;

private:
    std::vector<std::pair<std::u16string, std::string>> m_pairs;
};

// Gives a load what a stream held.
class PropertyStreamReader final : public core::PropertyExchanger {
public:
    // Fails for a stream that ends early or claims more than a control ever writes.
    HRESULT ReadFrom(IStream& stream);

    [[nodiscard]] bool IsLoading() const override { return true; }
    std::optional<std::string> Read(std::u16string_view name) override;
    void Write(std::u16string_view, const std::string&) override {}

private:
    std::map<std::u16string, std::string, std::less<>> m_values;
};

} // namespace velkan::windows
