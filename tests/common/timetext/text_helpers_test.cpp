// Character classes, whole-text matching, trimming, conversions and the download messages.
#include "timetext/download_messages.h"
#include "timetext/text_helpers.h"
#include "timetext/trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The same grammar in short form. "x^^" matches '^' because a caret after the start is literal,
// "a-" matches neither 'a' nor 'b', and "a-z_" adds a single literal to a range.
TEST(MatchCharClass, PatternsTable) {
  const struct {
    WCHAR c;
    const WCHAR* pattern;
    BOOL expected;
  } table[] = {
      {u'5', u"0-9", TRUE},   {u'x', u"^0-9", TRUE},  {u'5', u"^0-9", FALSE}, {u'-', u"\\-", TRUE},
      {u'a', u"", FALSE},     {u'a', u"^", TRUE},     {u'b', u"a-", FALSE},   {u'a', u"a-", FALSE},
      {u'^', u"x^^", TRUE},   {u'Q', u"a-zA-Z", TRUE}, {u' ', u"a-z", FALSE}, {u'_', u"a-z_", TRUE},
  };
  // No row has a null pattern, so the message builds the pattern text without a null check.
  for (const auto& r : table)
    EXPECT_EQ(MatchCharClass(r.c, r.pattern), r.expected) << static_cast<char>(r.c) << " in "
                                                          << std::string(r.pattern, r.pattern + std::char_traits<char16_t>::length(r.pattern));
}

// Without a count, every character up to the terminator must be in the class. With a count, only
// that many leading characters are checked and the count drops to 0 on success. "123abc" passes
// with 3 but fails with 4 at 'a'. A null text is never a match.
TEST(MatchWholeText, WithAndWithoutCount) {
  EXPECT_TRUE(MatchWholeText(u"12345", nullptr, u"0-9"));
  EXPECT_FALSE(MatchWholeText(u"123a5", nullptr, u"0-9"));
  int count = 3;
  EXPECT_TRUE(MatchWholeText(u"123abc", &count, u"0-9"));
  EXPECT_EQ(count, 0);
  count = 4;
  EXPECT_FALSE(MatchWholeText(u"123abc", &count, u"0-9"));
  count = 5;
  EXPECT_FALSE(MatchWholeText(u"123", &count, u"0-9"));  // the text ends first
  EXPECT_FALSE(MatchWholeText(nullptr, nullptr, u"0-9"));
}

// Tabs, spaces, CR and LF are stripped from both ends, and an all-blank string trims to empty.
TEST(TextHelpers, TrimCopyFormatCompare) {
  EXPECT_EQ(std::u16string(TrimWhitespace(CString(u"\t London \r\n")).GetString()), u"London");
  EXPECT_EQ(std::u16string(TrimWhitespace(CString(u" \t\r\n ")).GetString()), u"");

  char buffer[6];
  // The arguments are source, source length, buffer and buffer size. Six characters into 6 bytes
  // keep 5 plus a terminator, with ü stored as 0xFC. A length of 2 copies "Os", and a size of 0
  // writes nothing and returns 0.
  EXPECT_EQ(CopyStringTruncated(u"Z\u00FCrich", 6, buffer, 6), 5);
  EXPECT_EQ(std::string(buffer), "Z\xFCric");  // Windows-1252, cut to the room
  EXPECT_EQ(CopyStringTruncated(u"Oslo", 2, buffer, 6), 2);
  EXPECT_EQ(std::string(buffer), "Os");
  EXPECT_EQ(CopyStringTruncated(u"Oslo", 4, buffer, 0), 0);

  // The largest 32-bit value formats in full. The comparisons are case-sensitive, and a null
  // pointer equals an empty CString.
  EXPECT_EQ(std::u16string(FormatUInt(4294967295u).GetString()), u"4294967295");
  EXPECT_TRUE(StringEquals(u"Paris", CString(u"Paris")));
  EXPECT_TRUE(StringDiffers(u"Paris", CString(u"paris")));
  EXPECT_TRUE(StringEquals(nullptr, CString()));

  // After closing the event, the handle variable is set to null.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandleAndClear(&event);
  EXPECT_EQ(event, nullptr);
  CloseHandleAndClear(&event);  // a null handle is left alone
}

// Result codes map to indices into the message table. Codes 7 and -1 have no row of their own and
// fall back to index 1. Index 0, the not-ready message, is reached by none of these codes, and
// index 15 gives a null pointer.
TEST(DownloadMessages, ResultCodesToMessages) {
  const struct {
    int code, index;
    const char16_t* text;
  } table[] = {
      {0, 3, u"No data to show. Probably wrong date"}, {1, 10, u"User cancel"},
      {2, 11, u"Internal error"},                      {3, 12, u"No password entered"},
      {4, 13, u"Invalid password entered"},            {5, 7, u"No Internet connection"},
      {6, 8, u"No response from server"},              {9, 14, u"Invalid URL format"},
      {7, 1, u"Error downloading data from site"},     {-1, 1, u"Error downloading data from site"},
  };
  for (const auto& r : table) {
    EXPECT_EQ(ErrorCodeToMessageIndex(r.code), r.index) << r.code;
    EXPECT_EQ(std::u16string(DownloadMessageText(r.index)), r.text);
  }
  EXPECT_EQ(std::u16string(DownloadMessageText(0)), u"Weather data is not ready");
  EXPECT_EQ(DownloadMessageText(15), nullptr);
}

// With no profiler library loaded, the library handle and hook pointers are null. A CProfilerScope
// is still built and destroyed around the block, and GetProfiler returns the same struct on every
// call.
TEST(Profiler, WithoutTheLibraryEveryHookIsSkipped) {
  PROFILER_API* api = GetProfiler();
  EXPECT_EQ(api->library, nullptr);
  EXPECT_EQ(api->BeginDuration, nullptr);
  EXPECT_EQ(api->Flush, nullptr);
  { CProfilerScope scope("CDialogManager::ProcessPaint"); }
  EXPECT_EQ(GetProfiler(), api);  // loaded once
}

// Both ticks are set 5 ms back, so the expectation holds only if TraceTick stores the current tick
// in g_previousTraceTick.
TEST(TraceTick, RemembersTheTickOfEachMark) {
  g_programStartTick = g_previousTraceTick = GetTickCount() - 5;
  TraceTick(u"start-up");
  EXPECT_GE(g_previousTraceTick, g_programStartTick + 5);
}

}  // namespace
