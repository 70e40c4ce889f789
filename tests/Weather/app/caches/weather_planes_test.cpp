// Weather images: an index naming an encrypted archive of frames, fetched from a local server,
// the archive fetched 500 ms after an index with a new expiry, frames served round and round,
// the cache serving a restarted program offline, and damaged archives.
#include "bitmap_buffer.h"
#include "caches/weather_planes_cache.h"
#include "registry/vo_registry.h"
#include "skin_packer.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "pump_until.h"
#include "zip_builder.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qor::test::PumpUntil;

std::vector<uint8_t> Frame(int width) {
  return skinpack::WriteRgb565Bmp(width, 2, std::vector<uint8_t>(static_cast<size_t>(width) * 2 * 4, 0x80));
}

std::string Archive(const std::string& password) {
  std::vector<zipwrite::ZipEntry> entries{
      {"clouds-2009031514.bmp", Frame(14), true, password},
      {"clouds-2009031512.bmp", Frame(12), false, password},
      {"clouds-2009031513.txt", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'}, false, password},
  };
  const auto bytes = zipwrite::BuildZip(entries, "", [](int i) { return static_cast<uint8_t>(i * 7 + 1); });
  return std::string(bytes.begin(), bytes.end());
}

std::string Index(const std::string& archiveUrl, const std::string& date, const std::string& time) {
  return "<?xml version=\"1.0\"?>\n<layer><files><file url=\"" + archiveUrl + "\"/></files><info><expire date=\"" + date +
         "\" time=\"" + time + "\"/></info></layer>\n";
}

class Ready : public IWeatherImageReady {
 public:
  void OnImageReady(DWORD number) override {
    std::lock_guard<std::mutex> guard(lock_);
    numbers_.push_back(number);
    threads_.push_back(GetCurrentThreadId());
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock_);
    return numbers_.size();
  }
  // The threads the files were told on, in order.
  std::vector<DWORD> Threads() {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_;
  }

 private:
  std::mutex lock_;
  std::vector<DWORD> numbers_;
  std::vector<DWORD> threads_;
};

class WeatherPlanesTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<qor::test::TestHttpServer>();
    server_->Routes().Get(R"(/QorOrvandSkyTool/Xml/(\w+)_(\d+)\.xml)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(lock_);
      res.set_content(index_, "text/xml");
    });
    server_->Routes().Get("/frames/clouds.zip", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(lock_);
      res.set_content(archive_, "application/zip");
    });
    ASSERT_TRUE(server_->Start());
    index_ = Index(server_->Url("/frames/clouds.zip"), "2099-1-1", "12:00");
    archive_ = Archive("47C21F80");
    cache_ = NewCache();
  }
  void TearDown() override { cache_.reset(); }
  std::unique_ptr<CWeatherPlanesCache> NewCache() {
    auto cache = std::make_unique<CWeatherPlanesCache>();
    cache->Init(u"\\Cache\\SatelliteImages\\");
    if (server_) cache->SetServer(server_->WideUrl("").c_str());
    return cache;
  }
  size_t Served(const std::string& path) {
    size_t n = 0;
    for (const auto& seen : server_->Seen()) n += seen.path == path;
    return n;
  }
  bool HasFrames(CWeatherPlanesCache& cache) {
    CBitmapBuffer probe;
    SYSTEMTIME t{};
    return cache.GetFrameBitmap(&probe, &t);
  }

  std::unique_ptr<qor::test::TestHttpServer> server_;
  std::unique_ptr<CWeatherPlanesCache> cache_;
  std::mutex lock_;
  std::string index_, archive_;
};

