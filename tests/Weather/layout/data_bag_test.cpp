// Data bags: lookups by name and identifier, shared tails and collections, and values read
// from XML elements.
#include "com/qor_exception.h"
#include "data_bag.h"
#include "screen_facts.h"
#include "xml_data_processor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a CString into a std::u16string so that EXPECT_EQ can compare it and print it.
std::u16string Text(const CString& s) { return std::u16string(s.GetString()); }

// The copy taken before the second add still reads 1. So an add puts the newest value in front,
// where lookups find it first, without changing what an earlier copy sees.
TEST(DataBagTest, NewestValueOfANameWinsAndEarlierBagsAreUnchanged) {
  CDataBag bag;
  AddDataBagInt(bag, u"A", 1);
  const CDataBag before = bag;
  AddDataBagInt(bag, u"A", 2);
  int value = 0;
  ASSERT_TRUE(GetDataBagInt(bag, u"A", value));
  EXPECT_EQ(2, value);
  ASSERT_TRUE(GetDataBagInt(before, u"A", value));
  EXPECT_EQ(1, value);
}

// The name "14" and DataBagId(14) never match each other, in either direction. Lookups are
// case-sensitive, and every miss returns false and leaves value as it was.
TEST(DataBagTest, NamesAreCaseSensitiveAndIdentifiersNeverEqualNames) {
  CDataBag bag;
  AddDataBagInt(bag, u"A", 1);
  AddDataBagInt(bag, DataBagId(14), 7);
  int value = -1;
  EXPECT_FALSE(GetDataBagInt(bag, u"a", value));
  EXPECT_FALSE(GetDataBagInt(bag, u"14", value));
  EXPECT_FALSE(GetDataBagInt(bag, DataBagId(15), value));
  EXPECT_EQ(-1, value);  // untouched on a miss
  ASSERT_TRUE(GetDataBagInt(bag, DataBagId(14), value));
  EXPECT_EQ(7, value);
  CDataBag named;
  AddDataBagInt(named, u"14", 3);
  EXPECT_FALSE(GetDataBagInt(named, DataBagId(14), value));
}

// Adding a collection puts the whole other bag in front of the existing entries, and lookups
// search into it, also when it is nested. For top the order is base, then outer (inner's X = 2,
// then X = 3 and Y = 9), then Z. So X in top is 1, Y is 9, and a name found only in base is still
// reached.
TEST(DataBagTest, CollectionsAreSearchedRecursivelyBeforeOlderValues) {
  CDataBag base;
  AddDataBagInt(base, u"X", 1);
  AddDataBagString(base, u"OnlyInBase", u"base");

  CDataBag empty;
  AddDataBagCollection(empty, base);
  EXPECT_TRUE(empty == base);  // an empty bag becomes the other list itself

  CDataBag inner;
  AddDataBagInt(inner, u"X", 2);
  CDataBag outer;
  AddDataBagInt(outer, u"X", 3);
  AddDataBagInt(outer, u"Y", 9);
  AddDataBagCollection(outer, inner);  // put in front: wins over X = 3
  CDataBag top;
  AddDataBagInt(top, u"Z", 0);
  AddDataBagCollection(top, outer);    // nested twice
  AddDataBagCollection(top, base);

  int value = 0;
  ASSERT_TRUE(GetDataBagInt(top, u"X", value));
  EXPECT_EQ(1, value);  // base was put in front last
  ASSERT_TRUE(GetDataBagInt(outer, u"X", value));
  EXPECT_EQ(2, value);
  ASSERT_TRUE(GetDataBagInt(top, u"Y", value));
  EXPECT_EQ(9, value);
  CString text;
  ASSERT_TRUE(GetDataBagString(top, u"OnlyInBase", text));
  EXPECT_EQ(u"base", Text(text));
}

