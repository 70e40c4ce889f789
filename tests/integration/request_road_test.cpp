// A request's whole road through real processes: a client program adds it through its proxy,
// the service in the service host fetches it through the receiver program from a local HTTP
// server, stores it, and sends it to every attached client between the two notices.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandIds.h"
#include "device_session.h"
#include "foreca_reply_bytes.h"
#include "weathersources/SourceKeys.h"
#include "servicestore/store_keys.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "test_paths.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

constexpr char kNdfdPath[] = "/forecasts/xml/SOAP_server/ndfdXMLclient.php";

std::string ReadFixture(const std::string& path) {
  std::ifstream in(qor::test::SourceRoot() / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::u16string& keyPath, LPCWSTR name, DWORD type, const std::u16string& text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
  RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// The lines of one run as a client saw them: from its `skip`-th "notice 0" through the next
// "notice 1". A request added while a run is under way is sent its stored data both by the add
// and by the run, so the same data line may come twice in a row (or once more after the run):
// repeats are folded, the order is what counts.
Lines FromFirstNotice(const Lines& lines, size_t skip = 0) {
  Lines out;
  bool started = false;
  for (const std::string& line : lines) {
    if (!started && line == "notice 0" && skip-- == 0) started = true;
    if (!started) continue;
    if (out.empty() || out.back() != line) out.push_back(line);
    if (line == "notice 1") break;
  }
  return out;
}

// Holds the answers of the page for the city "Held" until opened (20 s at most), so that a run
// is still under way while a test looks on.
class CHeldAnswers {
 public:
  void Hold() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_reached = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
  }
  bool WaitReached() {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_reached; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_reached = false;
  bool m_open = false;
};

class RequestRoadTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<qor::test::TestHttpServer>();
    server_->Routes().Get("/forecast", [this](const httplib::Request& request, httplib::Response& response) {
      if (request.get_param_value("city") == "Held") held_.Hold();
      response.set_content("<html><body><td>" + request.get_param_value("city") + "</td><td>hi=21</td></body></html>",
                           "text/html");
    });
    const std::string ndfd = ReadFixture("tests/fixtures/dwml/01-emxsys-NDFDTimeSeriesExample.xml");
    server_->Routes().Get(kNdfdPath, [ndfd](const httplib::Request&, httplib::Response& response) {
      response.set_content(ndfd, "text/xml");
    });
    SYSTEMTIME now{};
    GetLocalTime(&now);
    foreca_test::Record today;
    today.day = now.wDay;
    today.month = now.wMonth;
    today.year = now.wYear;
    const std::string reply = foreca_test::Reply({today});
    server_->Routes().Get("/mirror/weather/foreca_index.php", [reply](const httplib::Request&, httplib::Response& response) {
      response.set_content(reply, "application/octet-stream");
    });
    ASSERT_TRUE(server_->Start());
    ASSERT_TRUE(session_.Start());
  }
  void TearDown() override { held_.Open(); }

  // A client's whole road for one city of a source: attach, add, update, wait for the run's end.
  // Returns the lines from the run's first notice on, with the request id.
  Lines RoadOf(const std::string& client, INT32 source, const std::string& city, INT32* request) {
    const pid_t process =
        session_.StartClient(client, {"attach", "add", std::to_string(source), city, "update", "0", "wait", "60"});
    EXPECT_EQ(session_.WaitClient(process), 0) << ::testing::PrintToString(session_.ClientLines(client));
    *request = RequestIdIn(session_.ClientLines(client));
    return FromFirstNotice(session_.ClientLines(client));
  }

  // A template source that scrapes the local server's page.
  INT32 AddTemplateSource() {
    fs::create_directories(device_.Root() / "Templates");
    std::ofstream(device_.Root() / "Templates/local.tpl")
        << "main {\n  string tmprHi;\n  open_url(\"" << server_->Url("/forecast?city=") << "\" + CityCode, \"GET\");\n"
        << "  skip_to_text(\"hi=\", false); begin_var; skip_to_chars(\"<\"); tmprHi = end_var;\n  add_day\n}\n";
    return session_.AddSource(u"Local page", u"\\Templates\\local.tpl");
  }

  // The lines a client printed for run number `run` (0 = the first it saw), once that run's
  // "notice 1" has reached it: another client's exit says the run ended, not that this client
  // has read the last notice yet.
  Lines RunSeenBy(const std::string& client, size_t run) {
    Lines lines;
    qor::test::WaitUntil(
        [&] {
          lines = FromFirstNotice(session_.ClientLines(client), run);
          return std::find(lines.begin(), lines.end(), "notice 1") != lines.end();
        },
        std::chrono::seconds(15));
    return lines;
  }

  // The first chunk of a stored forecast is the value named by its request id.
  bool ForecastStored(INT32 request) {
    return session_.ValueExists(qor::ambrel::kForecastsKey, Wide(std::to_string(request)));
  }
  std::u16string RequestKey(INT32 request) {
    return std::u16string(qor::ambrel::kRequestsKey) + u"\\" + Wide(std::to_string(request));
  }

  CHeldAnswers held_;
  std::unique_ptr<qor::test::TestHttpServer> server_;
  CDeviceSession session_{device_};
};

