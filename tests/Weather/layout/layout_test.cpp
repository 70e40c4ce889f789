// Layout documents: inheritance between layouts, per-plugin attributes and their scaling, and
// the rules that choose a layout for the screen, the platform and the dialog's values.
#include "com/qor_exception.h"
#include "dialog_script.h"
#include "screen_facts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace XmlLayouts;
using qor::layout::ScreenFacts;

// Converts a CString so that EXPECT_EQ can compare and print it as a u16string.
std::u16string Text(const CString& s) { return std::u16string(s.GetString()); }

// Uses one dpi for both axes. pocketPC decides whether "pocketpc" platform conditions match and
// whether 96-dpi scaling applies.
ScreenFacts Screen(int width, int height, int dpi, bool pocketPC) {
  ScreenFacts facts;
  facts.width = width;
  facts.height = height;
  facts.dpiX = facts.dpiY = dpi;
  facts.pocketPC = pocketPC;
  return facts;
}

// Answers only GetString, from the strings map. A missing name gives E_FAIL, which makes a
// Condition false. Reference counts stay at 1 because the source lives on the stack.
class FakeDataSource : public IDialogDataSource {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetInt(LPCWSTR, int*) override { return E_NOTIMPL; }
  HRESULT GetString(LPCWSTR name, BSTR* value) override {
    auto it = strings.find(name);
    if (it == strings.end()) return E_FAIL;
    *value = SysAllocString(it->second.c_str());
    return S_OK;
  }
  HRESULT GetPoint(LPCWSTR, POINT*) override { return E_NOTIMPL; }
  HRESULT GetRect(LPCWSTR, RECT*) override { return E_NOTIMPL; }
  HRESULT GetFont(LPCWSTR, HFONT*) override { return E_NOTIMPL; }
  HRESULT Check(DWORD) override { return S_OK; }
  std::map<std::u16string, std::u16string> strings;
};

class LayoutTest : public ::testing::Test {
 protected:
  // Load stores the screen facts globally, so they are reset after each test to keep the last
  // screen from reaching the next one.
  void TearDown() override { qor::layout::ResetScreenFacts(); }

  CRefPtr<CDialogScript> Load(const char* xml, const ScreenFacts& screen) {
    // The facts must be set before LoadDialogScript, because sizes, fonts and skins are scaled and
    // chosen while loading, not when the script is used.
    qor::layout::SetScreenFacts(screen);
    pugi::xml_document document;
    // A parse failure is only flagged here. LoadDialogScript still runs on whatever tree pugixml
    // kept.
    EXPECT_TRUE(document.load_string(xml));
    return LoadDialogScript(document);
  }

  // The layout chosen on a screen, or "" when the rules choose none.
  std::u16string Choose(const char* xml, const ScreenFacts& screen, IDialogDataSource* source = nullptr) {
    CRefPtr<CDialogScript> script = Load(xml, screen);
    CString name;
    // Evaluate returns false when no UseLayout is reached, and that is reported as "".
    return script->m_rules->Evaluate(source, name) ? Text(name) : u"";
  }

  static RECT BoundRect(const CPluginData& entry) {
    // Starts at -1 on every side, so a missing rectangle shows up as -1 values next to the failed
    // check.
    RECT rect{-1, -1, -1, -1};
    EXPECT_TRUE(GetDataBagRect(entry.m_bag, DataBagId(LAYOUT_ID_BOUND_RECT), rect));
    return rect;
  }
};

// The document gives BoundRect as left, top, width, height, while the RECT holds right and bottom.
// So "0,0,240,20" compares as {0, 0, 240, 20}, and "10,10,100,20" compares as {10, 10, 110, 30}.
std::vector<LONG> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

const char kScreenRules[] = R"(<Layouts><Rules>
  <ScreenCondition Width="240" Height="320"><UseLayout Name="A"/></ScreenCondition>
  <Default><UseLayout Name="B"/></Default>
</Rules></Layouts>)";

