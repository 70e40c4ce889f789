// The device scripts as `make run` uses them: tools/stage-device.sh stages a device from the
// build, tools/start-device.sh starts it headless and stops it on SIGTERM (as a script stops
// `make run`). What a stop ends, what it leaves, what the next start finds, what staging does to
// programs and files of a device that still runs.
#include "device_scripts_fixture.h"

namespace qor::test {
namespace {

TEST_F(DeviceScripts, AStopEndsEveryProgramOfTheDeviceAndTheNextStartBeginsClean) {
  std::string reply;
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  // Programs started on the device rather than by the script: the Control Panel and the panel
  // host from the Start menu, the input panel raised.
  StartFromStartMenu(3);
  ASSERT_TRUE(WaitFor([] { return FindWindowW(u"QorControlPanel", nullptr) != nullptr; })) << ReadFile(Log());
  StartFromStartMenu(2);
  HWND panelHost = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (panelHost = FindWindowW(u"QorPanelHost", nullptr)) != nullptr; })) << ReadFile(Log());
  // The panel host tells the running weather program to show the panel ("DozePanel"): the program
  // shows the task bar's "ok" that closes the panel and comes to the front, lowering the input
  // panel as it does (it has no edit). So the panel is raised once the program has taken the
  // command and the screen is quiet.
  const HWND program = FindWindowW(u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}", nullptr);
  ASSERT_NE(program, nullptr);
  const auto showsOk = [&] {
    for (const auto& layer : screen_link::VisibleTopLevelWindows())
      if (reinterpret_cast<HWND>(static_cast<uintptr_t>(layer.hwnd)) == program)
        return (layer.fullScreenFlags & QOR_SHELL_DONEBUTTON) != 0;
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return showsOk() && (OnTop(program) || OnTop(panelHost)); }))
      << "the weather program did not take the panel command";
  ASSERT_TRUE(client_->Call("idle 200 10000", &reply)) << reply;
  screen_link::SetInputPanelUp(true);
  EXPECT_TRUE(WaitFor([&] { return PanelShown(); })) << "the input panel's keyboard on the screen";
  const std::vector<pid_t> firstRun = DevicePids();
  std::multiset<std::string> names;
  for (pid_t pid : firstRun) names.insert(ExeName(pid));
  std::vector<unsigned long long> firstRunStarts;
  for (pid_t pid : firstRun) firstRunStarts.push_back(StartTicks(pid));
  for (const char* program : {"servicehost", "screen", "shell32.exe", "Nimbra.exe", "ctlpnl.exe", "PanelHost.exe"})
    EXPECT_EQ(names.count(program), 1u) << program;

  // A quiet console: no start-up timing trace; the service's network line names its states.
  EXPECT_EQ(ReadFile(Log()).find("~~~"), std::string::npos) << ReadFile(Log());
  EXPECT_TRUE(WaitFor([&] { return ReadFile(device_.Root() / "run/service.log").find("network: state -1 (not checked yet) -> ") != std::string::npos; }))
      << ReadFile(device_.Root() / "run/service.log");

  EXPECT_EQ(StopDevice(), 0) << ReadFile(Log());
  for (size_t i = 0; i < firstRun.size(); ++i)
    EXPECT_FALSE(StillRuns(firstRun[i], firstRunStarts[i])) << ExeName(firstRun[i]) << " " << firstRun[i] << " outlived the stop";
  // What a stop leaves in run/: the service's log only.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(device_.Root() / "run")) left.insert(entry.path().filename().string());
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const std::string& n) { return n.rfind("service.log", 0) == 0; }))
      << "left in run/: " << ::testing::PrintToString(left);

  StartDevice();
  for (size_t i = 0; i < firstRun.size(); ++i) EXPECT_FALSE(StillRuns(firstRun[i], firstRunStarts[i])) << firstRun[i];
  EXPECT_EQ(FindWindowW(u"QorControlPanel", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(u"QorPanelHost", nullptr), nullptr);
  const std::vector<pid_t> secondRun = DevicePids();
  for (const auto& layer : screen_link::VisibleTopLevelWindows())
    EXPECT_NE(std::find(secondRun.begin(), secondRun.end(), layer.pid), secondRun.end())
        << "a window of a process that is not running: pid " << layer.pid;
  // (This process still has the first run's counters mapped: the screen tells.)
  EXPECT_FALSE(PanelShown()) << "the input panel starts down";

  // The device's usual close: the Control Panel leaves on Escape.
  StartFromStartMenu(3);
  HWND shown = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (shown = FindWindowW(u"QorControlPanel", nullptr)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return OnTop(shown); }));
  // On top first, then in front for the keys once it has taken the activation.
  ASSERT_TRUE(client_->Call("idle 200 10000", &reply)) << reply;
  ASSERT_TRUE(client_->Call("key back", &reply)) << reply;
  EXPECT_TRUE(WaitFor([] { return FindWindowW(u"QorControlPanel", nullptr) == nullptr; })) << "Escape left it open";
  EXPECT_EQ(StopDevice(), 0) << ReadFile(Log());
}

