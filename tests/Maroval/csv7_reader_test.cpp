// The csv7 reader over answers made here, damaged lines included, and the feed's request.
#include "Csv7Reader.h"
#include "MeteonovaFeed.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size is passed, yet a zero byte still ends the answer early, as the damaged-lines test
// shows.
std::vector<PLUGIN_RECORD> Read(const std::string& text) { return ReadCsv7(text.data(), text.size()); }

// Twelve name=value fields in fixed order; T is in tenths, so -25 becomes -2, and PRT=1 with C=70
// gives condition 8, matching the table case {1, 66, 8}.
constexpr char kLine[] = "Y=2008,M=3,D=14,H=15,C=70,PRT=1,PRC=2,P=1013,T=-25,WF=4,WD=180,R=80";

TEST(Csv7Reader, ALineGivesItsRecord) {
  const auto records = Read(kLine);
  ASSERT_EQ(records.size(), 1u);
  const PLUGIN_RECORD& r = records[0];
  EXPECT_EQ(r.date, 20080314);
  EXPECT_EQ(r.hour, 15);
  EXPECT_EQ(r.temperature, -2);  // -25 / 10, toward zero
  EXPECT_EQ(r.windSpeed, 4);
  EXPECT_EQ(r.windDirection, 180);
  EXPECT_EQ(r.humidity, 80);
  EXPECT_EQ(r.condition, 8);
  EXPECT_EQ(r.units, 0u);
}

TEST(Csv7Reader, DamagedLinesAreSkipped) {
  const std::string good = kLine;
  // Only the good line and the last one survive: the header, the line with eleven fields, the
  // empty T, the semicolon separator and the wrong first name are all dropped, CRLF is accepted,
  // and a final line without LF is still read.
  const std::string text =
      "header line\n" + good + "\r\n" +
      "Y=2008,M=3,D=14,H=18,C=70,PRT=1,PRC=2,P=1013,T=-25,WF=4,WD=180\n" +  // eleven fields
      "Y=2008,M=3,D=14,H=18,C=70,PRT=1,PRC=2,P=1013,T=,WF=4,WD=180,R=80\n" +  // no number
      "Y=2008;M=3,D=14,H=18,C=70,PRT=1,PRC=2,P=1013,T=5,WF=4,WD=180,R=80\n" +  // wrong separator
      "X=2008,M=3,D=14,H=18,C=70,PRT=1,PRC=2,P=1013,T=5,WF=4,WD=180,R=80\n" +  // wrong name
      "Y=2008,M=3,D=14,H=18,C=70,PRT=1,PRC=2,P=1013,T=5,WF=4,WD=180,R=80" +  // no LF after the last
      "";
  const auto records = Read(text);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].hour, 15);
  EXPECT_EQ(records[1].hour, 18);
  // T=5 in tenths truncates to 0.
  EXPECT_EQ(records[1].temperature, 0);
  EXPECT_TRUE(Read("").empty());
  EXPECT_TRUE(Read("\n\n\n").empty());
  // The answer ends at a zero byte.
  EXPECT_TRUE(Read(std::string("\0", 1) + kLine).empty());
}

TEST(Csv7Reader, KeepsTheFirstSixtyFourLines) {
  std::string text;
  // Line i carries T=i*10, so each record's temperature is its line index.
  for (int i = 0; i < 70; ++i)
    text += "Y=2008,M=3,D=14,H=" + std::to_string(i % 24) + ",C=0,PRT=0,PRC=0,P=1000,T=" + std::to_string(i * 10) +
            ",WF=1,WD=0,R=50\n";
  const auto records = Read(text);
  ASSERT_EQ(records.size(), kCsv7MaxRecords);
  // 63 is the temperature of line index 63, the sixty-fourth line, so the six lines after it are
  // dropped.
  EXPECT_EQ(records.back().temperature, 63);
}

TEST(Csv7Reader, ConditionCodeTable) {
  struct Case {
    INT32 prt, c, code;
  };
  // With PRT 0 the cloud bands are 0, 1 to 32, 33 to 65 and 66 to 100; with PRT 1 they are up to
  // 32, 33 to 65 and 66 up; a negative cloud amount, PRT 5 or a negative PRT give 0.
  const Case cases[] = {{0, 0, 2},   {0, 1, 3},   {0, 32, 3},  {0, 33, 4},  {0, 65, 4},  {0, 66, 5},
                        {0, 100, 5}, {0, -1, 0},  {1, 0, 14},  {1, 32, 14}, {1, 33, 7},  {1, 65, 7},
                        {1, 66, 8},  {2, 10, 16}, {3, 50, 10}, {4, 90, 11}, {5, 50, 0},  {-1, 50, 0}};
  for (const Case& c : cases) EXPECT_EQ(Csv7ConditionCode(c.prt, c.c), c.code) << c.prt << " " << c.c;
}

TEST(Csv7Reader, HugeNumbersDoNotOverflow) {
  const auto records =
      Read("Y=99999999999,M=-5,D=70000,H=15,C=70,PRT=1,PRC=2,P=1013,T=-99999999999,WF=4,WD=180,R=80");
  ASSERT_EQ(records.size(), 1u);
  // The temperature is clamped to INT32_MIN before being divided by ten.
  EXPECT_EQ(records[0].temperature, INT32_MIN / 10);
  EXPECT_GE(records[0].date, 0);
}

TEST(MeteonovaFeed, LongitudeEastOfGreenwich) {
  // A western longitude becomes 360 plus it with three decimals (-37.6 gives 322.400); zero and
  // eastern values keep their text unchanged.
  EXPECT_EQ(MeteonovaLongitude(CString(u"-37.6")), CString(u"322.400"));
  EXPECT_EQ(MeteonovaLongitude(CString(u"37.6")), CString(u"37.6"));
  EXPECT_EQ(MeteonovaLongitude(CString(u"-80.000")), CString(u"280.000"));
  EXPECT_EQ(MeteonovaLongitude(CString(u"0")), CString(u"0"));
}

class MeteonovaFeedTest : public qor::test::DeviceTest {};

TEST_F(MeteonovaFeedTest, RequestUrl) {
  SYSTEMTIME day = {};
  // Both days are zero, and the expected URL carries no date at all, only the latitude as given
  // and the converted longitude.
  EXPECT_EQ(MeteonovaFeed().RequestUrl(CString(u"55.75"), CString(u"-37.6"), day, day),
            CString(u"http://www.meteonova.ru/cgi-bin/showfrc.exe?fi=55.75&la=322.400&template=csv7"));
  EXPECT_EQ(CString(MeteonovaFeed().Name()), CString(u"Meteonova"));
  EXPECT_EQ(CString(MeteonovaFeed().Description()), CString(u"Meteonova Weather Source"));
}

}  // namespace
