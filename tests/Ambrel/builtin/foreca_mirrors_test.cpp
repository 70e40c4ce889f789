// The walk over the mirrors through the real receiver and a local server: a bad reply then a
// good one, a time-out that ends the walk, stale replies, records without temperatures.
#include "builtin/ForecaProvider.h"
#include "data/WeatherData.h"
#include "data/WeatherUnits.h"
#include "foreca_reply_bytes.h"
#include "receiver_device.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using foreca_test::Record;
using foreca_test::Reply;

// Every mirror serves this path under its own prefix, so requests tell which mirror was asked.
constexpr char kPath[] = "/weather/foreca_index.php";

// FILETIME counts 100 ns ticks, so a day is 86,400 × 10,000,000 = 864,000,000,000 ticks; adding
// whole days there leaves month and year rollover to the conversion back, so -1 on March 1 gives
// the last day of February.
SYSTEMTIME DaysFromNow(int days) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME ft;
  SystemTimeToFileTime(&now, &ft);
  ULONGLONG value = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // A negative day count wraps the unsigned sum downwards, which subtracts the days.
  value += static_cast<LONGLONG>(days) * 864000000000LL;
  ft.dwLowDateTime = static_cast<DWORD>(value);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  SYSTEMTIME out;
  FileTimeToSystemTime(&ft, &out);
  return out;
}

// Only the date and hour are set; every other field keeps the Record default.
Record Dated(int daysFromToday, int hour = 12) {
  const SYSTEMTIME date = DaysFromNow(daysFromToday);
  Record r;
  r.day = date.wDay;
  r.month = date.wMonth;
  r.year = date.wYear;
  r.hour = hour;
  return r;
}

class ForecaMirrorsTest : public qor::test::ReceiverDeviceTest {
 protected:
  // The handler runs on the server's thread, so it records under the lock, and it records before
  // its delay so a request that times out still shows in Asked.
  void Serve(const std::string& name, const std::string& body, int delayMs = 0) {
    server_.Routes().Get("/" + name + kPath, [this, name, body, delayMs](const httplib::Request& req,
                                                                          httplib::Response& res) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        asked_.push_back(name);
        targets_.push_back(req.target);
      }
      if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      res.set_content(body, "application/octet-stream");
    });
  }

  // Each URL carries the "?id=%s" the provider fills with the location; shuffle is off so mirrors
  // are tried in the given order and Asked can be compared with it.
  CForecaProvider::Options Walk(std::initializer_list<std::string> names, DWORD timeoutMs = 30000) {
    CForecaProvider::Options options;
    for (const std::string& name : names) {
      std::u16string url = server_.WideUrl("/" + name + kPath) + u"?id=%s";
      options.mirrors.emplace_back(url.c_str());
    }
    options.shuffle = false;
    options.timeoutMs = timeoutMs;
    return options;
  }

  // The mirrors asked, in order, as each request arrived.
  std::vector<std::string> Asked() {
    std::lock_guard<std::mutex> guard(lock_);
    return asked_;
  }
  std::string Target(size_t i) {
    std::lock_guard<std::mutex> guard(lock_);
    // Gives an empty string when fewer requests arrived, so the comparison fails instead of
    // reading past the end.
    return i < targets_.size() ? targets_[i] : std::string();
  }

  // -999 is left when the getter fails; the EXPECT names the kind that failed.
  static INT32 High(IWeatherInfo* info, INT32 kind) {
    INT32 v = -999;
    EXPECT_TRUE(info->GetHighValue(kind, info->GetUnits(), &v)) << "kind " << kind;
    return v;
  }
  static INT32 Low(IWeatherInfo* info, INT32 kind) {
    INT32 v = -999;
    EXPECT_TRUE(info->GetLowValue(kind, info->GetUnits(), &v)) << "kind " << kind;
    return v;
  }

  std::mutex lock_;
  std::vector<std::string> asked_;
  std::vector<std::string> targets_;
};

