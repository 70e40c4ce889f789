// Clients in this process talking to the service's command window in another process, as the
// main program and the Today item do: every command, malformed payloads, the stored data sent
// back to an attaching client and notices to every attached window.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "command_test_support.h"
#include "commands/CommandIds.h"
#include "forecast_helpers.h"
#include "registry_view.h"
#include "store/WeatherStore.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

// The test's own environment, handed unchanged to the spawned host so it runs with the same
// settings as this process.
extern char** environ;

namespace {

using qor::test::Command;
using qor::test::KeyView;
using qor::test::Payload;
using qor::test::Received;
using qor::test::RecordingWindow;

// Must equal the host's private message: when its command window gets WM_APP + 1, the host
// broadcasts wParam as a notice to every attached client.
constexpr UINT kBroadcastNotice = WM_APP + 1;

// Each test starts at most one host process. The host loops forever, so the destructor must kill
// and reap it, or it would outlive the test and keep its service window.
class CommandProcessTest : public qor::test::DeviceTest {
 protected:
  // Freezes the clock before any host is started. The stored forecast in the attach test begins on
  // this same day.
  void SetUp() override { qor::test::FreezeDay(2026, 3, 10); }
  ~CommandProcessTest() override {
    // host_ stays -1 when StartHost never spawned, so a test that failed early kills nothing.
    // waitpid reaps the killed child.
    if (host_ > 0) {
      kill(host_, SIGKILL);
      waitpid(host_, nullptr, 0);
    }
  }

  // Starts the service side; with a worker, update commands are posted to worker_.
  void StartHost(bool withWorker) {
    // The recording worker must exist before the spawn, because the host looks its class up with
    // FindWindowW only once, at start.
    if (withWorker) {
      worker_ = std::make_unique<RecordingWindow>(kWeatherWorkerClass);
      ASSERT_TRUE(worker_->Created());
    }
    // The child's stdout becomes the pipe's write end, and the test reads the "ready" line from
    // the read end. The child closes its copy of the read end.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = qor::test::BuildOutput("weather_command_host").string();
    std::string mode = withWorker ? "worker" : "alone";
    std::vector<char*> argv{program.data(), mode.data(), nullptr};
    const int rc = posix_spawn(&host_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that fscanf sees end of file if the host exits before
    // printing, instead of blocking forever.
    close(fds[1]);
    ASSERT_EQ(rc, 0);
    FILE* out = fdopen(fds[0], "r");
    unsigned command = 0, internal = 0;
    // Blocks until the host prints, which it does only after both windows exist. If the host
    // returned 2 or 3 first, got is below 2.
    const int got = std::fscanf(out, "ready %u %u", &command, &internal);
    fclose(out);
    ASSERT_EQ(got, 2) << "the host did not start";
    // The host printed the handle cast to unsigned; it is widened back here.
    service_ = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(command));
    // Checks that the window found by class is the one this host printed, not some other service
    // window.
    ASSERT_EQ(FindWindowW(kWeatherServiceClass, nullptr), service_);
  }

  // Sends one command synchronously and returns the service's answer. wParam carries the client's
  // window, which attach and the attached-only commands go by.
  LRESULT Send(RecordingWindow& client, ULONG_PTR command, const Payload& payload = Payload()) {
    COPYDATASTRUCT cds = Command(command, payload);
    return SendMessageW(service_, WM_COPYDATA, reinterpret_cast<WPARAM>(client.Handle()), reinterpret_cast<LPARAM>(&cds));
  }

  // RecordingWindow also records private messages; only the WM_COPYDATA sends are kept.
  static std::vector<Received> CopyData(const std::vector<Received>& all) {
    std::vector<Received> sends;
    for (const Received& r : all)
      if (r.message == WM_COPYDATA) sends.push_back(r);
    return sends;
  }

