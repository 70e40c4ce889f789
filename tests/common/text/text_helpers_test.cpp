// Trimming, truncated copies, number formatting, comparisons and handle closing.
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextHelpers, TrimCopyFormatCompare) {
  EXPECT_EQ(std::u16string(TrimWhitespace(CString(u"\t London \r\n")).GetString()), u"London");
  EXPECT_EQ(std::u16string(TrimWhitespace(CString(u" \t\r\n ")).GetString()), u"");

  char buffer[6];
  EXPECT_EQ(CopyStringTruncated(u"Z\u00FCrich", 6, buffer, 6), 5);
  EXPECT_EQ(std::string(buffer), "Z\xFCric");  // Windows-1252, cut to the room
  EXPECT_EQ(CopyStringTruncated(u"Oslo", 2, buffer, 6), 2);
  EXPECT_EQ(std::string(buffer), "Os");
  EXPECT_EQ(CopyStringTruncated(u"Oslo", 4, buffer, 0), 0);

  EXPECT_EQ(std::u16string(FormatUInt(4294967295u).GetString()), u"4294967295");
  EXPECT_TRUE(StringEquals(u"Paris", CString(u"Paris")));
  EXPECT_TRUE(StringDiffers(u"Paris", CString(u"paris")));
  EXPECT_TRUE(StringEquals(nullptr, CString()));

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandleAndClear(&event);
  EXPECT_EQ(event, nullptr);
  CloseHandleAndClear(&event);  // a null handle is left alone
}

}  // namespace
