// The service running inside the test process, reached through the server proxy as a client
// would: its windows, a request's road from AddRequest to the client's OnWeatherData, and the
// network watch.
#include <gtest/gtest.h>

#include <win/device.h>
#include <win/device_paths.h>
#include <win/registry.h>
#include <win/window.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandIds.h"
#include "engine/WeatherDownloader.h"
#include "objects/Exports.h"
#include "recording_client.h"
#include "registry_child_process.h"
#include "service/NetworkState.h"
#include "service/WeatherService.h"
#include "servicesettings/service_settings.h"
#include "servicestore/store_keys.h"
#include "store/WeatherStore.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void PutSchedule(DWORD schedule) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&schedule), sizeof schedule);
  RegCloseKey(key);
}

// The network as the service's watch sees it in the tests that drive it.
std::atomic<int> g_network{qor::ambrel::NETWORK_OFFLINE};

size_t CountLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

class WeatherServiceTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(device_.Root() / "Windows");
    std::filesystem::copy_file(qor::test::BuildOutput("StubProvider.dll"), device_.Root() / "Windows/Stub.dll");
    IWeatherSource* source = CreateWeatherSource();
    source->AddRef();
    source->SetName(u"Stub");
    source->SetFile(u"\\Windows\\Stub.dll");
    ASSERT_EQ(CreateWeatherSourceManager()->AddSource(source), S_OK);
    sourceId_ = source->GetId();
    source->Release();
  }

  void TearDown() override {
    if (server_) server_->Release();
    QSW_Deinit(1);
  }

  IWeatherServer* Server() {
    if (!server_) {
      server_ = CreateWeatherServer();
      server_->AddRef();
    }
    return server_;
  }

  size_t Fetches() { return CountLines(device_.Root() / "fetches.log"); }
  std::vector<std::string> FetchLines() { return ReadLines(device_.Root() / "fetches.log"); }

  // The client "tester", registered and attached, writing down what the service sends it.
  CRecordingClient* AttachTester() {
    auto* client = new CRecordingClient();
    client->AddRef();
    INT32 id = 0;
    EXPECT_EQ(Server()->RegisterClient(u"tester", nullptr, &id), S_OK);
    EXPECT_EQ(Server()->Attach(client, u"tester", &id), S_OK);
    return client;
  }
  // A request of the tester's, kept by the store alone: no client command asks for its fetch.
  UINT32 StoredRequest(LPCWSTR city) {
    CWeatherStore& store = GetWeatherStore();
    return store.AddRequest(store.FindClient(u"tester"), REQUEST_REC{static_cast<UINT32>(sourceId_), city});
  }
  // The worker's timer, handled before this returns (with any run it starts).
  static void FireTimer(HWND worker, UINT_PTR id) {
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(worker, WM_TIMER, id, 0, SMTO_NORMAL, 20000, &ignored));
  }

  INT32 sourceId_ = 0;
  IWeatherServer* server_ = nullptr;
};

