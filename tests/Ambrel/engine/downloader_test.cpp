// Update runs inside the test process against a stub provider plug-in and small templates: what
// is fetched, what is stored, the time-out rule and the selections. Sends to clients are seen
// end to end in the service's and the integration tests.
#include <gtest/gtest.h>

#include <win/device_paths.h>
#include <win/message_box.h>
#include <win/registry.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/WeatherDownloader.h"
#include "objects/Exports.h"
#include "servicesettings/service_settings.h"
#include "servicestore/store_keys.h"
#include "store/WeatherStore.h"
#include "temp_device.h"
#include "test_paths.h"

namespace {

// Each test gets a device with the stub provider copied to \Windows\Stub.dll and registered as a
// source, a loaded store and one client; `store_` and `downloader_` are references to the objects
// that `GetWeatherStore` and `GetWeatherDownloader` return.
class DownloaderTest : public qor::test::DeviceTest {
 protected:
  // The stub file is copied before it is registered, and the client is registered only after
  // `store_.Load()`; an `ASSERT` here ends the test before its body runs if either id comes back
  // 0.
  void SetUp() override {
    std::filesystem::create_directories(device_.Root() / "Windows");
    std::filesystem::copy_file(qor::test::BuildOutput("StubProvider.dll"), device_.Root() / "Windows/Stub.dll");
    stubSource_ = AddSource(u"Stub", u"\\Windows\\Stub.dll");
    ASSERT_NE(stubSource_, 0u);
    store_.Load();
    client_ = store_.RegisterClient(u"tester", u"");
    ASSERT_NE(client_, 0u);
  }

  // Returns the new source id, or 0 when the manager refuses the source; the `AddRef`/`Release`
  // pair brackets the use of an object that starts with no reference.
  UINT32 AddSource(LPCWSTR name, LPCWSTR file) {
    IWeatherSource* source = CreateWeatherSource();
    source->AddRef();
    source->SetName(name);
    source->SetFile(file);
    const bool added = SUCCEEDED(CreateWeatherSourceManager()->AddSource(source));
    const UINT32 id = added ? static_cast<UINT32>(source->GetId()) : 0;
    source->Release();
    return id;
  }

  // Writes the template text at the device root and registers it as a source named after the file,
  // with the device path "\" + name, e.g. "good.tpl" becomes "\good.tpl"; gives 0 if registration
  // fails.
  UINT32 AddTemplate(const char* fileName, const std::string& text) {
    std::ofstream(device_.Root() / fileName) << text;
    const std::u16string path = u"\\" + qor::device::FromUtf8(fileName);
    return AddSource(qor::device::FromUtf8(fileName).c_str(), path.c_str());
  }

  UINT32 Request(UINT32 source, LPCWSTR city) { return store_.AddRequest(client_, REQUEST_REC{source, city}); }

