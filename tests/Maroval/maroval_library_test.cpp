// Maroval.dll loaded by LoadLibrary and driven through its provider interface, its requests going
// through the real receiver to a local server.
#include "../common/providerframe/plugin_device.h"
#include "MeteonovaFeed.h"
#include "data/WeatherUnits.h"

#include <win/gdi.h>


namespace {

// The plugin is installed against a server that serves each test's answer at the forecast path.
class MarovalTest : public plugin_test::PluginDeviceTest {
 protected:
  void SetUp() override {
    ServeAnswers("/cgi-bin/showfrc.exe", "text/plain");
    Install("Maroval.dll", kMeteonovaHostValue);
  }
};

TEST_F(MarovalTest, FetchFillsTheForecast) {
  // The line that does not parse is skipped, so two items are expected from three lines.
  Answer("Y=2008,M=3,D=14,H=15,C=70,PRT=1,PRC=2,P=1013,T=-25,WF=4,WD=180,R=80\n"
         "garbage\n"
         "Y=2008,M=3,D=14,H=21,C=0,PRT=0,PRC=0,P=1013,T=31,WF=2,WD=90,R=60\n");
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  provider->AddRef();
  EXPECT_EQ(CString(provider->GetName()), CString(u"Meteonova"));
  IWeatherData* data = NewData();
  // The negative longitude is requested as 360 plus its value: -37.6 becomes 322.400.
  ASSERT_EQ(provider->GetWeather(u"55.75|-37.6", 0, data), S_OK);
  EXPECT_EQ(data->GetStatus(), 3);
  EXPECT_EQ(Target(0), "/cgi-bin/showfrc.exe?fi=55.75&la=322.400&template=csv7");
  ASSERT_EQ(data->GetCount(), 2);
  IWeatherInfo* first = data->GetItem(0);
  SYSTEMTIME date;
  first->GetDate(&date);
  EXPECT_EQ(date.wYear, 2008);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 14);
  EXPECT_EQ(first->GetHour(), 15);
  const std::pair<INT32, INT32> values[] = {{WEATHER_KIND_TEMPERATURE, -2}, {WEATHER_KIND_WIND_SPEED, 4},
                                            {WEATHER_KIND_WIND_DIRECTION, 180}, {WEATHER_KIND_HUMIDITY, 80},
                                            {WEATHER_KIND_SKY, 8}};
  for (const auto& [kind, expected] : values) {
    INT32 value = 0;
    EXPECT_TRUE(first->GetValue(kind, 0, &value)) << kind;
    EXPECT_EQ(value, expected) << kind;
  }
  data->Release();
  // After the one AddRef, this single Release is expected to bring the count to zero.
  EXPECT_EQ(provider->Release(), 0u);
}

TEST_F(MarovalTest, MinutesAndEmptyAnswers) {
  Answer("no forecast here");
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  provider->AddRef();
  IWeatherData* data = NewData();
  ASSERT_EQ(provider->GetWeather(u"2460|-4800", 0, data), S_OK);
  // An answer without a line still ends as done.
  EXPECT_EQ(data->GetStatus(), 3);
  EXPECT_EQ(data->GetCount(), 0);
  // Values given in minutes are divided by 60: 2460 gives 41.000, and -4800 gives -80, sent as
  // 280.000.
  EXPECT_EQ(Target(0), "/cgi-bin/showfrc.exe?fi=41.000&la=280.000&template=csv7");
  data->Release();
  provider->Release();
}

}  // namespace
