// Device settings under HKLM "\System\Platform", read once per device and kept until the
// device root changes or a test writes new ones.
#include <win/controls.h>
#include <win/device.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/text.h>
#include <win/window_state.h>

#include "gdi_objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

namespace qor::device_settings {
namespace {

constexpr const WCHAR* kKey = u"\\System\\Platform";

struct Cache {
  std::mutex lock;
  std::optional<Settings> settings;
  unsigned generation = 0;
};

Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

std::atomic<unsigned> g_writes{0};

void ReadDword(HKEY key, const WCHAR* name, int* value) {
  DWORD data = 0, size = sizeof data, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof data)
    *value = static_cast<int>(data);
}

void ReadDword(HKEY key, const WCHAR* name, DWORD* value) {
  int v = static_cast<int>(*value);
  ReadDword(key, name, &v);
  *value = static_cast<DWORD>(v);
}

void ReadText(HKEY key, const WCHAR* name, std::u16string* value) {
  WCHAR buffer[260] = {};
  DWORD size = sizeof buffer - sizeof(WCHAR), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
      type == REG_SZ)
    *value = std::u16string(buffer, wcsnlen(buffer, size / sizeof(WCHAR)));
}

Settings Read() {
  Settings s;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
  ReadDword(key, u"ScreenWidth", &s.screenWidth);
  ReadDword(key, u"ScreenHeight", &s.screenHeight);
  ReadDword(key, u"LogPixelsX", &s.dpiX);
  ReadDword(key, u"LogPixelsY", &s.dpiY);
  ReadText(key, u"PlatformType", &s.platformType);
  ReadText(key, u"OemInfo", &s.oemInfo);
  ReadDword(key, u"OsMajor", &s.osMajor);
  ReadDword(key, u"OsMinor", &s.osMinor);
  ReadDword(key, u"OsBuild", &s.osBuild);
  ReadText(key, u"Measure", &s.measure);
  RegCloseKey(key);
  // A damaged setting must not give a screen the drawing code can't make.
  Settings defaults;
  if (s.screenWidth <= 0 || s.screenWidth > 4096) s.screenWidth = defaults.screenWidth;
  if (s.screenHeight <= 0 || s.screenHeight > 4096) s.screenHeight = defaults.screenHeight;
  if (s.dpiX <= 0 || s.dpiX > 1000) s.dpiX = defaults.dpiX;
  if (s.dpiY <= 0 || s.dpiY > 1000) s.dpiY = defaults.dpiY;
  return s;
}

bool WriteDword(HKEY key, const WCHAR* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

bool WriteText(HKEY key, const WCHAR* name, const std::u16string& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

}  // namespace

namespace {

// The settings, read again when the device root changed or after Write; c.lock held.
const Settings& FreshLocked(Cache& c) {
  unsigned generation = qor::device::RootGeneration();
  if (!c.settings || c.generation != generation) {
    c.settings = Read();
    c.generation = generation;
  }
  return *c.settings;
}

}  // namespace

Settings Current() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  return FreshLocked(c);
}

bool Write(const Settings& s) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = WriteDword(key, u"ScreenWidth", static_cast<DWORD>(s.screenWidth)) &&
            WriteDword(key, u"ScreenHeight", static_cast<DWORD>(s.screenHeight)) &&
            WriteDword(key, u"LogPixelsX", static_cast<DWORD>(s.dpiX)) &&
            WriteDword(key, u"LogPixelsY", static_cast<DWORD>(s.dpiY)) &&
            WriteText(key, u"PlatformType", s.platformType) && WriteText(key, u"OemInfo", s.oemInfo) &&
            WriteDword(key, u"OsMajor", s.osMajor) && WriteDword(key, u"OsMinor", s.osMinor) &&
            WriteDword(key, u"OsBuild", s.osBuild) && WriteText(key, u"Measure", s.measure);
  RegCloseKey(key);
  Cache& c = TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.settings.reset();  // reread, with the same sanity limits as any other reader
  g_writes.fetch_add(1);
  return ok;
}

}  // namespace qor::device_settings

unsigned qor::gdi::SettingsWrites() { return qor::device_settings::g_writes.load(); }

qor::gdi::ScreenNumbers qor::gdi::CurrentScreen() {
  // Drawing asks for these for every line of text: each thread keeps the numbers it read with
  // the two counters that change with them, read before the numbers, so no change is missed.
  struct Kept {
    bool valid = false;
    unsigned root = 0, writes = 0;
    ScreenNumbers numbers;
  };
  thread_local Kept kept;
  const unsigned root = qor::device::RootGeneration(), writes = qor::device_settings::g_writes.load();
  if (kept.valid && kept.root == root && kept.writes == writes) return kept.numbers;
  auto& c = qor::device_settings::TheCache();
  std::lock_guard<std::mutex> guard(c.lock);
  const auto& s = qor::device_settings::FreshLocked(c);
  kept = Kept{true, root, writes, ScreenNumbers{s.screenWidth, s.screenHeight, s.dpiX, s.dpiY}};
  return kept.numbers;
}

using qor::device_settings::Current;

namespace {

BOOL CopyText(const std::u16string& text, UINT capacity, PVOID data) {
  if (!data || capacity == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR* out = static_cast<WCHAR*>(data);
  if (text.size() + 1 > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

}  // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT /*winIni*/) {
  auto s = Current();
  switch (action) {
    case SPI_GETPLATFORMTYPE: return CopyText(s.platformType, param, data);
    case SPI_GETOEMINFO: return CopyText(s.oemInfo, param, data);
    case SPI_GETWORKAREA: {
      if (!data) return FALSE;
      // The task bar strip stays at the top whatever a full-screen window hides; a menu bar
      // showing at the bottom takes its strip there, and the input panel sits above the bar
      // while it is up.
      int bottom = s.screenHeight;
      for (const auto& w : qor::window_state::ReadAll())
        if (!w.IsChild() && (w.style & WS_VISIBLE) && _wcsicmp(w.className.c_str(), WC_MENUBAR) == 0 &&
            w.rect.bottom >= s.screenHeight)
          bottom = std::min<int>(bottom, w.rect.top);
      const int top = std::min(qor::screen_link::TaskBarHeight(), s.screenHeight);
      if (qor::screen_link::InputPanelUp()) bottom -= qor::screen_link::InputPanelHeight();
      *static_cast<RECT*>(data) = RECT{0, top, s.screenWidth, std::max(top, bottom)};
      return TRUE;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto s = Current();
  info->dwMajorVersion = s.osMajor;
  info->dwMinorVersion = s.osMinor;
  info->dwBuildNumber = s.osBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  info->szCSDVersion[0] = 0;
  return TRUE;
}
