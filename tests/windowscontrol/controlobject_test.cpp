// The control object as a container or a script host meets it: its safety answers, the
// errors automation gets back, and its properties through a stream and a property bag.

#include "tests/windowscontrol/controlundertest.h"

#include <gtest/gtest.h>

#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>

namespace {

using velkan::test::Guid;
namespace facts = velkan::facts;

// An interface pointer released at the end of the test.
template <class Interface> struct Held {
    // The one reference this holder owns; nothing here adds a reference, so whatever is put in
    // must already be counted once.
    Interface* p = nullptr;
    ~Held()
    {
        if (p != nullptr) {
            p->Release();
        }
    }
    // Out-parameter slot for QueryInterface and similar calls; use it only while p is null, since
    // an old pointer would be overwritten without a Release.
    void** Put() { return reinterpret_cast<void**>(&p); }
    Interface* operator->() const { return p; }
};

class ControlObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // S_OK rather than S_FALSE means COM was not already set up on this thread; TearDown
        // undoes it so every test starts the same way.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        m_control.p = velkan::test::CreateControl();
        ASSERT_NE(m_control.p, nullptr);
    }
    void TearDown() override
    {
        // Released before CoUninitialize and set to null, so the holder's destructor, which runs
        // after TearDown, does not release it a second time.
        if (m_control.p != nullptr) {
            m_control.p->Release();
            m_control.p = nullptr;
        }
        CoUninitialize();
    }

    // A property put passes its one argument named DISPID_PROPERTYPUT, as IDispatch requires; the
    // value stays the caller's to clear.
    HRESULT Put(DISPID member, VARIANT value)
    {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{&value, &named, 1, 1};
        return m_control->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr);
    }
    // Builds a BSTR for Put and frees it after the call, whatever the result.
    HRESULT PutText(DISPID member, const wchar_t* text)
    {
        VARIANT value;
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = SysAllocString(text);
        const HRESULT result = Put(member, value);
        VariantClear(&value);
        return result;
    }
    // Reads a member with no arguments, asking as both a property get and a method call. A failure
    // is recorded and an empty string returned, so the test goes on. The length comes from
    // SysStringLen, so embedded nulls survive.
    std::wstring Get(DISPID member)
    {
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        const HRESULT status = m_control->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                                                 &result, nullptr, nullptr);
        EXPECT_EQ(status, S_OK) << member;
        EXPECT_EQ(V_VT(&result), VT_BSTR) << member;
        std::wstring text;
        if (V_VT(&result) == VT_BSTR) {
            text.assign(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
        }
        VariantClear(&result);
        return text;
    }

    // The control under test; a test may swap another object into it, and TearDown releases
    // whichever it holds by then.
    Held<IDispatch> m_control;
};

TEST_F(ControlObjectTest, SafetyOptionsAreAlwaysBothOn)
{
    Held<IObjectSafety> safety;
    ASSERT_EQ(m_control->QueryInterface(IID_IObjectSafety, safety.Put()), S_OK);
    struct GetCase {
        IID iid;
        HRESULT expected;
    };
    for (const GetCase& c : {GetCase{IID_IDispatch, S_OK}, GetCase{IID_IPersistPropertyBag, S_OK},
                             GetCase{IID_IPersistStreamInit, S_OK}, GetCase{IID_IClassFactory, E_NOINTERFACE}}) {
        DWORD supported = 0;
        DWORD enabled = 0;
        // Both outputs are 3, the two option bits 1 and 2 together, for every interface asked
        // about.
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(c.iid, &supported, &enabled), c.expected);
        // Filled in even for an interface the control lacks.
        EXPECT_EQ(supported, 3U);
        EXPECT_EQ(enabled, 3U);
    }
    struct SetCase {
        IID iid;
        DWORD mask;
        DWORD enabled;
        HRESULT expected;
    };
    // Setting fails when the mask holds a bit other than 1 and 2, or asks to clear one of them. So
    // 3,1 and 3,0 fail, 2,3 succeeds because enabled bits outside the mask are ignored, and 4,4
    // and 7,7 fail on bit 4. An interface the control lacks gives E_NOINTERFACE whatever the bits.
    const SetCase cases[] = {
        {IID_IDispatch, 3, 3, S_OK},   {IID_IDispatch, 3, 1, E_FAIL},  {IID_IDispatch, 3, 0, E_FAIL},
        {IID_IDispatch, 1, 1, S_OK},   {IID_IDispatch, 2, 3, S_OK},    {IID_IDispatch, 0, 0, S_OK},
        {IID_IDispatch, 4, 4, E_FAIL}, {IID_IDispatch, 7, 7, E_FAIL},  {IID_IPersistPropertyBag, 2, 2, S_OK},
        {IID_IClassFactory, 3, 3, E_NOINTERFACE}, {IID_IClassFactory, 4, 0, E_NOINTERFACE},
    };
    for (const SetCase& c : cases) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(c.iid, c.mask, c.enabled), c.expected)
            << "mask " << c.mask << " enabled " << c.enabled;
    }
}