TEST_F(ForecaMirrorsTest, BadReplyThenGoodOneFillsTheForecast) {
  Record good = Dated(0, 15);
  good.temperatureHigh = -5;
  good.temperatureLow = -9;
  good.octant = 3;
  good.group = 6;
  good.intensity = 3;
  good.humidityHigh = 90;
  good.humidityLow = 70;
  good.windHigh = 8;
  good.windLow = 3;
  Record skipped = Dated(1);
  // 127 marks the low temperature as missing, so this record is dropped and the count is 2: good
  // and the 3 o'clock record.
  skipped.temperatureLow = 127;
  // "bad" answers with version 2 and "empty" with a count of 0, both refused; the walk stops at
  // "good", so the trailing "bad" is never asked.
  Serve("bad", Reply({Dated(0)}, 0x21, 2));
  Serve("empty", Reply({Dated(0)}, 0x21, 1, 0));
  Serve("good", Reply({good, skipped, Dated(1, 3)}, 0x77));
  ASSERT_TRUE(server_.Start());

  CForecaProvider provider(Walk({"bad", "empty", "good", "bad"}));
  provider.SetParam(0);
  // The data object is left to reference counting: one AddRef here, one Release at the end.
  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  ASSERT_EQ(provider.GetWeather(u"12345", 0, &data), S_OK);
  EXPECT_EQ(data.GetStatus(), 3);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"bad", "empty", "good"}));
  // The "%s" of the mirror URL is replaced by the location code.
  EXPECT_EQ(Target(2), "/good/weather/foreca_index.php?id=12345");
  SYSTEMTIME stamp;
  INT32 isSet = 0;
  data.GetTime(&stamp, &isSet);
  EXPECT_TRUE(isSet);

  // The record with a missing temperature is left out.
  ASSERT_EQ(data.GetCount(), 2);
  IWeatherInfo* first = data.GetItem(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetHour(), 15);
  EXPECT_EQ(first->GetUnits(), 0x110u);
  EXPECT_EQ(High(first, WEATHER_KIND_TEMPERATURE), -5);
  EXPECT_EQ(Low(first, WEATHER_KIND_TEMPERATURE), -9);
  EXPECT_EQ(High(first, WEATHER_KIND_HUMIDITY), 90);
  EXPECT_EQ(Low(first, WEATHER_KIND_HUMIDITY), 70);
  // Pressure comes from the Record defaults, 1015 and 1010.
  EXPECT_EQ(High(first, WEATHER_KIND_PRESSURE), 1015);
  EXPECT_EQ(Low(first, WEATHER_KIND_PRESSURE), 1010);
  EXPECT_EQ(High(first, WEATHER_KIND_WIND_SPEED), 8);
  EXPECT_EQ(Low(first, WEATHER_KIND_WIND_SPEED), 3);
  // Octant 3 gives 135, which is 3 × 45.
  EXPECT_EQ(High(first, WEATHER_KIND_WIND_DIRECTION), 135);
  // Group 6 at intensity 3 gives 11, the last entry of that group's row in the condition table
  // test.
  EXPECT_EQ(High(first, WEATHER_KIND_SKY), 11);
  data.Release();
}

// The 1500 ms limit runs out during the 4000 ms delay; the walk then ends with status 7 instead of
// moving on to "good".
TEST_F(ForecaMirrorsTest, TimeOutOnTheFirstMirrorEndsTheFetch) {
  Serve("slow", Reply({Dated(0)}), 4000);
  Serve("good", Reply({Dated(0)}));
  ASSERT_TRUE(server_.Start());
  CForecaProvider provider(Walk({"slow", "good"}, 1500));
  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  ASSERT_EQ(provider.GetWeather(u"1", 0, &data), S_OK);
  EXPECT_EQ(data.GetStatus(), 7);
  EXPECT_EQ(data.GetCount(), 0);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"slow"}));
  data.Release();
}

TEST_F(ForecaMirrorsTest, StaleRepliesOnEveryMirrorGiveTheStaleStatus) {
  Serve("twodays", Reply({Dated(-2)}));
  Serve("yesterday", Reply({Dated(-1)}));
  ASSERT_TRUE(server_.Start());
  {
    // Every mirror answers with a date two days back, which ends with status 9 and no records.
    CForecaProvider provider(Walk({"twodays", "twodays", "twodays"}));
    CWeatherData& data = *new CWeatherData();
    data.AddRef();
    provider.GetWeather(u"1", 0, &data);
    EXPECT_EQ(data.GetStatus(), 9);
    EXPECT_EQ(data.GetCount(), 0);
    data.Release();
  }
  {
    // Yesterday is still accepted.
    CForecaProvider provider(Walk({"twodays", "yesterday"}));
    CWeatherData& data = *new CWeatherData();
    data.AddRef();
    provider.GetWeather(u"1", 0, &data);
    EXPECT_EQ(data.GetStatus(), 3);
    EXPECT_EQ(data.GetCount(), 1);
    data.Release();
  }
}

// A stale reply, one whose records all lack a temperature and one that is not a reply at all: all
// three are asked and the result is status 1.
TEST_F(ForecaMirrorsTest, NothingUsableEndsWithTheGeneralFailure) {
  Record missing = Dated(0);
  missing.temperatureHigh = 127;
  Serve("missing", Reply({missing}));
  Serve("stale", Reply({Dated(-3)}));
  Serve("bad", "not a forecast at all");
  ASSERT_TRUE(server_.Start());
  // A stale reply followed by a usable-looking one without temperatures: the mark is cleared.
  CForecaProvider provider(Walk({"stale", "missing", "bad"}));
  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  provider.GetWeather(u"1", 0, &data);
  EXPECT_EQ(data.GetStatus(), 1);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"stale", "missing", "bad"}));
  data.Release();
}

// An empty or null location gives status 6 before any mirror is asked, and an empty mirror list
// gives status 1.
TEST_F(ForecaMirrorsTest, NoLocationOrNoMirrorsAsksNobody) {
  ASSERT_TRUE(server_.Start());
  CForecaProvider provider(Walk({"good"}));
  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  provider.GetWeather(u"", 0, &data);
  EXPECT_EQ(data.GetStatus(), 6);
  provider.GetWeather(nullptr, 0, &data);
  EXPECT_EQ(data.GetStatus(), 6);
  // The aggregate follows the member order of Options: mirrors, shuffle, timeout in ms.
  CForecaProvider none(CForecaProvider::Options{{}, false, 1000});
  none.GetWeather(u"1", 0, &data);
  EXPECT_EQ(data.GetStatus(), 1);
  EXPECT_TRUE(Asked().empty());
  data.Release();
}

}  // namespace
