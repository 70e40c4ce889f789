// GPSOpenDevice, GPSGetPosition and GPSCloseDevice: an open device is a handle whose reader
// thread takes readings from its source, keeps the latest position and sets the caller's
// events.
#include "gps_source.h"

#include <win/gpsapi.h>
#include <win/handle_table.h>
#include <win/kernel.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace qor::gps {

namespace {

class Device : public kernel::KernelObject {
 public:
  // `fallback`: the source is the settings, taken because the daemon did not answer.
  Device(std::unique_ptr<Source> source, bool fallback, HANDLE position, HANDLE state)
      : source_(std::move(source)), fallback_(fallback), positionEvent_(position), stateEvent_(state) {
    reader_ = std::thread([this] { Run(); });
  }
  ~Device() override { Stop(); }

  void Stop() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }

  DWORD Get(GPS_POSITION* out, DWORD maximumAge) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!have_ || GetTickCount() - arrived_ > maximumAge) return ERROR_NO_DATA;
    const DWORD version = out->dwVersion, size = out->dwSize;
    *out = latest_;
    out->dwVersion = version;
    out->dwSize = size;
    return ERROR_SUCCESS;
  }

 private:
  void Run() {
    bool fix = false;
    int sinceLastTry = 0;
    while (!stop_) {
      // A daemon that went (stopped or restarted) leaves its connection dead for good: the device
      // reads the settings again, as when it was opened without one, and looks for the daemon.
      if (!fallback_ && source_->Gone()) {
        source_ = SettingsSource();
        fallback_ = true;
        sinceLastTry = kReadingsBetweenDaemonTries;
      }
      // A daemon started after the device was opened is looked for again (every few readings,
      // at the address the settings name then) and read from once it answers.
      if (fallback_ && ++sinceLastTry >= kReadingsBetweenDaemonTries) {
        sinceLastTry = 0;
        if (std::unique_ptr<Source> daemon = ConnectGpsd(GpsdAddressSetting())) {
          source_ = std::move(daemon);
          fallback_ = false;
        }
      }
      Reading reading;
      const bool got = source_->Next(reading, stop_);
      if (stop_) break;
      // The state change is told before the position that comes with it.
      const bool nowFix = got && reading.fix;
      if (nowFix) Store(reading);
      if (nowFix != fix && stateEvent_) SetEvent(stateEvent_);
      fix = nowFix;
      if (nowFix && positionEvent_) SetEvent(positionEvent_);
    }
  }

  void Store(const Reading& reading) {
    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof(GPS_POSITION);
    position.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
    if (reading.hasUtc) {
      position.dwValidFields |= GPS_VALID_UTC_TIME;
      position.stUTCTime = reading.utc;
    }
    position.dblLatitude = reading.latitude;
    position.dblLongitude = reading.longitude;
    position.FixQuality = GPS_FIX_QUALITY_GPS;
    position.FixType = GPS_FIX_2D;
    if (reading.hasAltitude) {
      position.dwValidFields |= GPS_VALID_ALTITUDE_WRT_ELLIPSOID;
      position.flAltitudeWRTEllipsoid = static_cast<float>(reading.altitude);
      position.FixType = GPS_FIX_3D;
    }
    std::lock_guard<std::mutex> guard(lock_);
    latest_ = position;
    arrived_ = GetTickCount() - reading.ageMs;
    have_ = true;
  }

  static constexpr int kReadingsBetweenDaemonTries = 2;

  std::unique_ptr<Source> source_;
  bool fallback_;
  HANDLE positionEvent_;
  HANDLE stateEvent_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  GPS_POSITION latest_{};
  DWORD arrived_ = 0;
  bool have_ = false;
  std::thread reader_;
};

}  // namespace

}  // namespace qor::gps

using qor::gps::Device;

HANDLE GPSOpenDevice(HANDLE hNewLocationData, HANDLE hDeviceStateChange, const WCHAR* szDeviceName, DWORD dwFlags) {
  if (szDeviceName || dwFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<qor::gps::Source> source = qor::gps::ConnectGpsd(qor::gps::GpsdAddressSetting());
  const bool fallback = !source;
  if (fallback) source = qor::gps::SettingsSource();
  return qor::kernel::InsertHandle(
      std::make_shared<Device>(std::move(source), fallback, hNewLocationData, hDeviceStateChange));
}

DWORD GPSCloseDevice(HANDLE hGPSDevice) {
  auto device = qor::kernel::LookupHandleAs<Device>(hGPSDevice);
  if (!device) return ERROR_INVALID_HANDLE;
  qor::kernel::RemoveHandle(hGPSDevice);
  // The reader ends now, not when the last user lets go of the object.
  device->Stop();
  return ERROR_SUCCESS;
}

DWORD GPSGetPosition(HANDLE hGPSDevice, GPS_POSITION* pGPSPosition, DWORD dwMaximumAge, DWORD dwFlags) {
  auto device = qor::kernel::LookupHandleAs<Device>(hGPSDevice);
  if (!device) return ERROR_INVALID_HANDLE;
  if (!pGPSPosition || pGPSPosition->dwVersion != GPS_VERSION_1 || pGPSPosition->dwSize < sizeof(GPS_POSITION) || dwFlags)
    return ERROR_INVALID_PARAMETER;
  return device->Get(pGPSPosition, dwMaximumAge);
}