TEST_F(ControlObjectTest, AutomationGetsTheErrorsItExpects)
{
    DISPPARAMS none{};
    VARIANT nothing;
    VariantInit(&nothing);
    // 99 is a DISPID the control does not have.
    EXPECT_EQ(m_control->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // VelkanSearch takes its one text.
    EXPECT_EQ(m_control->Invoke(facts::kDispidVelkanSearch, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                                nullptr),
              DISP_E_BADPARAMCOUNT);
    VARIANT null;
    V_VT(&null) = VT_NULL;
    // Search takes only text; VT_NULL is refused rather than read as empty.
    EXPECT_EQ(Put(facts::kDispidSearch, null), DISP_E_TYPEMISMATCH);
    // A method is not a property to write.
    EXPECT_EQ(Put(facts::kDispidStopSearch, nothing), DISP_E_MEMBERNOTFOUND);

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"velkansearch"), const_cast<LPOLESTR>(L"TEXT")};
    DISPID ids[2] = {};
    // Names match without regard to case; after the first, each name is an argument of the first
    // member, so TEXT gets its argument position, 0.
    EXPECT_EQ(m_control->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], facts::kDispidVelkanSearch);
    EXPECT_EQ(ids[1], 0);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Frobnicate")};
    EXPECT_EQ(m_control->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
    // An unknown name fails the call, and its slot is set to DISPID_UNKNOWN.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);

    // Without a window there is nothing to search or stop, and no error for it.
    EXPECT_EQ(m_control->Invoke(facts::kDispidStopSearch, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                                nullptr),
              S_OK);
}

TEST_F(ControlObjectTest, PropertiesTravelThroughAStream)
{
    // Three properties are set so the control is dirty before saving.
    ASSERT_EQ(PutText(facts::kDispidParam, L"\uD30C\uB77C\uBBF8\uD130"), S_OK);
    ASSERT_EQ(PutText(facts::kDispidSearch, L"song"), S_OK);
    ASSERT_EQ(PutText(facts::kDispidSearchBanWord, L"a,*b"), S_OK);
    Held<IPersistStreamInit> persist;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistStreamInit, persist.Put()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    Held<IStream> stream;
    // The stream owns its memory and frees it when released.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p), S_OK);
    ASSERT_EQ(persist->Save(stream.p, TRUE), S_OK);
    // Save was asked to clear the dirty flag.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    Held<IDispatch> other;
    other.p = velkan::test::CreateControl();
    ASSERT_NE(other.p, nullptr);
    Held<IPersistStreamInit> otherPersist;
    ASSERT_EQ(other->QueryInterface(IID_IPersistStreamInit, otherPersist.Put()), S_OK);
    const LARGE_INTEGER start{};
    // Save left the position at the end, and Load reads from where the stream stands.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(otherPersist->Load(stream.p), S_OK);
    // From here the helpers read the loaded control; the first control is released with other at
    // the end of the test.
    std::swap(m_control.p, other.p);
    EXPECT_EQ(Get(facts::kDispidParam), L"\uD30C\uB77C\uBBF8\uD130");
    EXPECT_EQ(Get(facts::kDispidSearch), L"song");
    EXPECT_EQ(Get(facts::kDispidSearchBanWord), L"a,*b");
    // Never set, so it comes back empty.
    EXPECT_EQ(Get(facts::kDispidBanWord), L"");

    // A stream cut short loads nothing and says so.
    STATSTG status{};
    // STATFLAG_NONAME, so there is no name string to free.
    ASSERT_EQ(stream->Stat(&status, STATFLAG_NONAME), S_OK);
    ULARGE_INTEGER shorter;
    // The saved data now ends 3 bytes early.
    shorter.QuadPart = status.cbSize.QuadPart - 3;
    ASSERT_EQ(stream->SetSize(shorter), S_OK);
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    // Set before the failing load, to show that the load changes nothing.
    ASSERT_EQ(PutText(facts::kDispidSearch, L"kept"), S_OK);
    Held<IPersistStreamInit> current;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistStreamInit, current.Put()), S_OK);
    EXPECT_TRUE(FAILED(current->Load(stream.p)));
    EXPECT_EQ(Get(facts::kDispidSearch), L"kept");
}