TEST_F(LayoutTest, ScreenConditionBeforeDefault) {
  EXPECT_EQ(u"A", Choose(kScreenRules, Screen(240, 320, 96, true)));
  EXPECT_EQ(u"B", Choose(kScreenRules, Screen(320, 240, 96, true)));
  // a double-density Pocket PC matches in 96-dpi units; a phone only by its pixels
  EXPECT_EQ(u"A", Choose(kScreenRules, Screen(480, 640, 192, true)));
  // A phone at 192 dpi is not converted to 96-dpi units, so 480 x 640 misses the 240 x 320
  // condition and falls to Default.
  EXPECT_EQ(u"B", Choose(kScreenRules, Screen(480, 640, 192, false)));
}

TEST_F(LayoutTest, RuleReadingAndEvaluationOrder) {
  const ScreenFacts screen = Screen(240, 320, 96, true);
  struct Case { const char* what; const char* rules; const char16_t* chosen; } cases[] = {
      {"reading stops after the first UseLayout of a level",
       "<Default><UseLayout Name='A'/><UseLayout Name='B'/></Default>", u"A"},
      {"an empty Default is false", "<Default/><Default><UseLayout Name='B'/></Default>", u"B"},
      {"siblings in document order", "<Default><UseLayout Name='A'/></Default><Default><UseLayout Name='B'/></Default>", u"A"},
      {"UseLayout drops the siblings read before it", "<Default><UseLayout Name='A'/></Default><UseLayout Name='C'/>", u"C"},
      {"nested conditions all hold", "<PlatformCondition Platform='pocketpc'><ScreenCondition Width='240' Height='320'><UseLayout Name='N'/></ScreenCondition></PlatformCondition>", u"N"},
      {"platform mismatch falls through", "<PlatformCondition Platform='Smartphone'><UseLayout Name='P'/></PlatformCondition><Default><UseLayout Name='D'/></Default>", u"D"},
      {"unknown tags are ignored", "<Whatever><UseLayout Name='X'/></Whatever><Default><UseLayout Name='D'/></Default>", u"D"},
      {"no UseLayout reachable", "<Default><Default/></Default>", u""},
      {"malformed sizes read as 0", "<ScreenCondition Width='wide'><UseLayout Name='S'/></ScreenCondition>", u""},
  };
  for (const Case& c : cases) {
    // Each case's rules are wrapped in Layouts and Rules, so only the rule elements differ between
    // cases.
    const std::string xml = std::string("<Layouts><Rules>") + c.rules + "</Rules></Layouts>";
    EXPECT_EQ(std::u16string(c.chosen), Choose(xml.c_str(), screen)) << c.what;
  }
  // A document whose root is not Layouts still loads, but its rules choose nothing.
  EXPECT_EQ(u"", Choose("<Other/>", screen)) << "no Layouts element";
}

// Condition looks up Name in the data source and compares the string case-sensitively. A missing
// value or a null source makes it false, and evaluation falls to Default.
TEST_F(LayoutTest, ConditionComparesTheDialogsStringExactly) {
  const char xml[] = R"(<Layouts><Rules>
    <Condition Name="Mode" Value="Compact"><UseLayout Name="Small"/></Condition>
    <Default><UseLayout Name="Big"/></Default></Rules></Layouts>)";
  FakeDataSource source;
  const ScreenFacts screen = Screen(240, 320, 96, true);
  EXPECT_EQ(u"Big", Choose(xml, screen, &source));  // the source has no such value
  source.strings[u"Mode"] = u"compact";
  EXPECT_EQ(u"Big", Choose(xml, screen, &source));
  source.strings[u"Mode"] = u"Compact";
  EXPECT_EQ(u"Small", Choose(xml, screen, &source));
  EXPECT_EQ(u"Big", Choose(xml, screen, nullptr));
}

