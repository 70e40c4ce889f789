// Stopping one device and nothing else: which processes belong to a device however they named
// its folder, what a stop clears outside the device's folder, a stop that no signal cuts short
// or skips, and tools/stop-device.sh, which names its device.
#include "device_scripts_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Output of a shell snippet that has sourced tools/device-processes.sh, run as the scripts run
// (without a device root of its own); "$1" is `argument`.
std::string RunWithDeviceFunctions(const std::string& snippet, const std::string& argument) {
  const std::string functions = (SourceRoot() / "tools/device-processes.sh").string();
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const std::string command = "env -u QOR_DEVICE_ROOT sh -c " + quoted(". \"$0\"; " + snippet) + " " + quoted(functions) +
                              " " + quoted(argument);
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// A program that only waits, whose environment names a device as `root` spells it, started in
// `folder`.
pid_t StartWaiting(const std::string& root, const fs::path& folder, const char* program = "/bin/sleep") {
  const std::string variable = "QOR_DEVICE_ROOT=" + root;
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("300"), nullptr};
  char* envp[] = {const_cast<char*>(variable.c_str()), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class DeviceProcesses : public DeviceTest {};

// A program belongs to the device its environment names, however it spelled the folder: with a
// trailing slash, through "." or a link, or relative to the folder it was started in. Another
// folder, inside the device or beside it, is another device.
TEST_F(DeviceProcesses, AProgramIsFoundHoweverItNamedTheDevicesFolder) {
  const fs::path root = device_.Root();
  const std::string name = root.filename().string();
  fs::create_symlink(root, root / "link-to-the-device");
  const struct {
    std::string named;
    fs::path startedIn;
    bool belongs;
  } cases[] = {
      {root.string(), root, true},
      {root.string() + "/", "/", true},
      {root.string() + "/./", "/", true},
      {(root / "link-to-the-device").string(), "/", true},
      {name, root.parent_path(), true},
      {"../" + name, root, true},
      {"../" + name, root / "Windows", false},
      {"Windows", root, false},
      {(root / "Windows").string(), "/", false},
      {root.string() + "-beside", "/", false},
  };
  std::vector<pid_t> started;
  for (const auto& c : cases) started.push_back(StartWaiting(c.named, c.startedIn));
  // A value with a line break that reads as another process's entry naming the device (that
  // process, of another device, would be ended with it).
  const pid_t bystander = started.back();
  const pid_t forger = StartWaiting("x\n/proc/" + std::to_string(bystander) + "/environ:QOR_DEVICE_ROOT=" + root.string(), "/");
  const std::string found = " " + RunWithDeviceFunctions("device_pids \"$1\" | tr '\\n' ' '", root.string());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].named + " started in " + cases[i].startedIn.string());
    ASSERT_GT(started[i], 0);
    EXPECT_EQ(found.find(" " + std::to_string(started[i]) + " ") != std::string::npos, cases[i].belongs) << found;
  }
  ASSERT_GT(forger, 0);
  EXPECT_EQ(found.find(" " + std::to_string(forger) + " "), std::string::npos) << found;
  for (pid_t pid : started) End(pid);
  End(forger);
}

// A device too deep for socket paths in its run folder keeps its sockets in a short folder of
// the user's that names the device in a file "root"; clearing the device's run folder removes
// that folder, and no other device's.
TEST_F(DeviceProcesses, ClearingTheRunFolderRemovesTheDevicesShortSocketFolder) {
  const fs::path root = device_.Root();
  const fs::path own = qor::device::ShortSocketFolder(root);
  const fs::path beside = qor::device::ShortSocketFolder(root.string() + "-beside");
  for (const auto& [folder, named] : {std::pair{own, root.string()}, std::pair{beside, root.string() + "-beside"}}) {
    fs::create_directories(folder);
    std::ofstream(folder / "root") << named << "\n";
    std::ofstream(folder / "4711") << "a socket's name";
  }
  RunWithDeviceFunctions("clear_run_folder \"$1\"", root.string());
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(beside / "4711"));
  fs::remove_all(beside);
}

// Other devices' short folders come and go while one device is cleared (every test and every
// device of the user shares the folder they live in): a folder that goes between being listed
// and being read is passed over, and the clearing, run as the scripts run it (stopping at the
// first command that fails), goes on to its end. The other devices' folders here go at the very
// moment their notes are read: the `head` the clearing finds first on its PATH removes a folder
// marked so before it reads the note.
TEST_F(DeviceProcesses, ClearingGoesOnWhileOtherDevicesShortFoldersGo) {
  const fs::path root = device_.Root();
  const fs::path own = qor::device::ShortSocketFolder(root);
  fs::create_directories(own);
  std::ofstream(own / "root") << root.string() << "\n";
  std::vector<fs::path> others;
  for (int i = 0; i < 3; ++i) {
    const std::string named = root.string() + "-another-" + std::to_string(i);
    others.push_back(qor::device::ShortSocketFolder(named));
    fs::create_directories(others.back());
    std::ofstream(others.back() / "root") << named << "\n";
    std::ofstream(others.back() / "goes-when-read");
  }
  const fs::path tools = root / "tools";
  fs::create_directories(tools);
  std::ofstream(tools / "head") << "#!/bin/sh\n"
                                   "for a; do\n"
                                   "  [ ! -e \"${a%/root}/goes-when-read\" ] || rm -rf \"${a%/root}\"\n"
                                   "done\n"
                                   "PATH=${PATH#*:} exec head \"$@\"\n";
  fs::permissions(tools / "head", fs::perms::owner_all);
  const std::string said =
      RunWithDeviceFunctions("set -eu; PATH='" + tools.string() + "':$PATH; clear_run_folder \"$1\"; echo cleared", root.string());
  EXPECT_EQ(said, "cleared\n");
  EXPECT_FALSE(fs::exists(own));
  for (const fs::path& folder : others) {
    EXPECT_FALSE(fs::exists(folder)) << "the clearing did not read " << folder << "'s note, so the test did not hold";
    fs::remove_all(folder);
  }
}