  pid_t host_ = -1;
  HWND service_ = nullptr;
  std::unique_ptr<RecordingWindow> worker_;
};

TEST_F(CommandProcessTest, EveryCommandAndTheRegistryLayoutItLeaves) {
  // Gives SHOW_OPTIONS a program to start at the path the service uses.
  std::filesystem::copy_file(qor::test::BuildOutput("fake_options_program"), device_.HostPath("\\Windows\\Quillon.exe"));
  StartHost(true);
  RecordingWindow nimbra;
  RecordingWindow tessoly;
  ASSERT_TRUE(nimbra.Created() && tessoly.Created());

  // Registration answers the new client ID: 1 for Nimbra, then 2 for Tessoly.
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Nimbra").String(u"Weather")), 1);
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Tessoly").String(u"Weather")), 2);
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_ATTACH, Payload().String(u"Nimbra")), 1);
  // Tessoly's window was never attached, so its add is refused with 0.
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_ADD_REQUEST, Payload().Int(1).String(u"x")), 0) << "Tessoly never attached";
  // Adds answer the new request ID, 1 then 2. Removing request 1 leaves only source 3 in use, so
  // the later in-use queries answer 1 for source 3 and 0 for source 1.
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_ADD_REQUEST, Payload().Int(1).String(u"52.520|13.405")), 1);
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_ADD_REQUEST, Payload().Int(3).String(u"NOXX0029")), 2);
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_REMOVE_REQUEST, Payload().Int(1)), 1);
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(3)), 1);
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(1)), 0);

  // Commands naming a request are accepted from an unattached window. The all-requests forms
  // answer 0 unless the sender is attached.
  EXPECT_NE(Send(tessoly, WEATHER_CMD_UPDATE_REQUEST_DUE, Payload().Int(2)), 0);
  EXPECT_NE(Send(tessoly, WEATHER_CMD_UPDATE_REQUEST, Payload().Int(2)), 0);
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_UPDATE_ALL_DUE), 0) << "needs an attached sender";
  EXPECT_NE(Send(nimbra, WEATHER_CMD_UPDATE_ALL_DUE), 0);
  EXPECT_NE(Send(nimbra, WEATHER_CMD_UPDATE_ALL), 0);
  // Four posts arrive in order. The two request forms post 1126 and 1127 (the update-due and
  // update-all messages) with wParam 0 and lParam request 2. Nimbra's all-requests forms carry its
  // client ID 1 in wParam and lParam 0.
  const auto posted = worker_->WaitFor(4);
  ASSERT_EQ(posted.size(), 4u);
  const UINT messages[] = {1126, 1127, 1126, 1127};
  const WPARAM clients[] = {0, 0, 1, 1};
  const LPARAM requests[] = {2, 2, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(posted[i].message, messages[i]) << i;
    EXPECT_EQ(posted[i].wParam, clients[i]) << i;
    EXPECT_EQ(posted[i].lParam, requests[i]) << i;
  }

  // The fake program writes its whole command line to the file. Reading back "3" shows the line is
  // the page number and nothing else.
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_SHOW_OPTIONS, Payload().Int(3)), 1);
  const auto started = device_.Root() / "options_started.txt";
  // The program runs on its own, so the test waits. The file appears only after the fake renames
  // it whole.
  qor::test::WaitUntil([&] { return std::filesystem::exists(started); });
  std::ifstream line(started);
  std::string page;
  std::getline(line, page);
  EXPECT_EQ(page, "3");

  // The registry as the sequence left it.
  EXPECT_EQ(KeyView(u"Clients").Subkeys(), (std::vector<std::u16string>{u"Nimbra", u"Tessoly"}));
  // Client ID 1 matches the first registration's answer.
  EXPECT_EQ(KeyView(u"Clients\\Nimbra").Dword(u"ID"), 1u);
  EXPECT_EQ(KeyView(u"Clients\\Tessoly").String(u"Group"), u"Weather");
  // Request 1 was removed, so only request 2 remains, with the source and code of the second add.
  EXPECT_EQ(KeyView(u"Requests").Subkeys(), (std::vector<std::u16string>{u"2"}));
  EXPECT_EQ(KeyView(u"Requests\\2").Dword(u"source"), 3u);
  EXPECT_EQ(KeyView(u"Requests\\2").String(u"code"), u"NOXX0029");
  // Request-client links are keyed by index 0 and 1.
  EXPECT_EQ(KeyView(u"RequestClients").Subkeys(), (std::vector<std::u16string>{u"0", u"1"}));
  // One pair per member of the group (in the order the members are found).
  std::vector<std::pair<DWORD, DWORD>> pairs;
  // value_or(0) turns a missing value into a 0 that fails the comparison below.
  for (const auto* index : {u"RequestClients\\0", u"RequestClients\\1"}) {
    KeyView pair(index);
    pairs.emplace_back(pair.Dword(u"RequestID").value_or(0), pair.Dword(u"ClientID").value_or(0));
  }
  // Sorted because the order in which group members are found is not fixed.
  std::sort(pairs.begin(), pairs.end());
  // Only Nimbra added request 2, yet both clients are linked to it, because both registered in the
  // group "Weather".
  EXPECT_EQ(pairs, (std::vector<std::pair<DWORD, DWORD>>{{2, 1}, {2, 2}})) << "shared inside the group";

  // The second detach answers 0. Removing all requests also answers 0 once the window is no longer
  // attached.
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_DETACH), 1);
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_DETACH), 0);
  EXPECT_EQ(Send(nimbra, WEATHER_CMD_REMOVE_ALL_REQUESTS), 0);
  EXPECT_EQ(Send(tessoly, WEATHER_CMD_UNREGISTER_CLIENT, Payload().String(u"Tessoly")), 1);
  EXPECT_FALSE(KeyView(u"Clients\\Tessoly").Exists());
  // 13 is one past the highest command ID (12), so it is refused.
  EXPECT_EQ(Send(tessoly, 13, Payload().Int(1)), 0);
}

