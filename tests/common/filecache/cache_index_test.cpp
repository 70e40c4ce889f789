/*
 * Checks the index text format on its own: ParseCacheIndex turns UTF-16 text into records,
 * FormatCacheIndexLine writes one record back as a line, and IsCacheFileName decides which folder
 * entries the cache treats as its own. A line is either taken whole or dropped whole, so a bad
 * line yields no record rather than a partly filled one, and the lines around it are still read.
 */
#include "filecache/cache_folder.h"
#include "filecache/cache_index.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is given in char16_t units, so the parse is bounded by this count.
std::vector<CACHE_FILE_REC> Parse(const std::u16string& text) { return ParseCacheIndex(text.data(), text.size()); }

TEST(CacheIndexText, LinesAreReadOrSkippedWhole) {
  // The number cases fix the bounds: up to 19 digits are accepted if the value fits 32 bits,
  // leading zeros included, while 20 digits fail even for a small value. Blanks and tabs around a
  // field are trimmed, but a blank inside a number fails, and a file number of 0 is refused.
  const struct {
    const char* why;
    std::u16string line;
    bool valid;
    DWORD number;
    const char16_t* name;
  } cases[] = {
      {"plain line", u"17|20260314|100000|20260315|93000|600|17|4|http://a/b?c=1", true, 17, u"http://a/b?c=1"},
      {"blanks and tabs around fields", u" 17 |\t20260314|100000|20260315|93000|600|17|4| name \t", true, 17, u"name"},
      {"a name holding '|' is cut there", u"17|1|2|3|4|5|6|7|a|b", true, 17, u"a"},
      {"no name field", u"17|1|2|3|4|5|6|7", true, 17, u""},
      {"19 digits that fit 32 bits", u"0000000000000000017|1|2|3|4|5|6|7|n", true, 17, u"n"},
      {"size of 20 digits", u"17|1|2|3|4|00000000000000000600|6|7|n", false, 0, nullptr},
      {"19 digits past 32 bits", u"17|1|2|3|4|4294967296|6|7|n", false, 0, nullptr},
      {"largest 32-bit value", u"4294967295|1|2|3|4|5|6|7|n", true, 4294967295u, u"n"},
      {"letters in a number", u"17|1|2|3|4|5x|6|7|n", false, 0, nullptr},
      {"signed number", u"17|1|2|3|4|-5|6|7|n", false, 0, nullptr},
      {"empty number field", u"17|1||3|4|5|6|7|n", false, 0, nullptr},
      {"line cut short", u"17|20260314|1000", false, 0, nullptr},
      {"file number 0", u"0|1|2|3|4|5|6|7|n", false, 0, nullptr},
      {"blank inside a number", u"1 7|1|2|3|4|5|6|7|n", false, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Each case gets a CRLF ending, so only the line's own content decides whether it is kept.
    const auto records = Parse(c.line + u"\r\n");
    // ASSERT stops the test on a count mismatch before records[0] could be read out of range.
    ASSERT_EQ(records.size(), c.valid ? 1u : 0u) << c.why;
    if (!c.valid) continue;
    EXPECT_EQ(records[0].number, c.number) << c.why;
    // The name is compared as text, so a missing name field must come back as an empty string.
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(records[0].name)), c.name) << c.why;
  }
}

TEST(CacheIndexText, FieldsKeepTheirOrder) {
  // The leading U+FEFF mark is skipped rather than read into the first number.
  const auto records = Parse(u"\xFEFF" u"9|20260314|101500|20260316|80005|1234|77|3|http://x/y\r\n");
  ASSERT_EQ(records.size(), 1u);
  const CACHE_FILE_REC& r = records[0];
  EXPECT_EQ(r.number, 9u);
  EXPECT_EQ(r.createdDate, 20260314u);
  EXPECT_EQ(r.createdTime, 101500u);
  EXPECT_EQ(r.lastUsedDate, 20260316u);
  EXPECT_EQ(r.lastUsedTime, 80005u);
  EXPECT_EQ(r.size, 1234u);
  EXPECT_EQ(r.group, 77u);
  EXPECT_EQ(r.extra, 3u);
  // Formatting writes the fields back in the same order with a CRLF ending and no mark, so this
  // line round-trips unchanged.
  EXPECT_EQ(FormatCacheIndexLine(r), CString(u"9|20260314|101500|20260316|80005|1234|77|3|http://x/y\r\n"));
}

TEST(CacheIndexText, BadLinesDoNotHideTheirNeighbours) {
  // CR alone, LF alone, stray zero characters and a last line without its end all separate lines.
  const std::u16string text = std::u16string(u"1|1|1|1|1|1|1|1|a\r") + u"garbage|||\n" +
                              std::u16string(u"2|1|1|1|1|1|1|1|b\0", 18) + u"3|1|1|1|1|1|1|1|c\n\n\r\n" +
                              u"4|1|1|1|1|123456789012345678901|1|1|d\r\n" + u"5|1|1|1|1|1|1|1|e";
  const auto records = Parse(text);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].number, 1u);
  EXPECT_EQ(records[1].number, 2u);
  EXPECT_EQ(records[2].number, 3u);
  EXPECT_EQ(records[3].number, 5u);
  // The last line has no line end, yet it still counts.
  EXPECT_EQ(records[3].name, CString(u"e"));
  EXPECT_TRUE(Parse(u"").empty());
  // A null buffer yields no records, even with a nonzero length.
  EXPECT_TRUE(ParseCacheIndex(nullptr, 10).empty());
}

TEST(CacheFileNames, OnlyDigitsAndTheIndexBelongToTheCache) {
  // Names made only of digits, at any length and with leading zeros, count as cache files, and
  // index.dat matches regardless of case.
  for (const char16_t* name : {u"index.dat", u"INDEX.DAT", u"0000", u"00000", u"1", u"4294967295"})
    EXPECT_TRUE(IsCacheFileName(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
  // Any other character, a leading blank or an extension makes the name foreign.
  for (const char16_t* name : {u"", u"12a", u"index.dat.bak", u"1.txt", u" 12", u"notes"})
    EXPECT_FALSE(IsCacheFileName(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
  EXPECT_FALSE(IsCacheFileName(nullptr));
}

}  // namespace
