#pragma once

#include "control/core/controlproperties.h"
#include "velkanfilesearch/velkancom.h"

namespace velkan::control {

// A host's property bag as the control's properties are exchanged with it.
class PropertyExchange final : public core::PropertyExchanger {
public:
    PropertyExchange(com::IPropertyBag& bag, bool loading) : m_bag(bag), m_loading(loading) {}

    [[nodiscard]] bool IsLoading() const override { return m_loading; }
    std::optional<std::string> Read(std::u16string_view name) override;
    void Write(std::u16string_view name, const std::string& value) override;
    // The first failure of a write, S_OK when none failed.
    [[nodiscard]] com::HRESULT Result() const { return m_result; }

private:
    com::IPropertyBag& m_bag;
    bool m_loading;
    com::HRESULT m_result = com::S_OK;
};

} // namespace velkan::control
