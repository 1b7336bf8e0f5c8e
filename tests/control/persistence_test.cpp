/*
 * Tests how the control saves and loads its properties through a property bag. It checks which bag
 * names reach which properties, the nine names Save writes, and how the stored extent is kept,
 * validated and recomputed in HIMETRIC from pixel sizes. The fixture sets and reads the five text
 * properties as UTF-8 through CP949 conversion. Himetric gives the expected extent for a pixel
 * count at 96 pixels per inch. Later tests write a saved set to a file and back, and feed the
 * control a bag whose reads and writes fail.
 */
#include "velkanfilesearch/bstrconvert.h"
#include "velkanfilesearch/comhost.h"
#include "channel/cp949convert.h"
#include "ui/searchpanel.h"
#include "tests/control/testsupport.h"
#include "control/module/velkanfilesearchctrl.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace velkan;
using com::Bstr;
using comhost::MemoryPropertyBag;
using control::CVelkanFileSearchCtrl;

namespace {

using Values = std::map<com::DISPID, std::string>; // UTF-8

class PersistenceTest : public ::testing::Test {
protected:
    // SetProperty is called directly rather than through Invoke, and the tests below expect the
    // control to be modified afterwards.
    void SetAll(const Values& values)
    {
        for (const auto& [dispid, text] : values) {
            m_control->SetProperty(dispid, cp949::FromUtf8(text));
        }
    }
    Values All() const
    {
        Values values;
        for (const com::DISPID dispid : {control::DISPID_PARAM, control::DISPID_SEARCH, control::DISPID_BANWORD,
                                         control::DISPID_SEARCHBANWORD, control::DISPID_REPLACEPARAM}) {
            values[dispid] = cp949::ToUtf8(m_control->Property(dispid));
        }
        return values;
    }
    // 2540 HIMETRIC units make an inch at 96 pixels per inch, so 96 pixels give 2540 and 1 pixel
    // rounds 26.46 to 26.
    static int Himetric(int pixels) { return static_cast<int>(std::lround(pixels * 2540.0 / 96.0)); }

