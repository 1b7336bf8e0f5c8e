// The type library the module carries, read back through ITypeLib as containers and script hosts
// read it, against the facts the Linux type library is made from: the IDL is written by hand and
// must say the same.

#include "tests/windowsmodule/moduleundertest.h"
#include "velkanfilesearch/controlfacts.h"

#include <gtest/gtest.h>

#include <oleauto.h>
#include <windows.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

namespace facts = velkan::facts;

// Each byte becomes one wide character, so only ASCII names and help texts compare equal.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// The first three fields go in directly and the last eight bytes are copied.
GUID ToGuid(const facts::GuidFields& fields)
{
    GUID guid{fields.data1, fields.data2, fields.data3, {}};
    std::memcpy(guid.Data4, fields.data4, sizeof guid.Data4);
    return guid;
}

// Takes ownership of the BSTR: copies it by its length, then frees it; null gives an empty string.
std::wstring TakeString(BSTR text)
{
    std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

// A member as the library describes it, in the terms of the facts.
struct Member {
    std::wstring name;
    MEMBERID dispid;
    // True for a variable of the dispatch interface, false for a method.
    bool isProperty;
    // Argument names in order; properties have none.
    std::vector<std::wstring> parameters;
    bool operator==(const Member&) const = default;
};

// Google Test finds this through argument lookup and uses it to print a Member when a comparison
// fails; only the count of arguments is shown.
void PrintTo(const Member& member, std::ostream* out)
{
    *out << std::string(member.name.begin(), member.name.end()) << " (" << member.dispid
         << (member.isProperty ? ", property" : ", method") << ", " << member.parameters.size() << " arguments)";
}

// Turns the facts into Members in their order; null parameter slots are skipped, so only named
// parameters count.
std::vector<Member> Expected(std::span<const facts::MemberFact> members)
{
    std::vector<Member> expected;
    for (const facts::MemberFact& fact : members) {
        Member member{Widen(fact.name), fact.dispid, fact.isProperty, {}};
        for (const char* parameter : fact.parameters) {
            if (parameter != nullptr) {
                member.parameters.push_back(Widen(parameter));
            }
        }
        expected.push_back(member);
    }
    return expected;
}

class TypeLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // REGKIND_NONE reads the library from the module without registering it.
        ASSERT_EQ(LoadTypeLibEx(velkan::test::ModuleUnderTestPath().c_str(), REGKIND_NONE, &m_library), S_OK);
    }
    void TearDown() override
    {
        // Every type handed out by Type is released here, skipping nulls, and then the library.
        for (ITypeInfo* type : m_types) {
            if (type != nullptr) {
                type->Release();
            }
        }
        if (m_library != nullptr) {
            m_library->Release();
        }
    }

    // The library's type with that identifier; fails the test when there is none.
    ITypeInfo* Type(const facts::GuidFields& guid)
    {
        ITypeInfo* type = nullptr;
        EXPECT_EQ(m_library->GetTypeInfoOfGuid(ToGuid(guid), &type), S_OK);
        // Kept even when null, so the caller can check it and TearDown still sees every slot.
        m_types.push_back(type);
        return type;
    }

    static std::wstring Name(ITypeInfo* type, MEMBERID member, std::wstring* help = nullptr)
    {
        BSTR name = nullptr;
        BSTR helpString = nullptr;
        // MEMBERID_NIL asks for the type's own name and help rather than a member's.
        EXPECT_EQ(type->GetDocumentation(member, &name, &helpString, nullptr, nullptr), S_OK);
        if (help != nullptr) {
            *help = TakeString(helpString);
        } else {
            // The help string is freed even when the caller does not want it.
            SysFreeString(helpString);
        }
        return TakeString(name);
    }

    // Every member in the library's order: a dispatch interface's properties, then its methods.
    static std::vector<Member> Members(ITypeInfo* type)
    {
        TYPEATTR* attributes = nullptr;
        EXPECT_EQ(type->GetTypeAttr(&attributes), S_OK);
        std::vector<Member> members;
        // Properties come first, each required to be a BSTR.
        for (UINT i = 0; i < attributes->cVars; ++i) {
            VARDESC* variable = nullptr;
            EXPECT_EQ(type->GetVarDesc(i, &variable), S_OK);
            EXPECT_EQ(variable->elemdescVar.tdesc.vt, VT_BSTR) << "property " << i;
            members.push_back({Name(type, variable->memid), variable->memid, true, {}});
            type->ReleaseVarDesc(variable);
        }
        for (UINT i = 0; i < attributes->cFuncs; ++i) {
            FUNCDESC* function = nullptr;
            EXPECT_EQ(type->GetFuncDesc(i, &function), S_OK);
            // Methods return nothing and take only BSTR arguments.
            EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_VOID) << "method " << i;
            // One slot more than the arguments, since GetNames gives the member's name first;
            // count says how many slots were filled.
            std::vector<BSTR> names(static_cast<std::size_t>(function->cParams) + 1);
            UINT count = 0;
            EXPECT_EQ(type->GetNames(function->memid, names.data(), static_cast<UINT>(names.size()), &count), S_OK);
            Member member{TakeString(names[0]), function->memid, false, {}};
            for (UINT n = 1; n < count; ++n) {
                member.parameters.push_back(TakeString(names[n]));
            }
            for (SHORT p = 0; p < function->cParams; ++p) {
                EXPECT_EQ(function->lprgelemdescParam[p].tdesc.vt, VT_BSTR) << "argument " << p << " of method " << i;
            }
            members.push_back(member);
            type->ReleaseFuncDesc(function);
        }
        // Each descriptor and the attributes go back to the type that gave them.
        type->ReleaseTypeAttr(attributes);
        return members;
    }

    ITypeLib* m_library = nullptr;
    std::vector<ITypeInfo*> m_types;
};