  // Stores `Schedule` as a `REG_DWORD` under the settings key, then `Load()` reads the settings
  // again so the next `Run` uses it; the `ASSERT` only leaves this helper, not the test.
  void SetSchedule(DWORD schedule) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qor::ambrel::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&schedule), sizeof schedule);
    RegCloseKey(key);
    GetServiceSettings().Load();
  }

  // -1 when nothing is stored for the request.
  INT32 Status(UINT32 request) {
    IWeatherData* data = store_.GetForecast(request);
    return data ? data->GetStatus() : -1;
  }

  // One line per `GetWeather` call of the stub, "city mode"; before any fetch the file is absent,
  // the stream fails and the result is empty.
  std::vector<std::string> Fetches() {
    std::vector<std::string> lines;
    std::ifstream log(device_.Root() / "fetches.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  CWeatherStore& store_ = GetWeatherStore();
  CWeatherDownloader& downloader_ = GetWeatherDownloader();
  UINT32 stubSource_ = 0;
  UINT32 client_ = 0;
};

// Four outcomes from one forced run: a plain city gets status 3 from the stub, "status=6" gets 6,
// "fail" makes the call fail, and a source id 40 above the stub's is not registered, so it is
// never fetched, which is why only 3 log lines appear.
TEST_F(DownloaderTest, AForcedRunFetchesEveryRequestAndStoresWhatEachSourceSaid) {
  const UINT32 done = Request(stubSource_, u"Springfield");
  const UINT32 error = Request(stubSource_, u"status=6");
  const UINT32 failed = Request(stubSource_, u"fail");
  const UINT32 unknownSource = Request(stubSource_ + 40, u"Nowhere");
  downloader_.Run(true, false);

  EXPECT_EQ(Status(done), 3);
  EXPECT_EQ(Status(error), 6);
  EXPECT_EQ(Status(failed), WEATHER_STATUS_PROVIDER_FAILED);
  EXPECT_EQ(Status(unknownSource), WEATHER_STATUS_NO_SOURCE);
  const auto fetches = Fetches();
  EXPECT_EQ(fetches.size(), 3u);
  // The stub logs the mode it was given; a forced run with no schedule passes 1, as
  // `RunModeOf(true, ...)` gives in the due-rule tests.
  for (const std::string& line : fetches) EXPECT_EQ(line.back(), '1') << "a client asked: run mode 1";

  // Done data carries the time of its fetch, so an unforced run right after finds it fresh.
  SYSTEMTIME time{};
  INT32 isSet = 0;
  store_.GetForecast(done)->GetTime(&time, &isSet);
  EXPECT_TRUE(isSet);
  // Unforced: the done request is 0 minutes old and fresh, while the status-6 and failed requests
  // are due again, so 3 + 2 = 5 lines; the unknown source still fetches nothing.
  downloader_.Run(false, false);
  EXPECT_EQ(Fetches().size(), 5u) << "only the two requests that are not done are fetched again";
}

// The stub stores 7 for the first request, which is read back as `WEATHER_STATUS_TIMED_OUT`; the
// second gets the same status with one log line in all, so it was marked without a call.
TEST_F(DownloaderTest, AfterATimeOutTheRestOfTheRunIsMarkedWithoutFetching) {
  const UINT32 first = Request(stubSource_, u"status=7");
  const UINT32 second = Request(stubSource_, u"status=7 again");
  downloader_.Run(true, false);
  EXPECT_EQ(Status(first), WEATHER_STATUS_TIMED_OUT);
  EXPECT_EQ(Status(second), WEATHER_STATUS_TIMED_OUT);
  EXPECT_EQ(Fetches().size(), 1u);
}

TEST_F(DownloaderTest, AScheduledRunFollowsThePeriod) {
  const UINT32 request = Request(stubSource_, u"Springfield");
  // A scheduled run, `Run(false, true)`, with this word fetches nothing and stores nothing.
  SetSchedule(0x10000);  // on network only, no period
  downloader_.Run(false, true);
  EXPECT_TRUE(Fetches().empty());
  EXPECT_EQ(Status(request), -1);

  // Low word 0x003C is 60 minutes, the hour the messages below and the due-rule table rely on.
  SetSchedule(0x003C);
  downloader_.Run(false, true);
  EXPECT_EQ(Fetches().size(), 1u) << "never fetched: due";
  EXPECT_EQ(Status(request), 3);
  downloader_.Run(false, true);
  EXPECT_EQ(Fetches().size(), 1u) << "done just now: not due for an hour";
}

// `SelectRequest` and `SelectClient` each narrow only the next run: `other` stays unfetched
// through both, and a third run with no selection reaches it.
TEST_F(DownloaderTest, ASelectionLimitsOneRunOnly) {
  const UINT32 chosen = Request(stubSource_, u"Chosen");
  const UINT32 other = Request(stubSource_, u"Other");
  downloader_.SelectRequest(chosen);
  downloader_.Run(true, false);
  EXPECT_EQ(Status(chosen), 3);
  EXPECT_EQ(Status(other), -1);

  const UINT32 otherClient = store_.RegisterClient(u"other tester", u"");
  const UINT32 theirs = store_.AddRequest(otherClient, REQUEST_REC{stubSource_, u"Theirs"});
  downloader_.SelectClient(otherClient);
  downloader_.Run(true, false);
  EXPECT_EQ(Status(theirs), 3);
  EXPECT_EQ(Status(other), -1);

  downloader_.Run(true, false);
  EXPECT_EQ(Status(other), 3) << "the selection ended with the run that used it";
}

TEST_F(DownloaderTest, ALibraryThatCannotBeLoadedLeavesTheStatusButTheDataIsStored) {
  const UINT32 request = Request(stubSource_, u"Springfield");
  downloader_.Run(true, false);
  ASSERT_EQ(Status(request), 3);
  // With the library gone the second forced run cannot load the provider, and the status 3 stored
  // by the first run is kept rather than overwritten.
  std::filesystem::remove(device_.Root() / "Windows/Stub.dll");
  downloader_.Run(true, false);
  EXPECT_EQ(Status(request), 3);
}

TEST_F(DownloaderTest, TemplatesAreCompiledForEachFetch) {
  // The good template sets one field and calls `add_day` once, hence a count of 1; the broken one
  // lacks its closing brace, and the gone one is deleted after it was registered.
  const UINT32 good = Request(AddTemplate("good.tpl", "main { string tmprHi = \"21\"; add_day }"), u"ABC");
  const UINT32 broken = Request(AddTemplate("broken.tpl", "main { add_day "), u"ABC");
  const UINT32 gone = Request(AddTemplate("gone.tpl", "main { add_day }"), u"ABC");
  std::filesystem::remove(device_.Root() / "gone.tpl");
  downloader_.Run(false, false);
  EXPECT_EQ(Status(good), 3);
  EXPECT_EQ(store_.GetForecast(good)->GetCount(), 1);
  EXPECT_EQ(Status(broken), WEATHER_STATUS_TEMPLATE_FAILED);
  EXPECT_EQ(Status(gone), WEATHER_STATUS_TEMPLATE_FAILED);

  // The file is read anew each time: a mended template works at the next run.
  std::ofstream(device_.Root() / "broken.tpl") << "main { add_day }";
  // Unforced, yet the broken request is fetched, because a failed status is due in an unscheduled
  // run; the good one, done just now, is not.
  downloader_.Run(false, false);
  EXPECT_EQ(Status(broken), 3);
}

TEST_F(DownloaderTest, OnlyARunAClientAskedForTellsWhyATemplateFailed) {
  // The text spans three lines once split at its two newlines, which is where the compile box
  // below reports the error.
  Request(AddTemplate("broken.tpl", "main {\n  add_day\n"), u"ABC");
  Request(AddTemplate("gone.tpl", "main { add_day }"), u"ABC");
  std::filesystem::remove(device_.Root() / "gone.tpl");
  downloader_.Run(false, false);
  EXPECT_TRUE(qor::ui::MessageBoxLog().empty()) << "scheduled and network runs fail silently";

  downloader_.Run(true, false);
  const auto boxes = qor::ui::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 2u);
  // The two boxes may come in either order, so each is picked by whether it mentions compiling.
  std::string compile = boxes[0].find("compiling") != std::string::npos ? boxes[0] : boxes[1];
  std::string load = boxes[0].find("compiling") != std::string::npos ? boxes[1] : boxes[0];
  EXPECT_EQ(compile.rfind("Qor Weather Service|Error compiling weather template (error ", 0), 0u) << compile;
  EXPECT_NE(compile.find(" at line 3|"), std::string::npos) << compile;
  EXPECT_EQ(load, "Qor Weather Service|Error loading weather template file \"\\gone.tpl\".|1") << load;
}

}  // namespace