// A program of the device that starts another as it ends (as the service host may start the
// receiver while a fetch is under way): the stop ends the late one too, and only then empties
// run/.
TEST_F(DeviceScripts, AProgramStartedWhileTheDeviceStopsIsEndedToo) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  const std::string root = "QOR_DEVICE_ROOT=" + device_.Root().string();
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                  const_cast<char*>("trap 'sleep 300 & exit 0' TERM; while :; do sleep 0.2; done"), nullptr};
  char* envp[] = {const_cast<char*>(root.c_str()), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  pid_t starter = 0;
  ASSERT_EQ(posix_spawn(&starter, "/bin/sh", nullptr, nullptr, argv, envp), 0);
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<pid_t> pids = DevicePids();
    return std::find(pids.begin(), pids.end(), starter) != pids.end();
  }));

  EXPECT_EQ(StopDevice(), 0) << ReadFile(Log());
  std::vector<std::string> left;
  for (pid_t pid : DevicePids()) left.push_back(ExeName(pid) + " " + std::to_string(pid));
  EXPECT_TRUE(left.empty()) << "still running after the stop: " << ::testing::PrintToString(left);
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(device_.Root() / "run")) files.insert(entry.path().filename().string());
  EXPECT_TRUE(std::all_of(files.begin(), files.end(), [](const std::string& n) { return n.rfind("service.log", 0) == 0; }))
      << "left in run/: " << ::testing::PrintToString(files);
  waitpid(starter, nullptr, 0);
}

TEST_F(DeviceScripts, EveryProgramOfTheDeviceEndsOnSigtermAndTakesItsSocketAlong) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  StartFromStartMenu(3);
  StartFromStartMenu(2);
  // The options programs, started as the weather program and the home-screen item start them.
  const fs::path corvale = device_.Root() / "Program Files/Qor Weather/Corvale.exe";
  const fs::path quillon = device_.Root() / "Windows/Quillon.exe";
  for (const fs::path& program : {corvale, quillon}) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << program;
  }
  // Each in turn (the screen program and the service host end the device when they end, so the
  // stop ends those two).
  for (const char* program : {"Corvale.exe", "Quillon.exe", "Nimbra.exe", "ctlpnl.exe", "PanelHost.exe", "Pellick.exe",
                              "shell32.exe"}) {
    SCOPED_TRACE(program);
    std::vector<pid_t> pids;
    const bool started = WaitFor([&] { return !(pids = DevicePids(program)).empty(); }, 20s);
    if (std::string(program) == "Pellick.exe" && !started) continue;  // the receiver had ended by itself
    ASSERT_TRUE(started) << ReadFile(Log());
    const pid_t pid = pids.front();
    const fs::path socket = qor::device::ProcessSocketPath(device_.Root(), pid);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 10s)) << "did not end on SIGTERM";
    EXPECT_FALSE(fs::exists(socket)) << "its socket file stayed";
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    }
  }
  EXPECT_EQ(StopDevice(), 0) << ReadFile(Log());
}

TEST_F(DeviceScripts, WhenTheServiceHostIsKilledTheDeviceStopsSaysWhyAndEndsTheReceiver) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  // The weather program's first city is fetched through the receiver.
  ASSERT_TRUE(WaitFor([&] { return !DevicePids("Pellick.exe").empty(); }, 60s)) << ReadFile(Log());
  long host = 0;
  std::ifstream(device_.Root() / "run/servicehost.pid") >> host;
  ASSERT_GT(host, 0);
  const std::vector<pid_t> running = DevicePids();
  ASSERT_EQ(kill(static_cast<pid_t>(host), SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(script_, &status, WNOHANG) == script_; }, 30s)) << ReadFile(Log());
  script_ = 0;
  EXPECT_NE(ReadFile(Log()).find("device: the service host was killed (signal KILL); stopping the device"), std::string::npos)
      << ReadFile(Log());
  for (pid_t pid : running) EXPECT_FALSE(Alive(pid)) << ExeName(pid) << " " << pid;
  EXPECT_FALSE(fs::exists(device_.Root() / "run/servicehost.pid"));
  EXPECT_FALSE(fs::exists(device_.Root() / "run/sockets"));
  EXPECT_FALSE(fs::exists(qor::device::ShortSocketFolder(device_.Root())));
}

