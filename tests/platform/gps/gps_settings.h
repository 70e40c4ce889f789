// Test helpers for the GPS driver: its device settings, and a GPS daemon fed a recorded NMEA
// track through a pseudo-terminal, the way a receiver on a serial line feeds it.
#pragma once

#include <win/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace qor::test {

// Writes HKLM "\System\Platform\GPS" values; a negative number leaves a DWORD out.
void SetGpsSetting(LPCWSTR name, const std::u16string& text);
void SetGpsSetting(LPCWSTR name, DWORD value);
void DeleteGpsSetting(LPCWSTR name);

class GpsdFeeder {
 public:
  // Starts gpsd on a free local port, reading a pseudo-terminal that gets the track's sentences,
  // one line every `intervalMs`, round and round.
  GpsdFeeder(const std::filesystem::path& track, int intervalMs);
  ~GpsdFeeder();
  static bool Available();
  // True once the daemon accepts connections.
  bool WaitReady(int ms);
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int master_ = -1, slave_ = -1;
  int port_ = 0;
  int daemon_ = -1;
  std::filesystem::path socket_;
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

// A stand-in for the GPS daemon on 127.0.0.1, speaking its JSON protocol: to every client it
// sends a version line, then the current report line every 100 ms, whatever the client asks.
class FakeGpsd {
 public:
  // On a free port, or on the given one (a daemon started again where the last one was).
  explicit FakeGpsd(int port = 0);
  ~FakeGpsd();
  bool Listening() const { return listener_ >= 0; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  // The line sent from now on (without its line end).
  void Send(const std::string& line);
  // A position report: mode 3, a fixed time, the numbers as written.
  static std::string Tpv(const std::string& latitude, const std::string& longitude, const std::string& altitude = "80.9");

 private:
  void Serve(int client);
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::string line_;
  std::thread acceptor_;
};

}  // namespace qor::test