TEST_F(WeatherPlanesTest, IndexThenArchiveThenFramesRoundAndRound) {
  EXPECT_EQ(cache_->BuildIndexUrl(256, 3), CString(server_->WideUrl("/QorOrvandSkyTool/Xml/Rains_256.xml").c_str()));
  Ready ready;
  cache_->Advise(&ready);
  ASSERT_TRUE(cache_->SetLayer(256, 0));
  EXPECT_TRUE(cache_->IsUpdatePending());
  ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 2 && !cache_->IsUpdatePending(); }));
  EXPECT_EQ(Served("/QorOrvandSkyTool/Xml/Clouds_256.xml"), 1u);
  EXPECT_EQ(Served("/frames/clouds.zip"), 1u);
  // The subscribers draw what arrived: both downloads are told on the thread that runs the
  // cache's owner (here the test's), never on the download's.
  EXPECT_EQ(ready.Threads(), std::vector<DWORD>(2, GetCurrentThreadId()));
  const SYSTEMTIME expiry = cache_->GetExpiry(0);
  EXPECT_EQ(expiry.wYear, 2099);
  EXPECT_EQ(expiry.wHour, 12);
  SYSTEMTIME downloaded{};
  EXPECT_TRUE(cache_->GetLayerTime(256, 0, &downloaded));
  EXPECT_FALSE(cache_->GetLayerTime(256, 1, &downloaded));

  // Sorted by name: 12 (bmp), 13 (not a bmp: taken, no picture), 14 (bmp), then 12 again.
  CBitmapBuffer frame;
  SYSTEMTIME time{};
  const int widths[] = {12, 12, 14, 12};
  const WORD hours[] = {12, 13, 14, 12};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cache_->GetFrameBitmap(&frame, &time)) << i;
    EXPECT_EQ(time.wHour, hours[i]) << i;
    EXPECT_EQ(time.wDay, 15) << i;
    EXPECT_EQ(frame.GetWidth(), widths[i]) << i;
  }
  DWORD received = 0, total = 0;
  cache_->GetProgress(&received, &total);
  EXPECT_GT(received, 0u);
  // Not due before the expiry: nothing is fetched.
  cache_->Update(FALSE);
  EXPECT_FALSE(cache_->IsUpdatePending());
  // A file that is neither the index (0) nor the archive (1) loads nothing and tells no one.
  EXPECT_FALSE(cache_->LoadFile(1, 2, TRUE));
  EXPECT_EQ(ready.Count(), 2u);
  cache_->Unadvise(&ready);
}

TEST_F(WeatherPlanesTest, AnUnchangedExpiryFetchesNoArchive) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    index_ = Index(server_->Url("/frames/clouds.zip"), "2001-1-1", "0:00");  // always due
  }
  // Each file loaded is told: the rounds are counted by what arrived, in whatever order.
  Ready ready;
  cache_->Advise(&ready);
  ASSERT_TRUE(cache_->SetLayer(128, 0));
  ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 2 && !cache_->IsUpdatePending(); }));
  EXPECT_EQ(Served("/frames/clouds.zip"), 1u);
  // The last index changed the expiry: the whole layer is fetched again.
  cache_->Update(FALSE);
  ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 4 && !cache_->IsUpdatePending(); }));
  EXPECT_EQ(Served("/frames/clouds.zip"), 2u);
  // This time the index brought the same expiry: the archive is left alone, its frames too.
  cache_->Update(FALSE);
  ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 5 && !cache_->IsUpdatePending(); }));
  PumpUntil([] { return false; }, 800ms);  // the archive's 500 ms timer would have run
  EXPECT_EQ(Served("/QorOrvandSkyTool/Xml/Clouds_128.xml"), 3u);
  EXPECT_EQ(Served("/frames/clouds.zip"), 2u);
  EXPECT_TRUE(HasFrames(*cache_));
  cache_->Unadvise(&ready);
}

// The progress the globe shows is what the download's events report: the announced size (or the
// bytes so far, when more) as their first value and the bytes received as their second, from
// every event but the last.
TEST_F(WeatherPlanesTest, ProgressIsTheReceivedBytesOfTheAnnouncedTotal) {
  struct Event {
    DWORD event, first, second, received, total;
  } const events[] = {
      {HTTP_EVENT_START, 0, 0, 0, 0},
      {HTTP_EVENT_CONTENT_TYPE, 307200, 0, 0, 307200},   // Content-Length 300 KB
      {HTTP_EVENT_CHUNK, 307200, 4096, 4096, 307200},    // the first 4 KB of it
      {HTTP_EVENT_CHUNK, 409600, 409600, 409600, 409600},  // more than announced
      {HTTP_EVENT_FINISHED, 0, 0, 409600, 409600},        // the last event leaves them
  };
  for (const Event& e : events) {
    cache_->OnHttpEvent(HTTP_STATUS_DONE, 0x7777, e.event, e.first, e.second, nullptr, 0);
    DWORD received = 1, total = 1;
    cache_->GetProgress(&received, &total);
    EXPECT_EQ(received, e.received) << "event " << e.event << " " << e.first << "/" << e.second;
    EXPECT_EQ(total, e.total) << "event " << e.event << " " << e.first << "/" << e.second;
  }
}