TEST_F(RequestRoadTest, ATemplateSourceFromRequestToEveryClient) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  const std::string sourceText = std::to_string(source);

  session_.StartClient("first", {"attach", "add", sourceText, "Oslo", "update", "0", "wait", "60", "stay"});
  ASSERT_TRUE(session_.WaitForLine("first", "notice 1")) << ::testing::PrintToString(session_.ClientLines("first"));
  const INT32 request = RequestIdIn(session_.ClientLines("first"));
  ASSERT_NE(request, 0);
  const std::string data = "data " + std::to_string(request);
  EXPECT_EQ(FromFirstNotice(session_.ClientLines("first")), (Lines{"notice 0", data + " 3 1", "notice 1"}));
  EXPECT_TRUE(ForecastStored(request)) << "stored in the registry";
  ASSERT_EQ(server_->Seen().size(), 1u);
  EXPECT_EQ(server_->Seen()[0].path, "/forecast");

  // A second client of the same city gets the stored forecast as it adds the request.
  const pid_t second = session_.StartClient("second", {"attach", "add", sourceText, "Oslo", "stay"});
  ASSERT_TRUE(session_.WaitForLine("second", data + " 3 1"));
  EXPECT_EQ(RequestIdIn(session_.ClientLines("second")), request);

  // With the server gone the run fails; the stored items stay and every holder hears of it.
  server_.reset();
  const pid_t third = session_.StartClient("third", {"attach", "add", sourceText, "Oslo", "update", "0", "wait", "60"});
  EXPECT_EQ(session_.WaitClient(third), 0);
  const Lines failed = RunSeenBy("first", 1);
  ASSERT_EQ(failed.size(), 3u) << ::testing::PrintToString(session_.ClientLines("first"));
  EXPECT_EQ(failed[0], "notice 0");
  EXPECT_EQ(failed[1].rfind(data + " ", 0), 0u);
  EXPECT_NE(failed[1], data + " 3 1") << "a failure status";
  EXPECT_EQ(failed[1].substr(failed[1].size() - 2), " 1") << "the old item is kept";
  EXPECT_EQ(failed[2], "notice 1");

  // A client killed while attached holds up neither the service nor the next run.
  session_.KillClient(second);
  const pid_t fourth = session_.StartClient("fourth", {"attach", "add", sourceText, "Oslo", "update", "0", "wait", "60"});
  EXPECT_EQ(session_.WaitClient(fourth, 30000), 0);
  EXPECT_EQ(RunSeenBy("first", 2).size(), 3u);
}