TEST_F(WeatherServiceTest, InitStartsTheThreeWindowsAndDeinitClosesThem) {
  EXPECT_EQ(QSW_Init(0), 1u);
  const HWND command = FindWindowW(kWeatherServiceClass, nullptr);
  const HWND worker = FindWindowW(kWeatherWorkerClass, nullptr);
  EXPECT_NE(command, nullptr);
  EXPECT_NE(worker, nullptr);
  EXPECT_EQ(QSW_IOControl(0, 0, nullptr, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(QSW_Read(0, nullptr, 0), 0u);
  EXPECT_EQ(QSW_Deinit(1), 0);
  EXPECT_FALSE(IsWindow(command));
  EXPECT_FALSE(IsWindow(worker));
  EXPECT_EQ(FindWindowW(kWeatherServiceClass, nullptr), nullptr);
  EXPECT_EQ(QSW_Deinit(1), 0) << "a second Deinit has nothing to stop";
}

// Clients find the service by its command window and ask at once (a program starting beside the
// service does): whenever that window can be found, an update asked for is taken, never refused
// because the windows that do the work are still being made. Started a few times, as the gap
// between the windows is short.
TEST_F(WeatherServiceTest, AClientThatAsksAsSoonAsItFindsTheServiceIsServed) {
  for (int start = 0; start < 5; ++start) {
    SCOPED_TRACE(start);
    std::atomic<LRESULT> answer{-1};
    std::thread client([&] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      HWND service = nullptr;
      while (!(service = FindWindowW(kWeatherServiceClass, nullptr)) && std::chrono::steady_clock::now() < limit) {
      }
      if (!service) return;
      const BYTE request[4] = {7, 0, 0, 0};  // a request number the store does not know: no run
      COPYDATASTRUCT data{WEATHER_CMD_UPDATE_REQUEST, sizeof request, const_cast<BYTE*>(request)};
      answer = SendMessageW(service, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    });
    QSW_Init(0);
    client.join();
    EXPECT_NE(answer.load(), 0) << "the service refused an update asked for as soon as it could be found";
    EXPECT_NE(answer.load(), -1) << "the service's window never came";
    QSW_Deinit(1);
  }
}

TEST_F(WeatherServiceTest, ARequestTravelsFromTheClientToTheProviderAndBack) {
  QSW_Init(0);
  auto* client = new CRecordingClient();
  client->AddRef();
  INT32 clientId = 0;
  ASSERT_EQ(Server()->RegisterClient(u"tester", nullptr, &clientId), S_OK);
  ASSERT_EQ(Server()->Attach(client, u"tester", &clientId), S_OK);
  INT32 requestId = 0;
  ASSERT_EQ(Server()->AddRequest(sourceId_, u"Springfield", &requestId), S_OK);
  ASSERT_NE(requestId, 0);

  ASSERT_EQ(Server()->UpdateRequest(0, requestId), S_OK);
  const std::string data = "data " + std::to_string(requestId) + " 3 0";
  ASSERT_TRUE(client->WaitFor("notice 1"));
  // The stored data that attaching asked for is sent on another thread and may arrive during the
  // run, once the run has stored it: the same data twice in a row.
  std::vector<std::string> lines = client->Lines();
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"notice 0", data, "notice 1"}));
  EXPECT_EQ(Fetches(), 1u);

  // A second client of the same request gets the stored data as it attaches.
  IWeatherServer* second = CreateWeatherServer();
  second->AddRef();
  auto* other = new CRecordingClient();
  other->AddRef();
  INT32 otherId = 0;
  ASSERT_EQ(second->RegisterClient(u"second", nullptr, &otherId), S_OK);
  ASSERT_EQ(second->Attach(other, u"second", &otherId), S_OK);
  INT32 sameRequest = 0;
  ASSERT_EQ(second->AddRequest(sourceId_, u"Springfield", &sameRequest), S_OK);
  EXPECT_EQ(sameRequest, requestId);
  EXPECT_TRUE(other->WaitFor(data));

  // A due-only update of fresh data fetches nothing and sends no notice.
  client->Forget();
  ASSERT_EQ(Server()->UpdateAll(1), S_OK);
  ASSERT_EQ(Server()->UpdateRequest(0, requestId), S_OK);  // a forced one after it, as a marker
  ASSERT_TRUE(client->WaitFor("notice 1"));
  EXPECT_EQ(client->Lines(), (std::vector<std::string>{"notice 0", data, "notice 1"}));
  EXPECT_EQ(Fetches(), 2u);

  second->Release();
  other->Release();
  client->Release();
}

