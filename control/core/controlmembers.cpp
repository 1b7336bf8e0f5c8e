/*
 * Turns one automation call into an action on the control. CallMember finds the member by dispatch
 * identifier in the fact table, checks the call kind and the argument count, and turns every
 * argument into text and then CP949 before ControlActions is reached. A property write stores that
 * text, a read returns the stored CP949 value as UTF-16, and a method is dispatched by identifier.
 * Name lookups go through SameName, which ignores only ASCII case.
 */
#include "control/core/controlmembers.h"

#include "control/core/automationstrings.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace velkan::core {

namespace {

// Only A to Z fold, so any other character, non-ASCII letters included, must match exactly.
char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(const char* fact, std::u16string_view name)
{
    const std::string_view known(fact);
    // The length test must come first: three-iterator std::equal reads name only as far as known's
    // length. For example, "SEARCH" against "search" has equal lengths and each letter folds to
    // match, so it is true.
    return known.size() == name.size() &&
           std::equal(known.begin(), known.end(), name.begin(), [](char a, char16_t b) {
               // The cast through unsigned char stops a byte above 0x7F from sign-extending into a
               // large code unit before the comparison.
               return FoldAscii(static_cast<char16_t>(static_cast<unsigned char>(a))) == FoldAscii(b);
           });
}

std::size_t ParameterCount(const facts::MemberFact& member)
{
    // This counts the non-null slots, so VelkanSearch gives 1, StopSearch 0 and Connect 2;
    // FindParameter relies on the named slots coming before the null ones.
    const auto named = [](const char* parameter) { return parameter != nullptr; };
    return static_cast<std::size_t>(std::ranges::count_if(member.parameters, named));
}

} // namespace

const facts::MemberFact* FindMember(std::int32_t dispid)
{
    const auto found = std::ranges::find(facts::kDispatchMembers, dispid, &facts::MemberFact::dispid);
    return found != std::end(facts::kDispatchMembers) ? &*found : nullptr;
}

const facts::MemberFact* FindMember(std::u16string_view name)
{
    const auto found = std::ranges::find_if(
        facts::kDispatchMembers, [&](const facts::MemberFact& member) { return SameName(member.name, name); });
    return found != std::end(facts::kDispatchMembers) ? &*found : nullptr;
}

std::optional<std::int32_t> FindParameter(const facts::MemberFact& member, std::u16string_view name)
{
    // The position is zero-based: "TEXT" on VelkanSearch gives 0.
    for (std::size_t i = 0; i < ParameterCount(member); ++i) {
        if (SameName(member.parameters[i], name)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

CallOutcome CallMember(ControlActions& control, std::int32_t dispid, std::uint16_t flags,
                       std::span<const AutomationValue> arguments)
{
    const facts::MemberFact* member = FindMember(dispid);
    if (member == nullptr) {
        return {CallError::MemberNotFound};
    }
    if (member->isProperty) {
        // A put bit wins over any get or method bit set in the same flags.
        if ((flags & kCallPropertyPut) != 0) {
            if (arguments.size() != 1) {
                return {CallError::BadParamCount};
            }
            const std::optional<std::u16string> text = AutomationText(arguments[0]);
            // A null or a non-finite double ends the call here, and the stored value is left
            // unchanged.
            if (!text) {
                return {CallError::TypeMismatch};
            }
            control.SetProperty(dispid, AutomationToCp949(*text));
            return {};
        }
        // Script engines read a property with the method flag set as well.
        if ((flags & (kCallPropertyGet | kCallMethod)) == 0) {
            // A property reached with no get, method or put bit is reported as not found rather
            // than as a bad call.
            return {CallError::MemberNotFound};
        }
        if (!arguments.empty()) {
            return {CallError::BadParamCount};
        }
        return {CallError::None, Cp949ToAutomation(control.Property(dispid))};
    }

    if ((flags & kCallMethod) == 0) {
        return {CallError::MemberNotFound};
    }
    // The count is checked before any conversion; VelkanSearch needs exactly one argument, and the
    // other methods need none.
    if (arguments.size() != ParameterCount(*member)) {
        return {CallError::BadParamCount};
    }
    // Every parameter is a string: each argument becomes one before any member runs.
    std::vector<std::string> texts;
    for (const AutomationValue& argument : arguments) {
        const std::optional<std::u16string> text = AutomationText(argument);
        // Conversion stops at the first failing argument, so no member runs with only part of its
        // arguments.
        if (!text) {
            return {CallError::TypeMismatch};
        }
        texts.push_back(AutomationToCp949(*text));
    }
    switch (dispid) {
    case facts::kDispidVelkanSearch:
        // texts[0] exists here because the count check required one argument for this member.
        control.VelkanSearch(texts[0]);
        break;
    case facts::kDispidStopSearch:
        control.StopSearch();
        break;
    case facts::kDispidAboutBox:
        control.AboutBox();
        break;
    default:
        // This is reached only by a method in the table that has no case above.
        return {CallError::MemberNotFound};
    }
    return {};
}

} // namespace velkan::core