TEST_F(RequestRoadTest, RemovingARequestPurgesItAndUninstallStopsTheService) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  const pid_t client = session_.StartClient(
      "only", {"attach", "add", std::to_string(source), "Bergen", "update", "0", "wait", "60", "remove", "0"});
  EXPECT_EQ(session_.WaitClient(client), 0);
  const INT32 request = RequestIdIn(session_.ClientLines("only"));
  ASSERT_NE(request, 0);
  EXPECT_TRUE(session_.WaitForLine("only", "removed " + std::to_string(request)));
  EXPECT_FALSE(ForecastStored(request));
  EXPECT_FALSE(session_.KeyExists(RequestKey(request)));

  ASSERT_EQ(session_.RunInstaller({"--uninstall"}), 0);
  EXPECT_EQ(FindWindowW(kWeatherServiceClass, nullptr), nullptr) << "the service was stopped in its host";
  EXPECT_EQ(FindWindowW(kWeatherWorkerClass, nullptr), nullptr);
  EXPECT_FALSE(session_.KeyExists(u"Services\\QSW"));
  EXPECT_FALSE(session_.KeyExists(std::u16string(qor::ambrel::kSourcesKey) + u"\\" + Wide(std::to_string(source))))
      << "the sources are gone; only their highest id stays behind";
  EXPECT_FALSE(fs::exists(device_.Root() / "Windows/Pellick.exe"));
  EXPECT_EQ(session_.StopHost(), 0) << "the host itself runs on and ends cleanly";
}

TEST_F(RequestRoadTest, AProviderPlugInFetchesThroughTheReceiver) {
  fs::copy_file(qor::test::BuildOutput("Drisken.dll"), device_.Root() / "Windows/Drisken.dll");
  WriteText(u"Software\\Qor Software House\\Shared\\Weather\\Providers", u"NdfdHost", REG_SZ,
            Wide(server_->Url("")));
  const INT32 source = session_.AddSource(u"NDFD", u"\\Windows\\Drisken.dll");
  ASSERT_NE(source, 0);
  INT32 request = 0;
  const Lines lines = RoadOf("nimbra", source, "2460|-4800", &request);
  ASSERT_NE(request, 0);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "notice 0");
  EXPECT_EQ(lines[1].rfind("data " + std::to_string(request) + " 3 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "notice 1");
  EXPECT_TRUE(ForecastStored(request));
  ASSERT_EQ(server_->Seen().size(), 1u);
  EXPECT_EQ(server_->Seen()[0].path, kNdfdPath);
}

TEST_F(RequestRoadTest, TheBuiltInProviderFetchesFromItsMirror) {
  std::u16string mirrors = Wide("127.0.0.1:" + std::to_string(server_->Port()) + "/mirror");
  mirrors += u'\0';
  WriteText(qor::ambrel::kSettingsKey, u"ForecaServers", REG_MULTI_SZ, mirrors);
  INT32 request = 0;
  const Lines lines = RoadOf("nimbra", 1, "42", &request);
  ASSERT_NE(request, 0);
  EXPECT_EQ(lines, (Lines{"notice 0", "data " + std::to_string(request) + " 3 1", "notice 1"}));
  EXPECT_TRUE(ForecastStored(request));
}

TEST_F(RequestRoadTest, TheTestClientListsWhatIsStoredAndNoticesTheServiceEnding) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  INT32 request = 0;
  RoadOf("one", source, "Oslo", &request);
  ASSERT_NE(request, 0);
  const pid_t lister = session_.StartClient("lister", {"sources", "requests", "forecasts"});
  EXPECT_EQ(session_.WaitClient(lister), 0);
  const Lines listed = session_.ClientLines("lister");
  const std::string id = std::to_string(request);
  EXPECT_NE(std::find(listed.begin(), listed.end(),
                      "source " + std::to_string(source) + " Local page \\Templates\\local.tpl"),
            listed.end())
      << ::testing::PrintToString(listed);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "request " + id + " source " + std::to_string(source) + " city Oslo"),
            listed.end())
      << ::testing::PrintToString(listed);
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const std::string& line) { return line.rfind("forecast " + id + " ", 0) == 0; }))
      << ::testing::PrintToString(listed);

  // A client waiting for its run hears that the service has gone when the host stops meanwhile.
  const pid_t waiting =
      session_.StartClient("waiting", {"attach", "add", std::to_string(source), "Held", "update", "0", "wait", "60"});
  ASSERT_TRUE(held_.WaitReached()) << ::testing::PrintToString(session_.ClientLines("waiting"));
  EXPECT_EQ(session_.StopHost(), 0);
  EXPECT_EQ(session_.WaitClient(waiting, 10000), 1);
  const Lines said = session_.ClientLines("waiting");
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "failed wait: the service is gone");
}

