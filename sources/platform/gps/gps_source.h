// Where a GPS device's readings come from: the GPS daemon, or the device settings.
#pragma once

#include <win/types.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

namespace qor::gps {

struct Reading {
  bool fix = false;
  double latitude = 0, longitude = 0;  // degrees
  bool hasAltitude = false;
  double altitude = 0;  // metres above the ellipsoid
  bool hasUtc = false;  // the source said when
  SYSTEMTIME utc{};     // when the position was taken
  DWORD ageMs = 0;      // how old the position already is when it arrives
};

// Whether a fix's position can be a place on earth (latitude -90..90, longitude -180..180,
// finite); an altitude that is not a finite number, or too large for the position record's
// float, is dropped. Every source checks its readings with this before handing them on.
inline bool CheckReading(Reading& reading) {
  if (!std::isfinite(reading.latitude) || !std::isfinite(reading.longitude) || reading.latitude < -90 ||
      reading.latitude > 90 || reading.longitude < -180 || reading.longitude > 180)
    return false;
  if (reading.hasAltitude && !(std::fabs(reading.altitude) <= FLT_MAX)) {
    reading.hasAltitude = false;
    reading.altitude = 0;
  }
  return true;
}

class Source {
 public:
  virtual ~Source() = default;
  // Waits for the next reading (at most about a second, less once `stop` is set); false when
  // none came.
  virtual bool Next(Reading& reading, const std::atomic<bool>& stop) = 0;
  // True once the source can give nothing more (the daemon closed its connection).
  virtual bool Gone() const { return false; }
};

// The daemon at "host:port", or null when it does not answer or its client library could not
// be opened.
std::unique_ptr<Source> ConnectGpsd(const std::string& address);
// Readings from the device settings (HKLM "\System\Platform\GPS"), one a second.
std::unique_ptr<Source> SettingsSource();
// The "Gpsd" setting ("localhost:2947" when missing).
std::string GpsdAddressSetting();

}  // namespace qor::gps