// One document chosen on three screen classes, with the skin of each class.
const char kThreeScreens[] = R"(<Layouts>
  <General Skin="Plain" MiddleSkin="Middle" DoubleSkin="Double"><ScrollY Value="Auto"/></General>
  <Layout Name="Portrait"><Plugins><Plugin Name="Title" Class="Label" BoundRect="0,0,240,20"/></Plugins></Layout>
  <Layout Name="Landscape"><Plugins><Plugin Name="Title" Class="Label" BoundRect="0,0,320,20"/></Plugins></Layout>
  <Layout Name="Keys"><Plugins><Plugin Name="Title" Class="Label" Skin="Phone" BoundRect="0,0,176,18"/></Plugins></Layout>
  <Rules>
    <PlatformCondition Platform="Smartphone"><UseLayout Name="Keys"/></PlatformCondition>
    <ScreenCondition Width="240" Height="320"><UseLayout Name="Portrait"/></ScreenCondition>
    <ScreenCondition Width="320" Height="240"><UseLayout Name="Landscape"/></ScreenCondition>
    <Default><UseLayout Name="Portrait"/></Default>
  </Rules></Layouts>)";

// At 96 dpi sizes stay as written. At 128 dpi the factor is 128/96: width 320 becomes 426.67,
// rounded to 427, and height 20 becomes 26.67, rounded to 27. At 192 dpi sizes double, so 240 x 20
// becomes 480 x 40. The skin follows the same classes (Plain, Middle, Double), but a plugin's own
// Skin attribute, as on the phone's Keys layout, wins over General.
TEST_F(LayoutTest, ThreeScreenClassesChooseTheirLayoutAndSkin) {
  struct Case {
    const char* what;
    ScreenFacts screen;
    const char16_t* layout;
    const char16_t* skin;
    std::vector<LONG> bounds;
  } cases[] = {
      {"normal 240 x 320", Screen(240, 320, 96, true), u"Portrait", u"Plain", {0, 0, 240, 20}},
      {"middle 320 x 240 at 128 dpi", Screen(320, 240, 128, true), u"Landscape", u"Middle", {0, 0, 427, 27}},
      {"double 480 x 640 at 192 dpi", Screen(480, 640, 192, true), u"Portrait", u"Double", {0, 0, 480, 40}},
      {"phone at 192 dpi: no scaling, plain skin", Screen(176, 220, 192, false), u"Keys", u"Phone", {0, 0, 176, 18}},
  };
  for (const Case& c : cases) {
    CRefPtr<CDialogScript> script = Load(kThreeScreens, c.screen);
    CString name;
    // A null source is enough here because these rules test only the platform and the screen.
    ASSERT_TRUE(script->m_rules->Evaluate(nullptr, name)) << c.what;
    EXPECT_EQ(std::u16string(c.layout), Text(name)) << c.what;
    CLayout* layout = script->m_layouts->Find(name);
    ASSERT_NE(nullptr, layout) << c.what;
    // The document-level General applies to every layout, and ScrollY "Auto" reads as 2.
    EXPECT_EQ(2, layout->m_scrollY) << c.what;
    ASSERT_EQ(1u, layout->m_plugins.size());
    CString skin;
    ASSERT_TRUE(GetDataBagString(layout->m_plugins[0]->m_bag, DataBagId(LAYOUT_ID_SKIN), skin));
    EXPECT_EQ(std::u16string(c.skin), Text(skin)) << c.what;
    EXPECT_EQ(c.bounds, Sides(BoundRect(*layout->m_plugins[0]))) << c.what;
  }
}