TEST_F(RequestRoadTest, AWaitingClientEndsOnItsOwnRunOnly) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  const std::string sourceText = std::to_string(source);
  // Another client's run is held while this client asks for its own request: the end of that
  // run reaches this client too, and must not end its wait.
  const pid_t other = session_.StartClient("other", {"attach", "add", sourceText, "Held", "update", "0", "wait", "60"});
  ASSERT_TRUE(held_.WaitReached());
  const pid_t own = session_.StartClient("own", {"attach", "add", sourceText, "Oslo", "update", "0", "wait", "60"});
  qor::test::WaitUntil([&] { return RequestIdIn(session_.ClientLines("own")) != 0; });
  const INT32 request = RequestIdIn(session_.ClientLines("own"));
  ASSERT_NE(request, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its update is asked meanwhile
  held_.Open();
  EXPECT_EQ(session_.WaitClient(own), 0) << ::testing::PrintToString(session_.ClientLines("own"));
  EXPECT_EQ(session_.WaitClient(other), 0) << ::testing::PrintToString(session_.ClientLines("other"));
  const Lines lines = session_.ClientLines("own");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "notice 1"), 2) << ::testing::PrintToString(lines);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"notice 0", "data " + std::to_string(request) + " 3 1", "notice 1"}));
}

TEST_F(RequestRoadTest, AWaitEndsWhenItsTimeRunsOutOrRefusesWhenNothingWasAsked) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  const pid_t late =
      session_.StartClient("late", {"attach", "add", std::to_string(source), "Held", "update", "0", "wait", "1"});
  EXPECT_EQ(session_.WaitClient(late, 15000), 1);
  const Lines said = session_.ClientLines("late");
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "failed wait: no notice within 1 s");

  // Without a run asked, or unattached, there is nothing to hear: refused as a usage error.
  for (const std::vector<std::string>& steps :
       {std::vector<std::string>{"attach", "wait", "5"}, {"update-due", "wait", "5"},
        {"attach", "add", std::to_string(source), "Oslo", "update", "0", "wait", "soon"}}) {
    const pid_t client = session_.StartClient("refused", steps);
    EXPECT_EQ(session_.WaitClient(client, 15000), 2) << ::testing::PrintToString(steps);
  }
}

// The service's trace, switched on for the host as `make run` does.
class TracedRoadTest : public RequestRoadTest {
 protected:
  void SetUp() override {
    setenv("QOR_SERVICE_TRACE", "1", 1);
    RequestRoadTest::SetUp();
  }
  void TearDown() override { unsetenv("QOR_SERVICE_TRACE"); }
};

TEST_F(TracedRoadTest, TheServiceTellsItsStartRunsFetchesAndStop) {
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  INT32 request = 0;
  RoadOf("one", source, "Oslo", &request);
  ASSERT_NE(request, 0);
  EXPECT_EQ(session_.StopHost(), 0);

  std::ifstream in(device_.Root() / "run/service.log");
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string fetch = "fetch request " + std::to_string(request) + ": source " + std::to_string(source) +
                            ", city \"Oslo\": status 3, 1 items, ";
  for (const std::string& expected : {std::string("service: started"), std::string("service: run started (forced)"),
                                      fetch, std::string("service: run finished in "), std::string("service: stopping")})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_LT(log.find("service: started"), log.find(fetch));
  EXPECT_LT(log.find(fetch), log.find("service: stopping"));
}

// A FIFO put where the service's log belongs, while the service runs: its next line would wait for
// a reader that never comes. The service goes on without the log, fetches and stops.
TEST_F(TracedRoadTest, AFifoInTheLogsPlaceHoldsNothingUp) {
  const auto log = device_.Root() / "run/service.log";
  std::filesystem::remove(log);
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const INT32 source = AddTemplateSource();
  ASSERT_NE(source, 0);
  INT32 request = 0;
  RoadOf("one", source, "Oslo", &request);
  EXPECT_NE(request, 0);
  EXPECT_EQ(session_.StopHost(), 0);
  EXPECT_EQ(std::filesystem::status(log).type(), std::filesystem::file_type::fifo) << "left as it was";
}

}  // namespace