// A shell killed while the device runs is started again and said: the start icon opens the
// Start menu again, whose Today brings the home screen with the Today item.
TEST_F(DeviceScripts, AKilledShellIsStartedAgainAndSaid) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  StartDevice();
  const std::vector<pid_t> shells = DevicePids("shell32.exe");
  ASSERT_EQ(shells.size(), 1u);
  ASSERT_EQ(kill(shells.front(), SIGKILL), 0);
  std::vector<pid_t> now;
  ASSERT_TRUE(WaitFor([&] {
    now = DevicePids("shell32.exe");
    return now.size() == 1 && now.front() != shells.front() && FindWindowW(u"DesktopExplorerWindow", nullptr) != nullptr;
  })) << "no shell again: " << ReadFile(Log());
  EXPECT_NE(ReadFile(Log()).find("device: the shell was killed (signal KILL); starting it again"), std::string::npos)
      << ReadFile(Log());
  // The new shell's Start menu, and its Today: the home screen in front, over the weather program.
  StartFromStartMenu(1);
  EXPECT_TRUE(WaitFor([] {
    const HWND front = GetForegroundWindow();
    WCHAR name[32] = {};
    return front && GetClassNameW(front, name, 32) > 0 && std::u16string(name) == u"Worker";
  })) << "the home screen did not come to the front";
  std::vector<uint8_t> png;
  std::string reply;
  ASSERT_TRUE(client_->Call("idle 300 10000", &reply) && client_->Call("screen", &reply, &png)) << reply;
  fs::create_directories(PictureFolder());
  std::ofstream(PictureFolder() / "device_shell_started_again.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  EXPECT_EQ(StopDevice(), 0) << ReadFile(Log());
}

// Ctrl-C in the terminal (SIGINT to the start script and every program it started) stops the
// device and is said as Ctrl-C, not as the end of the program the signal ended first; so is a
// SIGTERM to them all. A script that a script started in the background starts with SIGINT
// ignored, and can't trap it unless it restores it: the device's programs still end on it.
TEST_F(DeviceScripts, CtrlCOrSigtermToTheGroupStopsTheDeviceAndIsSaidAsSuch) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  const struct {
    const char* how;
    int signal;
    bool sigintIgnored;
    const char* said;
  } cases[] = {
      {"Ctrl-C in the terminal", SIGINT, false, "device: Ctrl-C; stopping the device"},
      {"SIGINT to a device started in the background", SIGINT, true, "device: Ctrl-C; stopping the device"},
      {"SIGTERM to the group", SIGTERM, false, "device: SIGTERM; stopping the device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::ofstream(Log(), std::ios::trunc).close();
    StartDevice(true, c.sigintIgnored);
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(-script_, c.signal), 0);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(script_, &status, WNOHANG) == script_; }, 60s)) << ReadFile(Log());
    script_ = 0;
    client_ = std::make_unique<screen::ControlClient>();
    const std::string log = ReadFile(Log());
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    EXPECT_EQ(log.find("ended (status"), std::string::npos) << log;
    EXPECT_EQ(log.find("was killed"), std::string::npos) << log;
    EXPECT_NE(log.find("device stopped"), std::string::npos) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(DevicePids().empty()) << log;
  }
}

TEST_F(DeviceScripts, StagingStopsTheDevicesProgramsFirstAndNeverWritesIntoAFileInUse) {
  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  // A library of an earlier staging, mapped as a program that loaded it has it mapped.
  const fs::path library = device_.Root() / "Windows/Ambrel.dll";
  const std::string earlier = "an earlier build's library";
  fs::remove(library);
  std::ofstream(library, std::ios::binary) << earlier;
  const int fd = open(library.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat before {};
  fstat(fd, &before);
  void* mapped = mmap(nullptr, earlier.size(), PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  // A program of the device running from the staged files.
  const fs::path controlPanel = device_.Root() / "Windows/ctlpnl.exe";
  pid_t program = 0;
  char* argv[] = {const_cast<char*>(controlPanel.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&program, controlPanel.c_str(), nullptr, nullptr, argv, environ), 0);
  ASSERT_TRUE(WaitFor([] { return FindWindowW(u"QorControlPanel", nullptr) != nullptr; }));

  ASSERT_EQ(Stage(), 0) << ReadFile(Log());
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, WNOHANG), program) << "the running program was left running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it was not ended in order: status " << status;
  EXPECT_NE(ReadFile(Log()).find("ctlpnl.exe(" + std::to_string(program) + ")"), std::string::npos) << ReadFile(Log());

  EXPECT_EQ(std::string(static_cast<const char*>(mapped), earlier.size()), earlier)
      << "staging wrote into the file a program has mapped";
  struct stat after {};
  ASSERT_EQ(stat(library.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(library), ReadFile(BuildOutput("Ambrel.dll")));
  munmap(mapped, earlier.size());
  close(fd);
  // No passing names left beside the files.
  for (const auto& entry : fs::recursive_directory_iterator(device_.Root()))
    EXPECT_EQ(entry.path().filename().string().find(".staging."), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace qor::test