// Extends finds "base" without case. The child's TITLE entry replaces Title at the same index: it
// takes its own BoundRect and keeps the inherited Class, ID, BoldFont and Skin. An Extends naming
// no layout simply leaves the layout with its own entries.
TEST_F(LayoutTest, ExtendedLayoutReplacesAnInheritedEntryInPlaceAndKeepsItsOtherValues) {
  const char xml[] = R"(<Layouts>
    <General Skin="Main"/>
    <Layout Name="Base"><Plugins>
      <Plugin Name="Title" Class="Label" BoundRect="0,0,100,20" ID="7" BoldFont="N"><Int Name="Size" Value="3"/></Plugin>
      <Plugin Name="Icon" Class="Picture"/>
      <Plugin Class="NoName"/>
    </Plugins></Layout>
    <Layout Name="Child">
      <General><Int Name="Size" Value="9"/><Int Name="OnlyGeneral" Value="1"/></General>
      <Plugins Extends="base"><Plugin Name="TITLE" BoundRect="0,0,50,10"/><Plugin Name="Extra"/></Plugins>
    </Layout>
    <Layout Name="Orphan"><Plugins Extends="Nowhere"><Plugin Name="Solo"/></Plugins></Layout>
  </Layouts>)";
  CRefPtr<CDialogScript> script = Load(xml, Screen(240, 320, 96, false));
  CLayout* base = script->m_layouts->Find(u"BASE");
  CLayout* child = script->m_layouts->Find(u"child");
  ASSERT_TRUE(base && child);
  // The Plugin without a Name is not kept, so Base holds only Title and Icon.
  ASSERT_EQ(2u, base->m_plugins.size());
  // Title replaced in place, Icon inherited, and Extra appended gives 3 entries.
  ASSERT_EQ(3u, child->m_plugins.size());

  const CPluginData& title = *child->m_plugins[0];
  // m_name keeps the inherited spelling, while the bag's name value below holds the replacing
  // element's spelling.
  EXPECT_EQ(u"Title", Text(title.m_name));
  EXPECT_EQ((std::vector<LONG>{0, 0, 50, 10}), Sides(BoundRect(title)));
  CString text;
  ASSERT_TRUE(GetDataBagString(title.m_bag, DataBagId(LAYOUT_ID_CLASS), text));
  EXPECT_EQ(u"Label", Text(text));
  ASSERT_TRUE(GetDataBagString(title.m_bag, DataBagId(LAYOUT_ID_NAME), text));
  EXPECT_EQ(u"TITLE", Text(text));
  ASSERT_TRUE(GetDataBagString(title.m_bag, DataBagId(LAYOUT_ID_SKIN), text));
  EXPECT_EQ(u"Main", Text(text));
  int value = 0;
  ASSERT_TRUE(GetDataBagInt(title.m_bag, u"Size", value));
  EXPECT_EQ(9, value);  // the layout's General is found first
  ASSERT_TRUE(GetDataBagInt(title.m_bag, DataBagId(LAYOUT_ID_ID), value));
  EXPECT_EQ(7, value);
  ASSERT_TRUE(GetDataBagInt(title.m_bag, DataBagId(LAYOUT_ID_BOLD_FONT), value));
  // BoldFont="N" reads as 0.
  EXPECT_EQ(0, value);
  // The child's General values also reach entries it inherited unchanged, such as Icon at index 1.
  ASSERT_TRUE(GetDataBagInt(child->m_plugins[1]->m_bag, u"OnlyGeneral", value));
  EXPECT_EQ(u"Extra", Text(child->m_plugins[2]->m_name));

  // the base layout's entry is unchanged
  const CPluginData& baseTitle = *base->m_plugins[0];
  EXPECT_EQ((std::vector<LONG>{0, 0, 100, 20}), Sides(BoundRect(baseTitle)));
  ASSERT_TRUE(GetDataBagInt(baseTitle.m_bag, u"Size", value));
  EXPECT_EQ(3, value);
  // Base's own Title still has its own values, so the child's replacement and General values did
  // not change the inherited entry.
  EXPECT_FALSE(GetDataBagInt(baseTitle.m_bag, u"OnlyGeneral", value));

  CLayout* orphan = script->m_layouts->Find(u"Orphan");
  ASSERT_NE(nullptr, orphan);
  ASSERT_EQ(1u, orphan->m_plugins.size());
  EXPECT_EQ(u"Solo", Text(orphan->m_plugins[0]->m_name));
}

