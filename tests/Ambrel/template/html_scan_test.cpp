/*
 * Tests for the HTML scanning helpers, which work through page text with a cursor and a remaining
 * count, both passed by address. Each test builds a Page and calls a helper. It then checks the
 * return value and where the cursor and count were left, usually by comparing Rest() with the text
 * expected to remain unread. The tests cover skipping tags and whole elements, reading one trimmed
 * text token, finding a text run between tags, bounded matching and searching, trimming in place,
 * and finding a meta refresh target. Parameterised suites list the pages together with their
 * expected results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "template/HtmlScan.h"

namespace {

// A cursor over a whole text, as the interpreter keeps one over a page.
struct Page {
  // Fields are built in declaration order, so text exists before cursor takes its c_str(). The
  // count starts as the full length, which makes Rest() the whole text at first.
  explicit Page(std::string t) : text(std::move(t)), cursor(text.c_str()), count(static_cast<int>(text.size())) {}
  // The unread part of the page: exactly count characters starting at the cursor.
  std::string Rest() const { return std::string(cursor, static_cast<size_t>(count)); }
  std::string text;
  const char* cursor;
  int count;
};

TEST(HtmlScanTest, SkipTagsStopsAtText) {
  // Blanks and the whole title element are skipped, including its text. The end tag matches
  // despite being upper case, and the bare <b> tag is skipped too, so scanning stops at the first
  // real text.
  Page page("  <title>Weather</TITLE><b>Bold</b>");
  SkipTags(&page.cursor, &page.count);
  EXPECT_EQ(page.Rest(), "Bold</b>");

  // Inside a script, a '<' and a quoted end tag of another element do not end it. With no closing
  // script tag, everything is consumed and the count reaches 0.
  Page script("<script>if (a < b) x = '</b>';");
  SkipTags(&script.cursor, &script.count);
  EXPECT_EQ(script.count, 0);  // no end tag: the element runs to the end

  // A comment ends only at "-->", even with "--" inside it. A doctype and a style element with its
  // content are skipped, and so are the blanks before the text.
  Page comment("<!-- a -- b --><!DOCTYPE html><style>p{}</style> text");
  SkipTags(&comment.cursor, &comment.count);
  EXPECT_EQ(comment.Rest(), "text");

  // A '>' with no opening '<' counts as text, so skipping stops on it.
  Page stray("<p> > after");
  SkipTags(&stray.cursor, &stray.count);
  EXPECT_EQ(stray.Rest(), "> after");

  Page unclosedComment("<!-- never closed");
  SkipTags(&unclosedComment.cursor, &unclosedComment.count);
  EXPECT_EQ(unclosedComment.count, 0);
}

TEST(HtmlScanTest, SkipTagsNeverPassesTheArea) {
  Page page("<title>x</title>text");
  // The count, not the string length, bounds the scan: the area is used up and the cursor stops
  // exactly at its end (offset 9), never past it.
  int area = 9;  // "<title>x<" : the end tag lies outside
  SkipTags(&page.cursor, &area);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(page.cursor, page.text.c_str() + 9);
}

// The first call passes the opening tag, trims blanks, CR and LF, and leaves the cursor on the
// next tag.
TEST(HtmlScanTest, NextTextTokenTrimsAndRestoresWhenEmpty) {
  Page page("<td>  Humidity \r\n</td><td></td>");
  char token[256];
  ASSERT_EQ(NextTextToken(&page.cursor, &page.count, token), 1);
  EXPECT_STREQ(token, "Humidity");
  EXPECT_EQ(page.Rest(), "</td><td></td>");

  // Only tags and an empty cell remain, so the call returns 0 and the cursor is put back where it
  // was.
  const char* before = page.cursor;
  EXPECT_EQ(NextTextToken(&page.cursor, &page.count, token), 0);
  EXPECT_EQ(page.cursor, before);

  // The 256-byte buffer holds at most 255 characters plus the terminator. The cursor still moves
  // past all 300 characters.
  Page longRun("<p>" + std::string(300, 'x') + "</p>");
  ASSERT_EQ(NextTextToken(&longRun.cursor, &longRun.count, token), 1);
  EXPECT_EQ(std::strlen(token), 255u);
  EXPECT_EQ(longRun.Rest(), "</p>");  // the whole run is passed
}

struct BetweenTagsCase {
  const char* page;
  const char* wanted;
  // Nonzero means the comparison must match letter case exactly.
  int caseSensitive;
  int found;
  const char* rest;  // what follows the cursor afterwards
};

// Shown by gtest to name each case in its output.
void PrintTo(const BetweenTagsCase& c, std::ostream* out) { *out << c.wanted << " found " << c.found; }

class SkipToTextBetweenTagsTest : public ::testing::TestWithParam<BetweenTagsCase> {};

TEST_P(SkipToTextBetweenTagsTest, FindsWholeTextRuns) {
  const BetweenTagsCase& c = GetParam();
  Page page(c.page);
  // On a match the cursor is left on the closing tag of the matched run. On failure both the
  // cursor and the count are expected to stay unchanged.
  EXPECT_EQ(SkipToTextBetweenTags(&page.cursor, &page.count, c.wanted, c.caseSensitive), c.found);
  EXPECT_EQ(page.Rest(), c.rest);
}

// Cases: a trimmed cell matches when case is ignored but not when case is compared. Text with a
// trailing colon is not a whole run. A stray '>' in an earlier cell makes the search fail even
// though a later cell matches. The wanted text is trimmed as well. Title text is not searched.
// Bytes outside A-Z are not case-folded.
INSTANTIATE_TEST_SUITE_P(
    Pages, SkipToTextBetweenTagsTest,
    ::testing::Values(
        BetweenTagsCase{"<tr><td> humidity </td><td>80</td>", "Humidity", 0, 1, "</td><td>80</td>"},
        BetweenTagsCase{"<tr><td> humidity </td><td>80</td>", "Humidity", 1, 0, "<tr><td> humidity </td><td>80</td>"},
        BetweenTagsCase{"<td>Humidity:</td><td>80</td>", "Humidity", 0, 0, "<td>Humidity:</td><td>80</td>"},
        BetweenTagsCase{"<td>a > b</td><td>Humidity</td>", "Humidity", 0, 0, "<td>a > b</td><td>Humidity</td>"},
        BetweenTagsCase{"<td>Wind</td><td>Humidity</td>", "  Humidity\t", 1, 1, "</td>"},
        BetweenTagsCase{"<title>Humidity</title><td>x</td>", "Humidity", 0, 0,
                        "<title>Humidity</title><td>x</td>"},  // title text is not page text
        BetweenTagsCase{"<td>\xC9t\xE9</td>", "\xE9T\xE9", 0, 0, "<td>\xC9t\xE9</td>"}));  // only A-Z fold

TEST(HtmlScanTest, SkipToTextSearchesWithinTheCount) {
  Page page("abcXYZdef");
  // The fourth argument 0 ignores case. After a match the cursor sits just past the found text.
  EXPECT_EQ(SkipToText(&page.cursor, &page.count, "xyz", 0, 0), 1);
  EXPECT_EQ(page.Rest(), "def");

  Page cut("abcXYZdef");
  int area = 5;  // "abcXY": the text does not fit
  // "XYZ" does not fit in the 5-character area. With the fifth argument 0 the call fails and the
  // area is untouched; with 1 it succeeds and moves to the end of the area.
  EXPECT_EQ(SkipToText(&cut.cursor, &area, "XYZ", 1, 0), 0);
  EXPECT_EQ(area, 5);
  EXPECT_EQ(SkipToText(&cut.cursor, &area, "XYZ", 1, 1), 1);  // to the end of the area
  EXPECT_EQ(area, 0);
  EXPECT_EQ(cut.cursor, cut.text.c_str() + 5);
}

TEST(HtmlScanTest, MatchTextNeedsTheWholeTextWithinTheCount) {
  Page page("<TABLE>");
  // The result is the number of characters matched, here 6. Compared with case, "<TABLE>" does not
  // match.
  EXPECT_EQ(MatchText(&page.cursor, &page.count, "<table", 1), 0);
  EXPECT_EQ(MatchText(&page.cursor, &page.count, "<table", 0), 6);
  int short_count = 2;
  const char* cursor = "<table";
  // Only 2 characters are allowed, fewer than the 3 needed, so the match fails even though the
  // bytes beyond the count would match.
  EXPECT_EQ(MatchText(&cursor, &short_count, "<ta", 0), 0);
}

TEST(HtmlScanTest, TrimCharsMovesTheTextToTheStart) {
  char text[] = " \t value \r\n";
  // The characters of the second argument are removed from both ends, and the rest is moved to the
  // start of the buffer in place.
  TrimChars(text, " \t\r\n");
  EXPECT_STREQ(text, "value");
  // A text made only of trimmable characters becomes empty.
  char blanks[] = "   ";
  TrimChars(blanks, " ");
  EXPECT_STREQ(blanks, "");
}

struct RefreshCase {
  const char* page;
  bool found;
  // Checked only when found is true.
  const char* url;
};

void PrintTo(const RefreshCase& c, std::ostream* out) { *out << (c.found ? c.url : "none"); }

class MetaRefreshTest : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(MetaRefreshTest, FindsTheTarget) {
  const RefreshCase& c = GetParam();
  std::string url;
  const std::string page = c.page;
  // The page is passed as a pointer and a length. The target is written to url, and the return
  // value says whether one was found.
  EXPECT_EQ(FindMetaRefresh(page.data(), static_cast<int>(page.size()), &url), c.found);
  if (c.found) {
    EXPECT_EQ(url, c.url);
  }
}

// Attribute names and values may be in any case, quotes are optional, and blanks or line feeds may
// surround '='. The match fails when http-equiv does not come straight after meta, when content
// has no url, when the url is empty, when "meta" runs into the attribute, or when the value never
// closes. In the last case a "url=" in later page text is still taken after a refresh tag without
// one.
INSTANTIATE_TEST_SUITE_P(
    Pages, MetaRefreshTest,
    ::testing::Values(
        RefreshCase{"<head><META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL=next.html\"></head>", true, "next.html"},
        RefreshCase{"<meta http-equiv=refresh content=5;url=http://127.0.0.1:8080/a?b=1>", true,
                    "http://127.0.0.1:8080/a?b=1"},
        RefreshCase{"<meta\n  http-equiv = \"refresh\"  content =\"0;url=x\">", true, "x"},
        RefreshCase{"<meta name=\"x\" http-equiv=\"refresh\" content=\"0;url=y\">", false, ""},
        RefreshCase{"<meta http-equiv=\"refresh\" content=\"5\">", false, ""},
        RefreshCase{"<meta http-equiv=\"refresh\" content=\"0;url=\">", false, ""},
        RefreshCase{"<metahttp-equiv=\"refresh\" content=\"0;url=z\">", false, ""},
        RefreshCase{"<meta http-equiv=\"refresh\" content=\"0;url=", false, ""},
        RefreshCase{"text <meta http-equiv=\"refresh\" content=\"0\"> later url=late", true, "late"}));

TEST(HtmlScanTest, ManyRefreshLookalikesAreSearchedOnce) {
  std::string page;
  // The page has 20000 refresh lookalikes, each with an empty content value. Only the final
  // "url=\"" is left open, with nothing after it.
  for (int i = 0; i < 20000; ++i) page += "<meta http-equiv=refresh content=";
  page += "url=\"";
  std::string url;
  EXPECT_FALSE(FindMetaRefresh(page.data(), static_cast<int>(page.size()), &url));
  page += "x";
  // Removing the quote at size()-2 turns the ending "url=\"x" into "url=x", so every lookalike now
  // leads to the target "x".
  page.replace(page.size() - 2, 1, "");  // "url=x": now every lookalike leads to it
  EXPECT_TRUE(FindMetaRefresh(page.data(), static_cast<int>(page.size()), &url));
  EXPECT_EQ(url, "x");
}

}  // namespace