TEST_F(TypeLibraryTest, LibraryNamesItselfAndHoldsThreeTypes)
{
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(m_library->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, ToGuid(facts::kTypeLibrary));
    EXPECT_EQ(attributes->wMajorVerNum, facts::kLibraryMajorVersion);
    EXPECT_EQ(attributes->wMinorVerNum, facts::kLibraryMinorVersion);
    EXPECT_EQ(attributes->lcid, facts::kLibraryLocale);
    // The library must match the pointer size of the test's own build.
    EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    m_library->ReleaseTLibAttr(attributes);

    BSTR name = nullptr;
    BSTR help = nullptr;
    // Index -1 documents the library itself.
    ASSERT_EQ(m_library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(TakeString(name), Widen(facts::kLibraryName));
    EXPECT_EQ(TakeString(help), Widen(facts::kLibraryHelp));
    // Exactly the dispatch interface, the event interface and the class.
    EXPECT_EQ(m_library->GetTypeInfoCount(), 3u);
}

TEST_F(TypeLibraryTest, TypesHaveTheirNamesKindsFlagsAndHelp)
{
    struct Case {
        const char* what;
        facts::GuidFields guid;
        const char* name;
        const char* help;
        TYPEKIND kind;
        WORD flags;
    };
    const Case cases[] = {
        {"dispatch interface", facts::kDispatchInterface, facts::kDispatchName, facts::kDispatchHelp, TKIND_DISPATCH,
         TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FHIDDEN},
        {"event interface", facts::kEventInterface, facts::kEventName, facts::kEventHelp, TKIND_DISPATCH,
         TYPEFLAG_FDISPATCHABLE},
        {"class", facts::kControlClass, facts::kClassName, facts::kClassHelp, TKIND_COCLASS,
         TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ITypeInfo* type = Type(c.guid);
        ASSERT_NE(type, nullptr);
        std::wstring help;
        EXPECT_EQ(Name(type, MEMBERID_NIL, &help), Widen(c.name));
        EXPECT_EQ(help, Widen(c.help));
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(type->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->typekind, c.kind);
        // Flags are compared whole, so an extra flag fails as surely as a missing one.
        EXPECT_EQ(attributes->wTypeFlags, c.flags);
        type->ReleaseTypeAttr(attributes);
    }
}

TEST_F(TypeLibraryTest, DispatchInterfacesHaveTheMembersOfTheFacts)
{
    ITypeInfo* dispatch = Type(facts::kDispatchInterface);
    ITypeInfo* events = Type(facts::kEventInterface);
    ASSERT_NE(dispatch, nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(Members(dispatch), Expected(facts::kDispatchMembers));
    EXPECT_EQ(Members(events), Expected(facts::kEventMembers));
}

TEST_F(TypeLibraryTest, ClassDefaultsToTheDispatchInterfaceAndSourcesTheEvents)
{
    ITypeInfo* coclass = Type(facts::kControlClass);
    ASSERT_NE(coclass, nullptr);
    struct Implemented {
        GUID iid;
        INT flags;
        bool operator==(const Implemented&) const = default;
    };
    std::vector<Implemented> implemented;
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    // Each implemented interface is reached through its reference and read for its GUID, while its
    // flags come from the class.
    for (UINT i = 0; i < attributes->cImplTypes; ++i) {
        HREFTYPE reference = 0;
        INT flags = 0;
        ITypeInfo* implementedType = nullptr;
        TYPEATTR* interfaceAttributes = nullptr;
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &reference), S_OK);
        ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        ASSERT_EQ(coclass->GetRefTypeInfo(reference, &implementedType), S_OK);
        ASSERT_EQ(implementedType->GetTypeAttr(&interfaceAttributes), S_OK);
        implemented.push_back({interfaceAttributes->guid, flags});
        implementedType->ReleaseTypeAttr(interfaceAttributes);
        implementedType->Release();
    }
    coclass->ReleaseTypeAttr(attributes);
    // Order counts: the dispatch interface comes first as the default, then the event interface as
    // the default source.
    const std::vector<Implemented> expected = {
        {ToGuid(facts::kDispatchInterface), IMPLTYPEFLAG_FDEFAULT},
        {ToGuid(facts::kEventInterface), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
    };
    EXPECT_TRUE(implemented == expected);
}

} // namespace
