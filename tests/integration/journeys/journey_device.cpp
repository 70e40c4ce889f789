/*
 * Stages a device and starts its programs for journey tests, then reads and writes what those
 * programs store. StartStaged runs the staging script, starts each helper process and waits for
 * the registry value or window that shows it is up, so the steps only work in that order. Spawned
 * pids are kept in children_ so that TearDown can end any other window owners without ending them
 * twice. The registry helpers return a default or an empty result when a key or value is missing.
 * Look and LookWhen save each screenshot they take.
 */
#include "journey_device.h"

#include "test_paths.h"
#include "wait_until.h"

#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

extern char** environ;

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Names other programs and stored files rely on, written out here as they stand.
constexpr char16_t kWeatherServiceClass[] = u"QORSHAREDWEATHERSERVICE{7F2F1147-BBC9-41f7-AEE5-35A18097FCAB}";
constexpr char16_t kNimbraClass[] = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";
constexpr char16_t kProgramKey[] = u"Software\\Qor Software House\\QOR Weather";
constexpr char16_t kSettingsKey[] = u"Software\\Qor Software House\\QOR Weather\\Settings";
constexpr char16_t kCitiesKey[] = u"Software\\Qor Software House\\QOR Weather\\Cities";
constexpr char16_t kRequestsKey[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Requests";
constexpr char16_t kForecastsKey[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts";

// Runs argv[0] as given: posix_spawn does not search PATH, so it must be a path. Returns 0 when
// the spawn fails, so callers can test the pid as a bool.
pid_t SpawnWith(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

// Returns the exit code. If the process has not ended within `ms` it is killed and reaped, and -1
// is returned. A process ended by a signal also gives -1, so only 0 means success.
int WaitFor(pid_t pid, int ms) {
  int status = 0;
  if (!qor::test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(ms))) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Widens byte by byte, so it is only right for ASCII text such as the decimal numbers it is given
// here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool ReadText(HKEY root, LPCWSTR path, LPCWSTR name, std::u16string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR buffer[512] = {};
  // One WCHAR is kept out of the size so that the zeroed buffer always ends in a terminator, even
  // when the stored string fills the rest.
  DWORD size = sizeof(buffer) - sizeof(WCHAR), type = 0;
  const bool read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (read) *text = buffer;
  return read;
}

DWORD ReadDword(HKEY root, const std::u16string& path, LPCWSTR name, DWORD missing) {
  HKEY key = nullptr;
  DWORD value = missing, size = sizeof(value), type = 0;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return missing;
  // A value that is missing or cannot be read gives `missing`, the same result as a key that is
  // missing.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) value = missing;
  RegCloseKey(key);
  return value;
}

void DeleteValue(LPCWSTR path, LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

// Request 0 means "no request" (see FavouriteRequest), so it is never looked up. The query passes
// no data buffer, so it only tests whether the value named by the decimal id exists.
bool ForecastStored(DWORD request) {
  HKEY key = nullptr;
  if (request == 0 || RegOpenKeyExW(HKEY_LOCAL_MACHINE, kForecastsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  const bool found = RegQueryValueExW(key, Wide(std::to_string(request)).c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// Callback for EnumWindows. It gathers the pid behind every top-level window into the set passed
// in `out`, and returns TRUE so that enumeration goes on over all windows.
BOOL CALLBACK CollectOwner(HWND window, LPARAM out) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  reinterpret_cast<std::set<pid_t>*>(out)->insert(static_cast<pid_t>(pid));
  return TRUE;
}

}  // namespace

// Polls `done` every 20 ms until it holds or `ms` runs out.
bool JourneyDevice::WaitUntil(const std::function<bool()>& done, int ms) {
  return qor::test::WaitUntil(done, std::chrono::milliseconds(ms), std::chrono::milliseconds(20));
}

bool JourneyDevice::StartStaged(const JourneyOptions& options) {
  // The screen size is recorded before anything starts, because later layout lookups use width_,
  // height_ and dpi_.
  UseScreen(options.width, options.height, options.dpi);
  width_ = options.width, height_ = options.height, dpi_ = options.dpi;
  const fs::path root = device_.Root();
  // Staged by the script `make run` uses, from this build's outputs.
  const int staged = WaitFor(SpawnWith({"/bin/sh", (SourceRoot() / "tools/stage-device.sh").string(),
                                        BuildOutput().parent_path().string(), root.string()}),
                             120000);
  // The staging script gets 120 s. A timeout gives -1 from WaitFor and fails here like any nonzero
  // exit.
  if (staged != 0) {
    ADD_FAILURE() << "stage-device.sh ended with " << staged;
    return false;
  }
  // An empty list keeps the Setup.xml that staging wrote. Otherwise each entry is split as
  // "CC:Name": for example "DE:Berlin" gives country "DE" and city "Berlin", since the name starts
  // after the colon at index 2.
  if (!options.setupCities.empty()) {
    std::ofstream setup(device_.HostPath("\\Program Files\\Qor Weather\\Setup.xml"), std::ios::trunc);
    setup << "<?xml version=\"1.0\"?>\n<setup><cities>";
    for (const std::string& city : options.setupCities)
      setup << "<city country=\"" << city.substr(0, 2) << "\" city=\"" << city.substr(3) << "\"/>";
    setup << "</cities></setup>\n";
  }
  if (!database_.OpenFile(u"\\Program Files\\Qor Weather\\data\\Weather.db")) {
    ADD_FAILURE() << "the staged city database does not open";
    return false;
  }

  auto start = [&](const std::vector<std::string>& arguments) {
    const pid_t pid = SpawnWith(arguments);
    if (pid) children_.push_back(pid);
    return pid;
  };
  // Each helper counts as up only once its sign appears (here the service's window class), not
  // merely once it has been spawned.
  if (!start({BuildOutput("servicehost").string()}) ||
      !WaitUntil([] { return FindWindowW(kWeatherServiceClass, nullptr) != nullptr; })) {
    ADD_FAILURE() << "the service host did not make the service's window";
    return false;
  }
  if (!StartScreen()) return false;
  // The shell counts as ready only when TodayItem finds a live window handle in the registry.
  if (!start({(root / "Windows/shell32.exe").string()}) || !WaitUntil([this] { return TodayItem() != nullptr; })) {
    ADD_FAILURE() << "the shell did not show the Today item";
    return false;
  }
  observationLog_ = (root / "observations.log").string();
  std::u16string text;
  // The value is deleted first so that the wait below only sees what the newly started server
  // writes, not a value left from before.
  DeleteValue(kProgramKey, u"Weather Server");
  if (!start({BuildOutput("localforecast").string(), "--observation-age", std::to_string(options.observationAge), "--log",
              observationLog_}) ||
      !WaitUntil([&] { return ReadText(HKEY_LOCAL_MACHINE, kProgramKey, u"Weather Server", &text); })) {
    ADD_FAILURE() << "the local forecast server did not point the device at itself";
    return false;
  }
  // The provider plug-ins ask the same local server (which knows none of their questions)
  // instead of their outside services.
  for (LPCWSTR host : {u"NdfdHost", u"MeteonovaHost"}) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather\\Providers", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      continue;
    RegSetValueExW(key, host, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  // Cleared first for the same reason as the Weather Server value above.
  DeleteValue(kProgramKey, u"Image Server");
  if (!start({BuildOutput("weatherlayerserver").string(), "--device"}) ||
      !WaitUntil([&] { return ReadText(HKEY_LOCAL_MACHINE, kProgramKey, u"Image Server", &text); })) {
    ADD_FAILURE() << "the local layer server did not point the device at itself";
    return false;
  }
  program_ = (device_.HostPath("\\Program Files\\Qor Weather") / "Nimbra.exe").string();
  // Configure must exit with 0 within 60 s. It runs after both local servers are registered, so it
  // finds their addresses.
  const int configured = WaitFor(SpawnWith({program_, "Configure"}), 60000);
  if (configured != 0) {
    ADD_FAILURE() << "Nimbra.exe Configure ended with " << configured;
    return false;
  }
  // The set-up step followed the cities of Setup.xml; their forecasts come from the local server.
  const std::vector<DWORD> cities = StoredFavourites();
  if (cities.empty()) {
    ADD_FAILURE() << "the set-up step followed no city";
    return false;
  }
  // Each favourite gets 30 s for the service to store a forecast under the request id recorded for
  // it.
  for (DWORD city : cities)
    if (!WaitUntil([city] { return ForecastStored(FavouriteRequest(city)); }, 30000)) {
      ADD_FAILURE() << "no forecast stored for city " << city;
      return false;
    }
  if (options.startNimbra && !StartProgram()) return false;
  return true;
}

HWND JourneyDevice::StartProgram(const std::string& commandLine) {
  nimbra_ = StartNimbra(commandLine);
  if (!nimbra_) return nullptr;
  HWND window = nullptr;
  // The window is only ready when it is both found by class and visible. The assignment inside the
  // lambda keeps the handle that met both tests.
  if (!WaitUntil([&] { return (window = ProgramWindow()) != nullptr && IsWindowVisible(window); }, 30000)) {
    ADD_FAILURE() << "the weather program's window did not show";
    return nullptr;
  }
  // This is the same idle call that LookWhen makes before each screenshot. Its result is not
  // checked here.
  Call("idle 300 10000");
  return window;
}

HWND JourneyDevice::ProgramWindow() const { return FindWindowW(kNimbraClass, nullptr); }

// The shell stores its window handle as a DWORD. A zero value, a failed read or a handle that is
// no longer a window all give null.
HWND JourneyDevice::TodayItem() const {
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof(value), type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qor Software House\\Shared\\Weather", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return nullptr;
  const LONG read = RegQueryValueExW(key, u"WTodayHWND", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
  return read == ERROR_SUCCESS && value && IsWindow(window) ? window : nullptr;
}

void JourneyDevice::TearDown() {
  // The weather program is closed as its window is closed (the globe's threads and a loaded
  // machine make its end on SIGTERM slower than the shared limit).
  if (const HWND window = ProgramWindow(); window && nimbra_ > 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    int status = 0;
    WaitUntil([&] { return waitpid(nimbra_, &status, WNOHANG) == nimbra_; }, 20000);
  }
  // Programs the device started on its own (the receiver, a program the Today item launched)
  // end with the ones the test started.
  std::set<pid_t> owners;
  // Any other process that owns a top-level window gets SIGTERM. This skips the test itself, pid 0
  // (an owner that could not be read) and the helpers in children_.
  EnumWindows(CollectOwner, reinterpret_cast<LPARAM>(&owners));
  owners.erase(getpid());
  owners.erase(0);
  for (pid_t pid : children_) owners.erase(pid);
  for (pid_t pid : owners) kill(pid, SIGTERM);
  // The base teardown runs after the window owners get SIGTERM. Processes still running after the
  // 15 s given to EndProcesses are each recorded as a failure.
  AddCityScreen::TearDown();
  // Whatever still runs on the device (a window's owner, or a program with no window yet) must
  // end on SIGTERM like the rest; one left running would hold the test's output open.
  for (pid_t pid : device_.EndProcesses(15000)) ADD_FAILURE() << "process " << pid << " of the device did not end on SIGTERM";
}

HWND JourneyDevice::Front() { return GetForegroundWindow(); }

std::u16string JourneyDevice::TitleOf(HWND window) {
  WCHAR text[256] = {};
  // A null window gives an empty string. Longer titles are cut to 255 characters.
  if (window) GetWindowTextW(window, text, 256);
  return text;
}

std::vector<DWORD> JourneyDevice::StoredFavourites() {
  std::vector<DWORD> ids;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kCitiesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return ids;
  BYTE order[64] = {};
  DWORD size = sizeof(order), type = 0;
  // "Order" is a packed array of 4-byte ids. At most 64 bytes are read (16 ids), and a trailing
  // partial id is dropped: for example, 10 bytes give 2 ids.
  if (RegQueryValueExW(key, u"Order", nullptr, &type, order, &size) == ERROR_SUCCESS)
    for (DWORD at = 0; at + 4 <= size; at += 4) {
      DWORD id = 0;
      std::memcpy(&id, order + at, 4);
      ids.push_back(id);
    }
  RegCloseKey(key);
  return ids;
}

std::vector<std::pair<DWORD, std::u16string>> JourneyDevice::StoredRequests() {
  std::vector<std::pair<DWORD, std::u16string>> requests;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRequestsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return requests;
  // The loop ends at the first enumeration error, which includes running out of subkeys.
  for (DWORD i = 0;; ++i) {
    WCHAR name[64] = {};
    DWORD length = 64;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string path = std::u16string(kRequestsKey) + u"\\" + name;
    std::u16string code;
    ReadText(HKEY_LOCAL_MACHINE, path.c_str(), u"code", &code);
    const DWORD source = ReadDword(HKEY_LOCAL_MACHINE, path, u"source", 0);
    // Subkey names are decimal request ids. A name that is not a number parses to 0. A missing
    // "code" leaves the part after the colon empty: source 2 with no code gives "2:".
    std::string number(name, name + std::char_traits<char16_t>::length(name));
    requests.emplace_back(static_cast<DWORD>(std::strtoul(number.c_str(), nullptr, 10)),
                          Wide(std::to_string(source)) + u":" + code);
  }
  RegCloseKey(key);
  return requests;
}

// Reads ChosenSource (0 if missing), then RequestID under Sources\<that source>. For example, city
// 12 with ChosenSource 3 reads Cities\12\Sources\3. Either value missing gives 0.
DWORD JourneyDevice::FavouriteRequest(DWORD cityId) {
  const std::u16string city = std::u16string(kCitiesKey) + u"\\" + Wide(std::to_string(cityId));
  const DWORD source = ReadDword(HKEY_CURRENT_USER, city, u"ChosenSource", 0);
  return ReadDword(HKEY_CURRENT_USER, city + u"\\Sources\\" + Wide(std::to_string(source)), u"RequestID", 0);
}

bool JourneyDevice::HasForecast(DWORD cityId) { return ForecastStored(FavouriteRequest(cityId)); }

DWORD JourneyDevice::Setting(LPCWSTR name, DWORD missing) { return ReadDword(HKEY_CURRENT_USER, kSettingsKey, name, missing); }

void JourneyDevice::WriteSetting(LPCWSTR name, DWORD value) {
  HKEY key = nullptr;
  // A failure to create the key makes the test fail fatally, but only inside this function, which
  // then returns without writing.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

void JourneyDevice::WriteText(LPCWSTR name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size in bytes includes the terminating null.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

std::vector<std::string> JourneyDevice::ObservationRequests() const {
  std::vector<std::string> lines;
  // The log is read again on every call. A missing file gives an empty list.
  std::ifstream in(observationLog_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Picture JourneyDevice::Look(const std::string& name) {
  return LookWhen(name, [](const Picture&) { return true; });
}

Picture JourneyDevice::LookWhen(const std::string& name, const std::function<bool(const Picture&)>& ready) {
  std::vector<uint8_t> png;
  Picture shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    shot = Picture();
    // Each attempt waits for an idle screen before taking the shot. If any step fails, the loop
    // stops with an empty Picture. The last PNG is saved whether or not `ready` ever held.
    if (!Call("idle 300 10000") || !Call("screen", nullptr, &png) || !DecodePng(png, &shot)) break;
  } while (!ready(shot) && std::chrono::steady_clock::now() < deadline);
  Keep(png, "journey_" + name + ".png");
  return shot;
}

int CountColour(const Picture& picture, const RECT& rect, COLORREF colour, int tolerance) {
  int count = 0;
  // The rectangle is clamped to the picture, so parts outside it count nothing.
  for (int y = std::max<int>(0, rect.top); y < std::min<int>(picture.height, rect.bottom); ++y)
    for (int x = std::max<int>(0, rect.left); x < std::min<int>(picture.width, rect.right); ++x) {
      const COLORREF c = picture.At(x, y);
      count += std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
               std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
               std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance;
    }
  return count;
}

bool IsFlat(const Picture& picture, const RECT& rect) {
  // An empty or inverted rectangle is never flat. Otherwise every pixel must equal the top-left
  // one exactly (tolerance 0), so the count must match the full area of the rectangle.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const COLORREF first = picture.At(rect.left, rect.top);
  return CountColour(picture, rect, first, 0) == (rect.right - rect.left) * (rect.bottom - rect.top);
}

}  // namespace qor::test
