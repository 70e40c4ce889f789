/*
 * Drives the template interpreter through TemplateRunner, a scripted host with fake weather data,
 * and checks run statuses, expression values, cursor moves over a page, loop limits, the forecast
 * items that add_day and add_today make, page requests and the debug trace file. Evaluate runs
 * some statements against a given page and returns the text of one expression, where "." stands
 * for true and the empty text for false, as the cases show. Run executes a whole template and
 * returns the interpreter's status, while the host records every request and the data collects the
 * items. Each test builds its own runner, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "scripted_host.h"
#include "temp_device.h"

namespace {

// Page for the expression and cursor cases; the blanks around " Humidity " show that end_var trims
// what it captures, and "Wind" with a capital lets case-sensitive and case-insensitive searches
// give different results.
const char kTable[] =
    "<html><head><title>Humidity</title></head><body><table>"
    "<tr><td> Humidity </td><td>45%</td></tr>"
    "<tr><td>Wind</td><td>NNE 12 km/h</td></tr>"
    "</table></body></html>";

// ---- statuses -----------------------------------------------------------------------------------

TEST(TemplateRunTest, StatusWords) {
  // Statuses as these cases show them: a main that adds no item ends with 2, one that adds an item
  // ends with 3, the text ";" gives 5, and a run given no data gives 11.
  TemplateRunner runner;
  EXPECT_EQ(runner.Run("main { go_start }"), 2u);
  EXPECT_EQ(runner.Run("main { add_today }"), 3u);
  EXPECT_EQ(runner.Run(";"), 5u);
  EXPECT_EQ(runner.Run("main { go_start }", nullptr), 11u);
  EXPECT_EQ(runner.Run("main { main { add_day } }"), 2u);  // an inner main does nothing

  // With no tree to run, the interpreter leaves its status at 0, which differs from every runner
  // result above.
  CTemplateInterpreter interpreter(0, &runner.host);
  interpreter.Run(nullptr, "ABC", &runner.data);
  EXPECT_EQ(interpreter.GetStatus(), 0u);
}

// ---- expressions --------------------------------------------------------------------------------

struct ExpressionCase {
  // Runs first, against kTable, and may move the cursor or declare variables that the expression
  // then reads.
  const char* statements;
  const char* expression;
  // Expected text of the expression; comparisons, !, && and || give "." for true and "" for false.
  const char* value;
};

// gtest names a failing case by its expression alone; the statements are printed by the failure
// message of the check below.
void PrintTo(const ExpressionCase& c, std::ostream* out) { *out << c.expression; }

class TemplateExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(TemplateExpressionTest, Evaluates) {
  TemplateRunner runner;
  const ExpressionCase& c = GetParam();
  EXPECT_EQ(runner.Evaluate(kTable, c.statements, c.expression), c.value) << c.statements;
}

// Comparisons go by byte value and are case-sensitive, so "B" < "a" holds; ~ is false and $ is
// true for "a" against "A". A search yields a truth text, so joining two searches with + shows
// which of them found their text.
INSTANTIATE_TEST_SUITE_P(
    Values, TemplateExpressionTest,
    ::testing::Values(
        ExpressionCase{"", "\"ab\" + \"cd\"", "abcd"}, ExpressionCase{"", "!\"\"", "."},
        ExpressionCase{"", "!\"x\"", ""}, ExpressionCase{"", "\"a\" == \"a\"", "."},
        ExpressionCase{"", "\"a\" ~ \"A\"", ""}, ExpressionCase{"", "\"a\" $ \"A\"", "."},
        ExpressionCase{"", "\"abc\" < \"abd\"", "."}, ExpressionCase{"", "\"B\" < \"a\"", "."},
        ExpressionCase{"", "\"b\" > \"a\"", "."}, ExpressionCase{"", "\"a\" >= \"a\"", "."},
        ExpressionCase{"", "\"a\" <= \"\"", ""}, ExpressionCase{"", "\"x\" && \"\"", ""},
        ExpressionCase{"", "\"\" || \"y\"", "."}, ExpressionCase{"", "CityCode", "ABC"},
        // the right operand runs first: "45%" is searched after "Wind"
        ExpressionCase{"", "skip_to_text_between_tags(\"45%\", false) + skip_to_text_between_tags(\"Wind\", false)",
                       "."},
        // && and || do not run their right operand when the left one decides
        ExpressionCase{"string a; a = \"\" && skip_to_text_between_tags(\"Wind\", false);",
                       "skip_to_text_between_tags(\"45%\", false)", "."},
        ExpressionCase{"string a; a = \"x\" || skip_to_text_between_tags(\"Wind\", false);",
                       "skip_to_text_between_tags(\"45%\", false)", "."},
        // maps: the later key wins, a missing key is empty
        ExpressionCase{"map m { key_value(\"a\", \"1\") key_value(\"b\", \"2\") key_value(\"a\", \"3\") }",
                       "m[\"a\"] + m[\"b\"] + m[\"zz\"]", "32"},
        ExpressionCase{"map m { key_value(\"k\" + \"ey\", upcase(\"v\")) go_start }", "m[\"key\"]", "V"},
        // built-ins as operands
        ExpressionCase{"", "get_file_name(\"a/b/page.html\") + locase(\"XY\")", "pagexy"},
        ExpressionCase{"", "is_today(\"saturday\") + is_today(\"12\") + is_today(\"\")", ".."},
        ExpressionCase{"", "get_day(\"\") + \"/\" + get_day_of_month(\"...\")", "346/15"},
        // blocks keep their own variables
        ExpressionCase{"string s = \"outer\"; { string s = \"inner\"; }", "s", "outer"},
        ExpressionCase{"string s; { s = \"set inside\"; }", "s", "set inside"}));

// Every comparison on both sides of its boundary: below, equal and above.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, TemplateExpressionTest,
    ::testing::Values(ExpressionCase{"", "\"a\" < \"b\"", "."}, ExpressionCase{"", "\"b\" < \"b\"", ""},
                      ExpressionCase{"", "\"c\" < \"b\"", ""}, ExpressionCase{"", "\"a\" <= \"b\"", "."},
                      ExpressionCase{"", "\"b\" <= \"b\"", "."}, ExpressionCase{"", "\"c\" <= \"b\"", ""},
                      ExpressionCase{"", "\"a\" > \"b\"", ""}, ExpressionCase{"", "\"b\" > \"b\"", ""},
                      ExpressionCase{"", "\"c\" > \"b\"", "."}, ExpressionCase{"", "\"a\" >= \"b\"", ""},
                      ExpressionCase{"", "\"b\" >= \"b\"", "."}, ExpressionCase{"", "\"c\" >= \"b\"", "."},
                      ExpressionCase{"", "\"b\" == \"b\"", "."}, ExpressionCase{"", "\"b\" == \"c\"", ""},
                      ExpressionCase{"", "\"b\" != \"b\"", ""}, ExpressionCase{"", "\"b\" != \"c\"", "."}));

// ---- the cursor -----------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Cursor, TemplateExpressionTest,
    ::testing::Values(
        ExpressionCase{"skip_to_text_between_tags(\"Humidity\", false); skip_tags; begin_var; skip_to_chars(\"%\");",
                       "end_var", "45"},
        ExpressionCase{"skip_to_text(\"wind\", false); skip_tags; begin_var; skip_chars(\"A-Z\");", "end_var", "NNE"},
        // case-sensitive search that fails leaves the cursor
        ExpressionCase{"skip_to_text(\"wind\", true); skip_tags; begin_var; skip_to_tags;", "end_var", "Humidity"},
        ExpressionCase{"skip_to_text(\"<td>\", false); begin_var; skip_to_tags;", "end_var", "Humidity"},
        // end_var is empty once the cursor stands before the mark
        ExpressionCase{"skip_to_text(\"Wind\", false); begin_var; go_start;", "end_var", ""},
        // an area between two pointer positions, and go_start back to the whole page
        ExpressionCase{"pointer a { skip_to_text(\"<tr>\", false) } pointer b { skip_to_text(\"</tr>\", false) } "
                       "select_area(a, b);",
                       "skip_to_text_between_tags(\"45%\", false) + \"|\" + skip_to_text_between_tags(\"Wind\", false)",
                       ".|"},
        ExpressionCase{"pointer a { skip_to_text(\"<tr>\", false) } pointer b { skip_to_text(\"</tr>\", false) } "
                       "select_area(a, b); go_start;",
                       "skip_to_text_between_tags(\"Wind\", false)", "."},
        ExpressionCase{"pointer a ; pointer b ; select_area(a, b);", "skip_to_text_between_tags(\"45%\", false)", ""},
        ExpressionCase{"select_area(nothing, nowhere);", "skip_to_text_between_tags(\"45%\", false)", "."}));

TEST(TemplateCursorTest, EndVarIsAtMost255CharactersTrimmed) {
  TemplateRunner runner;
  const std::string page = "<p>   " + std::string(300, 'x') + "</p>";
  // The capture keeps at most 255 characters after the mark: three blanks and 252 x; trimming the
  // blanks leaves the 252 x.
  EXPECT_EQ(runner.Evaluate(page, "skip_to_text(\"<p>\", false); begin_var; skip_to_tags;", "end_var"),
            std::string(252, 'x'));
}

// ---- loops ------------------------------------------------------------------------------------

TEST(TemplateLoopTest, LoopsEndByTheirCondition) {
  TemplateRunner runner;
  // Each pass appends one dot, so the condition turns false after three passes: "", ".", "..",
  // "...".
  EXPECT_EQ(runner.Evaluate(kTable, "string s; while (s != \"...\") s = s + \".\";", "s"), "...");
  // Each search moves the cursor past the next x; the fourth search finds none and ends the loop
  // after three passes.
  EXPECT_EQ(runner.Evaluate("<li>x</li><li>x</li><li>x</li>",
                            "string n; while (skip_to_text_between_tags(\"x\", false)) n = n + \"1\";", "n"),
            "111");
}

TEST(TemplateLoopTest, ALoopThatMakesNoProgressEnds) {
  TemplateRunner runner;
  // Both bodies leave the cursor and the variables as the previous pass left them, so the
  // interpreter stops the loop itself and the expression still runs afterwards.
  EXPECT_EQ(runner.Evaluate(kTable, "while (\"forever\") { go_start; skip_tags; }", "\"after\""), "after");
  EXPECT_EQ(runner.Evaluate(kTable, "string s; while (\"forever\") { s = \"x\"; }", "s"), "x");
}

// ---- forecast items -----------------------------------------------------------------------------

FakeWeatherInfo* Item(TemplateRunner& runner, size_t i) {
  // Returns nullptr past the last item; the tests assert the item count before dereferencing.
  return i < runner.data.items.size() ? runner.data.items[i] : nullptr;
}

TEST(TemplateItemTest, ValuesUnitsAndHourFromVariables) {
  TemplateRunner runner;
  // Variables keep their values across add_day, so the second item is built from the same text
  // except windDirection, hour and windSpeedUnits, which change between the two calls.
  ASSERT_EQ(runner.Run("main { string tmprHi = \"12\xB0\"; string tmprLo = \"abc\"; string windDirection = \"nne\";"
                       " string windSpeed = \"15\"; string humidity = \"-3\"; string tmprUnits = \"F\";"
                       " string pressureUnits = \"in\"; string windSpeedUnits = \"mph\"; string hour = \"06\";"
                       " add_day; windDirection = \"north\"; hour = \"\"; windSpeedUnits = \"knots\"; add_day }"),
            3u);
  ASSERT_EQ(runner.data.items.size(), 2u);
  FakeWeatherInfo* first = Item(runner, 0);
  // Each value is keyed by a pair of numbers: the byte after "12" is dropped, "abc" in tmprLo
  // makes no entry at all, and the humidity of -3 stays negative.
  EXPECT_EQ(first->values, (std::map<std::pair<INT32, INT32>, INT32>{{{2, 2}, 12}, {{6, 0}, 22}, {{5, 1}, 15}, {{3, 0}, -3}}));
  // All units are packed into one word; switching from mph to knots removes the 0x300 part in the
  // second item and leaves 0x21.
  EXPECT_EQ(first->units, 0x321u);
  EXPECT_EQ(first->hour, 6);
  FakeWeatherInfo* second = Item(runner, 1);
  // windDirection "north" yields -1, while "nne" in the first item yielded 22.
  EXPECT_EQ(second->values.at({6, 0}), -1);
  EXPECT_EQ(second->units, 0x21u);
  // hour "06" gave 6 in the first item; an empty hour gives -1.
  EXPECT_EQ(second->hour, -1);
}

TEST(TemplateItemTest, DatesFollowTodayDayByDay) {
  TemplateRunner runner;
  // SYSTEMTIME fields run year, month, day of week, day, hour; the 4 is the day of week.
  runner.host.now = SYSTEMTIME{2026, 12, 4, 31, 9, 0, 0, 0};  // Thursday 31 December
  // Each item takes the day after the one before, add_today included: 31 December, then 1 and 2
  // January 2027.
  ASSERT_EQ(runner.Run("main { add_day; add_today; add_day }"), 3u);
  ASSERT_EQ(runner.data.items.size(), 3u);
  EXPECT_EQ(Item(runner, 0)->date.wDay, 31);
  EXPECT_EQ(Item(runner, 1)->date.wYear, 2027);
  EXPECT_EQ(Item(runner, 1)->date.wDay, 1);
  EXPECT_EQ(Item(runner, 2)->date.wDay, 2);
}

struct DayCase {
  const char* dayOfMonth;
  int year, month, day;  // 0: no item
};

void PrintTo(const DayCase& c, std::ostream* out) { *out << "day " << c.dayOfMonth; }

class TemplateItemDayTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(TemplateItemDayTest, DayOfMonthNearToday) {
  TemplateRunner runner;
  // Today is 28 December; a day of month is placed on the first matching date from today through
  // the fifteenth day after it, which is 12 January.
  runner.host.now = SYSTEMTIME{2026, 12, 1, 28, 9, 0, 0, 0};  // Monday 28 December
  runner.Run(std::string("main { string dayOfMonth = \"") + GetParam().dayOfMonth + "\"; add_day }");
  if (GetParam().year == 0) {
    EXPECT_TRUE(runner.data.items.empty());
    return;
  }
  ASSERT_EQ(runner.data.items.size(), 1u);
  const SYSTEMTIME& date = Item(runner, 0)->date;
  EXPECT_EQ(date.wYear, GetParam().year);
  EXPECT_EQ(date.wMonth, GetParam().month);
  EXPECT_EQ(date.wDay, GetParam().day);
}

// Only the leading number counts, so "31 Thu" is the 31st; 13 would be sixteen days ahead, 27 is
// in the past, "Mon" has no number and 43 matches no date, so none of these makes an item.
INSTANTIATE_TEST_SUITE_P(Window, TemplateItemDayTest,
                         ::testing::Values(DayCase{"28", 2026, 12, 28}, DayCase{"31 Thu", 2026, 12, 31},
                                           DayCase{"2", 2027, 1, 2}, DayCase{"12", 2027, 1, 12},
                                           DayCase{"13", 0, 0, 0}, DayCase{"27", 0, 0, 0},
                                           DayCase{"Mon", 0, 0, 0}, DayCase{"43", 0, 0, 0}));

TEST(TemplateItemTest, AviationReportInTafOverridesWind) {
  TemplateRunner runner;
  // The taf group 18010G20KT sets the wind to direction 180, speed 10 and gust 20, replacing
  // windSpeed "99".
  ASSERT_EQ(runner.Run("main { string windSpeedUnits = \"mph\"; string windSpeed = \"99\"; string sky = \"1\";"
                       " string taf = \"METAR KJFK 121651Z 18010G20KT 9999 -RA BKN030 OVC100\"; add_day }"),
            3u);
  ASSERT_EQ(runner.data.items.size(), 1u);
  FakeWeatherInfo* item = Item(runner, 0);
  EXPECT_EQ(item->values, (std::map<std::pair<INT32, INT32>, INT32>{{{1, 0}, 7}, {{5, 1}, 10}, {{5, 2}, 20}, {{6, 0}, 180}}));
  EXPECT_EQ(item->units, 0u);  // knots, whatever windSpeedUnits said
}

// ---- pages ------------------------------------------------------------------------------------

TEST(TemplatePageTest, FollowsRefreshesAndSendsFormParameters) {
  TemplateRunner runner;
  runner.host.pages["http://a/"] = {0, "<meta http-equiv=\"refresh\" content=\"0; url=http://b/next\">"};
  runner.host.pages["http://b/next"] = {0, "<td>there</td>"};
  // The form parameters go with the first request and with the refresh it leads to, and are
  // cleared afterwards; finding "there" on the second page is what lets add_day run.
  EXPECT_EQ(runner.Run("main { form_param(\"city\", CityCode); form_param(\"u\", \"m\xE9tric\");"
                       " open_url(\"http://a/\", \"POST\");"
                       " if (skip_to_text_between_tags(\"there\", false)) add_day; open_url(\"http://b/next\", \"\") }"),
            3u);
  ASSERT_EQ(runner.host.requests.size(), 3u);
  EXPECT_EQ(runner.host.requests[0].url, "http://a/");
  EXPECT_EQ(runner.host.requests[0].method, "POST");
  EXPECT_EQ(runner.host.requests[0].flags, 0x5Au);
  EXPECT_EQ(runner.host.requests[0].form,
            (std::vector<std::pair<std::string, std::string>>{{"city", "ABC"}, {"u", "m\xE9tric"}}));
  EXPECT_EQ(runner.host.requests[1].url, "http://b/next");
  EXPECT_EQ(runner.host.requests[1].form.size(), 2u);  // the same request, redirected
  EXPECT_TRUE(runner.host.requests[2].form.empty());   // cleared after open_url
  EXPECT_EQ(runner.host.requests[2].method, "");
}

TEST(TemplatePageTest, SelfRefreshStopsAfterFiveRequests) {
  TemplateRunner runner;
  // The refresh points back to the same URL, so every request gets this page again.
  runner.host.pages["loop"] = {0, "<META HTTP-EQUIV=Refresh CONTENT=\"1;URL=loop\">"};
  // The run stops with status 1 after the fifth request, so the second add_day never runs.
  EXPECT_EQ(runner.Run("main { add_day; open_url(\"loop\", \"GET\"); add_day }"), 1u);
  EXPECT_EQ(runner.host.requests.size(), 5u);
  EXPECT_EQ(runner.data.items.size(), 1u);  // items made before stay
}

struct FailureCase {
  DWORD result;
  DWORD status;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << "result " << c.result; }

class TemplateRequestFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TemplateRequestFailureTest, EndsTheRunWithItsStatus) {
  TemplateRunner runner;
  runner.host.pages["u"] = {GetParam().result, "<td>x</td>"};
  // Each host result maps to its own status, with 7 and 100 both giving 1; in every case the run
  // ends before add_day.
  EXPECT_EQ(runner.Run("main { open_url(\"u\", \"GET\"); add_day }"), GetParam().status);
  EXPECT_TRUE(runner.data.items.empty());
}

INSTANTIATE_TEST_SUITE_P(Results, TemplateRequestFailureTest,
                         ::testing::Values(FailureCase{1, 10}, FailureCase{2, 11}, FailureCase{3, 12},
                                           FailureCase{4, 13}, FailureCase{5, 7}, FailureCase{6, 8},
                                           FailureCase{9, 14}, FailureCase{7, 1}, FailureCase{100, 1}));

TEST(TemplatePageTest, AMarkIntoAReplacedPageIsForgotten) {
  TemplateRunner runner;
  runner.host.pages["q"] = {0, "second page"};
  // The mark set on the first page does not carry over to the second page, so end_var is empty
  // even though the cursor moves past the start.
  EXPECT_EQ(runner.Evaluate(kTable, "skip_to_text(\"Wind\", false); begin_var; open_url(\"q\", \"GET\"); skip_chars(\"a-z \");",
                            "end_var"),
            "");
}

// ---- the trace file ---------------------------------------------------------------------------

class TemplateTraceTest : public qor::test::DeviceTest {};

TEST_F(TemplateTraceTest, DebugLogWritesTheTraceFile) {
  TemplateRunner runner;
  runner.host.pages["p"] = {0, "<td>x</td>"};
  // Only statements after debug_log reach the trace; the declaration string e is left out, and
  // add_today is written as add_day.
  EXPECT_EQ(runner.Run("main { string s; s = \"before\"; debug_log; s = \"after\"; string e; e = \"\";"
                       " open_url(\"p\", \"GET\"); add_today }"),
            3u);
  // The trace is written at the device root; it is read in binary mode so the CRLF line ends are
  // compared exactly as written.
  std::ifstream in(device_.HostPath("\\WeatherParser_log.txt"), std::ios::binary);
  ASSERT_TRUE(in.is_open());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "s = \"after\"\r\ne = \"\"\r\nopen_url(\"p\", \"GET\")\r\nadd_day\r\n");
}

TEST_F(TemplateTraceTest, NoTraceWithoutDebugLog) {
  TemplateRunner runner;
  EXPECT_EQ(runner.Run("main { string s; s = \"x\"; add_day }"), 3u);
  // Without debug_log no file is created at all, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(device_.HostPath("\\WeatherParser_log.txt")));
}

}  // namespace

namespace {

TEST(TemplateLoopTest, ATextDoubledInALoopStaysBounded) {
  TemplateRunner runner;
  // Doubling never makes s equal "b"; adding "" turns the comparison into text, and "" here means
  // that s is not empty once the loop ends.
  EXPECT_EQ(runner.Evaluate("<p>x</p>", "string s = \"a\"; while (s != \"b\") s = s + s;",
                            "\"\" + (s == \"\")"),
            "");  // the loop ended; the text stopped growing at its bound
}

}  // namespace

namespace {

// u copies t at the start of each pass, so passes alternate between searching for <p> and
// go_start; the state repeats every two passes, and the loop is still stopped.
TEST(TemplateLoopTest, ALoopThatCyclesThroughThePageEnds) {
  TemplateRunner runner;
  // Each pass ends where the one before began: never idle, yet never done.
  EXPECT_EQ(runner.Evaluate("<p>x</p>",
                            "string t; string u; while (\"forever\") { u = t;"
                            " if (u == \"\") { skip_to_text(\"<p>\", false); t = \"1\"; }"
                            " if (u == \"1\") { go_start; t = \"\"; } }",
                            "\"ended\""),
            "ended");
}

}  // namespace

namespace {

TEST(TemplateLoopTest, AConditionThatSearchesAndABodyThatReturnsMakeNoProgress) {
  TemplateRunner runner;
  runner.host.pages["p"] = {0, "<p>x</p>"};
  // The page has one x; each pass finds it, adds an item and goes back to the start, so only the
  // idle-pass limit ends the loop and the item count equals that limit.
  EXPECT_EQ(runner.Run("main { open_url(\"p\", \"GET\");"
                       " while (skip_to_text_between_tags(\"x\", false)) { add_day; go_start; } }"),
            3u);
  EXPECT_EQ(runner.data.items.size(), static_cast<size_t>(CTemplateInterpreter::kMaxIdlePasses));
}

}  // namespace
