// Current observations: the document's fields and units, and the cache against a local server,
// offline after a restart, and with an observation replaced by a newer or a broken one.
#include "caches/current_weather_cache.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Tests how a current-observation document becomes a CURRENT_WEATHER record, then the cache end to
// end. The fixture serves document_ from a local HTTP server, points a fresh cache at it and
// subscribes an Arrivals counter. Tests start downloads with Request and wait on the counter or on
// Get, because results come back on the cache's own thread. Serve swaps the document between
// requests so that a replacement or a broken reply can be checked.
const char* const kBerlin =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<current_observation version=\"1.0\">\n"
    "  <location>Berlin-Tegel, Germany</location>\n"
    "  <station_id>EDDT</station_id>\n"
    "  <observation_time>20090315 0745</observation_time>\n"
    "  <temp_c>7</temp_c><temp_f>45</temp_f><temp_k>280</temp_k>\n"
    "  <relative_humidity>81.5</relative_humidity>\n"
    "  <pressure_hpa>1013.2</pressure_hpa><pressure_mm>760.0</pressure_mm><pressure_in>29.92</pressure_in>\n"
    "  <wind_degrees>250</wind_degrees>\n"
    "  <wind_knots>12</wind_knots><wind_mps>6.2</wind_mps><wind_kph>22.2</wind_kph><wind_mph>13.8</wind_mph>\n"
    "  <precipitation>light rain</precipitation>\n"
    "</current_observation>\n";

// Parses a copy, since ParseCurrentWeather takes a writable buffer. Presetting every flag bit
// shows that the parser rewrites flags rather than adding to them: the "warm" case below expects
// 0, not 0xFF.
CURRENT_WEATHER Parse(const std::string& text) {
  std::string copy = text;
  CURRENT_WEATHER record;
  record.flags = 0xFF;
  ParseCurrentWeather(copy.data(), &record);
  return record;
}

TEST(CurrentWeather, DocumentFieldsInEveryUnit) {
  const CURRENT_WEATHER w = Parse(kBerlin);
  EXPECT_EQ(w.flags, 0x17u);  // temperature, humidity, pressure, wind; never the sky
  INT32 i = 0;
  float f = 0;
  ASSERT_TRUE(w.GetIntValue(2, 0x0, &i));
  EXPECT_EQ(i, 7);
  ASSERT_TRUE(w.GetIntValue(2, 0x1, &i));
  EXPECT_EQ(i, 45);
  ASSERT_TRUE(w.GetIntValue(2, 0x2, &i));
  EXPECT_EQ(i, 280);
  // Field 2 has three selectors, matching the document's Celsius, Fahrenheit and Kelvin values (7,
  // 45, 280). A fourth selector is refused, and so is field 1, which the document lacks.
  EXPECT_FALSE(w.GetIntValue(2, 0x3, &i));
  EXPECT_FALSE(w.GetIntValue(1, 0, &i));
  ASSERT_TRUE(w.GetIntValue(6, 0, &i));
  EXPECT_EQ(i, 250);
  ASSERT_TRUE(w.GetRealValue(3, 0, &f));
  EXPECT_FLOAT_EQ(f, 81.5f);
  ASSERT_TRUE(w.GetRealValue(4, 0x20, &f));
  EXPECT_FLOAT_EQ(f, 29.92f);
  EXPECT_FALSE(w.GetRealValue(4, 0x30, &f));
  ASSERT_TRUE(w.GetRealValue(5, 0x300, &f));
  EXPECT_FLOAT_EQ(f, 13.8f);
  EXPECT_FALSE(w.GetRealValue(5, 0x400, &f));
  EXPECT_FALSE(w.GetRealValue(2, 0, &f));
  SYSTEMTIME t{};
  ASSERT_TRUE(w.GetTime(&t));
  EXPECT_EQ(t.wYear, 2009);
  EXPECT_EQ(t.wMonth, 3);
  EXPECT_EQ(t.wDay, 15);
  EXPECT_EQ(t.wHour, 7);
  EXPECT_EQ(t.wMinute, 45);
  EXPECT_EQ(t.wSecond, 0);
  EXPECT_EQ(w.location, CString(u"Berlin-Tegel, Germany"));
  EXPECT_EQ(w.precipitation, CString(u"light rain"));
  EXPECT_EQ(w.CountItems(), 7);
}

