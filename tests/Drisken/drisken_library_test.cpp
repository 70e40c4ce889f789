// Drisken.dll loaded by LoadLibrary and driven through its provider interface, its requests going
// through the real receiver to a local server that answers with the service's real documents.
#include "../common/providerframe/plugin_device.h"
#include "NdfdFeed.h"
#include "data/WeatherUnits.h"

#include <win/gdi.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The one path the local server answers on; each test expects the plugin's requests to arrive
// here.
constexpr char kQueryPath[] = "/forecasts/xml/SOAP_server/ndfdXMLclient.php";

// Reads a saved answer from the source tree's DWML fixtures as raw bytes; a file that cannot be
// opened yields an empty string, which this copy does not report.
std::string Fixture(const std::string& name) {
  std::ifstream in(qor::test::SourceRoot() / "tests" / "fixtures" / "dwml" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DriskenTest : public plugin_test::PluginDeviceTest {
 protected:
  // Every test starts with the server answering XML on the query path and Drisken.dll installed
  // under the NDFD host value.
  void SetUp() override {
    ServeAnswers(kQueryPath, "text/xml");
    Install("Drisken.dll", kNdfdHostValue);
  }
};

TEST_F(DriskenTest, FetchFillsTheForecastFromTheAnswer) {
  // The answer is queued before the provider loads, so the fetch below receives this document.
  Answer(Fixture("01-emxsys-NDFDTimeSeriesExample.xml"));
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  // The test holds its own reference; the Release at the end must then bring the count back to
  // zero.
  provider->AddRef();
  IWeatherData* data = NewData();
  ASSERT_NE(data, nullptr);
  // The query below expects lat=41.000 and lon=-80.000, which are these two numbers divided by 60
  // (2460/60, -4800/60).
  ASSERT_EQ(provider->GetWeather(u"2460|-4800", 0, data), S_OK);
  EXPECT_EQ(data->GetStatus(), 3);
  ASSERT_EQ(data->GetCount(), 36);

  // One fetch makes exactly one request.
  ASSERT_EQ(server_.Seen().size(), 1u);
  EXPECT_EQ(server_.Seen()[0].path, kQueryPath);
  SYSTEMTIME stamp;
  INT32 isSet = 0;
  data->GetTime(&stamp, &isSet);
  ASSERT_TRUE(isSet);
  // The query's first day is the day of the forecast's stamp (a day before the fetch).
  char begin[64];
  // The doubled percent signs print a literal "%3A", so the expected start of the range is
  // midnight written with encoded colons.
  std::snprintf(begin, sizeof(begin), "&begin=%04u-%02u-%02uT00%%3A00%%3A00&end=", stamp.wYear, stamp.wMonth,
                stamp.wDay);
  const std::string query = Target(0);
  EXPECT_NE(query.find("?lat=41.000&lon=-80.000&product=time-series"), std::string::npos) << query;
  EXPECT_NE(query.find(begin), std::string::npos) << query;

  // The first item matches the fixture's first period as read in dwml_reader_test: 2014-03-28,
  // hour 8, 49 degrees, condition 3.
  IWeatherInfo* first = data->GetItem(0);
  SYSTEMTIME date;
  first->GetDate(&date);
  EXPECT_EQ(date.wYear, 2014);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 28);
  EXPECT_EQ(first->GetHour(), 8);
  EXPECT_EQ(first->GetUnits(), 0x001u);
  INT32 value = 0;
  // Values are asked for in the units the item itself reports.
  EXPECT_TRUE(first->GetValue(WEATHER_KIND_TEMPERATURE, 0x001, &value));
  EXPECT_EQ(value, 49);
  EXPECT_TRUE(first->GetValue(WEATHER_KIND_SKY, 0x001, &value));
  EXPECT_EQ(value, 3);
  data->Release();
  EXPECT_EQ(provider->Release(), 0u);
}

// One provider meets both kinds of failure: a DWML answer without a three-hour forecast returns
// E_FAIL and leaves the data's status and count as they were, while a non-DWML page returns S_OK
// and sets status 2.
TEST_F(DriskenTest, AnswersThatAreNoForecast) {
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  provider->AddRef();
  IWeatherData* data = NewData();

  Answer(Fixture("03-alakra-dwml-basic.xml"));
  data->SetStatus(42);
  EXPECT_EQ(provider->GetWeather(u"41.5|-80.25", 0, data), E_FAIL);
  EXPECT_EQ(data->GetStatus(), 42);
  EXPECT_EQ(data->GetCount(), 0);
  ASSERT_EQ(server_.Seen().size(), 1u);
  // Coordinates given with decimals reach the query as written, not rewritten to three places.
  EXPECT_NE(Target(0).find("?lat=41.5&lon=-80.25&"), std::string::npos) << Target(0);

  Answer("<html><body>Service unavailable</body></html>");
  EXPECT_EQ(provider->GetWeather(u"41.5|-80.25", 0, data), S_OK);
  EXPECT_EQ(data->GetStatus(), 2);

  data->Release();
  provider->Release();
}

TEST_F(DriskenTest, LogoAndFixedTexts) {
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  provider->AddRef();
  EXPECT_EQ(provider->GetCaps(), 1);
  EXPECT_EQ(provider->GetCodeTypes(), 1u);
  EXPECT_NE(CString(provider->GetName()).Find(u"National Weather Service"), -1);
  EXPECT_NE(CString(provider->GetDescription()).Find(u"USA"), -1);
  // Find returning 0 means the home page starts with the scheme.
  EXPECT_EQ(CString(provider->GetHomePage()).Find(u"https://"), 0);
  HBITMAP logo = nullptr, mask = nullptr;
  ASSERT_EQ(provider->GetLogo(&logo, &mask), S_OK);
  BITMAP picture = {};
  ASSERT_NE(GetObjectW(logo, sizeof(picture), &picture), 0);
  EXPECT_GT(picture.bmWidth, 0);
  // The caller owns both bitmaps and deletes them.
  DeleteObject(logo);
  DeleteObject(mask);
  provider->Release();
}

}  // namespace
