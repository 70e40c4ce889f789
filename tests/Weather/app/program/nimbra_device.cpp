#include "nimbra_device.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "foreca_reply_bytes.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/registry.h>
#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace qor::test {
namespace {

namespace fs = std::filesystem;

const char16_t kWindowClass[] = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";
const char16_t kServiceSettings[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings";
const char16_t kForecasts[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts";

// Five days from the frozen clock's 1 June 2026, four periods a day, the weather changing from
// day to day: clear, partly cloudy, light rain, light snow, thunderstorm.
std::string FiveDayReply() {
  std::vector<foreca_test::Record> records;
  const int groups[5][2] = {{0, 9}, {1, 9}, {1, 5}, {1, 6}, {1, 8}};  // intensity, group
  for (int day = 0; day < 5; ++day) {
    for (int hour : {3, 9, 15, 21}) {
      foreca_test::Record r;
      r.day = 1 + day, r.month = 6, r.year = 2026, r.hour = hour;
      r.intensity = groups[day][0], r.group = groups[day][1];
      r.temperatureHigh = 18 + day + (hour == 15 ? 6 : hour == 9 ? 3 : 0);
      r.temperatureLow = 9 + day + (hour == 15 ? 4 : 0);
      r.humidityHigh = 70 + day, r.humidityLow = 55;
      r.windHigh = 5 + day, r.windLow = 2, r.octant = day % 8;
      r.pressureHigh = 762 - day, r.pressureLow = 757 - day;  // the provider's unit is mmHg
      records.push_back(r);
    }
  }
  return foreca_test::Reply(records);
}

void WriteMultiString(LPCWSTR keyPath, LPCWSTR name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::u16string value = text;
  value += u'\0';
  value += u'\0';
  RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                 static_cast<DWORD>(value.size() * sizeof(char16_t)));
  RegCloseKey(key);
}

bool ForecastStored(DWORD request) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kForecasts, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const std::string number = std::to_string(request);
  const std::u16string name(number.begin(), number.end());
  DWORD size = 0;
  const bool found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

}  // namespace

void NimbraDevice::TearDown() {
  ScreenSession::TearDown();
  service_.reset();
  server_.reset();
}

void NimbraDevice::UseScreen(int width, int height, int dpi) { ASSERT_TRUE(SetScreen(width, height, dpi)); }

bool NimbraDevice::StartDevice() {
  server_ = std::make_unique<TestHttpServer>();
  const std::string reply = FiveDayReply();
  server_->Routes().Get("/mirror/weather/foreca_index.php", [reply](const httplib::Request&, httplib::Response& response) {
    response.set_content(reply, "application/octet-stream");
  });
  if (!server_->Start()) return false;
  const std::string mirror = "127.0.0.1:" + std::to_string(server_->Port()) + "/mirror";
  WriteMultiString(kServiceSettings, u"ForecaServers", std::u16string(mirror.begin(), mirror.end()));

  service_ = std::make_unique<CDeviceSession>(device_);
  if (!service_->Start() || !StartScreen()) return false;
  const fs::path folder = device_.HostPath("\\Program Files\\Qor Weather");
  fs::create_directories(folder / "skins/default");
  fs::copy_file(BuildOutput("Nimbra.exe"), folder / "Nimbra.exe");
  fs::copy_file(BuildOutput("Nimbra.txt"), folder / "Nimbra.txt");
  for (const auto& entry : fs::directory_iterator(BuildOutput("skins/default")))
    fs::copy_file(entry.path(), folder / "skins/default" / entry.path().filename());
  fs::create_directories(folder / "data");
  fs::copy_file(BuildOutput("data/Weather.db"), folder / "data/Weather.db");
  program_ = (folder / "Nimbra.exe").string();
  return true;
}

bool NimbraDevice::FollowCity(DWORD id, LPCWSTR name, LPCWSTR country, LONG latitude, LONG longitude) {
  if (GetWeatherGlobals().Load() != S_OK) return false;
  GetFavoritesList().Load();  // this test's device: the list of an earlier test goes
  auto* city = new CFavoriteCity;
  city->id = id;
  city->Name = name;
  city->ShortCountry = country;
  city->Latitude = latitude;
  city->Longitude = longitude;
  if (!SetDefaultSource(city) || !city->SendRequests()) {
    delete city;
    return false;
  }
  GetFavoritesList().Add(city);
  city->UpdateWeather(FALSE);
  const DWORD request = city->FindSource(0) ? city->FindSource(0)->RequestID : 0;
  const bool stored = WaitUntil([&] { return ForecastStored(request); });
  GetWeatherGlobals().Unload();
  return stored;
}

pid_t NimbraDevice::StartNimbra(const std::string& commandLine) {
  std::vector<char*> argv{program_.data()};
  std::string line = commandLine;
  if (!line.empty()) argv.push_back(line.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  children_.push_back(pid);
  return pid;
}

HWND NimbraDevice::StartOnBerlin(pid_t* nimbra, const std::string& commandLine) {
  if (!StartDevice() || !FollowCity(2950159, u"Berlin", u"DE", 52 * 60 + 31, 13 * 60 + 24)) return nullptr;
  *nimbra = StartNimbra(commandLine);
  return *nimbra ? WaitForWindow() : nullptr;
}

int NimbraDevice::WaitExit(pid_t pid) {
  int status = 0;
  if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s)) {
    if (WIFSIGNALED(status)) ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

HWND NimbraDevice::WaitForWindow() {
  // The window is there from its creation on, while its page is still being made, and is shown
  // and brought to the front only then: until it is, keys and taps reach no window of the
  // program, and a screen quiet meanwhile is no sign that the page is up (a loaded machine can
  // take longer than any quiet time to make it). The front may be a window the program opened
  // over its own at once (a dialog a command line asks for).
  HWND window = nullptr;
  const bool ready = WaitUntil(
      [&] {
        window = FindWindowW(kWindowClass, nullptr);
        if (!window || !IsWindowVisible(window)) return false;
        DWORD program = 0, front = 0;
        GetWindowThreadProcessId(window, &program);
        const HWND foreground = GetForegroundWindow();
        return foreground && GetWindowThreadProcessId(foreground, &front) && front == program;
      },
      30s);
  return ready ? window : nullptr;
}

Picture NimbraDevice::Shot(const std::string& name, uint64_t expected) {
  Picture picture;
  std::vector<uint8_t> png;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    picture = Picture();
    // A screen that never settles (the globe turns on) is taken as it is once the wait is over:
    // what the caller then checks says whether it was what it should be.
    std::string busy;
    client_.Call("idle 300 10000", &busy);
    if (!Call("screen", nullptr, &png)) break;
    EXPECT_TRUE(DecodePng(png, &picture));
  } while (expected != 0 && picture.Hash() != expected && std::chrono::steady_clock::now() < deadline);
  // Every run keeps what it saw in the tests' picture folder, for people to look at.
  if (!png.empty()) Keep(png, name + ".png");
  return picture;
}

}  // namespace qor::test