TEST(CurrentWeather, PartialAndBrokenDocuments) {
  const CURRENT_WEATHER wind = Parse("<current_observation><wind_degrees>-1</wind_degrees></current_observation>");
  // Starting at -5 proves that the 0 is written by the call, not left over, even though the
  // document has only a direction and no speed.
  float speed = -5;
  ASSERT_TRUE(wind.GetRealValue(5, 0, &speed));
  EXPECT_EQ(speed, 0.0f);
  // The Latin-1 byte for é decodes to U+00E9, and the observation is still found when nested
  // inside another root element.
  EXPECT_EQ(Parse("<x><current_observation><location>Caf\xe9</location></current_observation></x>").location,
            CString(u"Caf\u00e9"));
  EXPECT_EQ(Parse("<current_observation><location>Oslo</location></current_observation>").CountItems(), 1);
  // A date with no time part fails GetTime before it touches the output, so passing nullptr is
  // enough.
  EXPECT_FALSE(Parse("<current_observation><observation_time>20090315</observation_time></current_observation>")
                   .GetTime(nullptr));
  const CURRENT_WEATHER junk = Parse("<current_observation><temp_c>warm</temp_c></current_observation>");
  EXPECT_EQ(junk.flags, 0u);
  // The unclosed temp_c makes the parse fail, and the record it was given ends with no items.
  std::string broken = "<current_observation><temp_c>5</current_observation>";
  CURRENT_WEATHER record;
  EXPECT_FALSE(ParseCurrentWeather(broken.data(), &record));
  EXPECT_EQ(record.CountItems(), 0);
  std::string other = "<observation><temp_c>5</temp_c></observation>";
  EXPECT_FALSE(ParseCurrentWeather(other.data(), &record));
  CURRENT_WEATHER set;
  EXPECT_TRUE(set.SetRealValue(4, 0x10, 755.5f));
  // Setting is refused for the same selector that getting refuses.
  EXPECT_FALSE(set.SetIntValue(2, 0x3, 1));
  float mm = 0;
  EXPECT_TRUE(set.GetRealValue(4, 0x10, &mm));
  EXPECT_FLOAT_EQ(mm, 755.5f);
}

// Counts and keeps the latest arrival under a lock, because the cache calls it on its download
// thread while the test polls Observations and Last.
class Arrivals : public ICurrentWeatherCallback {
 public:
  void OnCurrentWeather(const CURRENT_WEATHER& record) override {
    std::lock_guard<std::mutex> guard(lock_);
    last_ = record;
    ++observations_;
    changed_.notify_all();
  }
  int Observations() {
    std::lock_guard<std::mutex> guard(lock_);
    return observations_;
  }
  CURRENT_WEATHER Last() {
    std::lock_guard<std::mutex> guard(lock_);
    return last_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  CURRENT_WEATHER last_;
  int observations_ = 0;
};

// The cache's receivers run in no fixed order: a test waits for what the cache shows.
using qor::test::WaitUntil;

class CurrentWeatherCacheTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<qor::test::TestHttpServer>();
    // Any city number matches the route, and each reply is whatever document_ holds at that
    // moment. The lock is needed because Serve writes document_ on the test thread while the
    // server reads it on its own thread.
    server_->Routes().Get(R"(/weather/data/current/cur(\d+)\.xml)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(lock_);
      res.set_content(document_, "text/xml");
    });
    ASSERT_TRUE(server_->Start());
    cache_ = std::make_unique<CCurrentWeatherCache>();
    ASSERT_TRUE(cache_->Init(u"\\Cache\\CurrentWeather\\"));
    // The server must already be started so that WideUrl yields its real base address.
    cache_->SetServer(server_->WideUrl("/").c_str());
    cache_->Advise(&arrivals_);
  }
  // Members are destroyed in reverse order, so arrivals_ would go before cache_. Resetting the
  // cache first ends its callbacks while the counter still exists.
  void TearDown() override { cache_.reset(); }
  void Serve(const std::string& document) {
    std::lock_guard<std::mutex> guard(lock_);
    document_ = document;
  }

  std::unique_ptr<qor::test::TestHttpServer> server_;
  std::unique_ptr<CCurrentWeatherCache> cache_;
  Arrivals arrivals_;
  std::mutex lock_;
  std::string document_ = kBerlin;
};