TEST_F(WeatherPlanesTest, LayersAndKinds) {
  EXPECT_FALSE(cache_->SetLayer(0, 0));
  EXPECT_FALSE(cache_->SetLayer(64, 4));
  ASSERT_TRUE(cache_->SetLayer(64, 2));
  EXPECT_TRUE(cache_->SetLayer(64, 2));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending(); }));
  EXPECT_EQ(Served("/QorOrvandSkyTool/Xml/Temperatures_64.xml"), 1u);
  ForceConnectionAnswer();
  EXPECT_EQ(CVORegistry(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather", FALSE, FALSE)
                .GetDWORD(u"ConnAnswer", 0),
            2u);
}

TEST_F(WeatherPlanesTest, ARestartedProgramShowsTheCachedFramesOffline) {
  ASSERT_TRUE(cache_->SetLayer(256, 1));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending() && HasFrames(*cache_); }));
  const std::u16string server = server_->WideUrl("");
  cache_.reset();
  server_.reset();
  // The same server setting, with no one answering there now.
  auto restarted = NewCache();
  restarted->SetServer(server.c_str());
  ASSERT_TRUE(restarted->SetLayer(256, 1));
  EXPECT_TRUE(HasFrames(*restarted));
  // Disabled, the frames go; enabled again, they come back from the cache.
  restarted->Enable(FALSE, u"\\Cache\\SatelliteImages\\");
  EXPECT_FALSE(HasFrames(*restarted));
  restarted->Enable(TRUE, u"\\Cache\\SatelliteImages\\");
  EXPECT_TRUE(HasFrames(*restarted));
}

// Another program (the options program) clears the folder while this cache shows a layer: the
// archive held open here survives the clear. Told to look at its folder again, the cache lets go
// of it, removes it, and fetches the layer anew the next time it is chosen, though its expiry had
// not passed. Looking again with nothing cleared changes nothing.
TEST_F(WeatherPlanesTest, AFolderClearedByAnotherProgramIsFilledAgain) {
  ASSERT_TRUE(cache_->SetLayer(256, 0));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending() && HasFrames(*cache_); }));
  const std::filesystem::path folder = device_.HostPath("\\Cache\\SatelliteImages");
  auto cached = [&] {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      names.push_back(entry.path().filename().string());
    return names;
  };
  ASSERT_EQ(cached().size(), 3u);  // the index, the archive and "index.dat"

  cache_->SetFolder(u"\\Cache\\SatelliteImages\\");
  EXPECT_TRUE(HasFrames(*cache_));
  EXPECT_EQ(cached().size(), 3u);

  CFileCache other;
  other.Enable(TRUE, u"\\Cache\\SatelliteImages\\");
  other.Clear();
  ASSERT_EQ(cached().size(), 1u) << "the clear did not meet an archive held open";
  cache_->SetFolder(u"\\Cache\\SatelliteImages\\");
  EXPECT_FALSE(HasFrames(*cache_));
  EXPECT_TRUE(cached().empty()) << cached().front();

  ASSERT_TRUE(cache_->SetLayer(256, 0));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending() && HasFrames(*cache_); }));
  EXPECT_EQ(Served("/QorOrvandSkyTool/Xml/Clouds_256.xml"), 2u);
  EXPECT_EQ(Served("/frames/clouds.zip"), 2u);
  EXPECT_EQ(cached().size(), 3u);
}