TEST_F(CommandProcessTest, MalformedPayloadsAreAnsweredZeroAndTheServiceGoesOn) {
  StartHost(false);
  RecordingWindow client;
  // An empty group is accepted.
  ASSERT_EQ(Send(client, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Nimbra").String(u"")), 1);
  ASSERT_EQ(Send(client, WEATHER_CMD_ATTACH, Payload().String(u"Nimbra")), 1);
  // Snapshot to prove afterwards that no malformed register added a client.
  const auto clientsBefore = KeyView(u"Clients").Subkeys();

  struct Case {
    const char* what;
    ULONG_PTR command;
    Payload payload;
  };
  // Each case breaks one field. Examples: a character count larger than the bytes, a negative
  // count, a count shorter than four bytes, or one byte of a two-byte character. "update all"
  // fails here because this host runs without a worker.
  const Case cases[] = {
      {"register without bytes", WEATHER_CMD_REGISTER_CLIENT, Payload()},
      {"register, name count beyond the bytes", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(1000).Chars(u"abc")},
      {"register, group missing", WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"New")},
      {"register, negative count", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(-3)},
      {"unregister, short count", WEATHER_CMD_UNREGISTER_CLIENT, Payload().Raw({5, 0})},
      {"attach, half a character", WEATHER_CMD_ATTACH, Payload().Int(1).Raw({'N'})},
      {"add, no city code", WEATHER_CMD_ADD_REQUEST, Payload().Int(1)},
      {"add, city code cut short", WEATHER_CMD_ADD_REQUEST, Payload().Int(1).Int(8).Chars(u"52.5")},
      {"remove, no id", WEATHER_CMD_REMOVE_REQUEST, Payload().Raw({1, 0, 0})},
      {"update, no id", WEATHER_CMD_UPDATE_REQUEST_DUE, Payload()},
      {"update all without a worker", WEATHER_CMD_UPDATE_ALL, Payload()},
      {"in use, no id", WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Raw({7})},
      {"options program missing", WEATHER_CMD_SHOW_OPTIONS, Payload().Int(1)},
      {"unknown command", 99, Payload().Int(1).Int(2)},
  };
  // Every case answers 0, and each later Send still gets an answer, so the service survives them
  // all.
  for (const Case& c : cases) EXPECT_EQ(Send(client, c.command, c.payload), 0) << c.what;
  EXPECT_EQ(KeyView(u"Clients").Subkeys(), clientsBefore);
  // No add succeeded, so the Requests key was never created.
  EXPECT_FALSE(KeyView(u"Requests").Exists());
  // A well-formed add followed by one stray byte succeeds: only the fields the command needs are
  // read.
  EXPECT_EQ(Send(client, WEATHER_CMD_ADD_REQUEST, Payload().Int(1).String(u"52.5").Raw({0xFF})), 1)
      << "trailing bytes are not read";
}

TEST_F(CommandProcessTest, StoredDataReachesAClientThatAttachesOrAddsItsRequest) {
  // What an earlier run of the service left in the registry.
  {
    // A store in the test process writes the registry directly. It is destroyed at the end of the
    // block, before the host loads.
    CWeatherStore earlier;
    const UINT32 nimbra = earlier.RegisterClient(u"Nimbra", u"");
    REQUEST_REC berlin;
    berlin.sourceId = 1;
    berlin.cityCode = u"52.520|13.405";
    ASSERT_EQ(earlier.AddRequest(nimbra, berlin), 1u);
    earlier.StoreFetched(qor::test::TenDayForecast(qor::test::Date(2026, 3, 10), 1).get());
  }
  // The attaching client should get value "1" followed by value "_1_1", joined in that order into
  // one send.
  const auto stored = *KeyView(u"Forecasts").Binary(u"1");
  auto expected = stored;
  const auto rest = *KeyView(u"Forecasts").Binary(u"_1_1");
  expected.insert(expected.end(), rest.begin(), rest.end());

  StartHost(false);
  RecordingWindow client;
  // Records whether the host held the send mutex while each WM_COPYDATA arrived.
  client.ProbeMutex(kWeatherSendMutex);
  ASSERT_EQ(Send(client, WEATHER_CMD_ATTACH, Payload().String(u"Nimbra")), 1);
  auto sends = CopyData(client.WaitFor(1));
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].dwData, static_cast<ULONG_PTR>(WEATHER_REPLY_DATA));
  // A WM_COPYDATA's wParam is the sender, here the host's command window rather than its internal
  // window.
  EXPECT_EQ(sends[0].wParam, reinterpret_cast<WPARAM>(service_)) << "sent from the command window";
  EXPECT_EQ(sends[0].bytes, expected) << "the saved forecast, whole";
  EXPECT_TRUE(sends[0].sendMutexHeld) << "sent under the send mutex";

  auto data = qor::test::NewData();
  ASSERT_EQ(qor::test::LoadBytes(data.get(), sends[0].bytes), S_OK);
  // The bytes load back as request 1 with 60 items: ten days of six periods.
  EXPECT_EQ(data->GetRequestId(), 1);
  EXPECT_EQ(data->GetCount(), 60);

  client.Clear();
  // Adding the same source and code again answers the existing ID 1 and sends the stored forecast
  // again.
  EXPECT_EQ(Send(client, WEATHER_CMD_ADD_REQUEST, Payload().Int(1).String(u"52.520|13.405")), 1);
  sends = CopyData(client.WaitFor(1));
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].bytes, expected);

  client.Clear();
  // A new code gets ID 2. Settle waits a short while to show that nothing is sent when nothing is
  // stored.
  EXPECT_EQ(Send(client, WEATHER_CMD_ADD_REQUEST, Payload().Int(2).String(u"NOXX0029")), 2);
  EXPECT_TRUE(client.Settle().empty()) << "nothing stored for a new request, nothing sent";
}