// At 192 dpi the factor is 2. BoundRect 10,10,100,20 becomes left 20, top 20, width 200, height
// 40, which is right 220 and bottom 60. LeftTop 3,5 becomes 6,10, and DialogRect 1,1,10,10 becomes
// 2,2,22,22. DontScale keeps 10,10,110,30, and a BoundRect with three numbers stores no rectangle
// at all.
TEST_F(LayoutTest, DontScaleKeepsTheFilesPixels) {
  const char xml[] = R"(<Layouts>
    <Layout Name="Scaled"><Plugins><Plugin Name="P" BoundRect="10,10,100,20">
      <LeftTop X="3" Y="5"/><DialogRect X="1" Y="1" Width="10" Height="10"/></Plugin></Plugins></Layout>
    <Layout Name="Fixed" DontScale="1"><Plugins><Plugin Name="P" BoundRect="10,10,100,20"/></Plugins></Layout>
    <Layout Name="Broken"><Plugins><Plugin Name="P" BoundRect="10,10,100"/></Plugins></Layout>
  </Layouts>)";
  CRefPtr<CDialogScript> script = Load(xml, Screen(480, 640, 192, true));
  const CPluginData& scaled = *script->m_layouts->Find(u"Scaled")->m_plugins[0];
  EXPECT_EQ((std::vector<LONG>{20, 20, 220, 60}), Sides(BoundRect(scaled)));
  POINT point{};
  ASSERT_TRUE(GetDataBagPoint(scaled.m_bag, DataBagId(LAYOUT_ID_LEFT_TOP), point));
  EXPECT_EQ(6, point.x);
  EXPECT_EQ(10, point.y);
  RECT dialog{};
  ASSERT_TRUE(GetDataBagRect(scaled.m_bag, DataBagId(LAYOUT_ID_DIALOG_RECT), dialog));
  EXPECT_EQ((std::vector<LONG>{2, 2, 22, 22}), Sides(dialog));
  EXPECT_EQ((std::vector<LONG>{10, 10, 110, 30}), Sides(BoundRect(*script->m_layouts->Find(u"Fixed")->m_plugins[0])));
  RECT none{};
  EXPECT_FALSE(GetDataBagRect(script->m_layouts->Find(u"Broken")->m_plugins[0]->m_bag,
                              DataBagId(LAYOUT_ID_BOUND_RECT), none));
}

TEST_F(LayoutTest, ScrollYAndDefaultFontValues) {
  // "auto" in any case gives 2. "ON" and a nonzero number give 1. "0", "off" and a ScrollY with no
  // Value give 0.
  struct Case { const char* value; int expected; } cases[] = {
      {"Value='auto'", 2}, {"Value='ON'", 1}, {"Value='5'", 1}, {"Value='0'", 0}, {"", 0}, {"Value='off'", 0}};
  for (const Case& c : cases) {
    const std::string xml = std::string("<Layouts><General><ScrollY ") + c.value +
                            "/></General><Layout Name='L'/></Layouts>";
    CRefPtr<CDialogScript> script = Load(xml.c_str(), Screen(240, 320, 96, true));
    EXPECT_EQ(c.expected, script->m_layouts->Find(u"L")->m_scrollY) << c.value;
  }
  const char fonts[] = R"(<Layouts><Layout Name="L"><Plugins><Plugin Name="P">
      <DefaultFont Face="Tahoma" HeightPxl="12" Bold="n" Color="FF0000"/></Plugin></Plugins></Layout></Layouts>)";
  // At 192 dpi, HeightPxl 12 doubles to an lfHeight of -24. Bold="n" gives weight 400 for the
  // plugin's own font, while the bold and normal variants hold 700 and 400. Color is read as hex,
  // so "FF0000" becomes 0xFF0000.
  CRefPtr<CDialogScript> script = Load(fonts, Screen(480, 640, 192, true));
  const CDataBag& bag = script->m_layouts->Find(u"L")->m_plugins[0]->m_bag;
  CSharedFont own, bold, normal;
  ASSERT_TRUE(GetDataBagFont(bag, DataBagId(LAYOUT_ID_FONT), own));
  ASSERT_TRUE(GetDataBagFont(bag, DataBagId(LAYOUT_ID_FONT_BOLD), bold));
  ASSERT_TRUE(GetDataBagFont(bag, DataBagId(LAYOUT_ID_FONT_NORMAL), normal));
  EXPECT_EQ(-24, own->GetLogFont().lfHeight);  // scaled to the screen
  EXPECT_EQ(400, own->GetLogFont().lfWeight);
  EXPECT_EQ(700, bold->GetLogFont().lfWeight);
  EXPECT_EQ(400, normal->GetLogFont().lfWeight);
  int colour = 0;
  ASSERT_TRUE(GetDataBagInt(bag, DataBagId(LAYOUT_ID_FONT_COLOR), colour));
  EXPECT_EQ(0xFF0000, colour);
}