TEST_F(WeatherPlanesTest, ArchivesThatDoNotOpenGiveNoFrames) {
  const auto empty = zipwrite::BuildZip({}, "", [](int i) { return static_cast<uint8_t>(i); });
  for (const std::string& archive : {Archive("wrong pw"), std::string("PK\x03\x04 broken"), std::string(empty.begin(), empty.end())}) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      archive_ = archive;
    }
    auto cache = NewCache();
    ASSERT_TRUE(cache->SetLayer(32, 3));
    cache->Update(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !cache->IsUpdatePending(); }));
    EXPECT_FALSE(HasFrames(*cache));
    SYSTEMTIME time{};
    EXPECT_EQ(cache->GetFrame(&time), nullptr);
  }
}

// A frame is at most what a frame of its layer can be: 6 x height by height pixels at the kind's
// depth, with the largest BMP headers. A larger entry is passed over unread (counted as taken),
// whatever the archive's directory claims.
TEST_F(WeatherPlanesTest, AFrameLargerThanItsLayerIsSkippedUnread) {
  EXPECT_EQ(WeatherFrameLimit(8, 0), 14u + 124 + 1024 + 12 + 48 * 8);
  EXPECT_EQ(WeatherFrameLimit(256, 2), 14u + 124 + 1024 + 12 + 3072 * 256);
  EXPECT_EQ(WeatherFrameLimit(256, 3), 14u + 124 + 1024 + 12 + 1536 * 256);
  EXPECT_EQ(WeatherFrameLimit(256, 4), 0u);
  EXPECT_EQ(cache_->GetMaxTotalSize(), 0x1400000u);
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Layer 8: frames of 48 x 8. The second is four times as tall.
    const auto bytes = zipwrite::BuildZip(
        {{"clouds-2009031512.bmp", skinpack::WriteRgb565Bmp(48, 8, std::vector<uint8_t>(48 * 8 * 4, 0x80)), true, "47C21F80"},
         {"clouds-2009031513.bmp", skinpack::WriteRgb565Bmp(48, 32, std::vector<uint8_t>(48 * 32 * 4, 0x80)), true,
          "47C21F80"}},
        "", [](int i) { return static_cast<uint8_t>(i * 7 + 1); });
    archive_.assign(bytes.begin(), bytes.end());
  }
  ASSERT_TRUE(cache_->SetLayer(8, 0));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending(); }));
  const WORD hours[] = {12, 13, 12};
  const int heights[] = {8, 0, 8};
  for (int i = 0; i < 3; ++i) {
    CBitmapBuffer frame;
    SYSTEMTIME time{};
    ASSERT_TRUE(cache_->GetFrameBitmap(&frame, &time)) << i;
    EXPECT_EQ(time.wHour, hours[i]) << i;
    EXPECT_EQ(frame.GetHeight(), heights[i]) << i;
  }
}

