// The device's service host as its own process: services started in their order, started and
// stopped by other programs through coredll.dll, all stopped when the host is asked to end.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

// StartHost passes this environment on unchanged, so the host sees the same variables as the test
// process. The no-device test instead builds an environment holding only QOR_DEVICE_ROOT.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// These signatures must match the exports of the same names that the coredll test looks up by
// name. Calling through a mismatched type is undefined behaviour.
typedef DWORD_PTR (*ActivateServiceFn)(LPCWSTR prefix, DWORD_PTR context);
typedef HANDLE (*GetServiceHandleFn)(LPCWSTR deviceName, LPWSTR dllName, LPDWORD dllNameSize);
typedef BOOL (*DeregisterServiceFn)(HANDLE service);

// Writes Services\<key> under HKEY_LOCAL_MACHINE with Dll, Prefix, Order and Context values. The
// host reads these to start services. No return value is checked, so a failed write only shows
// later as a missing log line.
void RegisterService(LPCWSTR key, LPCWSTR prefix, DWORD order, DWORD context) {
  const std::u16string path = std::u16string(u"Services\\") + key;
  HKEY handle = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, &disposition);
  const std::u16string dll = u"TestService.dll";
  // REG_SZ sizes are in bytes and include the terminator, at two bytes per UTF-16 unit. For
  // example, "TestService.dll" has 15 units, giving (15 + 1) * 2 = 32 bytes.
  RegSetValueExW(handle, u"Dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                 static_cast<DWORD>((dll.size() + 1) * 2));
  RegSetValueExW(handle, u"Prefix", 0, REG_SZ, reinterpret_cast<const BYTE*>(prefix),
                 static_cast<DWORD>((wcslen(prefix) + 1) * 2));
  RegSetValueExW(handle, u"Order", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), sizeof order);
  RegSetValueExW(handle, u"Context", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&context), sizeof context);
  RegCloseKey(handle);
}

// Each test gets a device whose Windows folder holds the test service and coredll.dll. host_ is
// the running host, or 0 once it has been ended or reaped.
class ServiceHostTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    fs::create_directories(device_.Root() / "Windows");
    fs::copy_file(qor::test::BuildOutput("TestService.dll"), device_.Root() / "Windows/TestService.dll");
    fs::copy_file(qor::test::BuildOutput("coredll.dll"), device_.Root() / "Windows/coredll.dll");
  }
  // Kills any host still recorded, so a failed assertion never leaves one running. EndHost clears
  // host_, so a host that already ended is not signalled again.
  void TearDown() override {
    if (host_ > 0) {
      kill(host_, SIGKILL);
      waitpid(host_, nullptr, 0);
    }
  }

  // Overwrites host_. A test that starts a second host must keep the first pid itself.
  void StartHost() {
    const std::string program = qor::test::BuildOutput("servicehost").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&host_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  // The host's exit code, or -1 when it did not end within the time.
  int EndHost(int signal) {
    // Returns 128 + signal for a host killed by a signal, or -1 on timeout. On timeout host_ stays
    // set, so TearDown still kills it.
    kill(host_, signal);
    int status = 0;
    if (!qor::test::WaitUntil([&] { return waitpid(host_, &status, WNOHANG) == host_; })) return -1;
    host_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Rereads services.log on every call. A log that does not exist yet gives an empty list.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(device_.Root() / "services.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool WaitForLines(size_t count) {
    return qor::test::WaitUntil([&] { return Log().size() >= count; });
  }

  pid_t host_ = 0;
};

TEST_F(ServiceHostTest, StartsServicesInOrderAndStopsThemInReverseWhenEnded) {
  // "Later" is registered first but has Order 20, so the Order value alone puts TSA (10) before
  // TSB (20). The deinit lines are then expected in the reverse order.
  RegisterService(u"Later", u"TSB", 20, 7);
  RegisterService(u"Sooner", u"TSA", 10, 3);
  StartHost();
  ASSERT_TRUE(WaitForLines(2));
  EXPECT_EQ(Log(), (std::vector<std::string>{"init TSA 3", "init TSB 7"}));
  EXPECT_EQ(EndHost(SIGTERM), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"init TSA 3", "init TSB 7", "deinit TSB 176", "deinit TSA 160"}));
}