// A page's PARAM elements, as a browser hands them to the control.
class MapBag final : public IPropertyBag {
public:
    // Answers only for IUnknown and IPropertyBag.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag) ? this : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts and no delete: the bag lives on the test's stack and outlasts every call made
    // with it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // A name the bag lacks gives E_INVALIDARG; the property bag test leaves replaceParam out to
    // see the control take it as unset. The caller owns the returned BSTR.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        const auto found = values.find(name);
        if (found == values.end()) {
            return E_INVALIDARG;
        }
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = SysAllocString(found->second.c_str());
        return S_OK;
    }
    // Anything not a BSTR is recorded as a marker string, so a wrong type shows in the comparison;
    // order keeps every write as it came, duplicates included.
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override
    {
        values[name] = V_VT(value) == VT_BSTR ? V_BSTR(value) : L"(not a string)";
        order.push_back(name);
        return S_OK;
    }

    std::map<std::wstring, std::wstring> values;
    std::vector<std::wstring> order;
};

TEST_F(ControlObjectTest, PropertiesTravelThroughAPropertyBag)
{
    Held<IPersistPropertyBag> persist;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistPropertyBag, persist.Put()), S_OK);
    MapBag page;
    // Keys are the names a page uses; bansearch and banWord are separate properties.
    page.values = {{L"param", L"p"}, {L"search", L"\uB178\uB798"}, {L"bansearch", L"x"}, {L"banWord", L"b"}};
    ASSERT_EQ(persist->Load(&page, nullptr), S_OK);
    EXPECT_EQ(Get(facts::kDispidParam), L"p");
    EXPECT_EQ(Get(facts::kDispidSearch), L"\uB178\uB798");
    // Pages name the SearchBanWord property "bansearch".
    EXPECT_EQ(Get(facts::kDispidSearchBanWord), L"x");
    EXPECT_EQ(Get(facts::kDispidReplaceParam), L"");

    MapBag saved;
    // Clears the dirty flag and asks for every property, set or not.
    ASSERT_EQ(persist->Save(&saved, TRUE, TRUE), S_OK);
    // Four leading entries come before the control's own properties, in this exact order;
    // replaceParam is written though it was never read in.
    const std::vector<std::wstring> names = {L"_Version", L"_ExtentX", L"_ExtentY", L"_StockProps", L"param",
                                             L"search", L"banWord", L"bansearch", L"replaceParam"};
    EXPECT_EQ(saved.order, names);
    EXPECT_EQ(saved.values[L"_Version"], L"65536");
    EXPECT_EQ(saved.values[L"search"], L"\uB178\uB798");
}

TEST_F(ControlObjectTest, ClassInformationNamesTheEventInterface)
{
    Held<IProvideClassInfo2> info;
    ASSERT_EQ(m_control->QueryInterface(IID_IProvideClassInfo2, info.Put()), S_OK);
    GUID events{};
    // The default source interface must be the event interface of the facts.
    ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_TRUE(IsEqualGUID(events, Guid(facts::kEventInterface)));
    Held<IOleObject> object;
    ASSERT_EQ(m_control->QueryInterface(IID_IOleObject, object.Put()), S_OK);
    DWORD status = 0;
    EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, facts::kMiscStatus);
    CLSID clsid{};
    EXPECT_EQ(object->GetUserClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, Guid(facts::kControlClass)));
}

TEST_F(ControlObjectTest, ItsOnePropertyPageIsGeneral)
{
    Held<ISpecifyPropertyPages> specify;
    ASSERT_EQ(m_control->QueryInterface(IID_ISpecifyPropertyPages, specify.Put()), S_OK);
    CAUUID pages{};
    // The array is allocated by the control and freed here by the caller.
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1U);
    EXPECT_TRUE(IsEqualCLSID(pages.pElems[0], Guid(facts::kPropPageClass)));
    CoTaskMemFree(pages.pElems);

    Held<IPropertyPage> page;
    // Made from its own class, not reached through the control.
    page.p = velkan::test::CreateObject<IPropertyPage>(facts::kPropPageClass, IID_IPropertyPage);
    ASSERT_NE(page.p, nullptr);
    PROPPAGEINFO info{};
    // The title is the caller's to free.
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    // 250 by 62 dialog units of an 8-point font.
    EXPECT_GT(info.size.cx, 250);
    EXPECT_GT(info.size.cy, 62);
    CoTaskMemFree(info.pszTitle);
    // It edits nothing, so it is never dirty.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

} // namespace
