#pragma once

// The control's automation members: what each of the five properties and three methods does
// with the arguments a call brings, whichever system's Invoke received it.

#include "control/core/automationvalue.h"
#include "velkanfilesearch/controlfacts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velkan::core {

// What a member does on the control; property values are CP949.
class ControlActions {
public:
    virtual ~ControlActions() = default;
    [[nodiscard]] virtual std::string Property(std::int32_t dispid) const = 0;
    virtual void SetProperty(std::int32_t dispid, std::string value) = 0;
    virtual void VelkanSearch(const std::string& text) = 0;
    virtual void StopSearch() = 0;
    virtual void AboutBox() = 0;
};

// Automation's call kinds, as Invoke's flags carry them.
inline constexpr std::uint16_t kCallMethod = 0x1;
inline constexpr std::uint16_t kCallPropertyGet = 0x2;
inline constexpr std::uint16_t kCallPropertyPut = 0x4;

enum class CallError { None, MemberNotFound, BadParamCount, TypeMismatch };

struct CallOutcome {
    CallError error = CallError::None;
    // A property's value when one was read; a method and a write give nothing.
    std::optional<std::u16string> value;
};

// Arguments in the order the member declares them.
CallOutcome CallMember(ControlActions& control, std::int32_t dispid, std::uint16_t flags,
                       std::span<const AutomationValue> arguments);

// The dispatch interface's member with this identifier or this name (automation names ignore
// ASCII case), or null.
const facts::MemberFact* FindMember(std::int32_t dispid);
const facts::MemberFact* FindMember(std::u16string_view name);
// The position of the member's parameter with this name, or nothing.
std::optional<std::int32_t> FindParameter(const facts::MemberFact& member, std::u16string_view name);

} // namespace velkan::core