// The stop runs to its end, however it was asked: a second Ctrl-C while it ends the programs
// does not cut it short (run/ emptied, every program ended), and SIGHUP to the start script alone
// stops the whole device as SIGTERM does.
TEST_F(DeviceScripts, ASecondCtrlCOrAHangUpStillStopsTheWholeDevice) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  const fs::path termSeen = device_.Root() / "term-seen";
  const struct {
    const char* how;
    bool twice;
    const char* said;
  } cases[] = {
      {"a second Ctrl-C while the stop ends the programs", true, "device: Ctrl-C; stopping the device"},
      {"SIGHUP to the start script alone", false, "device: SIGHUP; stopping the device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::ofstream(Log(), std::ios::trunc).close();
    fs::remove(termSeen);
    StartDevice(true);
    if (HasFatalFailure()) return;
    pid_t stubborn = 0;
    if (c.twice) {
      // A program of the device that notes SIGTERM and carries on, which keeps the stop busy
      // for its five seconds of grace.
      const std::string variable = "QOR_DEVICE_ROOT=" + device_.Root().string();
      char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                      const_cast<char*>("trap 'echo >> \"$0\"' TERM; while :; do sleep 0.1; done"),
                      const_cast<char*>(termSeen.c_str()), nullptr};
      char* envp[] = {const_cast<char*>(variable.c_str()), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
      ASSERT_EQ(posix_spawn(&stubborn, "/bin/sh", nullptr, nullptr, argv, envp), 0);
      ASSERT_TRUE(WaitFor([&] {
        const std::vector<pid_t> pids = DevicePids();
        return std::find(pids.begin(), pids.end(), stubborn) != pids.end();
      }));
      ASSERT_EQ(kill(-script_, SIGINT), 0);
      ASSERT_TRUE(WaitFor([&] { return fs::exists(termSeen); })) << ReadFile(Log());
      ASSERT_EQ(kill(-script_, SIGINT), 0);
    } else {
      ASSERT_EQ(kill(script_, SIGHUP), 0);
    }
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(script_, &status, WNOHANG) == script_; }, 60s)) << ReadFile(Log());
    script_ = 0;
    client_ = std::make_unique<screen::ControlClient>();
    const std::string log = ReadFile(Log());
    if (stubborn > 0) {
      EXPECT_FALSE(Alive(stubborn)) << "the stop left it running";
      End(stubborn);
    }
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    EXPECT_NE(log.find("device stopped"), std::string::npos) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(DevicePids().empty()) << log;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(device_.Root() / "run")) files.insert(entry.path().filename().string());
    EXPECT_TRUE(std::all_of(files.begin(), files.end(), [](const std::string& n) { return n.rfind("service.log", 0) == 0; }))
        << "left in run/: " << ::testing::PrintToString(files);
  }
}

// tools/stop-device.sh names the device it stops: with a program's name it ends that program of
// the device only, the device running on; without, it stops the device as SIGTERM to its start
// script does. A program of the same name on another device runs on throughout.
TEST_F(DeviceScripts, StopDeviceEndsOnlyTheDeviceItNames) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  const fs::path other = device_.Root() / "another-device";
  fs::create_directories(other);
  fs::copy_file("/bin/sleep", other / "Nimbra.exe");
  const pid_t elsewhere = StartWaiting(other.string(), other, (other / "Nimbra.exe").c_str());
  ASSERT_GT(elsewhere, 0);
  auto stop = [&](std::vector<std::string> arguments) {
    const std::string script = (SourceRoot() / "tools/stop-device.sh").string();
    arguments.insert(arguments.begin(), {"sh", script, device_.Root().string()});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ScriptEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, Log().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), envp.data()) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  const std::vector<pid_t> weather = DevicePids("Nimbra.exe");
  ASSERT_EQ(weather.size(), 1u);
  EXPECT_EQ(stop({"Nimbra.exe"}), 0) << ReadFile(Log());
  EXPECT_FALSE(Alive(weather.front()));
  EXPECT_TRUE(Alive(elsewhere)) << "the other device's program was ended";
  EXPECT_TRUE(Alive(script_)) << "the device stopped";
  EXPECT_FALSE(DevicePids("shell32.exe").empty());
  EXPECT_EQ(stop({"Nimbra.exe"}), 1) << "none runs any more";

  EXPECT_EQ(stop({}), 0) << ReadFile(Log());
  int status = 0;
  EXPECT_EQ(waitpid(script_, &status, WNOHANG), script_) << "the start script runs on";
  script_ = 0;
  client_ = std::make_unique<screen::ControlClient>();
  const std::string log = ReadFile(Log());
  EXPECT_NE(log.find("device: SIGTERM; stopping the device"), std::string::npos) << log;
  EXPECT_TRUE(DevicePids().empty()) << log;
  EXPECT_FALSE(fs::exists(device_.Root() / "run/servicehost.pid"));
  EXPECT_TRUE(Alive(elsewhere)) << "the other device's program was ended";
  End(elsewhere);
}

}  // namespace
}  // namespace qor::test