TEST_F(CommandProcessTest, NoticesReachEveryAttachedWindowAndSkipOnesThatAreGone) {
  StartHost(false);
  RecordingWindow first;
  auto second = std::make_unique<RecordingWindow>();
  first.ProbeMutex(kWeatherSendMutex);
  // Both names are registered through the first window. The later attaches bind each name to its
  // own window.
  Send(first, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Nimbra").String(u""));
  Send(first, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Tessoly").String(u""));
  ASSERT_EQ(Send(first, WEATHER_CMD_ATTACH, Payload().String(u"Nimbra")), 1);
  // Attach answers the client ID, here Tessoly's 2.
  ASSERT_EQ(Send(*second, WEATHER_CMD_ATTACH, Payload().String(u"Tessoly")), 2);

  // Posted, not sent: the host acts on it in its own message loop. Notice 1 arrives as four
  // little-endian bytes.
  PostMessageW(service_, kBroadcastNotice, 1, 0);
  for (RecordingWindow* window : {&first, second.get()}) {
    const auto sends = CopyData(window->WaitFor(1));
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].dwData, static_cast<ULONG_PTR>(WEATHER_REPLY_NOTICE));
    EXPECT_EQ(sends[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
  }
  // The first record is still there, because first was not cleared.
  EXPECT_TRUE(first.WaitFor(1)[0].sendMutexHeld);

  // The second client's window goes away without detaching.
  second.reset();
  first.Clear();
  // The next broadcast must still reach first, skipping the dead window.
  PostMessageW(service_, kBroadcastNotice, 0, 0);
  const auto sends = CopyData(first.WaitFor(1));
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Send(first, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(0)), 0) << "still answering";
  // A new registration still works and gets the next ID, 3.
  EXPECT_EQ(Send(first, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Corvale").String(u"")), 3);
}

}  // namespace
