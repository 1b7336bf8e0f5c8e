// The control's automation: type information, names, Invoke, the five properties and the three
// methods.

#include "control/module/velkanfilesearchctrl.h"

#include "control/module/aboutdialog.h"
#include "control/registry/registrychain.h"
#include "ui/searchpanel.h"
#include "control/module/typelibrary.h"
#include "control/com/variantconvert.h"

#include <QApplication>

#include <algorithm>

namespace velkan::control {

using com::DISPID;
using com::S_OK;
using com::Variant;

namespace {

// An installed package's registry file, beside the module in its private folder.
constexpr std::string_view kInstalledRegistry = "registry.reg";

} // namespace

HRESULT CVelkanFileSearchCtrl::GetTypeInfoCount(std::uint32_t* count)
{
    if (count == nullptr) {
        return com::E_POINTER;
    }
    *count = 1;
    // Exactly one type information, so only index 0 is valid in GetTypeInfo.
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::GetTypeInfo(std::uint32_t index, std::uint32_t, com::ITypeInfo** info)
{
    if (info == nullptr) {
        return com::E_POINTER;
    }
    *info = nullptr;
    if (index != 0) {
        return com::DISP_E_BADINDEX;
    }
    // Automation finds type information through the registered library, so without it there
    // is none, though every member still works.
    const registry::RegistryChain registries = registry::RegistryChain::LoadDefault(kInstalledRegistry);
    if (std::ranges::none_of(registries.Files(), IsTypeLibraryRegistered)) {
        return com::TYPE_E_LIBNOTREGISTERED;
    }
    *info = CreateTypeInfo(*FindType(DIID__DVelkanFileSearch));
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::GetIDsOfNames(const std::u16string* names, std::uint32_t count, std::uint32_t,
                                             DISPID* ids)
{
    if (names == nullptr || ids == nullptr) {
        return com::E_POINTER;
    }
    if (count == 0) {
        return com::E_INVALIDARG;
    }
    // The first name is the member's, the others its parameters'.
    const com::MemberDescription* member = FindDispatchMember(names[0]);
    HRESULT result = S_OK;
    // An unknown member gets -1 and makes the whole call fail with DISP_E_UNKNOWNNAME.
    ids[0] = member != nullptr ? member->dispid : -1;
    if (member == nullptr) {
        result = com::DISP_E_UNKNOWNNAME;
    }
    // Every id is still filled, even after a failure. For example, for a member with parameters
    // {"a", "b"}, the names {member, "B", "x"} give {dispid, 1, -1} and DISP_E_UNKNOWNNAME.
    for (std::uint32_t i = 1; i < count; ++i) {
        ids[i] = -1;
        if (member != nullptr) {
            for (std::size_t p = 0; p < member->parameters.size(); ++p) {
                if (SameAutomationName(member->parameters[p], names[i])) {
                    // No break, so if two parameters share a name the later index wins.
                    ids[i] = static_cast<DISPID>(p);
                }
            }
        }
        if (ids[i] < 0) {
            result = com::DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

HRESULT CVelkanFileSearchCtrl::Invoke(DISPID member, std::uint32_t, std::uint16_t flags,
                                      const std::vector<Variant>& arguments, Variant* result)
{
    std::vector<core::AutomationValue> values;
    values.reserve(arguments.size());
    for (const Variant& argument : arguments) {
        values.push_back(com::ToAutomationValue(argument));
    }
    // Arguments are converted in the caller's order before the member is called; any CallError is
    // returned before the result is touched.
    core::CallOutcome outcome = core::CallMember(*this, member, flags, values);
    switch (outcome.error) {
    case core::CallError::None:
        break;
    case core::CallError::MemberNotFound:
        return com::DISP_E_MEMBERNOTFOUND;
    case core::CallError::BadParamCount:
        return com::DISP_E_BADPARAMCOUNT;
    case core::CallError::TypeMismatch:
        return com::DISP_E_TYPEMISMATCH;
    }
    // A read gives the value, a method nothing; a write leaves the result alone.
    if (result != nullptr && outcome.value) {
        *result = std::move(*outcome.value);
    } else if (result != nullptr && (flags & com::DISPATCH_PROPERTYPUT) == 0) {
        *result = std::monostate{};
    }
    return S_OK;
}

std::string CVelkanFileSearchCtrl::Property(DISPID dispid) const
{
    return m_properties.Get(dispid);
}

void CVelkanFileSearchCtrl::SetProperty(DISPID dispid, std::string value)
{
    m_properties.Set(dispid, std::move(value));
}

void CVelkanFileSearchCtrl::VelkanSearch(const std::string& text)
{
    // Ignored without a panel or in design mode; no error reaches the caller.
    if (m_panel && !m_designMode) {
        m_panel->Engine().StartSearch(text);
    }
}

void CVelkanFileSearchCtrl::StopSearch()
{
    // Unlike VelkanSearch, cancelling is allowed in design mode.
    if (m_panel) {
        m_panel->Engine().OnCancel();
    }
}

void CVelkanFileSearchCtrl::AboutBox()
{
    // A modal dialog needs a widget application; in a core-only application, AboutBox returns
    // without showing anything.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    AboutDialog dialog;
    dialog.exec();
}

} // namespace velkan::control
