/*
 * Builds and drives a simulated device for Today item tests. A local HTTP server serves a
 * generated six-day forecast. Registry values and copied files install the item, its skins and the
 * launch probes, and a followed city makes the weather service fetch that forecast. The shell is
 * then started and polled until the item's window appears. Helpers sample the item's pixels from
 * the composed screen, move the pen and press keys through `Call`, and read the probes' launch
 * log. `StartWithBerlin` shows the required order: `UseScreen`, `InstallItem`, `FollowCity`, then
 * the screen and shell; `dpi_` set in `UseScreen` scales the menu geometry.
 */
#include "today_device.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "foreca_reply_bytes.h"
#include "servicestore/store_keys.h"
#include "test_paths.h"

#include <win/system_info.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Opens the key or creates it if absent, writes one value of raw bytes, then closes the handle.
void WriteValue(HKEY root, const std::u16string& key, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

void WriteText(HKEY root, const std::u16string& key, LPCWSTR name, const std::u16string& text) {
  // The size is in bytes and counts the terminating null; each char16_t takes two bytes, so "ab"
  // gives (2 + 1) * 2 = 6.
  WriteValue(root, key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

void WriteDword(HKEY root, const std::u16string& key, LPCWSTR name, DWORD value) {
  WriteValue(root, key, name, REG_DWORD, &value, sizeof(value));
}

// `SetViewsOptions` writes its value under this current-user key and `ReadSetting` reads from it.
constexpr char16_t kSettings[] = u"Software\\Qor Software House\\QOR Weather\\Settings";

// Six days from 1 June 2026: a night and an afternoon record each, the weather changing daily.
std::string Forecast() {
  // Twelve records, night then afternoon for each day: day 0 gives 8..11 at 3:00 and 17..21 at
  // 15:00, and day 5 gives 13..16 and 22..26.
  std::vector<foreca_test::Record> records;
  // Clear, partly cloudy, cloudy, light rain, sun with thunderstorms, light snow.
  const int groups[] = {9, 9, 10, 5, 8, 6}, intensities[] = {0, 1, 2, 1, 0, 1};
  for (int day = 0; day < 6; ++day) {
    foreca_test::Record night, afternoon;
    night.day = afternoon.day = 1 + day;
    night.month = afternoon.month = 6;
    night.year = afternoon.year = 2026;
    night.hour = 3;
    afternoon.hour = 15;
    night.group = afternoon.group = groups[day];
    night.intensity = afternoon.intensity = intensities[day];
    night.temperatureLow = 8 + day;
    night.temperatureHigh = 11 + day;
    afternoon.temperatureLow = 17 + day;
    afternoon.temperatureHigh = 21 + day;
    records.push_back(night);
    records.push_back(afternoon);
  }
  return foreca_test::Reply(records);
}

}  // namespace

// Scans row by row and stops at the first match; a picture of zero width or height yields false.
bool HasColour(const Picture& picture, COLORREF colour) {
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == colour) return true;
  return false;
}

Picture Crop(const Picture& picture, const RECT& rect) {
  Picture out;
  // Clamps the rectangle to the picture, so a rect from x -5 to 100 over a width of 80 keeps
  // columns 0 to 80; a rect wholly outside returns a picture of width 0, which callers test for.
  const int left = std::max<int>(0, rect.left), top = std::max<int>(0, rect.top);
  const int right = std::min<int>(picture.width, rect.right), bottom = std::min<int>(picture.height, rect.bottom);
  if (right <= left || bottom <= top) return out;
  out.width = right - left;
  out.height = bottom - top;
  for (int y = top; y < bottom; ++y) {
    // Pixels are packed three bytes each, row after row, so the row's first pixel is at byte (y *
    // width + left) * 3.
    const auto* row = &picture.rgb[(static_cast<size_t>(y) * picture.width + left) * 3];
    out.rgb.insert(out.rgb.end(), row, row + out.width * 3);
  }
  return out;
}

void TodayDevice::SetUp() {
  ScreenSession::SetUp();
  server_ = std::make_unique<TestHttpServer>();
  // Built once and captured by value, so every fetch of the route gets the same bytes.
  const std::string reply = Forecast();
  server_->Routes().Get("/mirror/weather/foreca_index.php", [reply](const httplib::Request&, httplib::Response& response) {
    response.set_content(reply, "application/octet-stream");
  });
  // A failed ASSERT here returns only from SetUp, and gtest then skips the test body.
  ASSERT_TRUE(server_->Start());
}

void TodayDevice::TearDown() {
  GetWeatherGlobals().Unload();
  ScreenSession::TearDown();
  service_.reset();
}

void TodayDevice::UseScreen(int width, int height, int dpi) {
  auto settings = device_settings::Current();
  settings.screenWidth = width;
  settings.screenHeight = height;
  settings.dpiX = settings.dpiY = dpi;
  dpi_ = dpi;
  settings.measure.assign(1, u'0');  // metric
  ASSERT_TRUE(device_settings::Write(settings));
}

void TodayDevice::InstallItem() {
  // The device service starts before the mirror list is written to its settings key.
  service_ = std::make_unique<CDeviceSession>(device_);
  ASSERT_TRUE(service_->Start());
  const std::string address = "127.0.0.1:" + std::to_string(server_->Port()) + "/mirror";
  // Widens the ASCII address one character at a time; REG_MULTI_SZ ends with two nulls, the
  // appended one and the terminator that the (size + 1) count includes.
  std::u16string mirrors(address.begin(), address.end());
  mirrors += u'\0';
  WriteValue(HKEY_LOCAL_MACHINE, qor::ambrel::kSettingsKey, u"ForecaServers", REG_MULTI_SZ, mirrors.c_str(),
             static_cast<DWORD>((mirrors.size() + 1) * 2));

  fs::copy_file(BuildOutput("Tessoly.dll"), device_.Root() / "Windows/Tessoly.dll", fs::copy_options::overwrite_existing);
  fs::copy_file(BuildOutput("shell32.exe"), device_.Root() / "Windows/shell32.exe", fs::copy_options::overwrite_existing);
  const fs::path program = device_.HostPath("\\Program Files\\Qor Weather");
  fs::create_directories(program / "Today");
  fs::copy(BuildOutput("todayskins"), program / "Today", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // One probe is copied under both program names, so launching either program appends a line that
  // `Launches` can read.
  fs::copy_file(BuildOutput("today_launch_probe"), program / "Nimbra.exe", fs::copy_options::overwrite_existing);
  fs::copy_file(BuildOutput("today_launch_probe"), program / "Corvale.exe", fs::copy_options::overwrite_existing);
  WriteText(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", u"AppPath", u"\\Program Files\\Qor Weather\\");
  const std::u16string skins = u"Software\\Qor Software House\\QOR Weather\\Skins";
  WriteText(HKEY_CURRENT_USER, skins, u"Default", u"\\Program Files\\Qor Weather\\Today\\Default");
  WriteText(HKEY_CURRENT_USER, skins, u"Contrast", u"\\Program Files\\Qor Weather\\Today\\Contrast");
  // The key name keeps the quotes around the item's name.
  const std::u16string item = u"\\Software\\Microsoft\\Today\\Items\\\"QOR Weather\"";
  WriteText(HKEY_LOCAL_MACHINE, item, u"DLL", u"\\Windows\\Tessoly.dll");
  WriteDword(HKEY_LOCAL_MACHINE, item, u"Enabled", 1);
  WriteDword(HKEY_LOCAL_MACHINE, item, u"Type", 4);
  WriteDword(HKEY_LOCAL_MACHINE, item, u"Order", 0);
  WriteDword(HKEY_LOCAL_MACHINE, item, u"Options", 1);
}

void TodayDevice::FollowCity(DWORD id, LPCWSTR name, LPCWSTR country, LONG bias, LONG daylightBias) {
  ASSERT_EQ(GetWeatherGlobals().Load(), S_OK);
  // The item is installed before any city is followed: its client shares the program's requests.
  INT32 client = 0;
  ASSERT_NE(GetWeatherGlobals().GetWeatherServer(), nullptr);
  GetWeatherGlobals().GetWeatherServer()->RegisterClient(u"Tessoly", u"QorWeather", &client);
  // A zero id means the weather server refused the client, so the follow stops here.
  ASSERT_NE(client, 0);
  GetFavoritesList().Load();  // this device's list, not one an earlier test of the process left
  auto* city = new CFavoriteCity;
  city->id = id;
  city->Name = name;
  city->ShortCountry = country;
  city->Timezone.Bias = bias;
  // With a daylight bias of zero the zone keeps only its standard bias; wDay 5 in these transition
  // dates selects the last such weekday of the month.
  if (daylightBias) {
    // Daylight time from the last Sunday of March to the last Sunday of October, both at 2:00.
    city->Timezone.DaylightBias = daylightBias;
    city->Timezone.StandardDate.wMonth = 10;
    city->Timezone.StandardDate.wDay = 5;
    city->Timezone.StandardDate.wHour = 3;
    city->Timezone.DaylightDate.wMonth = 3;
    city->Timezone.DaylightDate.wDay = 5;
    city->Timezone.DaylightDate.wHour = 2;
  }
  // Source, requests, list entry, then weather update: the city is added to the favorites only
  // once its requests are set.
  ASSERT_TRUE(SetDefaultSource(city));
  ASSERT_TRUE(city->SendRequests());
  GetFavoritesList().Add(city);
  ASSERT_TRUE(city->UpdateWeather(FALSE));
}

HWND TodayDevice::StartWithBerlin(int width, int height, int dpi) {
  UseScreen(width, height, dpi);
  InstallItem();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  // Short-circuits, so the shell is never spawned when the screen fails to start.
  if (!StartScreen() || !StartShell()) return nullptr;
  return WaitForItem();
}

void TodayDevice::SetViewsOptions(DWORD value) { WriteDword(HKEY_CURRENT_USER, kSettings, u"Views options", value); }

DWORD TodayDevice::ReadSetting(LPCWSTR name) {
  HKEY key = nullptr;
  // 0xFFFFFFFF is what the caller sees when the settings key cannot be opened.
  DWORD value = 0xFFFFFFFF, size = sizeof(value), type = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
  }
  return value;
}

pid_t TodayDevice::StartShell() {
  shell_ = Spawn((device_.Root() / "Windows/shell32.exe").string(), {});
  return shell_;
}

HWND TodayDevice::WaitForItem() {
  HWND item = nullptr;
  WaitUntil([&] {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qor Software House\\Shared\\Weather", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return false;
    const LONG read = RegQueryValueExW(key, u"WTodayHWND", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The handle was stored as a 32-bit DWORD and is widened back to a pointer-sized HWND.
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    // The assignment runs last, so `item` stays null until a nonzero value names a live window.
    return read == ERROR_SUCCESS && value && IsWindow(window) && (item = window) != nullptr;
  });
  return item;
}

Picture TodayDevice::ItemPicture(HWND item) {
  RECT rect{};
  GetWindowRect(item, &rect);
  return Crop(Screen(), rect);
}

Picture TodayDevice::WaitForItemPicture(HWND item, const std::function<bool(const Picture&)>& ready) {
  Picture picture;
  uint64_t last = 0;
  int steady = 0;
  WaitUntil(
      [&] {
        picture = ItemPicture(item);
        if (picture.width == 0 || !ready(picture)) return false;
        // Counts repeats of the same hash: three equal ready samples in a row (steady 0, 1, 2) end
        // the wait, so a picture still changing is not returned.
        steady = picture.Hash() == last ? steady + 1 : 0;
        last = picture.Hash();
        return steady >= 2;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(50));
  // After ten seconds this is the last sample taken, which may not satisfy `ready`.
  return picture;
}

std::vector<std::string> TodayDevice::Launches() {
  std::vector<std::string> lines;
  std::ifstream in(device_.Root() / "launches.txt");
  // When no probe has run yet, the file is absent and the list is empty.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool TodayDevice::WaitForLaunch(const std::string& line) {
  return WaitUntil([&] {
    const std::vector<std::string> launches = Launches();
    return std::find(launches.begin(), launches.end(), line) != launches.end();
  });
}

void TodayDevice::SavePicture(const Picture& picture, const std::string& name) {
  const char* folder = std::getenv("TODAY_SCREENSHOTS");
  // Nothing is written unless TODAY_SCREENSHOTS names a folder and the picture has pixels.
  if (!folder || picture.width == 0) return;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed with no padding.
  png_image_write_to_file(&image, (fs::path(folder) / (name + ".png")).c_str(), 0, picture.rgb.data(), 0, nullptr);
}

// Counts the requests the mirror has received, which `WaitForFetchesAbove` compares against an
// earlier count.
size_t TodayDevice::ForecastFetches() const { return server_->Seen().size(); }

HWND TodayDevice::HoldForMenu(HWND item, int x, int y) {
  RECT rect{};
  GetWindowRect(item, &rect);
  // Item coordinates become screen coordinates by adding the window's top-left corner.
  const std::string at = std::to_string(rect.left + x) + " " + std::to_string(rect.top + y);
  if (!Call("pen down " + at)) return nullptr;
  HWND menu = nullptr;
  // "#32768" is the system class of popup menu windows; the menu must also be visible, not merely
  // created.
  WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); });
  // The pen is lifted even when no menu appeared, and the menu is checked again after the lift.
  Call("pen up " + at);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

void TodayDevice::TapMenuRow(HWND menu, int rowsAbove, int separatorsAbove) {
  RECT rect{};
  GetWindowRect(menu, &rect);
  // Integer scale: 96 dpi gives 1 and 192 gives 2. At 2, with two rows and one separator above, y
  // = top + 2 + 80 + 14 + 20 = top + 116, tapped 60 px right of the menu's left edge.
  const int scale = dpi_ / 96, row = 20 * scale;
  const int y = rect.top + scale + rowsAbove * row + separatorsAbove * 7 * scale + row / 2;
  Call("tap " + std::to_string(rect.left + 30 * scale) + " " + std::to_string(y));
}

bool TodayDevice::ChooseFromMenu(HWND item, const std::vector<UINT>& keys) {
  RECT rect{};
  if (!GetWindowRect(item, &rect)) return false;
  const int scale = dpi_ / 96;
  // For an item 480 x 108 at 192 dpi the pen goes to (300, 88), 5/8 across and 20 px above the
  // bottom.
  const HWND menu = HoldForMenu(item, (rect.right - rect.left) * 5 / 8, rect.bottom - rect.top - 10 * scale);
  if (!menu) return false;
  // Pressed on the device's keys, behind the pen's lift in the shell's input: keys posted to a
  // window would be read before that lift, which could then land in an opened submenu.
  std::string pressed = "key";
  for (UINT key : keys) {
    switch (key) {
      case VK_UP: pressed += " up"; break;
      case VK_DOWN: pressed += " down"; break;
      case VK_LEFT: pressed += " left"; break;
      case VK_RIGHT: pressed += " right"; break;
      case VK_RETURN: pressed += " return"; break;
      case VK_ESCAPE: pressed += " escape"; break;
      // An unsupported key returns false before any key is sent, leaving the menu open.
      default: return false;
    }
  }
  if (!Call(pressed)) return false;
  // Success means the menu window no longer exists, whichever entry the keys reached.
  return WaitUntil([&] { return !IsWindow(menu); });
}

bool TodayDevice::WaitForFetchesAbove(size_t before) const {
  // `before` is a count taken earlier from `ForecastFetches`; the wait ends on the first request
  // beyond it.
  return WaitUntil([&] { return ForecastFetches() > before; });
}

}  // namespace qor::test
