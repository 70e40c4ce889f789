// Readings from the GPS daemon through its client library.
#include "gps_source.h"

#include <gps.h>

#include <cmath>
#include <ctime>

namespace qor::gps {

namespace {

class GpsdReadings : public Source {
 public:
  explicit GpsdReadings(const gps_data_t& data) : data_(data) {}
  ~GpsdReadings() override {
    gps_stream(&data_, WATCH_DISABLE, nullptr);
    gps_close(&data_);
  }

  bool Next(Reading& reading, const std::atomic<bool>& stop) override {
    for (int slice = 0; slice < 10 && !stop; ++slice) {
      if (!gps_waiting(&data_, 100000)) continue;
      if (gps_read(&data_, nullptr, 0) < 0) return false;
      if (!(data_.set & TIME_SET) && !(data_.set & LATLON_SET)) continue;
      reading = Reading{};
      if (data_.fix.mode < MODE_2D || !std::isfinite(data_.fix.latitude) || !std::isfinite(data_.fix.longitude))
        return false;
      reading.latitude = data_.fix.latitude;
      reading.longitude = data_.fix.longitude;
      if (data_.fix.mode >= MODE_3D && std::isfinite(data_.fix.altHAE)) {
        reading.hasAltitude = true;
        reading.altitude = data_.fix.altHAE;
      }
      // The daemon passes on what its receiver (or whatever speaks its protocol) says.
      if (!CheckReading(reading)) return false;
      reading.fix = true;
      // A fix can come before the receiver knows the date: no time then, rather than 1970.
      const time_t seconds = data_.fix.time.tv_sec;
      std::tm utc{};
      if (!(data_.set & TIME_SET) || seconds <= 0 || !gmtime_r(&seconds, &utc)) return true;
      reading.hasUtc = true;
      reading.utc.wYear = static_cast<WORD>(utc.tm_year + 1900);
      reading.utc.wMonth = static_cast<WORD>(utc.tm_mon + 1);
      reading.utc.wDay = static_cast<WORD>(utc.tm_mday);
      reading.utc.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
      reading.utc.wHour = static_cast<WORD>(utc.tm_hour);
      reading.utc.wMinute = static_cast<WORD>(utc.tm_min);
      reading.utc.wSecond = static_cast<WORD>(utc.tm_sec);
      return true;
    }
    return false;
  }

 private:
  gps_data_t data_;
};

}  // namespace

std::unique_ptr<Source> ConnectGpsd(const std::string& address) {
  if (address.empty()) return nullptr;
  const size_t colon = address.rfind(':');
  const std::string host = colon == std::string::npos ? address : address.substr(0, colon);
  const std::string port = colon == std::string::npos ? DEFAULT_GPSD_PORT : address.substr(colon + 1);
  gps_data_t data{};
  if (gps_open(host.c_str(), port.c_str(), &data) != 0) return nullptr;
  if (gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr) != 0) {
    gps_close(&data);
    return nullptr;
  }
  return std::make_unique<GpsdReadings>(data);
}

}  // namespace qor::gps