TEST_F(ServiceHostTest, OtherProgramsStartAndStopServicesThroughCoredll) {
  HMODULE core = LoadLibraryW(u"coredll.dll");
  ASSERT_NE(core, nullptr);
  auto activate = reinterpret_cast<ActivateServiceFn>(GetProcAddressW(core, u"ActivateService"));
  auto getHandle = reinterpret_cast<GetServiceHandleFn>(GetProcAddressW(core, u"GetServiceHandle"));
  auto deregister = reinterpret_cast<DeregisterServiceFn>(GetProcAddressW(core, u"DeregisterService"));
  ASSERT_TRUE(activate && getHandle && deregister);

  RegisterService(u"A", u"TSA", 10, 0);
  // With no host running, activation fails and returns 0 rather than starting anything.
  EXPECT_EQ(activate(u"TSA", 0), 0u) << "no service host runs yet";
  StartHost();
  ASSERT_TRUE(WaitForLines(1));

  // Registered after the host started: started on request, once.
  RegisterService(u"B", u"TSB", 20, 5);
  RegisterService(u"C", u"TSC", 30, 0);
  const DWORD_PTR started = activate(u"TSB", 0);
  EXPECT_NE(started, 0u);
  // A second activation of a started service returns the same handle and adds no "init" line.
  EXPECT_EQ(activate(u"TSB", 0), started);
  EXPECT_EQ(activate(u"TSC", 0), 0u) << "its Init refused";
  EXPECT_EQ(activate(u"XYZ", 0), 0u) << "not registered";

  // The started service is looked up by its prefix followed by "0:". TSC, whose Init refused, has
  // no such entry.
  HANDLE handle = getHandle(u"TSB0:", nullptr, nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(getHandle(u"TSC0:", nullptr, nullptr), nullptr);
  EXPECT_TRUE(deregister(handle));
  EXPECT_FALSE(deregister(handle)) << "already stopped";
  EXPECT_EQ(getHandle(u"TSB0:", nullptr, nullptr), nullptr);
  // TSC's line carries no context, unlike the other init lines. TSA is not stopped by the
  // deregister, so only TSB's deinit appears.
  EXPECT_EQ(Log(), (std::vector<std::string>{"init TSA 0", "init TSB 5", "init TSC", "deinit TSB 176"}));

  EXPECT_EQ(EndHost(SIGINT), 0);
  EXPECT_EQ(Log().back(), "deinit TSA 160");
  FreeLibrary(core);
}

TEST_F(ServiceHostTest, ASecondHostOnTheSameDeviceEndsAtOnce) {
  StartHost();
  // The host's window class serves as the sign that it is up. The wait's result is not checked, so
  // the second host may start early.
  qor::test::WaitUntil([] { return FindWindowW(u"QorDeviceServiceHost", nullptr) != nullptr; });
  const pid_t first = host_;
  StartHost();
  const pid_t second = host_;
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Hands the still-running first host to TearDown.
  host_ = first;
}

TEST_F(ServiceHostTest, RecordsItsProcessWhileItRunsAndRemovesTheRecordWhenItEnds) {
  const fs::path record = device_.Root() / "run/servicehost.pid";
  StartHost();
  qor::test::WaitUntil([&] { return fs::exists(record); });
  long recorded = 0;
  std::ifstream(record) >> recorded;
  EXPECT_EQ(recorded, host_);
  EXPECT_EQ(EndHost(SIGTERM), 0);
  EXPECT_FALSE(fs::exists(record));
}

// A FIFO put in the record's place while the host runs: reading its record back at the end would
// wait for a writer that never comes. The host ends at once and leaves the FIFO.
TEST_F(ServiceHostTest, AFifoInItsRecordsPlaceDoesNotHoldItsEnd) {
  const fs::path record = device_.Root() / "run/servicehost.pid";
  StartHost();
  ASSERT_TRUE(qor::test::WaitUntil([&] { return fs::exists(record); }));
  // The record is swapped for a FIFO while the host runs. Reading it back at the end would block
  // until a writer opened it.
  fs::remove(record);
  ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
  EXPECT_EQ(EndHost(SIGTERM), 0) << "-1: still running after 10 s";
  EXPECT_EQ(fs::status(record).type(), fs::file_type::fifo);
}

TEST_F(ServiceHostTest, WithoutADeviceItRefusesToStartAndMakesNothing) {
  const fs::path empty = device_.Root() / "elsewhere";
  fs::create_directories(empty);
  const std::string program = qor::test::BuildOutput("servicehost").string();
  // An empty root and one that does not exist must both end the host with exit code 2.
  for (const char* root : {"", "/nonexistent/device/folder"}) {
    SCOPED_TRACE(root);
    std::string variable = std::string("QOR_DEVICE_ROOT=") + root;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    char* env[] = {variable.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Starting in an empty folder shows whether the host made anything relative to its working
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, empty.c_str());
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, env), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  }
  EXPECT_TRUE(fs::is_empty(empty)) << "no device folder made behind the user's back";
}

}  // namespace