// The globe steps through a layer's frames five times a second: each frame is read from the
// archive (decrypted, inflated) once and then kept, decoded, while that archive is open. A new
// archive for the same layer (same file name in the cache) brings its own frames, never the kept
// ones; frames let go of are read again.
TEST_F(WeatherPlanesTest, FramesAreKeptUntilANewArchiveComes) {
  ASSERT_TRUE(cache_->SetLayer(256, 0));
  ASSERT_TRUE(PumpUntil([&] { return !cache_->IsUpdatePending(); }));
  // Sorted by name: 12 (bmp), 13 (not a bmp: an empty frame), 14 (bmp), round and round.
  std::vector<CBitmapBufferPtr> first;
  const WORD hours[] = {12, 13, 14};
  const int widths[] = {12, 0, 14};
  for (int i = 0; i < 6; ++i) {
    SYSTEMTIME time{};
    const CBitmapBufferPtr frame = cache_->GetFrame(&time);
    ASSERT_TRUE(frame) << i;
    EXPECT_EQ(time.wHour, hours[i % 3]) << i;
    EXPECT_EQ(frame->GetWidth(), widths[i % 3]) << i;
    if (i < 3) first.push_back(frame);
    else EXPECT_EQ(frame, first[i - 3]) << "frame " << i << " was read again";
  }
  ASSERT_EQ(first[0]->GetHeight(), 2);
  EXPECT_EQ(first[0]->Row16(1)[11], first[0]->Row16(0)[0]);

  cache_->DropKeptFrames();
  SYSTEMTIME time{};
  const CBitmapBufferPtr again = cache_->GetFrame(&time);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first[0]);
  EXPECT_EQ(again->GetWidth(), 12);

  // The layer's next forecast: a new expiry, a new archive under the same name.
  {
    std::lock_guard<std::mutex> guard(lock_);
    index_ = Index(server_->Url("/frames/clouds.zip"), "2099-1-2", "12:00");
    // As many frames as before: nothing but the archive says they are others.
    const auto bytes = zipwrite::BuildZip({{"clouds-2009031600.bmp", Frame(20), true, "47C21F80"},
                                           {"clouds-2009031603.bmp", Frame(22), true, "47C21F80"},
                                           {"clouds-2009031606.bmp", Frame(24), true, "47C21F80"}},
                                          "", [](int i) { return static_cast<uint8_t>(i * 5 + 3); });
    archive_.assign(bytes.begin(), bytes.end());
  }
  cache_->Update(TRUE);
  int seen = 0;
  ASSERT_TRUE(PumpUntil([&] {
    SYSTEMTIME t{};
    const CBitmapBufferPtr frame = cache_->GetFrame(&t);
    seen = frame ? frame->GetWidth() : -1;
    return seen == 20 || seen == 22 || seen == 24;
  }));
  for (int i = 0; i < 6; ++i) {
    SYSTEMTIME t{};
    const CBitmapBufferPtr frame = cache_->GetFrame(&t);
    ASSERT_TRUE(frame) << i;
    EXPECT_EQ(t.wDay, 16) << i;
    EXPECT_EQ(frame->GetWidth(), 20 + 2 * ((t.wHour / 3) % 3)) << "an old frame after the new archive";
  }
}

}  // namespace

namespace {

// The layer's next forecast comes as an archive of fewer frames while the globe is in the middle
// of the old one: the frames begin again at the new archive's first, and none is read past the end
// of the new, shorter list. Both ways of taking frames.
TEST_F(WeatherPlanesTest, ARefreshedArchiveWithFewerFramesStartsAtItsFirstFrame) {
  struct Case {
    const char* what;
    int taken;  // frames taken from the old archive of three before the new one comes
    bool shared;
  } cases[] = {{"one taken, bitmap", 1, false}, {"two taken, bitmap", 2, false}, {"one taken, shared", 1, true},
               {"two taken, shared", 2, true}};
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto next = [&](SYSTEMTIME* time) {
      if (c.shared) return cache_->GetFrame(time) != nullptr;
      CBitmapBuffer frame;
      return cache_->GetFrameBitmap(&frame, time) != FALSE;
    };
    {
      std::lock_guard<std::mutex> guard(lock_);
      index_ = Index(server_->Url("/frames/clouds.zip"), "2099-1-" + std::to_string(day++), "12:00");
      archive_ = Archive("47C21F80");
    }
    Ready ready;
    cache_->Advise(&ready);
    if (&c == &cases[0]) ASSERT_TRUE(cache_->SetLayer(256, 0));
    else cache_->Update(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 2 && !cache_->IsUpdatePending(); }));
    SYSTEMTIME time{};
    for (int i = 0; i < c.taken; ++i) ASSERT_TRUE(next(&time));
    ASSERT_EQ(time.wHour, c.taken == 1 ? 12 : 13);

    {
      std::lock_guard<std::mutex> guard(lock_);
      index_ = Index(server_->Url("/frames/clouds.zip"), "2099-1-" + std::to_string(day++), "12:00");
      const auto bytes = zipwrite::BuildZip({{"clouds-2009031600.bmp", Frame(20), true, "47C21F80"},
                                             {"clouds-2009031603.bmp", Frame(22), true, "47C21F80"}},
                                            "", [](int i) { return static_cast<uint8_t>(i * 5 + 3); });
      archive_.assign(bytes.begin(), bytes.end());
    }
    cache_->Update(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ready.Count() == 4 && !cache_->IsUpdatePending(); }));
    for (const WORD hour : {0, 3, 0}) {
      ASSERT_TRUE(next(&time));
      EXPECT_EQ(time.wDay, 16);
      EXPECT_EQ(time.wHour, hour);
    }
    cache_->Unadvise(&ready);
  }
}

}  // namespace
