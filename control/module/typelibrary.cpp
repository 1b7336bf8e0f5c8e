/*
 * Describes the control's type library in memory and answers lookups in it. MakeLibrary builds the
 * description from the facts tables: a hidden dispatch interface, an event interface and a
 * creatable control class. VelkanTypeLibrary builds it once on first use and returns that same
 * instance to FindType, FindDispatchMember, the version key and the registry check. TypeInfo
 * objects keep a reference to a type inside it, which stays valid because the library is a
 * function-local static. Member and parameter names compare case-insensitively for ASCII letters
 * only.
 */
#include "control/module/typelibrary.h"

#include "control/module/moduleobjects.h"
#include "velkanfilesearch/singleinterfaceobject.h"
#include "control/registry/registryfile.h"

#include <algorithm>

namespace velkan::control {

using com::MemberDescription;

// The one interface identifier TypeInfo's Answers accepts.
const Guid IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

static_assert(facts::kDispidAboutBox == com::DISPID_ABOUTBOX);

// The facts' texts are ASCII.
std::u16string Widen(const char* text)
{
    // Each byte becomes one UTF-16 unit, which gives the right character only for ASCII text.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// A null entry in a fact's parameter array is skipped. For example, {"a", nullptr} gives one
// parameter, and its position in the list is the parameter's DISPID in GetIDsOfNames.
template <std::size_t N> std::vector<MemberDescription> Members(const facts::MemberFact (&table)[N])
{
    std::vector<MemberDescription> members;
    for (const facts::MemberFact& fact : table) {
        std::vector<std::u16string> parameters;
        for (const char* parameter : fact.parameters) {
            if (parameter != nullptr) {
                parameters.push_back(Widen(parameter));
            }
        }
        members.push_back({Widen(fact.name), fact.dispid,
                           fact.isProperty ? MemberDescription::Kind::Property : MemberDescription::Kind::Method,
                           std::move(parameters)});
    }
    return members;
}

TypeLibraryDescription MakeLibrary()
{
    TypeLibraryDescription library;
    library.libid = LIBID_VELKANFILESEARCHLib;
    library.name = Widen(facts::kLibraryName);
    library.majorVersion = facts::kLibraryMajorVersion;
    library.minorVersion = facts::kLibraryMinorVersion;
    library.locale = facts::kLibraryLocale;
    library.helpString = Widen(facts::kLibraryHelp);

    TypeDescription dispatch;
    dispatch.guid = DIID__DVelkanFileSearch;
    dispatch.name = Widen(facts::kDispatchName);
    dispatch.helpString = Widen(facts::kDispatchHelp);
    // The dispatch interface is marked hidden; the event interface keeps the default.
    dispatch.hidden = true;
    dispatch.members = Members(facts::kDispatchMembers);

    TypeDescription events;
    events.guid = DIID__DVelkanFileSearchEvents;
    events.name = Widen(facts::kEventName);
    events.helpString = Widen(facts::kEventHelp);
    events.members = Members(facts::kEventMembers);

    TypeDescription coclass;
    coclass.guid = CLSID_VelkanFileSearch;
    coclass.name = Widen(facts::kClassName);
    coclass.helpString = Widen(facts::kClassHelp);
    coclass.kind = TypeDescription::Kind::Class;
    coclass.creatable = true;
    coclass.control = true;
    coclass.interfaces = {
        {DIID__DVelkanFileSearch, true, false},
        {DIID__DVelkanFileSearchEvents, true, true},
    };

    // Order matters only to lookups by position; FindType searches by guid, so any order finds
    // each type.
    library.types = {std::move(dispatch), std::move(events), std::move(coclass)};
    return library;
}

char16_t Lower(char16_t c)
{
    // Folds only A to Z; every other unit, including non-ASCII letters, compares as it is.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

class TypeInfo final : public com::SingleInterfaceObject<com::ITypeInfo>, private ModuleObject {
public:
    // Holds a reference, not a copy: the type must outlive the object, which holds for types taken
    // from VelkanTypeLibrary.
    explicit TypeInfo(const TypeDescription& type) : m_type(type) {}


    const Guid& TypeGuid() const override { return m_type.guid; }
    std::u16string Name() const override { return m_type.name; }
    std::u16string HelpString() const override { return m_type.helpString; }
    const std::vector<MemberDescription>& Members() const override { return m_type.members; }

private:
    // A private destructor keeps the object off the stack and out of outside deletes.
    ~TypeInfo() override = default;
    bool Answers(const Guid& iid) const override { return iid == IID_ITypeInfo; }

    const TypeDescription& m_type;
};

} // namespace

bool SameAutomationName(std::u16string_view a, std::u16string_view b)
{
    // Lengths must match first; then "VelkanSearch" and "VELKANSEARCH" compare equal unit by unit
    // after folding.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

const TypeLibraryDescription& VelkanTypeLibrary()
{
    // Built on the first call only; C++ guarantees that this initialization runs once, even with
    // concurrent first calls.
    static const TypeLibraryDescription library = MakeLibrary();
    return library;
}

const TypeDescription* FindType(const Guid& guid)
{
    const auto& types = VelkanTypeLibrary().types;
    const auto found = std::find_if(types.begin(), types.end(), [&](const TypeDescription& type) { return type.guid == guid; });
    // The address points into the static library, so callers may keep it; null means no type has
    // that guid.
    return found != types.end() ? &*found : nullptr;
}

std::string TypeLibraryVersionKey()
{
    const TypeLibraryDescription& library = VelkanTypeLibrary();
    // For example, version 1 and 0 give "1.0", the last part of the TypeLib key.
    return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

bool IsTypeLibraryRegistered(const registry::RegistryFile& registry)
{
    // Only the key's existence is checked, not the values under it.
    return registry.KeyExists(registry::ClassesRootKey("TypeLib\\" + VelkanTypeLibrary().libid.ToString() +
                                                       "\\" + TypeLibraryVersionKey()));
}

com::ITypeInfo* CreateTypeInfo(const TypeDescription& type)
{
    return new TypeInfo(type);
}

const MemberDescription* FindDispatchMember(std::u16string_view name)
{
    // MakeLibrary always includes the dispatch interface, so FindType cannot return null here.
    const auto& members = FindType(DIID__DVelkanFileSearch)->members;
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const MemberDescription& member) { return SameAutomationName(member.name, name); });
    return found != members.end() ? &*found : nullptr;
}

// The first member with that dispatch identifier, or null.
const MemberDescription* FindDispatchMember(com::DISPID dispid)
{
    const auto& members = FindType(DIID__DVelkanFileSearch)->members;
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const MemberDescription& member) { return member.dispid == dispid; });
    return found != members.end() ? &*found : nullptr;
}

} // namespace velkan::control