    test::ScopedRegistry m_registry;
    com::ComPtr<CVelkanFileSearchCtrl> m_control = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
};

// Distinct start values let each load case show which properties it replaced and which it kept.
const Values kStart = {{control::DISPID_PARAM, "p0"},
                       {control::DISPID_SEARCH, "s0"},
                       {control::DISPID_BANWORD, "b0"},
                       {control::DISPID_SEARCHBANWORD, "sb0"},
                       {control::DISPID_REPLACEPARAM, "r0"}};

TEST_F(PersistenceTest, LoadTakesTheNamesTheBagHoldsAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::map<std::u16string, Bstr> bag;
        Values expected;
    };
    // The bag names are param, search, banWord, bansearch and replaceParam; names the control does
    // not read, such as SearchBanWord or _Version here, change nothing.
    const std::vector<Case> cases = {
        {"empty bag", {}, kStart},
        {"all five",
         {{u"param", u"파라미터"}, {u"search", u"노래"}, {u"banWord", u"b1"}, {u"bansearch", u"*금지,어"}, {u"replaceParam", u"azb"}},
         {{control::DISPID_PARAM, "파라미터"},
          {control::DISPID_SEARCH, "노래"},
          {control::DISPID_BANWORD, "b1"},
          {control::DISPID_SEARCHBANWORD, "*금지,어"},
          {control::DISPID_REPLACEPARAM, "azb"}}},
        // The property's own name is not what pages use: only bansearch reaches SearchBanWord.
        {"SearchBanWord by its property name",
         {{u"SearchBanWord", u"ignored"}, {u"search", u""}},
         {{control::DISPID_PARAM, "p0"},
          {control::DISPID_SEARCH, ""},
          {control::DISPID_BANWORD, "b0"},
          {control::DISPID_SEARCHBANWORD, "sb0"},
          {control::DISPID_REPLACEPARAM, "r0"}}},
        {"bansearch only",
         {{u"bansearch", u"x"}, {u"_Version", u"65536"}},
         {{control::DISPID_PARAM, "p0"},
          {control::DISPID_SEARCH, "s0"},
          {control::DISPID_BANWORD, "b0"},
          {control::DISPID_SEARCHBANWORD, "x"},
          {control::DISPID_REPLACEPARAM, "r0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from kStart with the flag set, so a successful Load is seen to clear it
        // even when the bag is empty.
        SetAll(kStart);
        ASSERT_EQ(m_control->IsDirty(), com::S_OK);
        MemoryPropertyBag bag;
        bag.values = c.bag;
        ASSERT_EQ(m_control->Load(&bag), com::S_OK);
        EXPECT_EQ(All(), c.expected);
        EXPECT_EQ(m_control->IsDirty(), com::S_FALSE);
    }
}

TEST_F(PersistenceTest, SaveWritesTheNineNames)
{
    SetAll({{control::DISPID_PARAM, "파라미터"},
            {control::DISPID_SEARCH, "노래"},
            {control::DISPID_BANWORD, "b"},
            {control::DISPID_SEARCHBANWORD, "*금지"},
            {control::DISPID_REPLACEPARAM, "z"}});
    MemoryPropertyBag bag;
    // Save with a false clear-dirty argument leaves the control modified; the second Save, passing
    // true, clears it.
    ASSERT_EQ(m_control->Save(&bag, false, true), com::S_OK);
    EXPECT_EQ(m_control->IsDirty(), com::S_OK);

    // Without a window the extent is the panel template's.
    const QSize templateSize = ui::SearchPanel().TemplateSize();
    // Four fixed names come first, followed by the five properties under their bag names.
    const std::map<std::u16string, Bstr> expected = {
        {u"_Version", u"65536"},
        {u"_ExtentX", com::FromUtf8(std::to_string(Himetric(templateSize.width())))},
        {u"_ExtentY", com::FromUtf8(std::to_string(Himetric(templateSize.height())))},
        {u"_StockProps", u"0"},
        {u"param", u"파라미터"},
        {u"search", u"노래"},
        {u"banWord", u"b"},
        {u"bansearch", u"*금지"},
        {u"replaceParam", u"z"},
    };
    EXPECT_EQ(bag.values, expected);

    MemoryPropertyBag again;
    // The other argument values write the same set, so the content does not depend on them.
    ASSERT_EQ(m_control->Save(&again, true, false), com::S_OK);
    EXPECT_EQ(m_control->IsDirty(), com::S_FALSE);
    EXPECT_EQ(again.values, expected);
}

TEST_F(PersistenceTest, ExtentFollowsTheSizeTheHostGave)
{
    QWidget host;
    ASSERT_EQ(m_control->CreateWindow(&host), com::S_OK);
    // With a window, the size in pixels sets the extent: 800 pixels give 800 × 2540 / 96 =
    // 21166.67, rounded to 21167.
    ASSERT_EQ(m_control->SetSize(800, 600), com::S_OK);
    MemoryPropertyBag bag;
    ASSERT_EQ(m_control->Save(&bag, true, false), com::S_OK);
    EXPECT_EQ(bag.values[u"_ExtentX"], com::FromUtf8(std::to_string(Himetric(800))));
    EXPECT_EQ(bag.values[u"_ExtentY"], com::FromUtf8(std::to_string(Himetric(600))));
}

TEST_F(PersistenceTest, StoredExtentComesBackAsItWasWithoutAWindow)
{
    // Each stored pair, including 2147483647 and the single-pixel value 26, must come back text
    // for text.
    for (const auto& [x, y] : {std::pair<Bstr, Bstr>{u"12345", u"678"}, {u"2147483647", u"1"}, {u"26", u"26"}}) {
        SCOPED_TRACE(com::ToUtf8(x + u" x " + y));
        auto control = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
        MemoryPropertyBag stored;
        stored.values = {{u"_ExtentX", x}, {u"_ExtentY", y}, {u"search", u"노래"}};
        ASSERT_EQ(control->Load(&stored), com::S_OK);
        MemoryPropertyBag saved;
        ASSERT_EQ(control->Save(&saved, true, false), com::S_OK);
        EXPECT_EQ(saved.values[u"_ExtentX"], x);
        EXPECT_EQ(saved.values[u"_ExtentY"], y);

        // And again through a second control, as a page saved and opened twice.
        auto again = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
        ASSERT_EQ(again->Load(&saved), com::S_OK);
        MemoryPropertyBag resaved;
        ASSERT_EQ(again->Save(&resaved, true, false), com::S_OK);
        // A second load and save of the saved set must give the identical set.
        EXPECT_EQ(resaved.values, saved.values);
    }
}

TEST_F(PersistenceTest, InvalidStoredExtentIsNeverTaken)
{
    const QSize templateSize = ui::SearchPanel().TemplateSize();
    const std::pair<Bstr, Bstr> templateExtent = {com::FromUtf8(std::to_string(Himetric(templateSize.width()))),
                                                  com::FromUtf8(std::to_string(Himetric(templateSize.height())))};
    struct Case {
        const char* what;
        std::optional<Bstr> x;
        std::optional<Bstr> y;
    };
    // Rejected forms: anything other than plain ASCII decimal digits, zero or negative values,
    // values past 2147483647, and a pair with one side missing.
    const Case cases[] = {
        {"what a window-less save used to write", u"-26", u"-26"},
        {"negative", u"-1", u"500"},
        {"zero width", u"0", u"500"},
        {"zero height", u"500", u"0"},
        {"words", u"abc", u"500"},
        {"trailing garbage", u"12x", u"500"},
        {"empty", u"", u"500"},
        {"leading space", u" 12", u"500"},
        {"plus sign", u"+12", u"500"},
        {"fraction", u"1.5", u"500"},
        {"full-width digits", u"１２", u"500"},
        {"one past 32 bits", u"2147483648", u"500"},
        {"far past 64 bits", u"99999999999999999999999", u"500"},
        {"width only", u"500", std::nullopt},
        {"height only", std::nullopt, u"500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPropertyBag invalid;
        if (c.x) {
            invalid.values[u"_ExtentX"] = *c.x;
        }
        if (c.y) {
            invalid.values[u"_ExtentY"] = *c.y;
        }
        // A control that knew nothing still writes the template's extent.
        auto fresh = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
        ASSERT_EQ(fresh->Load(&invalid), com::S_OK);
        MemoryPropertyBag saved;
        ASSERT_EQ(fresh->Save(&saved, true, false), com::S_OK);
        // The fresh control falls back to Himetric of the panel template's pixel size.
        EXPECT_EQ(std::pair(saved.values[u"_ExtentX"], saved.values[u"_ExtentY"]), templateExtent);

        // A control that had a valid extent keeps it.
        auto sized = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
        MemoryPropertyBag valid;
        valid.values = {{u"_ExtentX", u"1000"}, {u"_ExtentY", u"2000"}};
        ASSERT_EQ(sized->Load(&valid), com::S_OK);
        // Loading the invalid pair after a valid one must leave the valid extent in place rather
        // than reset it to the template's.
        ASSERT_EQ(sized->Load(&invalid), com::S_OK);
        ASSERT_EQ(sized->Save(&saved, true, false), com::S_OK);
        EXPECT_EQ(saved.values[u"_ExtentX"], u"1000");
        EXPECT_EQ(saved.values[u"_ExtentY"], u"2000");
    }
}

TEST_F(PersistenceTest, ExtentIsWhatTheHostLastGave)
{
    using Extent = std::pair<std::string, std::string>;
    // saved returns the extent pair that a full save would write at that moment.
    const auto saved = [&] {
        MemoryPropertyBag bag;
        EXPECT_EQ(m_control->Save(&bag, true, false), com::S_OK);
        return std::pair(com::ToUtf8(bag.values[u"_ExtentX"]), com::ToUtf8(bag.values[u"_ExtentY"]));
    };
    QWidget host;
    ASSERT_EQ(m_control->CreateWindow(&host), com::S_OK);
    ASSERT_EQ(m_control->SetSize(96, 48), com::S_OK);
    // 96 × 48 pixels give 2540 × 1270, one inch by half an inch.
    EXPECT_EQ(saved(), Extent("2540", "1270"));

    // A loaded set is the host's word too, until it sizes the window again.
    MemoryPropertyBag stored;
    stored.values = {{u"_ExtentX", u"5000"}, {u"_ExtentY", u"4000"}};
    ASSERT_EQ(m_control->Load(&stored), com::S_OK);
    EXPECT_EQ(saved(), Extent("5000", "4000"));

    // Sizes that cannot be recorded leave it alone.
    for (const QSize size : {QSize(0, 300), QSize(300, 0), QSize(0, 0), QSize(100'000'000, 300)}) {
        ASSERT_EQ(m_control->SetSize(size.width(), size.height()), com::S_OK);
        EXPECT_EQ(saved(), Extent("5000", "4000")) << size.width() << "x" << size.height();
    }
    // The largest width that fits, and one pixel more.
    ASSERT_EQ(m_control->SetSize(81'164'736, 1), com::S_OK);
    EXPECT_EQ(saved(), Extent("2147483640", "26"));
    // One more pixel gives 2147483666.46, past the 32-bit maximum, so the height of 2 is dropped
    // along with it and 26 stays.
    ASSERT_EQ(m_control->SetSize(81'164'737, 2), com::S_OK);
    EXPECT_EQ(saved(), Extent("2147483640", "26"));

    ASSERT_EQ(m_control->SetSize(1, 2), com::S_OK);
    ASSERT_EQ(m_control->DestroyWindow(), com::S_OK);
    // After the window goes, the last size it was given, 1 × 2 pixels, is saved as 26 and 53
    // (52.92 rounded).
    EXPECT_EQ(saved(), Extent("26", "53"));
}

TEST_F(PersistenceTest, InitNewKeepsThePropertiesAndClearsTheFlag)
{
    SetAll(kStart);
    // Neither InitNew nor OnResetState resets the set values; only the modified flag is cleared.
    ASSERT_EQ(m_control->InitNew(), com::S_OK);
    m_control->OnResetState();
    EXPECT_EQ(All(), kStart);
    EXPECT_EQ(m_control->IsDirty(), com::S_FALSE);
}

TEST_F(PersistenceTest, SavedPropertySetLoadsIntoAnotherControl)
{
    // A newline, a backslash, a lone carriage return and an empty string check that the file
    // format keeps values exactly.
    SetAll({{control::DISPID_PARAM, "line1\nline2\\x"},
            {control::DISPID_SEARCH, "노래 = 좋아"},
            {control::DISPID_BANWORD, "\r"},
            {control::DISPID_SEARCHBANWORD, "sb"},
            {control::DISPID_REPLACEPARAM, ""}});
    MemoryPropertyBag saved;
    ASSERT_EQ(m_control->Save(&saved, true, false), com::S_OK);
    const std::filesystem::path file = m_registry.Directory() / "control.properties";
    std::string error;
    ASSERT_TRUE(comhost::SavePropertySet(file, saved, &error)) << error;

    MemoryPropertyBag loaded;
    ASSERT_TRUE(comhost::LoadPropertySet(file, loaded, &error)) << error;
    EXPECT_EQ(loaded.values, saved.values);
    auto other = com::ComPtr<CVelkanFileSearchCtrl>::Adopt(CVelkanFileSearchCtrl::Create());
    ASSERT_EQ(other->Load(&loaded), com::S_OK);
    for (const auto& [dispid, text] : All()) {
        EXPECT_EQ(cp949::ToUtf8(other->Property(dispid)), text) << dispid;
    }
}

// Every read fails and every write is recorded, but only the search name is refused, so Save's
// handling of one failing write can be seen.
class FailingBag final : public com::IPropertyBag {
public:
    com::HRESULT Read(const std::u16string&, Bstr*) override { return com::E_FAIL; }
    com::HRESULT Write(const std::u16string& name, const Bstr&) override
    {
        written.push_back(name);
        return name == u"search" ? com::E_UNEXPECTED : com::S_OK;
    }
    std::vector<std::u16string> written;
};

TEST_F(PersistenceTest, FailuresOfTheBagKeepValuesAndTheFlag)
{
    SetAll(kStart);
    FailingBag bag;
    // Failed reads leave Load succeeding and every value as it was.
    EXPECT_EQ(m_control->Load(&bag), com::S_OK);
    EXPECT_EQ(All(), kStart);
    m_control->SetModifiedFlag(true);
    EXPECT_EQ(m_control->Save(&bag, true, false), com::E_UNEXPECTED);
    EXPECT_EQ(m_control->IsDirty(), com::S_OK); // a failed save does not clear it
    // All nine names were attempted even though search failed, so Save carries on past a failing
    // write and returns its code.
    EXPECT_EQ(bag.written.size(), 9U);
    // A null bag is refused with E_POINTER by both Load and Save.
    EXPECT_EQ(m_control->Load(nullptr), com::E_POINTER);
    EXPECT_EQ(m_control->Save(nullptr, true, false), com::E_POINTER);
}

} // namespace
