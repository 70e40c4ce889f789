// The DWML reader over the service's real answers (tests/fixtures/dwml) and over small documents
// made here for the condition code and the skipping of values without a number.
#include "DwmlReader.h"
#include "NdfdFeed.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Like the library test's reader, but an empty read is marked as a failure of the test while the
// test goes on.
std::string Fixture(const std::string& name) {
  std::ifstream in(qor::test::SourceRoot() / "tests" / "fixtures" / "dwml" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// The text is taken by value, so the buffer handed to the reader belongs to this call and lives
// until it returns.
DwmlResult Read(std::string text, DWML_FORECAST* forecast) { return ReadDwml(text.data(), forecast); }

TEST(DwmlFixtures, TimeSeriesAnswerGivesItsThreeHourPeriods) {
  DWML_FORECAST forecast;
  ASSERT_EQ(Read(Fixture("01-emxsys-NDFDTimeSeriesExample.xml"), &forecast), DwmlResult::kRead);
  ASSERT_EQ(forecast.periods.size(), 36u);
  EXPECT_EQ(forecast.units, 0x001u);  // Fahrenheit, knots
  const NDFD_PERIOD& first = forecast.periods[0];
  EXPECT_EQ(first.date, 20140328);
  EXPECT_EQ(first.hour, 8);
  EXPECT_EQ(first.temperature, 49);
  EXPECT_EQ(first.windSpeed, 5);
  EXPECT_EQ(first.windDirection, 50);
  EXPECT_EQ(first.cloudAmount, 29);
  EXPECT_EQ(first.humidity, 93);
  EXPECT_EQ(first.weather[0].present, 0);
  // No weather is present and the cloud amount is 29, giving 3, the same code as the built case of
  // cloud 20 with no slots.
  EXPECT_EQ(NdfdConditionCode(first), 3);
  EXPECT_EQ(forecast.periods[1].temperature, 61);
  EXPECT_EQ(forecast.periods[1].windDirection, 240);
  // The sixth period has patchy fog: present, but no rain, snow or ice.
  const NDFD_PERIOD& foggy = forecast.periods[5];
  EXPECT_EQ(foggy.weather[0].present, 1);
  EXPECT_EQ(foggy.weather[0].coverage, 11);
  EXPECT_EQ(foggy.weather[0].intensity, 0);
  EXPECT_EQ(foggy.weather[0].type, 6);
  EXPECT_EQ(forecast.periods[35].date, 20140403);
  EXPECT_EQ(forecast.periods[35].hour, 17);
}

TEST(DwmlFixtures, SecondLayoutIsFoundAndApparentTemperatureRead) {
  DWML_FORECAST forecast;
  // This answer's forecast comes from a different layout from the first fixture's.
  ASSERT_EQ(Read(Fixture("02-peepweather-test-list-index-out-of-bounds.xml"), &forecast), DwmlResult::kRead);
  ASSERT_EQ(forecast.periods.size(), 39u);
  EXPECT_EQ(forecast.periods[0].date, 20150302);
  EXPECT_EQ(forecast.periods[0].hour, 1);
  EXPECT_EQ(forecast.periods[0].temperature, 20);
  EXPECT_EQ(forecast.periods[2].temperature, 9);
  // Only the low four bits of the units word are checked here.
  EXPECT_EQ(forecast.units & 0xF, 1u);
  // Hours as the answer writes them, across the change to daylight time.
  for (const NDFD_PERIOD& p : forecast.periods) {
    EXPECT_GE(p.hour, 0);
    EXPECT_LE(p.hour, 23);
    EXPECT_GE(p.date, 20150302);
    EXPECT_LE(p.date, 20150308);
  }
  EXPECT_EQ(forecast.periods[37].hour, 14);
  EXPECT_EQ(forecast.periods.back().date, 20150308);
  EXPECT_EQ(forecast.periods.back().hour, 20);
}

// Without a three-hour layout the reader gives kNoForecast and no periods; the feed then reports
// kFailed and leaves the status untouched, so -1 stays.
TEST(DwmlFixtures, DailyAnswerWithoutThreeHourLayoutFails) {
  DWML_FORECAST forecast;
  EXPECT_EQ(Read(Fixture("03-alakra-dwml-basic.xml"), &forecast), DwmlResult::kNoForecast);
  EXPECT_TRUE(forecast.periods.empty());
  std::vector<PLUGIN_RECORD> records;
  INT32 status = -1;
  std::string text = Fixture("03-alakra-dwml-basic.xml");
  EXPECT_EQ(NdfdFeed().ReadAnswer(text.data(), static_cast<DWORD>(text.size()), &records, &status),
            FeedResult::kFailed);
  EXPECT_EQ(status, -1);
}

TEST(DwmlFixtures, NilValuesAreSkippedSoLaterValuesMoveUp) {
  DWML_FORECAST full, nil;
  ASSERT_EQ(Read(Fixture("01-emxsys-NDFDTimeSeriesExample.xml"), &full), DwmlResult::kRead);
  ASSERT_EQ(Read(Fixture("04-nil-values-derived-from-01.xml"), &nil), DwmlResult::kRead);
  ASSERT_EQ(nil.periods.size(), full.periods.size());
  // The third temperature is nil: the fourth lands on the third period, the last keeps 0.
  EXPECT_EQ(nil.periods[1].temperature, full.periods[1].temperature);
  // From the third period on, period i holds what the full answer has at i+1; the loop stops one
  // short because the last period has nothing left to take.
  for (size_t i = 2; i + 1 < full.periods.size(); ++i)
    EXPECT_EQ(nil.periods[i].temperature, full.periods[i + 1].temperature) << i;
  EXPECT_EQ(nil.periods.back().temperature, 0);
  // A weather entry holding only a nil value fills a slot that counts for no type.
  EXPECT_EQ(NdfdConditionCode(nil.periods[0]), NdfdConditionCode(full.periods[0]));
}

// A document with one three-hour layout of `periods` times and the given parameter elements.
std::string Document(int periods, const std::string& parameters, const std::string& key = "k-p3h-n2-1") {
  // A 24-hour layout comes first so the reader must pick the layout by its key; period i starts at
  // 2020-01-0(i+1)T0i:00:00, so i=1 gives 20200102, hour 1, and the single-digit pattern holds
  // only up to nine periods.
  std::string text = "<?xml version=\"1.0\"?><dwml version=\"1.0\"><head/><data>"
                     "<time-layout><layout-key>k-p24h-n1-1</layout-key>"
                     "<start-valid-time>2020-01-01T06:00:00</start-valid-time></time-layout>"
                     "<time-layout><layout-key>" + key + "</layout-key>";
  for (int i = 0; i < periods; ++i)
    text += "<start-valid-time>2020-01-0" + std::to_string(i + 1) + "T0" + std::to_string(i) + ":00:00</start-valid-time>";
  return text + "</time-layout><parameters>" + parameters + "</parameters></data></dwml>";
}

// Values always name the k-p3h-n2-1 layout, so with any other key passed to Document these values
// belong to no layout.
std::string Values(const std::string& element, const std::string& attributes, const std::string& values) {
  return "<" + element + " time-layout=\"k-p3h-n2-1\" " + attributes + ">" + values + "</" + element + ">";
}

// kNotDwml covers text that is not markup, empty text and a foreign root element; kNoForecast
// covers a dwml root lacking data, a three-hour layout (here only a one-hour key), periods, or
// parameters.
TEST(DwmlReader, RefusalsTellNotDwmlFromNoForecast) {
  struct Case {
    const char* what;
    std::string text;
    DwmlResult result;
  };
  const Case cases[] = {
      {"no XML", "this is not xml <", DwmlResult::kNotDwml},
      {"empty", "", DwmlResult::kNotDwml},
      {"no dwml", "<html><body>error</body></html>", DwmlResult::kNotDwml},
      {"no data", "<dwml><head/></dwml>", DwmlResult::kNoForecast},
      {"no three-hour layout", Document(2, "", "k-p1h-n2-1"), DwmlResult::kNoForecast},
      {"no periods", Document(0, ""), DwmlResult::kNoForecast},
      {"no parameters",
       "<dwml><data><time-layout><layout-key>k-p3h-n1-1</layout-key><start-valid-time>2020-01-01T03:00:00"
       "</start-valid-time></time-layout></data></dwml>",
       DwmlResult::kNoForecast},
  };
  for (const Case& c : cases) {
    DWML_FORECAST forecast;
    EXPECT_EQ(Read(c.text, &forecast), c.result) << c.what;
  }
  std::string notXml = "not xml";
  std::vector<PLUGIN_RECORD> records;
  INT32 status = 0;
  // Text that is not XML makes the feed return kStatus with status 2, the same status the library
  // test sees for an HTML page.
  EXPECT_EQ(NdfdFeed().ReadAnswer(notXml.data(), 7, &records, &status), FeedResult::kStatus);
  EXPECT_EQ(status, 2);
}

TEST(DwmlReader, ValuesWithoutNumbersAndOtherLayoutsAreLeftOut) {
  // Traced: the temperatures empty and "abc" are skipped, so -7 and 3 fill the two periods; the
  // third wind value, 99, has no period; the humidity on the 24-hour layout is ignored, and the
  // single 70 fills only period 0.
  const std::string parameters =
      Values("temperature", "units=\"CELSIUS\"", "<value/><value>abc</value><value>-7</value><value>3</value>") +
      Values("wind-speed", "units=\"km/hr\"", "<value>12</value><value>14</value><value>99</value>") +
      "<humidity time-layout=\"k-p24h-n1-1\"><value>55</value></humidity>" +
      Values("humidity", "", "<value>70</value>");
  DWML_FORECAST forecast;
  ASSERT_EQ(Read(Document(2, parameters), &forecast), DwmlResult::kRead);
  ASSERT_EQ(forecast.periods.size(), 2u);
  EXPECT_EQ(forecast.units, 0x200u);  // Celsius, km/hr
  EXPECT_EQ(forecast.periods[0].temperature, -7);
  EXPECT_EQ(forecast.periods[1].temperature, 3);
  EXPECT_EQ(forecast.periods[1].windSpeed, 14);  // the third value has no period
  EXPECT_EQ(forecast.periods[0].humidity, 70);
  EXPECT_EQ(forecast.periods[1].humidity, 0);
  EXPECT_EQ(forecast.periods[1].date, 20200102);
  EXPECT_EQ(forecast.periods[1].hour, 1);
}

// Wraps the given slots in one weather-conditions element on the three-hour layout.
std::string Weather(const std::string& slots) {
  return Values("weather", "", "<weather-conditions>" + slots + "</weather-conditions>");
}
// One weather slot with its coverage, intensity and type, the qualifier always none.
std::string Slot(const char* coverage, const char* intensity, const char* type) {
  return std::string("<value coverage=\"") + coverage + "\" intensity=\"" + intensity + "\" weather-type=\"" + type +
         "\" qualifier=\"none\"/>";
}

TEST(DwmlReader, ConditionCodeFromCloudAndWeather) {
  struct Case {
    int cloud;
    std::string slots;
    INT32 code;
  };
  // Cloud alone gives 3 at 20, 4 at 80 and 5 at 96; heavy rain gives 8 at cloud 80 but 7 when
  // light, and coverage none leaves cloud 50 at 3 as if no weather were present.
  const Case cases[] = {
      {5, Slot("likely", "heavy", "rain"), 2},
      {80, Slot("likely", "heavy", "rain"), 8},
      {80, Slot("likely", "light", "rain"), 7},
      {50, Slot("likely", "heavy", "rain"), 14},
      {50, Slot("none", "heavy", "rain"), 3},
      {100, Slot("chance", "light", "snow") + Slot("chance", "light", "rain"), 9},
      {20, Slot("areas", "none", "smoke"), 6},
      {20, "", 3},
      {80, "", 4},
      {96, "", 5},
      {80, Slot("chance", "light", "ice pellets"), 12},
      {50, Slot("chance", "light", "snow"), 16},
      {80, Slot("chance", "moderate", "snow"), 11},
      {80, Slot("chance", "light", "snow showers"), 10},
      {50, Slot("chance", "light", "rain") + Slot("chance", "none", "thunderstorms"), 15},
      {80, Slot("chance", "light", "rain showers") + Slot("chance", "none", "thunderstorms"), 13},
      {80, Slot("chance", "heavy", "drizzle"), 7},  // only rain and rain showers count for intensity
      {80, Slot("Likely", "HEAVY", "Rain"), 8},     // names compare without regard to case
  };
  // Each case is one period: a cloud amount and one weather element on the same three-hour layout.
  for (const Case& c : cases) {
    const std::string parameters =
        Values("cloud-amount", "", "<value>" + std::to_string(c.cloud) + "</value>") + Weather(c.slots);
    DWML_FORECAST forecast;
    ASSERT_EQ(Read(Document(1, parameters), &forecast), DwmlResult::kRead);
    EXPECT_EQ(NdfdConditionCode(forecast.periods[0]), c.code) << "cloud " << c.cloud << " " << c.slots;
  }
}

TEST(DwmlReader, AtMostFourWeatherSlotsPerPeriod) {
  std::string slots;
  // Four fog slots and then rain; the expected 4 is what cloud 80 gives alone, so neither fog nor
  // the fifth slot changes the code.
  for (int i = 0; i < 5; ++i) slots += Slot("chance", "light", i < 4 ? "fog" : "rain");
  DWML_FORECAST forecast;
  ASSERT_EQ(Read(Document(1, Values("cloud-amount", "", "<value>80</value>") + Weather(slots)), &forecast),
            DwmlResult::kRead);
  EXPECT_EQ(NdfdConditionCode(forecast.periods[0]), 4);  // the fifth slot (rain) is not read
}

class NdfdFeedTest : public qor::test::DeviceTest {};

TEST_F(NdfdFeedTest, RequestCarriesCoordinatesAndDays) {
  SYSTEMTIME first = {}, last = {};
  first.wYear = 2026;
  first.wMonth = 3;
  first.wDay = 7;
  last.wYear = 2026;
  last.wMonth = 3;
  last.wDay = 16;
  // The range runs from 00:00:00 on the first day to 23:00:00 on the last, colons encoded,
  // followed by a fixed list of requested elements.
  const CString url = NdfdFeed().RequestUrl(CString(u"41.000"), CString(u"-80.000"), first, last);
  EXPECT_EQ(url, CString(u"https://www.weather.gov/forecasts/xml/SOAP_server/ndfdXMLclient.php?lat=41.000&lon=-80.000"
                         u"&product=time-series&begin=2026-03-07T00%3A00%3A00&end=2026-03-16T23%3A00%3A00"
                         u"&temp=temp&wspd=wspd&wdir=wdir&sky=sky&wx=wx&rh=rh&Submit=Submit"));
}

}  // namespace
