// The control's automation: type information from the registered library, names, Invoke, and
// the members' work.

#include "windows/control/filesearchcontrol.h"

#include "windows/control/bstrtext.h"
#include "windows/control/guidfacts.h"
#include "windows/control/thismodule.h"
#include "windows/control/variantvalue.h"
#include "windows/panel/aboutbox.h"
#include "windows/panel/searchpanelwindow.h"

#include <vector>

namespace velkan::windows {

namespace {

// The registered library's description of one of its types; automation finds type
// information only through the registry, so without registration there is none, though every
// member still works.
HRESULT RegisteredTypeInfo(const facts::GuidFields& type, ITypeInfo** info)
{
    ITypeLib* library = nullptr;
    HRESULT result = LoadRegTypeLib(ToGuid(facts::kTypeLibrary), facts::kLibraryMajorVersion,
                                    facts::kLibraryMinorVersion, facts::kLibraryLocale, &library);
    if (FAILED(result)) {
        return result;
    }
    result = library->GetTypeInfoOfGuid(ToGuid(type), info);
    library->Release();
    return result;
}

} // namespace

// The count is 1 even when the library is not registered; GetTypeInfo then fails with the
// registry's error.
STDMETHODIMP FileSearchControl::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    // The description is looked up once and cached in m_typeInfo. A failed lookup caches nothing,
    // so a later call tries the registry again. Each caller gets its own reference.
    if (m_typeInfo == nullptr) {
        const HRESULT result = RegisteredTypeInfo(facts::kDispatchInterface, &m_typeInfo);
        if (FAILED(result)) {
            return result;
        }
    }
    m_typeInfo->AddRef();
    *info = m_typeInfo;
    return S_OK;
}

// Nothing is cached here, so each call loads the library again.
STDMETHODIMP FileSearchControl::GetClassInfo(ITypeInfo** info)
{
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    return RegisteredTypeInfo(facts::kControlClass, info);
}

// Only the default source interface is answered: the event interface, which is also the only one
// FindConnectionPoint accepts.
STDMETHODIMP FileSearchControl::GetGUID(DWORD kind, GUID* guid)
{
    if (guid == nullptr) {
        return E_POINTER;
    }
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = ToGuid(facts::kEventInterface);
    return S_OK;
}

// Every slot in ids is filled even when a name is unknown. For example, a known member with an
// unknown second name gives {dispid, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME. If the member itself
// is unknown, every parameter is unknown too.
STDMETHODIMP FileSearchControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    if (count == 0) {
        return E_INVALIDARG;
    }
    // OLECHAR is a 16-bit wchar_t on Windows, so each name can be viewed as char16_t without
    // copying.
    const auto name = [&](UINT i) { return std::u16string_view(reinterpret_cast<const char16_t*>(names[i])); };
    // The first name is the member's, the others its parameters'.
    const facts::MemberFact* member = core::FindMember(name(0));
    HRESULT result = S_OK;
    ids[0] = member != nullptr ? member->dispid : DISPID_UNKNOWN;
    for (UINT i = 1; i < count; ++i) {
        const std::optional<std::int32_t> parameter =
            member != nullptr ? core::FindParameter(*member, name(i)) : std::nullopt;
        ids[i] = parameter.value_or(DISPID_UNKNOWN);
    }
    for (UINT i = 0; i < count; ++i) {
        if (ids[i] == DISPID_UNKNOWN) {
            result = DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

STDMETHODIMP FileSearchControl::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters,
                                       VARIANT* result, EXCEPINFO*, UINT*)
{
    // Dispatch calls must pass IID_NULL here; any other value is refused before the arguments are
    // looked at.
    if (!IsEqualIID(iid, IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (parameters == nullptr) {
        return E_POINTER;
    }
    // The one named argument automation passes is the value of a property write.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // For example, a get carrying one named argument is refused, while a put whose single named
    // argument is DISPID_PROPERTYPUT passes.
    if (parameters->cNamedArgs > (put ? 1U : 0U) ||
        (parameters->cNamedArgs == 1 && parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
        return DISP_E_NONAMEDARGS;
    }
    std::vector<core::AutomationValue> arguments;
    // Automation stores arguments last-first in rgvarg, so walking from the end puts them in call
    // order. For a put, the value (rgvarg[0]) ends up last.
    for (UINT i = parameters->cArgs; i > 0; --i) {
        arguments.push_back(ToAutomationValue(parameters->rgvarg[i - 1]));
    }
    // Only the method and get bits pass through; both put kinds collapse into
    // core::kCallPropertyPut.
    std::uint16_t callFlags = flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    if (put) {
        callFlags |= core::kCallPropertyPut;
    }
    core::CallOutcome outcome = core::CallMember(*this, member, callFlags, arguments);
    switch (outcome.error) {
    case core::CallError::None:
        break;
    case core::CallError::MemberNotFound:
        return DISP_E_MEMBERNOTFOUND;
    case core::CallError::BadParamCount:
        return DISP_E_BADPARAMCOUNT;
    case core::CallError::TypeMismatch:
        return DISP_E_TYPEMISMATCH;
    }
    // Results are returned only as BSTRs. A get or method that gives no value leaves result
    // VT_EMPTY, and a put leaves result untouched.
    if (result != nullptr && outcome.value) {
        VariantInit(result);
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = NewBstr(*outcome.value);
        // The member has already run; only its result is lost, and the variant is left empty.
        if (V_BSTR(result) == nullptr) {
            V_VT(result) = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
    } else if (result != nullptr && !put) {
        VariantInit(result);
    }
    return S_OK;
}

std::string FileSearchControl::Property(std::int32_t dispid) const
{
    return m_properties.Get(dispid);
}

void FileSearchControl::SetProperty(std::int32_t dispid, std::string value)
{
    m_properties.Set(dispid, std::move(value));
}

// This does nothing until a panel exists, and nothing in design mode, which m_designMode takes
// from the container's ambient user mode or from SetDesignMode.
void FileSearchControl::VelkanSearch(const std::string& text)
{
    if (m_panel && !m_designMode) {
        m_panel->Engine().StartSearch(text);
    }
}

// Unlike VelkanSearch, this also cancels in design mode, as long as a panel exists.
void FileSearchControl::StopSearch()
{
    if (m_panel) {
        m_panel->Engine().OnCancel();
    }
}

// Without a panel, the box is shown with no owner window.
void FileSearchControl::AboutBox()
{
    ShowAboutBox(ThisModule(), m_panel ? m_panel->Handle() : nullptr);
}

} // namespace velkan::windows
