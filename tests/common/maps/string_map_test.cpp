/*
 * Checks CStringMap through its public calls: text is parsed into entries and written back out,
 * entries are placed by a hash of the key string, and numbers are kept as decimal text. ToString
 * is expected to list entries in slot order, so the expected output is built from SlotOf rather
 * than insertion order. A last test covers CStringMapOf with LONG values.
 */
#include "maps/string_map.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Turns the map's string into UTF-16 text that gtest can compare and print.
std::u16string Text(const CString& s) { return std::u16string(static_cast<LPCWSTR>(s)); }

struct FromStringCase {
  const char16_t* text;
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
};

TEST(StringMap, FromStringParsesPairsUntilOneLacksTheKeySeparator) {
  const FromStringCase cases[] = {
      {u"a=1;b=2", {{u"a", u"1"}, {u"b", u"2"}}},
      {u"a=1;;b=2", {{u"a", u"1"}}},
      {u"a=1=2", {{u"a", u"1=2"}}},
      {u"a=1;", {{u"a", u"1"}}},
      {u"", {}},
      {u"novalue;a=1", {}},
      {u"=x;k=", {{u"", u"x"}, {u"k", u""}}},
      {u"a=1;a=2", {{u"a", u"2"}}},
  };
  // Each case starts with a "stale" entry that no case lists, so a matching count shows that
  // FromString clears the map first. The key runs up to the first '=', and a later duplicate wins.
  // Parsing stops at the first piece without '=', so "a=1;;b=2" gives only a and "novalue;a=1"
  // gives nothing.
  for (const auto& c : cases) {
    CStringMap map;
    map.SetAt(CString(u"stale"), CString(u"x"));
    map.FromString(c.text, u';', u'=');
    EXPECT_EQ(map.GetCount(), c.pairs.size()) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    for (const auto& [key, value] : c.pairs) {
      CString found;
      ASSERT_TRUE(map.Lookup(CString(key.c_str()), found));
      EXPECT_EQ(Text(found), value);
    }
  }
}

TEST(StringMap, ToStringWritesEntriesInSlotOrder) {
  CStringMap map;
  EXPECT_EQ(Text(map.ToString(u';', u'=')), u"");
  map.FromString(u"city=12;cnt0=3;cnt1=0", u';', u'=');
  // Order by slot: compute each key's home slot from the string hash.
  std::vector<std::pair<LONG, std::u16string>> order;
  for (const char16_t* key : {u"city", u"cnt0", u"cnt1"}) {
    const LONG slot = map.SlotOf(CString(key));
    ASSERT_GE(slot, 0);
    CString value;
    map.Lookup(CString(key), value);
    order.emplace_back(slot, std::u16string(key) + u"=" + Text(value));
  }
  std::sort(order.begin(), order.end());
  std::u16string expected;
  for (const auto& [slot, pair] : order) expected += (expected.empty() ? u"" : u";") + pair;
  EXPECT_EQ(Text(map.ToString(u';', u'=')), expected);

  CStringMap back;
  // Writing with other separators and parsing back must give the same entries in the same slot
  // order.
  back.FromString(map.ToString(u'|', u':'), u'|', u':');
  EXPECT_EQ(Text(back.ToString(u';', u'=')), expected);
}

TEST(StringMap, HomeSlotComesFromTheStringHash) {
  CStringMap map;
  map.SetAt(CString(u"ab"), CString(u"1"));
  const DWORD hash = 97u * 37 * 5 + 98u * 37;
  // After its first insertion the map has 32 slots, so shifting right by 27 keeps the top 5 bits.
  EXPECT_EQ(map.SlotOf(CString(u"ab")), static_cast<LONG>((hash * 0x9E3779B9u) >> 27));
}

TEST(StringMap, NumbersAreStoredAsDecimalText) {
  CStringMap map;
  ASSERT_TRUE(map.SetUInt(CString(u"n"), 4000000000u));
  CString text;
  map.Lookup(CString(u"n"), text);
  EXPECT_EQ(Text(text), u"4000000000");
  DWORD number = 0;
  EXPECT_TRUE(map.GetUInt(CString(u"n"), number));
  EXPECT_EQ(number, 4000000000u);

  map.SetAt(CString(u"lead"), CString(u"12abc"));
  // Only the leading digits are read, so "12abc" gives 12. Text with no digits fails and leaves
  // the output as it was.
  EXPECT_TRUE(map.GetUInt(CString(u"lead"), number));
  EXPECT_EQ(number, 12u);
  map.SetAt(CString(u"word"), CString(u"abc"));
  number = 5;
  EXPECT_FALSE(map.GetUInt(CString(u"word"), number));
  EXPECT_EQ(number, 5u);
  EXPECT_FALSE(map.GetUInt(CString(u"missing"), number));
}

TEST(StringMap, RemovingHalfOfManyKeysKeepsTheRest) {
  CStringMap map;
  CString value(u"shared value");
  for (int i = 0; i < 100; ++i) {
    CString key;
    key.Format(u"key%d", i);
    map.SetAt(key, value);
  }
  for (int i = 0; i < 100; i += 2) {
    CString key;
    key.Format(u"key%d", i);
    EXPECT_TRUE(map.RemoveKey(key));
  }
  EXPECT_EQ(map.GetCount(), 50u);
  CString found;
  EXPECT_TRUE(map.Lookup(CString(u"key51"), found));
  EXPECT_FALSE(map.Lookup(CString(u"key50"), found));
}

TEST(StringMapOf, MapsNamesToNumbers) {
  CStringMapOf<LONG> map;
  map.SetAt(CString(u"minus"), -5);
  LONG value = 0;
  EXPECT_TRUE(map.Lookup(CString(u"minus"), value));
  EXPECT_EQ(value, -5);
}

}  // namespace