TEST_F(WeatherServiceTest, ARunOfSeveralRequestsSendsOneNoticeAtItsStartAndOneAtItsEnd) {
  QSW_Init(0);
  auto* client = new CRecordingClient();
  client->AddRef();
  INT32 clientId = 0;
  ASSERT_EQ(Server()->RegisterClient(u"tester", nullptr, &clientId), S_OK);
  ASSERT_EQ(Server()->Attach(client, u"tester", &clientId), S_OK);
  std::vector<INT32> requests;
  for (LPCWSTR city : {u"Springfield", u"Shelbyville", u"Ogdenville"}) {
    INT32 id = 0;
    ASSERT_EQ(Server()->AddRequest(sourceId_, city, &id), S_OK);
    requests.push_back(id);
  }
  client->Forget();
  ASSERT_EQ(Server()->UpdateAll(0), S_OK);
  ASSERT_TRUE(client->WaitFor("notice 1"));
  const std::vector<std::string> lines = client->Lines();
  std::string all;
  for (const std::string& line : lines) all += line + "; ";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "notice 0") << all;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "notice 0"), 1) << all;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "notice 1"), 1) << all;
  // The stored data that adding the requests asked for comes in its own time, before, during or
  // after the run, so a request's data can come twice; each must come within the run.
  const auto end = std::find(lines.begin(), lines.end(), "notice 1");
  for (INT32 id : requests)
    EXPECT_GE(std::count(lines.begin(), end, "data " + std::to_string(id) + " 3 0"), 1) << id << ": " << all;
  EXPECT_EQ(Fetches(), 3u);
  client->Release();
}

TEST_F(WeatherServiceTest, TheReloadMessageReadsSettingsAndSourcesOtherProgramsWrote) {
  QSW_Init(0);
  const HWND worker = FindWindowW(kWeatherWorkerClass, nullptr);
  ASSERT_NE(worker, nullptr);
  // What the options program leaves behind: a new schedule and a source of its own.
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  const DWORD schedule = 0x1001E;
  RegSetValueExW(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&schedule), sizeof schedule);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources\\40",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  const std::u16string name = u"Late", file = u"\\Windows\\Stub.dll";
  RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()), (name.size() + 1) * 2);
  RegSetValueExW(key, u"File", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()), (file.size() + 1) * 2);
  RegCloseKey(key);
  EXPECT_EQ(CreateWeatherSourceManager()->GetSourceById(40), nullptr) << "not seen before the message";

  // 0x486: the number the options program posts. Sent here, so that the worker has finished
  // with the process's source list before this thread looks at it.
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(worker, 0x486, 0, 0, SMTO_NORMAL, 10000, &ignored));
  IWeatherSource* late = CreateWeatherSourceManager()->GetSourceById(40);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(std::u16string(late->GetName()), u"Late");
  EXPECT_EQ(GetServiceSettings().GetSchedule(), schedule);
}

