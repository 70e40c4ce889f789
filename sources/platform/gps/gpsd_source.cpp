// Readings from the GPS daemon through its client library, opened on first use.
#include "gps_source.h"
#include "gpsd_library.h"

#include <csignal>
#include <cmath>
#include <ctime>

#include <pthread.h>

namespace qor::gps {

namespace {

// Runs a write to the daemon with SIGPIPE held on this thread: a daemon that went meanwhile must
// not end the program that writes to its closed connection (the client library writes plainly).
template <class Write>
int WithoutBrokenPipeSignal(Write write) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const int result = write();
  // A SIGPIPE this write raised is taken here; one that was pending before stays.
  sigset_t pending;
  sigpending(&pending);
  if (!sigismember(&old, SIGPIPE) && sigismember(&pending, SIGPIPE)) {
    const timespec none{0, 0};
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return result;
}

class GpsdReadings : public Source {
 public:
  GpsdReadings(const GpsdCalls& gpsd, const gps_data_t& data) : gpsd_(gpsd), data_(data) {}
  ~GpsdReadings() override {
    if (!gone_) WithoutBrokenPipeSignal([this] { return gpsd_.stream(&data_, WATCH_DISABLE, nullptr); });
    gpsd_.close(&data_);
  }

  bool Next(Reading& reading, const std::atomic<bool>& stop) override {
    for (int slice = 0; slice < 10 && !stop && !gone_; ++slice) {
      if (!gpsd_.waiting(&data_, 100000)) continue;
      // The daemon went (stopped, restarted): this connection stays dead, however long it waits.
      if (gpsd_.read(&data_, nullptr, 0) < 0) {
        gone_ = true;
        return false;
      }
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
  bool Gone() const override { return gone_; }

 private:
  const GpsdCalls& gpsd_;
  gps_data_t data_;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<Source> ConnectGpsd(const std::string& address) {
  if (address.empty()) return nullptr;
  std::string error;
  const GpsdCalls* gpsd = LoadedGpsd(error);
  if (!gpsd) return nullptr;
  const size_t colon = address.rfind(':');
  const std::string host = colon == std::string::npos ? address : address.substr(0, colon);
  const std::string port = colon == std::string::npos ? DEFAULT_GPSD_PORT : address.substr(colon + 1);
  gps_data_t data{};
  if (gpsd->open(host.c_str(), port.c_str(), &data) != 0) return nullptr;
  if (WithoutBrokenPipeSignal([&] { return gpsd->stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr); }) != 0) {
    gpsd->close(&data);
    return nullptr;
  }
  return std::make_unique<GpsdReadings>(*gpsd, data);
}

}  // namespace qor::gps