TEST_F(LayoutTest, OfTwoLayoutsWithOneNameTheLaterWins) {
  // Layout names are compared without case, so "same" replaces "Same" and Find("SAME") returns the
  // later one.
  CRefPtr<CDialogScript> script = Load(R"(<Layouts>
      <Layout Name="Same"><Plugins><Plugin Name="First"/></Plugins></Layout>
      <Layout Name="same"><Plugins><Plugin Name="Second"/></Plugins></Layout></Layouts>)",
                                       Screen(240, 320, 96, true));
  EXPECT_EQ(u"Second", Text(script->m_layouts->Find(u"SAME")->m_plugins[0]->m_name));
  // Find returns null for a name that no layout has.
  EXPECT_EQ(nullptr, script->m_layouts->Find(u"Missing"));
}

TEST_F(LayoutTest, CutAndBrokenDocumentsLoadWhatTheyHold) {
  // pugixml keeps what it read before the error; loading must cope with any such tree
  const std::string whole = kThreeScreens;
  // Tries every seventh prefix of the document, starting with an empty buffer at cut 0.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    // Screen facts are set here directly because this loop calls LoadDialogScript without going
    // through Load.
    qor::layout::SetScreenFacts(Screen(480, 640, 192, true));
    pugi::xml_document document;
    document.load_buffer(whole.data(), cut);
    // Every cut must still yield a script object, even when nothing in the tree could be read.
    CRefPtr<CDialogScript> script = LoadDialogScript(document);
    ASSERT_TRUE(script);
    CString name;
    if (script->m_rules->Evaluate(nullptr, name)) {
      // a cut may end inside the name
      const std::u16string chosen = Text(name);
      EXPECT_TRUE(std::u16string(u"Portrait").starts_with(chosen) ||
                  std::u16string(u"Landscape").starts_with(chosen) || std::u16string(u"Keys").starts_with(chosen))
          << cut;
    }
  }
}

TEST_F(LayoutTest, LayoutsThatKeepExtendingThemselvesAreRefusedNotGrown) {
  // Each Plugins element extending the layout itself doubles its entries: 40 of them would ask
  // for 2^40 entries from a document of a few kilobytes.
  std::string xml = R"(<Layouts><Layout Name="Loop"><Plugins><Plugin Name="One"/></Plugins>)";
  for (int i = 0; i < 40; ++i) xml += R"(<Plugins Extends="Loop"/>)";
  xml += "</Layout></Layouts>";
  // Load throws CQorException instead of allocating the doubled entries.
  EXPECT_THROW(Load(xml.c_str(), Screen(240, 320, 96, false)), CQorException);

  // A few self-extensions, as a real document might have, still load.
  std::string small = R"(<Layouts><Layout Name="Twice"><Plugins><Plugin Name="One"/></Plugins>)";
  small += R"(<Plugins Extends="Twice"/><Plugins Extends="Twice"/></Layout></Layouts>)";
  CRefPtr<CDialogScript> script = Load(small.c_str(), Screen(240, 320, 96, false));
  ASSERT_TRUE(script);
  // Each self-extension doubles the entries: 1 becomes 2, then 4.
  EXPECT_EQ(4u, script->m_layouts->Find(u"Twice")->m_plugins.size());
}

}  // namespace