TEST_F(CurrentWeatherCacheTest, DownloadsTellsAndKeepsOneFilePerCity) {
  // The URL is the server's base followed by cur<city>.xml.
  EXPECT_EQ(cache_->BuildUrl(5), CString(server_->WideUrl("/weather/data/current/cur5.xml").c_str()));
  CURRENT_WEATHER record;
  EXPECT_FALSE(cache_->Get(5, &record));
  ASSERT_TRUE(cache_->Request(5));
  ASSERT_TRUE(WaitUntil([&] { return arrivals_.Observations() == 1; }));
  EXPECT_EQ(arrivals_.Last().temperature[0], 7);
  ASSERT_TRUE(cache_->Get(5, &record));
  EXPECT_EQ(record.location, CString(u"Berlin-Tegel, Germany"));
  SYSTEMTIME downloaded{};
  EXPECT_TRUE(cache_->GetFileTime(5, &downloaded));
  EXPECT_NE(downloaded.wYear, 0);
  EXPECT_FALSE(cache_->GetFileTime(6, &downloaded));
  ASSERT_EQ(server_->Seen().size(), 1u);
  EXPECT_EQ(server_->Seen()[0].method, "GET");
  EXPECT_EQ(server_->Seen()[0].path, "/weather/data/current/cur5.xml");

  // A newer observation replaces the old one, in memory and on disk.
  std::string warmer = kBerlin;
  // Nine characters are replaced: the 8 of "<temp_c>" plus the digit, so 7 becomes 9.
  warmer.replace(warmer.find("<temp_c>7"), 9, "<temp_c>9");
  Serve(warmer);
  ASSERT_TRUE(cache_->Request(5));
  ASSERT_TRUE(WaitUntil([&] { return arrivals_.Observations() == 2; }));
  EXPECT_EQ(arrivals_.Last().temperature[0], 9);
  ASSERT_TRUE(cache_->Get(5, &record));
  EXPECT_EQ(record.temperature[0], 9);
  std::vector<DWORD> files;
  // After two downloads for city 5, the newer one has taken the place of the older file rather
  // than adding a second.
  cache_->GetFileNumbers(files, 5);
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(CurrentWeatherCacheTest, OfflineAfterARestartTheCachedFileServes) {
  ASSERT_TRUE(cache_->Request(8));
  ASSERT_TRUE(WaitUntil([&] { return arrivals_.Observations() == 1; }));
  // The cache is destroyed before the server so that nothing is left downloading. The restarted
  // instance reads only what the first one left in the same directory.
  cache_.reset();
  server_.reset();
  CCurrentWeatherCache restarted;
  ASSERT_TRUE(restarted.Init(u"\\Cache\\CurrentWeather\\"));
  CURRENT_WEATHER record;
  ASSERT_TRUE(restarted.Get(8, &record));
  EXPECT_EQ(record.windDirection, 250);
  // City 0 was never downloaded, so nothing is found for it.
  EXPECT_FALSE(restarted.Get(0, &record));
  // No server configured: nothing is asked for.
  EXPECT_FALSE(restarted.Request(8));
}

TEST_F(CurrentWeatherCacheTest, ABrokenDocumentEmptiesTheRecordAndTellsNoOne) {
  ASSERT_TRUE(cache_->Request(3));
  ASSERT_TRUE(WaitUntil([&] { return arrivals_.Observations() == 1; }));
  Serve("<html><body>Service unavailable</body></html>");
  ASSERT_TRUE(cache_->Request(3));
  CURRENT_WEATHER record;
  // The first good observation is dropped once the HTML reply comes in, and subscribers hear
  // nothing of it: the count stays at one.
  ASSERT_TRUE(WaitUntil([&] { return !cache_->Get(3, &record); }));
  EXPECT_EQ(arrivals_.Observations(), 1);
}

// A subscriber still busy with an arrival on the download thread when the cache is destroyed
// (as a program closing while a document comes in): the cache waits for it before any of its
// own parts go, so the subscriber may still ask it for the record.
class SlowSubscriber : public ICurrentWeatherCallback {
 public:
  // Announces that it is inside, then blocks until Release. It unlocks before calling back into
  // the cache so that Release is never held up, and the call happens while the cache is being
  // destroyed.
  void OnCurrentWeather(const CURRENT_WEATHER&) override {
    std::unique_lock<std::mutex> guard(lock_);
    inside_ = true;
    changed_.notify_all();
    changed_.wait(guard, [&] { return released_; });
    guard.unlock();
    CURRENT_WEATHER record;
    askedAgain_ = cache_->Get(3, &record) && record.temperature[0] == 7;
  }
  bool WaitInside() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return inside_; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  CCurrentWeatherCache* cache_ = nullptr;
  // Atomic because the download thread writes it and the test thread reads it after the join.
  std::atomic<bool> askedAgain_{false};

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool inside_ = false;
  bool released_ = false;
};

TEST_F(CurrentWeatherCacheTest, DestroyedWhileASubscriberIsBusyItWaitsForIt) {
  SlowSubscriber slow;
  slow.cache_ = cache_.get();
  cache_->Advise(&slow);
  ASSERT_TRUE(cache_->Request(3));
  ASSERT_TRUE(slow.WaitInside());
  std::atomic<bool> destroyed{false};
  std::thread closing([&] {
    cache_.reset();
    destroyed = true;
  });
  // Two hundred milliseconds gives the destructor time to finish if it did not wait. destroyed
  // must still be false while the subscriber is blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(destroyed) << "the cache went while its subscriber was still being told";
  slow.Release();
  closing.join();
  // Only after Release can the destructor complete, and the subscriber's late Get must have seen
  // the first document's 7.
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(slow.askedAgain_);
}

}  // namespace
