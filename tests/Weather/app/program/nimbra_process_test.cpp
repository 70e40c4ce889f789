// Nimbra.exe run as a real process in a fresh device: the single instance and its forwarded
// command line, the "Configure" task, and a start with nothing to show.
#include "small_cities_db.h"
#include "temp_device.h"
#include "pump_until.h"
#include "test_paths.h"

#include <win/kernel.h>
#include <win/message_box.h>
#include <win/messages.h>
#include <win/window.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

extern char** environ;

namespace qor::test {
namespace {

const char kProgramFolder[] = "\\Program Files\\Qor Weather\\";

class NimbraProcessTest : public DeviceTest {
 protected:
  void SetUp() override {
    const auto folder = device_.HostPath(kProgramFolder);
    std::filesystem::create_directories(folder);
    program_ = folder / "Nimbra.exe";
    std::filesystem::copy_file(BuildOutput("Nimbra.exe"), program_);
  }

  // Starts Nimbra.exe with the command line as its one argument and waits for its end while
  // this thread serves its windows; the exit code, or -1 when it did not end within 60 s.
  int RunNimbra(const std::string& commandLine) {
    const std::string path = program_.string();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    if (!commandLine.empty()) argv.push_back(const_cast<char*>(commandLine.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (!qor::test::PumpUntil([&] { return wait4(pid, &status, WNOHANG, &usage) != 0; }, 60s)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    peakKib_ = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path program_;
  long peakKib_ = 0;  // the most memory the last run held
};

// Stands in for a running instance: holds "NimbraLock" and owns a window of the program's class
// that keeps the bytes of every WM_COPYDATA.
class RunningInstance {
 public:
  RunningInstance() {
    lock_ = CreateMutexW(nullptr, FALSE, u"NimbraLock");
    EXPECT_EQ(WaitForSingleObject(lock_, 0), WAIT_OBJECT_0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, u"QOR Weather", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window_, nullptr);
    received().clear();
  }
  ~RunningInstance() {
    DestroyWindow(window_);
    ReleaseMutex(lock_);
    CloseHandle(lock_);
  }
  static std::vector<std::vector<uint8_t>>& received() {
    static std::vector<std::vector<uint8_t>> data;
    return data;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      EXPECT_EQ(data->dwData, 0u);
      const auto* bytes = static_cast<const uint8_t*>(data->lpData);
      received().emplace_back(bytes, bytes + data->cbData);
      return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HANDLE lock_ = nullptr;
  HWND window_ = nullptr;
};

std::vector<uint8_t> Utf16Bytes(const char* text) {
  std::vector<uint8_t> bytes;
  for (const char* p = text;; ++p) {
    bytes.push_back(static_cast<uint8_t>(*p));
    bytes.push_back(0);
    if (!*p) break;
  }
  return bytes;
}

TEST_F(NimbraProcessTest, SecondStartForwardsItsCommandLineAndEndsWith2) {
  RunningInstance running;
  EXPECT_EQ(RunNimbra("Select 1000000001 2"), 2);
  EXPECT_EQ(RunNimbra(""), 2);
  ASSERT_EQ(RunningInstance::received().size(), 2u);
  EXPECT_EQ(RunningInstance::received()[0], Utf16Bytes("Select 1000000001 2"));
  EXPECT_EQ(RunningInstance::received()[1], std::vector<uint8_t>({0, 0}));  // an empty line is its zero
}

TEST_F(NimbraProcessTest, LockHeldWithoutWindowStillEndsWith2) {
  const HANDLE lock = CreateMutexW(nullptr, FALSE, u"NimbraLock");
  ASSERT_EQ(WaitForSingleObject(lock, 0), WAIT_OBJECT_0);
  EXPECT_EQ(RunNimbra("AddCity"), 2);
  ReleaseMutex(lock);
  CloseHandle(lock);
}

// Another process holds the lock file of "NimbraLock" (it stopped while opening the name, or it
// is hostile) while an instance runs: a start that cannot open the lock cannot tell it is alone,
// and ends with 1 instead of running beside the other.
TEST_F(NimbraProcessTest, ALockThatCannotBeOpenedNeverMeansAlone) {
  RunningInstance running;
  const auto lockFile = device_.Root() / "run" / "mutex" / "NimbraLock.mtx";
  const int held = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(RunNimbra("AddCity"), 1);
  EXPECT_EQ(FindWindowW(nullptr, u"Add City"), nullptr);
  close(held);
  EXPECT_EQ(RunNimbra("AddCity"), 2) << "once the file is let go, the running instance is found";
  EXPECT_EQ(RunningInstance::received().size(), 1u);
}

TEST_F(NimbraProcessTest, ConfigureRemovesTheOldFilesAndEnds) {
  const auto folder = device_.HostPath(kProgramFolder);
  std::filesystem::create_directories(folder / "data");
  for (const char* name : {"Sendal.dll", "data/Land.bmp", "data/PortL.bmp", "data/Keep.bmp"})
    std::ofstream(folder / name) << "x";
  WriteProgramCitiesDb(device_.Root(), SmallCitiesDb());
  EXPECT_EQ(RunNimbra("Configure"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "Sendal.dll"));
  EXPECT_FALSE(std::filesystem::exists(folder / "data/Land.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "data/PortL.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "data/Keep.bmp"));
  // The lock was let go with the process: this process can take it.
  const HANDLE lock = CreateMutexW(nullptr, FALSE, u"NimbraLock");
  EXPECT_EQ(WaitForSingleObject(lock, 0), WAIT_OBJECT_0);
  ReleaseMutex(lock);
  CloseHandle(lock);
}

// A "Setup.xml" that is not a set-up file: a FIFO nobody writes to (the set-up would wait for a
// writer for good, deaf to the device's stop) and a file of 1 GiB that starts as a sound set-up.
// Either is refused at once and left where it is; the set-up runs on and ends, changing nothing.
TEST_F(NimbraProcessTest, ASetupXmlThatIsNoSetUpFileIsRefusedAtOnce) {
  // The cities database beside the program, where the set-up opens it.
  const auto database = WriteProgramCitiesDb(device_.Root(), SmallCitiesDb());
  std::filesystem::create_directories(device_.HostPath(std::string(kProgramFolder) + "data"));
  std::filesystem::copy_file(database, device_.HostPath(std::string(kProgramFolder) + "data\\Weather.db"));
  {
    // The installation's folder, where the set-up looks for its file.
    HKEY app = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &app, nullptr),
              ERROR_SUCCESS);
    const std::u16string folder = u"\\Program Files\\Qor Weather\\";
    ASSERT_EQ(RegSetValueExW(app, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(app);
  }
  const auto setup = device_.HostPath(std::string(kProgramFolder) + "Setup.xml");
  const std::string sound = "<setup><sync><options added=\"no\"/></sync></setup>";
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool applied;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(setup.c_str(), 0600), 0); }, false},
      {"a file of 1 GiB that starts as a sound set-up",
       [&] {
         std::ofstream(setup, std::ios::binary) << sound;
         std::filesystem::resize_file(setup, std::uintmax_t{1} << 30);
       },
       false},
      {"a sound set-up, beside them", [&] { std::ofstream(setup, std::ios::binary) << sound; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(setup);
    c.plant();
    EXPECT_EQ(RunNimbra("Configure"), 0) << "-1: still running after 60 s";
    EXPECT_LT(peakKib_, 256 * 1024) << "kiB held by the set-up";
    // A set-up applied is deleted; one refused is left where it is.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(setup)), !c.applied);
    HKEY settings = nullptr;
    DWORD updateOnAdd = 1, size = sizeof updateOnAdd;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, KEY_READ,
                      &settings) == ERROR_SUCCESS) {
      RegQueryValueExW(settings, u"Update on add", nullptr, nullptr, reinterpret_cast<BYTE*>(&updateOnAdd), &size);
      RegCloseKey(settings);
    }
    EXPECT_EQ(updateOnAdd, c.applied ? 0u : 1u) << "\"Update on add\" is 0 once the set-up is applied";
  }
}

// With no favourite the program opens the Add City sheet at once; with no database its lists
// are empty, and a cancel ends the program without its window and without a favourite.
TEST_F(NimbraProcessTest, NoFavouriteAndNoDatabaseSaysSoAndEndsWithoutWindow) {
  std::atomic<bool> sheetSeen{false};
  std::thread canceller([&sheetSeen] {
    HWND sheet = nullptr;
    if (!qor::test::WaitUntil([&] { return (sheet = FindWindowW(nullptr, u"Add City")) != nullptr; }, 30s)) return;
    sheetSeen = true;
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunNimbra(""), 0);
  canceller.join();
  EXPECT_TRUE(sheetSeen);
  const std::vector<std::string> boxes = qor::ui::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].rfind('|')), "QOR Weather|Error opening main database!");
  EXPECT_EQ(FindWindowW(u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}", nullptr), nullptr);
  HKEY cities = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities", 0, KEY_READ, &cities),
            ERROR_SUCCESS);
}

}  // namespace
}  // namespace qor::test
