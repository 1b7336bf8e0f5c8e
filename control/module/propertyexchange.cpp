/*
 * Adapts a host's property bag to the control's property exchange. Reads turn the bag's automation
 * strings into CP949, writes turn CP949 back, and only the first failed write's result is kept.
 */
#include "control/module/propertyexchange.h"

#include "control/core/automationstrings.h"

namespace velkan::control {

std::optional<std::string> PropertyExchange::Read(std::u16string_view name)
{
    com::Bstr read;
    if (com::Failed(m_bag.Read(std::u16string(name), &read))) {
        return std::nullopt;
    }
    return core::AutomationToCp949(read);
}

void PropertyExchange::Write(std::u16string_view name, const std::string& value)
{
    const com::HRESULT result = m_bag.Write(std::u16string(name), core::Cp949ToAutomation(value));
    if (com::Failed(result) && com::Succeeded(m_result)) {
        m_result = result;
    }
}

} // namespace velkan::control
