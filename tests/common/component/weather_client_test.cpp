// The program's weather client: its interface answers and what it tells the main window.
#include "component/qor_component.h"
#include "component/transport.h"
#include "component/weather_client.h"
#include "component_fixture.h"
#include "interfaces/IWeatherData.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using qor::test::ComponentTest;

// {0A1B2C3D-0000-4000-8000-000000000001}: nobody's interface.
constexpr IID kOtherIid = {0x0A1B2C3D, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

// A plain TEST needs no device: a client built without a service or a window can still answer
// queries.
TEST(WeatherClient, QueryInterfaceAnswers) {
  auto* client = new CWeatherClient();
  client->AddRef();
  void* out = nullptr;
  // A null out pointer is refused before any interface is chosen.
  EXPECT_EQ(client->QueryInterface(IID_IWeatherClient, nullptr), E_INVALIDARG);
  for (const IID* iid : {&IID_IUnknown, &IID_IWeatherClient}) {
    ASSERT_EQ(client->QueryInterface(*iid, &out), S_OK);
    // Both IIDs give the same IWeatherClient pointer. Each success adds a reference, released at
    // once.
    EXPECT_EQ(out, static_cast<IWeatherClient*>(client));
    static_cast<IUnknown*>(out)->Release();
  }
  EXPECT_EQ(client->QueryInterface(kOtherIid, &out), E_NOINTERFACE);
  // AddRef returning 2 shows that the failed query added no reference.
  EXPECT_EQ(client->AddRef(), 2u) << "only the successful queries counted, and they were released";
  client->Release();
  EXPECT_EQ(client->Release(), 0u);
}

// A stand-in main window that records the WM_COMMAND messages it gets.
struct CommandLog {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::pair<WPARAM, LPARAM>> commands;

  // True once count commands have arrived. False if 10 seconds pass first.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return commands.size() >= count; });
  }
};

// Runs on the transport's thread, so the log is locked. notify_all wakes WaitFor.
void RecordCommand(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
  if (message != WM_COMMAND) return;
  auto* log = static_cast<CommandLog*>(context);
  std::lock_guard<std::mutex> guard(log->lock);
  log->commands.emplace_back(wParam, lParam);
  log->arrived.notify_all();
}

TEST_F(ComponentTest, ClientHandsDataAndNoticesToTheMainWindow) {
  Install("Ambrel.dll", "\\Windows\\Ambrel.dll");
  CQorComponent service;
  // Loads the real library by path, without a transport. The service supplies the WeatherData
  // object below.
  ASSERT_EQ(service.Load(u"\\Windows\\Ambrel.dll", COMPONENT_LOAD_BY_PATH), S_OK);
  CommandLog log;
  CTransport mainWindow;
  mainWindow.SetMessageCallback(&RecordCommand, &log);
  ASSERT_TRUE(mainWindow.Start());

  // The client posts its WM_COMMAND notices to this window.
  auto* client = new CWeatherClient(&service, mainWindow.GetWindow());
  client->AddRef();
  auto* data = service.CreateObjectAs<IWeatherData>(u"WeatherData");
  ASSERT_NE(data, nullptr);
  // The test holds its own reference and releases it at the end.
  data->AddRef();
  data->SetRequestId(42);
  // The stamp is 0 until data arrives, and OnWeatherData changes it.
  EXPECT_EQ(client->GetDataStamp(), 0u);
  EXPECT_EQ(client->OnWeatherData(data), S_OK);
  EXPECT_NE(client->GetDataStamp(), 0u);
  EXPECT_EQ(client->OnNotice(WEATHER_NOTICE_RUN_FINISHED), S_OK);
  // The posts arrive later on the transport's thread, so the test waits for both.
  ASSERT_TRUE(log.WaitFor(2));
  {
    std::lock_guard<std::mutex> guard(log.lock);
    // The request id set on the data, 42, comes back as the lParam of WEATHER_COMMAND_DATA_STORED.
    EXPECT_EQ(log.commands[0], (std::pair<WPARAM, LPARAM>{WEATHER_COMMAND_DATA_STORED, 42}));
    EXPECT_EQ(log.commands[1], (std::pair<WPARAM, LPARAM>{WEATHER_COMMAND_WEATHER_CHANGED, 1}));
  }

  // With the main window gone the client still takes everything and posts nothing.
  mainWindow.Stop();
  // After Stop the window no longer exists: the calls still return S_OK and nothing is logged.
  EXPECT_EQ(client->OnNotice(WEATHER_NOTICE_RUN_STARTED), S_OK);
  EXPECT_EQ(client->OnWeatherData(data), S_OK);
  {
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_EQ(log.commands.size(), 2u);
  }
  data->Release();
  client->Release();
}

}  // namespace