// When the key exists but holds another kind of value, the getter still returns true and gives an
// empty answer: a zero rectangle, 0, or a null font. Only a missing name returns false and leaves
// the output untouched.
TEST(DataBagTest, AKeyOfAnotherKindGivesThatGettersEmptyAnswer) {
  CDataBag bag;
  AddDataBagInt(bag, u"N", 5);
  AddDataBagRect(bag, u"R", RECT{1, 2, 3, 4});
  RECT rect{9, 9, 9, 9};
  ASSERT_TRUE(GetDataBagRect(bag, u"N", rect));
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(0, rect.bottom);
  int value = 9;
  ASSERT_TRUE(GetDataBagInt(bag, u"R", value));
  EXPECT_EQ(0, value);
  CSharedFont font = std::make_shared<CFontCell>(nullptr, LOGFONTW{});
  ASSERT_TRUE(GetDataBagFont(bag, u"N", font));
  EXPECT_EQ(nullptr, font);
  POINT point{4, 4};
  EXPECT_FALSE(GetDataBagPoint(bag, u"missing", point));
  EXPECT_EQ(4, point.x);
}

TEST(DataBagTest, ALongBagIsFreedWithoutDeepRecursion) {
  CDataBag bag;
  // 500000 values spread over 1000 identifiers. The newest value for identifier 1 comes from the
  // largest i below 500000 with i % 1000 == 0, which is 499000.
  for (int i = 0; i < 500000; ++i) AddDataBagInt(bag, DataBagId(1 + i % 1000), i);
  int value = 0;
  ASSERT_TRUE(GetDataBagInt(bag, DataBagId(1), value));
  EXPECT_EQ(499000, value);
  bag = CDataBag();  // would overflow the stack if each value freed the next
}

class LoadDataBagTest : public ::testing::Test {
 protected:
  // Default screen facts are set before each test and reset afterwards, so the scaled facts of one
  // test never reach another.
  void SetUp() override { qor::layout::SetScreenFacts(qor::layout::ScreenFacts{}); }
  void TearDown() override { qor::layout::ResetScreenFacts(); }

  // Parses the XML, which must succeed, and loads a bag from its first child element, so each
  // child of <item> becomes one value.
  CDataBag Load(const char* xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    CXmlDataProcessor processor;
    CDataBag bag;
    LoadDataBag(processor, document.first_child(), bag);
    return bag;
  }
};

// Rect reads X, Y, Width and Height, so R becomes 1, 2, 11, 22. Color is read as hex, and the
// lowercase "y" is accepted for ClearType. A zero height, a 32-character face (too long for the
// 32-character LOGFONT face field with its terminator), a non-numeric Int, a Rect without Height
// and an unknown element are each skipped. "After" is still read, so one failed child does not
// stop the rest.
TEST_F(LoadDataBagTest, ReadsEveryKindAndSkipsChildrenThatFail) {
  const CDataBag bag = Load(R"(<item>
      <Int Name="Count" Value="-12"/>
      <String Name="Title" Value="Sunny &amp; warm"/>
      <Point Name="P" X="3" Y="-4"/>
      <Rect Name="R" X="1" Y="2" Width="10" Height="20"/>
      <Color Name="C" Value="FF00"/>
      <Font Name="F" Face="Tahoma" HeightPxl="13" Bold="Y" ClearType="y"/>
      <Font Name="Zero" Face="Tahoma" HeightPxl="0"/>
      <Font Name="Long" Face="ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF" HeightPxl="12"/>
      <Int Name="Bad" Value="x1"/>
      <Rect Name="Short" X="1" Y="2" Width="3"/>
      <Int Value="7"/>
      <Unknown Name="U" Value="1"/>
      <Int Name="After" Value="5"/>
    </item>)");
  int value = 0;
  ASSERT_TRUE(GetDataBagInt(bag, u"Count", value));
  EXPECT_EQ(-12, value);
  CString text;
  ASSERT_TRUE(GetDataBagString(bag, u"Title", text));
  EXPECT_EQ(u"Sunny & warm", Text(text));
  POINT point{};
  ASSERT_TRUE(GetDataBagPoint(bag, u"P", point));
  EXPECT_EQ(3, point.x);
  EXPECT_EQ(-4, point.y);
  RECT rect{};
  ASSERT_TRUE(GetDataBagRect(bag, u"R", rect));
  EXPECT_EQ((std::vector<LONG>{1, 2, 11, 22}), (std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}));
  ASSERT_TRUE(GetDataBagInt(bag, u"C", value));
  EXPECT_EQ(0xFF00, value);
  CSharedFont font;
  ASSERT_TRUE(GetDataBagFont(bag, u"F", font));
  ASSERT_NE(nullptr, font);
  EXPECT_NE(nullptr, font->GetHandle());
  EXPECT_EQ(-13, font->GetLogFont().lfHeight);
  EXPECT_EQ(700, font->GetLogFont().lfWeight);
  EXPECT_EQ(5, font->GetLogFont().lfQuality);
  EXPECT_EQ(1, font->GetLogFont().lfCharSet);
  EXPECT_EQ(u"Tahoma", std::u16string(font->GetLogFont().lfFaceName));
  for (const char16_t* skipped : {u"Zero", u"Long", u"Bad", u"Short", u"U"})
    EXPECT_EQ(nullptr, FindDataBagItem(bag, skipped)) << std::string(skipped, skipped + 4);
  ASSERT_TRUE(GetDataBagInt(bag, u"After", value));
  EXPECT_EQ(5, value);
}

