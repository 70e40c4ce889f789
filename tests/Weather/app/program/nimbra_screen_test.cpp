// Nimbra.exe on a running device: the service host fetches a followed city's forecast from a
// local mirror, the program shows it on the Weather page in the screen program (pinned by
// screenshots on a 480 x 640 and a 240 x 320 device), also with the forecast's server or the
// service host gone or not answering, and a later start hands over its command line and ends
// with 2.
#include "nimbra_device.h"

#include "registry/mutex_lock.h"
#include "wait_until.h"
#include "servicestore/store_keys.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace qor::test {
namespace {

// The Weather page of Berlin on 1 June 2026 at 9:41 with the five-day forecast.
const uint64_t kWeatherPage480 = 4554358461772709203ull;
const uint64_t kWeatherPage240 = 4495658270078390141ull;

struct PageCase {
  int width, height, dpi;
  uint64_t hash;
  const char* name;
};

class NimbraPageTest : public NimbraDevice, public ::testing::WithParamInterface<PageCase> {};

// Counts the pixels of a colour family in a box.
int CountIn(const Picture& page, int left, int top, int right, int bottom, bool (*matches)(COLORREF)) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += matches(page.At(x, y));
  return count;
}

bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
bool IsSunYellow(COLORREF c) { return GetRValue(c) > 220 && GetGValue(c) > 170 && GetBValue(c) < 90; }

TEST_P(NimbraPageTest, ShowsTheFollowedCitysForecast) {
  const PageCase& page = GetParam();
  UseScreen(page.width, page.height, page.dpi);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));

  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Picture shot = Shot(std::string("weather_page_") + page.name, page.hash);
  ASSERT_EQ(shot.width, page.width);
  ASSERT_EQ(shot.height, page.height);

  // Scale from the 240-pixel design to this screen; the task bar sits above the page.
  const auto s = [&](int v) { return v * page.dpi / 96; };
  const int top = s(26);
  // The header's sun (1 June is clear) at the left, its texts white at the right.
  EXPECT_GT(CountIn(shot, s(4), top + s(6), s(80), top + s(82), IsSunYellow), s(20) * s(20));
  EXPECT_GT(CountIn(shot, s(84), top + s(4), s(234), top + s(64), IsWhite), s(100));
  // Four following days, each with its weekday at the left and temperatures at the right.
  for (int day = 0; day < 4; ++day) {
    const int rowTop = top + s(96) + day * s(38);
    EXPECT_GT(CountIn(shot, s(48), rowTop, s(124), rowTop + s(38), IsWhite), s(15)) << "day " << day + 1;
    EXPECT_GT(CountIn(shot, s(180), rowTop, s(234), rowTop + s(38), IsWhite), s(15)) << "day " << day + 1;
  }
  EXPECT_EQ(shot.Hash(), page.hash) << "the Weather page changed: look at it (pictures/weather_page_" << page.name << ".png)";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, NimbraPageTest,
                         ::testing::Values(PageCase{480, 640, 192, kWeatherPage480, "480x640"},
                                           PageCase{240, 320, 96, kWeatherPage240, "240x320"}),
                         [](const auto& info) { return std::string(info.param.name == std::string("480x640") ? "Vga" : "Qvga"); });

using NimbraOfflineTest = NimbraDevice;

// With the forecast's server gone, a start still shows the forecast the service stored.
TEST_F(NimbraOfflineTest, ShowsTheStoredForecastWithoutItsServer) {
  UseScreen(480, 640, 192);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  server_.reset();
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Shot("weather_page_offline", kWeatherPage480).Hash(), kWeatherPage480);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// A service host that does not answer (stopped by SIGSTOP), or is gone (ended, or killed and
// its windows left behind): the program's start does not wait for it, shows the forecast the
// service stored, and the program ends when closed.
struct HostCase {
  const char* name;
  int signal;  // sent to the host; SIGTERM through its session's own stop
};

class NimbraServiceHostTest : public NimbraDevice, public ::testing::WithParamInterface<HostCase> {};

TEST_P(NimbraServiceHostTest, TheStartAndTheEndDoNotWaitForTheServiceHost) {
  UseScreen(480, 640, 192);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  const pid_t host = service_->HostProcess();
  ASSERT_GT(host, 0);
  {
    // Not stopped in the middle of its own work: the named locks a client takes while it reads
    // what the service stored are held here while the signal goes.
    std::vector<std::unique_ptr<CMutexLock>> locks;
    for (LPCWSTR name : {qor::ambrel::kSourcesMutex, qor::ambrel::kClientsMutex, qor::ambrel::kRequestsMutex,
                         qor::ambrel::kWeatherMutex})
      locks.push_back(std::make_unique<CMutexLock>(name));
    if (GetParam().signal == SIGTERM)
      ASSERT_EQ(service_->StopHost(), 0);
    else
      ASSERT_EQ(kill(host, GetParam().signal), 0);
  }
  struct Resume {
    pid_t host;
    ~Resume() { kill(host, SIGCONT); }
  } resume{host};

  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr) << "the start waited for the service host";
  EXPECT_EQ(Shot(std::string("weather_page_host_") + GetParam().name, kWeatherPage480).Hash(), kWeatherPage480);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, NimbraServiceHostTest,
                         ::testing::Values(HostCase{"stopped", SIGSTOP}, HostCase{"ended", SIGTERM},
                                           HostCase{"killed", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

using NimbraInstanceTest = NimbraDevice;

TEST_F(NimbraInstanceTest, ALaterStartHandsOverItsLineAndEndsWith2) {
  pid_t first = 0;
  const HWND window = StartOnBerlin(&first);
  ASSERT_NE(window, nullptr);

  const pid_t second = StartNimbra("Select 2950159 -1");
  ASSERT_NE(second, 0);
  EXPECT_EQ(WaitExit(second), 2);
  EXPECT_TRUE(IsWindow(window));  // the running program took the line and goes on

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(first), 0);
}

// Started by the panel plug-in, the program is a panel from its first frame: named in the task
// bar, with the "ok" that closes the panel.
TEST_F(NimbraInstanceTest, AStartAsAPanelIsNamedInTheTaskBarWithItsOk) {
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra, "DozePanel");
  ASSERT_NE(window, nullptr);
  WCHAR caption[32] = {};
  GetWindowTextW(window, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"QOR Weather");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// A loaded machine can keep the program off the processor between making its window and
// showing it. The window the tests wait for is one that takes a key at once: shown, its program
// in front.
TEST_F(NimbraInstanceTest, TheWindowWaitedForTakesKeysThoughTheProgramStallsBeforeShowingIt) {
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  // From the moment its window exists the program is held for half a second, as a busy machine
  // holds it: this stands for the load, nothing waits on it.
  std::thread stall([nimbra] {
    const auto made = [] { return FindWindowW(u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}", nullptr) != nullptr; };
    if (!WaitUntil(made, 30s, 1ms)) return;
    kill(nimbra, SIGSTOP);
    std::this_thread::sleep_for(500ms);
    kill(nimbra, SIGCONT);
  });
  const HWND window = WaitForWindow();
  const bool taken = window && Call("key down");
  stall.join();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(taken) << "the key reached no window";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