TEST_F(WeatherServiceTest, RemovingTheLastHolderPurgesTheRequest) {
  QSW_Init(0);
  auto* client = new CRecordingClient();
  client->AddRef();
  INT32 id = 0;
  ASSERT_EQ(Server()->RegisterClient(u"tester", nullptr, &id), S_OK);
  ASSERT_EQ(Server()->Attach(client, u"tester", &id), S_OK);
  INT32 requestId = 0;
  ASSERT_EQ(Server()->AddRequest(sourceId_, u"Springfield", &requestId), S_OK);
  ASSERT_EQ(Server()->UpdateRequest(0, requestId), S_OK);
  ASSERT_TRUE(client->WaitFor("notice 1"));

  ASSERT_EQ(Server()->RemoveRequest(requestId), S_OK);
  REQUEST_REC request;
  EXPECT_FALSE(GetWeatherStore().GetRequest(static_cast<UINT32>(requestId), request));
  EXPECT_EQ(GetWeatherStore().GetForecast(static_cast<UINT32>(requestId)), nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, qor::ambrel::kForecastsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  const std::u16string value = qor::device::FromUtf8(std::to_string(requestId));
  EXPECT_NE(RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  client->Release();
}

TEST_F(WeatherServiceTest, UpdateMessagesWithoutClientOrRequestStartNoRun) {
  QSW_Init(0);
  const HWND worker = FindWindowW(kWeatherWorkerClass, nullptr);
  GetWeatherStore().RegisterClient(u"tester", u"");
  GetWeatherStore().AddRequest(GetWeatherStore().FindClient(u"tester"), REQUEST_REC{static_cast<UINT32>(sourceId_),
                                                                                   u"Springfield"});
  PostMessageW(worker, WM_WEATHER_UPDATE_ALL, 0, 0);
  // A message for one client, posted after, shows when the worker has handled the first.
  PostMessageW(worker, WM_WEATHER_UPDATE_ALL, GetWeatherStore().FindClient(u"tester"), 0);
  qor::test::WaitUntil([this] { return Fetches() != 0; });
  EXPECT_EQ(Fetches(), 1u);
}

TEST_F(WeatherServiceTest, TheScheduleTimerSkipsWhileOfflineAndAConnectionStartsARun) {
  qor::ambrel::SetNetworkProbe([] { return g_network.load(); });
  g_network = qor::ambrel::NETWORK_OFFLINE;
  PutSchedule(0x003C);  // every 60 minutes
  QSW_Init(0);
  const HWND worker = FindWindowW(kWeatherWorkerClass, nullptr);
  ASSERT_NE(worker, nullptr);
  CRecordingClient* client = AttachTester();
  const UINT32 first = StoredRequest(u"Springfield");
  ASSERT_NE(first, 0u);

  // Timer 1003 learns the state; offline, timer 1002 fetches nothing though the request was never
  // fetched.
  FireTimer(worker, 1003);
  FireTimer(worker, 1002);
  EXPECT_EQ(Fetches(), 0u);

  // The connection comes up: the next check starts a scheduled, unforced run (mode 0).
  g_network = qor::ambrel::NETWORK_ONLINE;
  FireTimer(worker, 1003);
  ASSERT_TRUE(client->WaitFor("notice 1"));
  EXPECT_EQ(FetchLines(), (std::vector<std::string>{"Springfield 0"}));
  EXPECT_TRUE(client->WaitFor("data " + std::to_string(first) + " 3 0"));

  // Online, the schedule timer runs: the new request is fetched, the fresh one is not due.
  const UINT32 second = StoredRequest(u"Shelbyville");
  FireTimer(worker, 1002);
  EXPECT_EQ(FetchLines(), (std::vector<std::string>{"Springfield 0", "Shelbyville 0"}));
  EXPECT_TRUE(client->WaitFor("data " + std::to_string(second) + " 3 0"));

  // Offline again: a still further request waits for the network.
  g_network = qor::ambrel::NETWORK_OFFLINE;
  FireTimer(worker, 1003);
  StoredRequest(u"Ogdenville");
  FireTimer(worker, 1002);
  EXPECT_EQ(Fetches(), 2u);

  QSW_Deinit(1);
  qor::ambrel::SetNetworkProbe(nullptr);
  client->Release();
}

TEST_F(WeatherServiceTest, ARunAskedForWhileAnotherRunsComesAfterItNotInsideIt) {
  QSW_Init(0);
  CRecordingClient* client = AttachTester();
  INT32 slow = 0, quick = 0;
  ASSERT_EQ(Server()->AddRequest(sourceId_, u"wait=1500", &slow), S_OK);
  ASSERT_EQ(Server()->AddRequest(sourceId_, u"Springfield", &quick), S_OK);
  client->Forget();

  ASSERT_EQ(Server()->UpdateRequest(0, slow), S_OK);
  qor::test::WaitUntil([this] { return Fetches() != 0; });
  ASSERT_EQ(Fetches(), 1u) << "the slow fetch has begun";
  EXPECT_TRUE(GetWeatherDownloader().IsRunning());
  // Asked for directly while the run is in its fetch: nothing happens.
  GetWeatherDownloader().Run(true, false);
  EXPECT_EQ(Fetches(), 1u);
  // Asked for through the service: it waits for the running one and then runs on its own.
  ASSERT_EQ(Server()->UpdateRequest(0, quick), S_OK);

  const std::string slowData = "data " + std::to_string(slow) + " 3 0";
  const std::string quickData = "data " + std::to_string(quick) + " 3 0";
  ASSERT_TRUE(client->WaitFor(quickData));
  qor::test::WaitUntil([&] {
    const auto lines = client->Lines();
    return std::count(lines.begin(), lines.end(), "notice 1") == 2;
  });
  std::vector<std::string> lines = client->Lines();
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"notice 0", slowData, "notice 1", "notice 0", quickData, "notice 1"}));
  // Each request fetched once, in the order asked (mode 1: a client asked).
  EXPECT_EQ(FetchLines(), (std::vector<std::string>{"wait=1500 1", "Springfield 1"}));
  client->Release();
}

