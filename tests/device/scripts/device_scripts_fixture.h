// The device scripts of tools/ run as `make run` runs them, against a device staged from this
// build: staging, a start (headless) and its stop, and what runs on the device meanwhile.
#pragma once

#include "control_client.h"
#include "screen_session.h"
#include "temp_device.h"
#include "test_paths.h"

#include <windows.h>
#include <win/device_sockets.h>
#include <win/screen_link.h>
#include <win/shell.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <cstdlib>
#include <sstream>
#include <thread>
#include "wait_until.h"

extern char** environ;

namespace qor::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for `done` to hold, for at most `most`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds most = 30s) {
  return qor::test::WaitUntil(done, most, 20ms);
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs and has not ended (a process that ended but was not waited for counts as ended).
inline bool Alive(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
  return false;
}

// When process `pid` started (clock ticks since boot; 0 when there is no such process). A busy
// machine hands out ids again within seconds: a process is the one seen before only when its
// id and its start agree.
inline unsigned long long StartTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(line.substr(name + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  return 0;
}

// Whether the process seen as `pid`, started at `startTicks`, still runs.
inline bool StillRuns(pid_t pid, unsigned long long startTicks) { return Alive(pid) && StartTicks(pid) == startTicks; }

inline std::string ExeName(pid_t pid) {
  std::error_code error;
  std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
  if (const size_t deleted = exe.find(" (deleted)"); deleted != std::string::npos) exe.erase(deleted);
  return exe;
}

class DeviceScripts : public DeviceTest {
 protected:
  void TearDown() override {
    if (script_ > 0) StopDevice();
    for (pid_t pid : DevicePids()) kill(pid, SIGKILL);
    // The scripts' output sits beside the device, not in it (staging and a start clear run/);
    // the failures above have quoted it, so it goes with the device.
    std::error_code error;
    fs::remove(Log(), error);
  }

  fs::path Build() const { return BuildOutput().parent_path(); }
  fs::path Log() const { return device_.Root().parent_path() / (device_.Root().filename().string() + ".log"); }

  // The environment of a script: no display (the screen runs headless), no local weather
  // layers (the globe is not looked at here).
  static std::vector<std::string> ScriptEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
      env.emplace_back(entry);
    }
    env.emplace_back("NIMBRA_LOCAL_LAYERS=0");
    return env;
  }

  // With `ownGroup`, the script leads a process group of its own, as a command a terminal runs
  // in its foreground: a Ctrl-C there is SIGINT to the whole group. With `sigintIgnored` it starts
  // with SIGINT ignored, as a script's background job (`make run &`) does.
  pid_t SpawnScript(const std::string& name, bool ownGroup = false, bool sigintIgnored = false) {
    const std::string script = (SourceRoot() / "tools" / name).string();
    const std::string build = Build().string(), device = device_.Root().string();
    std::vector<char*> argv{const_cast<char*>("sh"), const_cast<char*>(script.c_str()), const_cast<char*>(build.c_str()),
                            const_cast<char*>(device.c_str()), nullptr};
    if (sigintIgnored)
      argv.insert(argv.begin() + 1, {const_cast<char*>("-c"), const_cast<char*>("trap '' INT; exec /bin/sh \"$0\" \"$@\"")});
    std::vector<std::string> env = ScriptEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, Log().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Started as from a terminal: whatever started this test (a CI runner's background job) may
    // have left SIGINT and SIGQUIT ignored, and a shell cannot trap a signal ignored at its start.
    sigset_t terminalSignals;
    sigemptyset(&terminalSignals);
    sigaddset(&terminalSignals, SIGINT);
    sigaddset(&terminalSignals, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &terminalSignals);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
  }

  // The exit status of a script run to its end.
  int Stage() {
    const pid_t pid = SpawnScript("stage-device.sh");
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Starts the device and waits for its screen, shell and weather program.
  void StartDevice(bool ownGroup = false, bool sigintIgnored = false) {
    script_ = SpawnScript("start-device.sh", ownGroup, sigintIgnored);
    ASSERT_GT(script_, 0);
    std::string error;
    ASSERT_TRUE(client_->Connect(qor::device::SocketPath(device_.Root(), "screen.sock"), 30000, &error)) << error;
    ASSERT_TRUE(WaitFor([] { return FindWindowW(u"DesktopExplorerWindow", nullptr) != nullptr; }));
    ASSERT_TRUE(WaitFor([] { return FindWindowW(u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}", nullptr) != nullptr; }, 60s))
        << ReadFile(Log());
  }

  // Stops it as a script stops `make run`: SIGTERM to the start script, then waits for it.
  int StopDevice() {
    kill(script_, SIGTERM);
    int status = 0;
    bool ended = WaitFor([&] { return waitpid(script_, &status, WNOHANG) == script_; }, 60s);
    if (!ended) {
      kill(script_, SIGKILL);
      waitpid(script_, &status, 0);
    }
    script_ = 0;
    client_ = std::make_unique<screen::ControlClient>();
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Every running process whose environment names this device, as the scripts tell them.
  std::vector<pid_t> DevicePids() const {
    std::vector<pid_t> pids = device_.Processes();
    std::erase_if(pids, [](pid_t pid) { return !Alive(pid); });
    return pids;
  }
  std::vector<pid_t> DevicePids(const std::string& exe) const {
    std::vector<pid_t> found;
    for (pid_t pid : DevicePids())
      if (ExeName(pid) == exe) found.push_back(pid);
    return found;
  }

  // Opens the shell's Start menu (as a tap on the start icon does) and taps its entry on the
  // given row (1: Today, 2: Panels, 3: Settings): rows of 20 device-independent pixels under a
  // one-pixel border, the menu under the task bar.
  void StartFromStartMenu(int row) {
    const int bar = screen_link::TaskBarHeight(), rowHeight = bar * 20 / 26;
    const int y = bar + 1 + rowHeight * (row - 1) + rowHeight / 2;
    std::string reply;
    ASSERT_TRUE(client_->Call("idle 200 10000", &reply)) << reply;
    ASSERT_TRUE(client_->Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2), &reply)) << reply;
    // The menu is open once a window of the shell is over the screen's top left.
    ASSERT_TRUE(WaitFor([&] {
      const auto layers = screen_link::VisibleTopLevelWindows();
      return !layers.empty() && layers.back().topmost && layers.back().rect.top <= bar + 1;
    }));
    ASSERT_TRUE(client_->Call("idle 200 10000", &reply)) << reply;
    ASSERT_TRUE(client_->Call("tap 60 " + std::to_string(y), &reply)) << reply;
  }

  // Whether the window is the top of the screen's windows. (After a restart this process still
  // has the first run's counters mapped, so it asks the window table, not the foreground slot.)
  static bool OnTop(HWND window) {
    const auto layers = screen_link::VisibleTopLevelWindows();
    return !layers.empty() && reinterpret_cast<HWND>(static_cast<uintptr_t>(layers.back().hwnd)) == window;
  }

  // Whether the screen shows the input panel: its keyboard's face colour at the foot of the
  // screen, left of the first key (RGB 192, 192, 192 on the 16-bit screen).
  bool PanelShown() {
    std::string reply;
    std::vector<uint8_t> png;
    if (!client_->Call("idle 200 10000", &reply) || !client_->Call("screen", &reply, &png)) return false;
    Picture picture;
    return DecodePng(png, &picture) && picture.height == 640 && picture.At(1, 637) == RGB(198, 195, 198);
  }

  std::unique_ptr<screen::ControlClient> client_ = std::make_unique<screen::ControlClient>();
  pid_t script_ = 0;
};

}  // namespace qor::test
