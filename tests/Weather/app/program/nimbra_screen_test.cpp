// Nimbra.exe on a running device: the service host, the screen program (headless) and the
// weather program with one followed city. The Weather page is drawn with the city's name, and a
// later start hands over its command line and ends with 2.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "device_session.h"
#include "screen_session.h"
#include "test_paths.h"

#include <win/window.h>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// The Weather page of Berlin at 9:41 on a 480 x 640 device.
const uint64_t kWeatherPageHash = 12211765827889590678ull;

const char16_t kWindowClass[] = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";

class NimbraScreenTest : public ScreenSession {
 protected:
  // The program folder as make run stages it: the program, its skin and layouts.
  void StageProgram() {
    const fs::path folder = device_.HostPath("\\Program Files\\Qor Weather");
    fs::create_directories(folder / "skins/default");
    fs::copy_file(BuildOutput("Nimbra.exe"), folder / "Nimbra.exe");
    for (const char* name : {"layouts.dat", "Weather.dat"})
      fs::copy_file(BuildOutput("skins/default") / name, folder / "skins/default" / name);
    fs::create_directories(folder / "data");
    fs::copy_file(BuildOutput("data/Weather.db"), folder / "data/Weather.db");
    program_ = (folder / "Nimbra.exe").string();
  }

  void FollowCity(DWORD id, LPCWSTR name, LPCWSTR country) {
    ASSERT_EQ(GetWeatherGlobals().Load(), S_OK);
    auto* city = new CFavoriteCity;
    city->id = id;
    city->Name = name;
    city->ShortCountry = country;
    ASSERT_TRUE(SetDefaultSource(city));
    ASSERT_TRUE(city->SendRequests());
    GetFavoritesList().Add(city);
  }

  pid_t StartNimbra(const std::string& commandLine) {
    std::vector<char*> argv{program_.data()};
    std::string line = commandLine;
    if (!line.empty()) argv.push_back(line.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
  }

  static int WaitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFSIGNALED(status)) ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }

  static HWND WaitForWindow() {
    for (int i = 0; i < 3000; ++i) {
      if (HWND hwnd = FindWindowW(kWindowClass, nullptr)) return hwnd;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  std::string program_;
};

TEST_F(NimbraScreenTest, ShowsTheFollowedCityAndTakesALaterStartsLine) {
  CDeviceSession service(device_);
  ASSERT_TRUE(service.Start());
  ASSERT_TRUE(StartScreen());
  StageProgram();
  FollowCity(2950159, u"Berlin", u"DE");
  GetWeatherGlobals().Unload();

  const pid_t first = StartNimbra("");
  ASSERT_NE(first, 0);
  children_.push_back(first);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);

  // The page's separator runs under the city's name (the device screen is 480 x 640, the layout's
  // 240-pixel units doubled), below the task bar.
  std::vector<uint8_t> png;
  Picture page = ScreenWhen(240, 108, RGB(0xF0, 0xF0, 0xF0), &png);
  ASSERT_GT(page.width, 0);
  if (const char* keep = std::getenv("NIMBRA_SCREENSHOT"))
    std::ofstream(keep, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  ASSERT_EQ(page.width, 480);
  ASSERT_EQ(page.height, 640);
  // The city's name is written in white at the left of the head, nothing at its right.
  auto whiteIn = [&](int left, int right) {
    int white = 0;
    for (int y = 60; y < 100; ++y)
      for (int x = left; x < right; ++x) white += page.At(x, y) == RGB(0xFF, 0xFF, 0xFF);
    return white;
  };
  EXPECT_GT(whiteIn(8, 110), 100);
  EXPECT_EQ(whiteIn(120, 480), 0);
  EXPECT_EQ(page.Hash(), kWeatherPageHash) << "the Weather page changed: look at it (NIMBRA_SCREENSHOT=<file>)";

  const pid_t second = StartNimbra("Select 2950159 -1");
  ASSERT_NE(second, 0);
  EXPECT_EQ(WaitExit(second), 2);
  EXPECT_TRUE(IsWindow(window));  // the running program took the line and goes on

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(first), 0);
  children_.erase(std::find(children_.begin(), children_.end(), first));
}

}  // namespace
}  // namespace qor::test