// At dpiY 192 the height 13 is doubled to 26 before the large-font step. The colour "1A2B3C" is
// read as hex. The second read, with Fixed set and the last argument false, keeps the unscaled 13,
// and the weight stays 400 although 0 is passed.
TEST_F(LoadDataBagTest, FontHeightsFollowScaleAndLargeFonts) {
  qor::layout::ScreenFacts screen;
  screen.dpiY = 192;
  screen.largeFonts = true;
  qor::layout::SetScreenFacts(screen);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<f Face="Tahoma" HeightPxl="13" Color="1A2B3C"/>)"));
  CXmlDataProcessor processor;
  CSharedFont font;
  COLORREF colour = 0;
  processor.ReadFont(document.first_child(), font, &colour, 400, true);
  EXPECT_EQ(-(26 + 2), font->GetLogFont().lfHeight);  // scaled, then (192 + 48) / 96 added
  EXPECT_EQ(400, font->GetLogFont().lfWeight);
  EXPECT_EQ(0x1A2B3Cu, colour);
  document.first_child().append_attribute("Fixed") = "Y";
  processor.ReadFont(document.first_child(), font, nullptr, 0, false);
  EXPECT_EQ(-13, font->GetLogFont().lfHeight);
  EXPECT_EQ(400, font->GetLogFont().lfWeight);
}

// ParseRect reads x, y, width and height: "10,20,30,40" gives right 40 and bottom 60, and
// "-5,-5,10,10" gives right 5. The bad cases are too few numbers, none, non-digits, the wrong
// separator, x + width above INT_MAX, y + height below INT_MIN, and a number wider than 32 bits.
TEST_F(LoadDataBagTest, ParseRectNeedsFourNumbers) {
  CXmlDataProcessor processor;
  RECT rect{};
  processor.ParseRect("10,20,30,40", rect);
  EXPECT_EQ(40, rect.right);
  EXPECT_EQ(60, rect.bottom);
  processor.ParseRect("-5,-5,10,10", rect);
  EXPECT_EQ(5, rect.right);
  // Edges that would wrap around are malformed, not a rectangle somewhere else.
  for (const char* bad : {"1,2,3", "", "a,b,c,d", "1;2;3;4", "2147483000,0,1000,10", "0,-2147483000,10,-1000",
                          "4294967306,0,1,1"}) {
    EXPECT_THROW(processor.ParseRect(bad, rect), CQorException) << bad;
  }
}

}  // namespace