class DesktopLinkTest : public qor::test::DeviceTest {
 protected:
  static void InAnotherProcess(const std::vector<std::string>& args) {
    qor::test::Child child(args);
    ASSERT_EQ(child.Wait(), 0);
  }
};

// The once-a-second check reads the hardware state again only once the registry changed; each
// change another process makes, the key itself made after the checks began or deleted, shows at
// the next check.
TEST_F(DesktopLinkTest, TheCheckFollowsTheCradledStateAnotherProcessWrites) {
  using namespace qor::ambrel;
  const bool online = GetNetworkState() != NETWORK_OFFLINE;
  EXPECT_FALSE(IsDesktopLinked()) << "no hardware state key yet";
  EXPECT_FALSE(IsDesktopLinked());
  const std::string key = "\\System\\State\\Hardware";
  const struct Step {
    const char* what;
    std::vector<std::string> change;
    bool linked;
  } steps[] = {
      {"the key made, cradled", {"set", key, "Cradled", "1"}, true},
      {"out of the cradle", {"set", key, "Cradled", "0"}, false},
      {"another value of the key", {"set", key, "Other", "1"}, false},
      {"back in the cradle", {"set", key, "Cradled", "1"}, true},
      {"the key deleted", {"delete", key}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    InAnotherProcess(step.change);
    EXPECT_EQ(IsDesktopLinked(), step.linked);
    EXPECT_EQ(IsDesktopLinked(), step.linked);
    if (online) {
      EXPECT_EQ(GetNetworkState(), step.linked ? NETWORK_DESKTOP : NETWORK_ONLINE);
    }
  }
}

// A process that moves to another device checks that device's state at once, whatever it read
// on the device before.
TEST_F(DesktopLinkTest, AProcessThatMovesToAnotherDeviceChecksThatDevice) {
  using namespace qor::ambrel;
  InAnotherProcess({"set", "System\\State\\Hardware", "Cradled", "1"});
  EXPECT_TRUE(IsDesktopLinked());
  {
    qor::test::TempDevice other;
    EXPECT_FALSE(IsDesktopLinked());
    qor::device::SetRoot(device_.Root());
  }
  EXPECT_TRUE(IsDesktopLinked());
}

TEST(NetworkWatch, OnlyAChangeFromAKnownStateToAConnectedOneCounts) {
  using namespace qor::ambrel;
  EXPECT_FALSE(IsConnectChange(NETWORK_UNKNOWN, NETWORK_ONLINE)) << "the first check only learns";
  EXPECT_FALSE(IsConnectChange(NETWORK_ONLINE, NETWORK_ONLINE));
  EXPECT_FALSE(IsConnectChange(NETWORK_ONLINE, NETWORK_OFFLINE));
  EXPECT_TRUE(IsConnectChange(NETWORK_OFFLINE, NETWORK_DESKTOP));
  EXPECT_TRUE(IsConnectChange(NETWORK_DESKTOP, NETWORK_ONLINE));
}

TEST(NetworkWatch, TheScheduleWordChoosesTheRun) {
  using namespace qor::ambrel;
  struct Case {
    int state;
    UINT32 schedule;
    bool run;
    bool scheduled;
  } const cases[] = {
      {NETWORK_DESKTOP, 0x1003C, true, false},  // refetch what is not done or older than 3 minutes
      {NETWORK_ONLINE, 0x1003C, true, true},
      {NETWORK_DESKTOP, 0x003C, true, true},
      {NETWORK_ONLINE, 0x10000, true, true},
      {NETWORK_ONLINE, 0x0000, false, false},
  };
  for (const Case& c : cases) {
    const NETWORK_RUN run = RunOnConnect(c.state, c.schedule);
    EXPECT_EQ(run.run, c.run) << std::hex << c.schedule << " state " << c.state;
    if (c.run) {
      EXPECT_EQ(run.scheduled, c.scheduled) << std::hex << c.schedule << " state " << c.state;
    }
  }
}

}  // namespace
