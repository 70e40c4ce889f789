// Readings from the device settings, reread every second.
#include "gps_source.h"

#include <win/kernel.h>
#include <win/registry.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace qor::gps {

namespace {

// Registry path that every Settings object opens for reading under HKEY_LOCAL_MACHINE.
#define GPS_SETTINGS_KEY u"\\System\\Platform\\GPS"

// Holds the key open for its own lifetime. Each getter answers false when the key did not open,
// the value is missing or the value has another type.
class Settings {
 public:
  // ok_ records whether the open succeeded, so the destructor closes only a key that was really
  // opened.
  Settings() { ok_ = RegOpenKeyExW(HKEY_LOCAL_MACHINE, GPS_SETTINGS_KEY, 0, KEY_READ, &key_) == ERROR_SUCCESS; }
  ~Settings() {
    if (ok_) RegCloseKey(key_);
  }
  bool Dword(LPCWSTR name, DWORD* value) const {
    DWORD type = 0, size = sizeof(*value);
    return ok_ && RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
  }
  bool Text(LPCWSTR name, std::string* value) const {
    WCHAR buffer[128] = {};
    // One WCHAR is held back from the size, so the zero-filled buffer still ends in a terminator
    // for the copy loop even when a string fills all that is offered.
    DWORD type = 0, size = sizeof(buffer) - sizeof(WCHAR);
    if (!ok_ || RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return false;
    value->clear();
    // Characters above 127 become '?', so a number written with non-ASCII characters later fails
    // to parse.
    for (const WCHAR* c = buffer; *c; ++c) *value += static_cast<char>(*c < 128 ? *c : '?');
    return true;
  }
  bool Number(LPCWSTR name, double* value) const {
    std::string text;
    if (!Text(name, &text) || text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must parse: "51.5" succeeds, while "51.5N" stops at N and fails.
    return end && *end == 0;
  }

 private:
  HKEY key_ = nullptr;
  bool ok_ = false;
};

class SettingsReadings : public Source {
 public:
  bool Next(Reading& reading, const std::atomic<bool>& stop) override {
    // A second between readings, as a receiver reports, unless the settings say otherwise; the
    // stop flag is looked at meanwhile.
    DWORD interval = 1000;
    // A temporary Settings opens and closes the key just for this read, so a changed interval
    // takes effect on the next call. A missing value leaves 1000.
    Settings().Dword(u"Interval", &interval);
    // The interval is kept to 50..10000 ms: 20 becomes 50, and 60000 becomes 10000.
    interval = std::min<DWORD>(std::max<DWORD>(interval, 50), 10000);
    // Sleeping in 50 ms slices lets a stop request end the wait within about 50 ms; 1000 ms takes
    // 20 slices.
    for (DWORD slept = 0; slept < interval && !stop; slept += 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (stop) return false;
    Settings settings;
    DWORD fix = 0;
    reading = Reading{};
    // A missing or zero Fix value means there is no position, and the call answers false.
    if (!settings.Dword(u"Fix", &fix) || fix == 0) return false;
    if (!settings.Number(u"Latitude", &reading.latitude) || !settings.Number(u"Longitude", &reading.longitude)) return false;
    reading.hasAltitude = settings.Number(u"Altitude", &reading.altitude);
    if (!CheckReading(reading)) return false;
    reading.fix = true;
    // Age is optional; without it, ageMs keeps what Reading{} gave it.
    settings.Dword(u"Age", &reading.ageMs);
    // The time stamp comes from the device's current UTC clock, not from the settings.
    GetSystemTime(&reading.utc);
    reading.hasUtc = true;
    return true;
  }
};

}  // namespace

std::unique_ptr<Source> SettingsSource() { return std::make_unique<SettingsReadings>(); }

std::string GpsdAddressSetting() {
  Settings settings;
  std::string address;
  // Without a Gpsd text value, the default host and port are used.
  return settings.Text(u"Gpsd", &address) ? address : std::string("localhost:2947");
}

}  // namespace qor::gps
