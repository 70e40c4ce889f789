// weatherlayerserver: synthetic weather layers for the globe on 127.0.0.1, so that the program
// shows moving clouds and temperatures without the network. With --device the device named by
// QOR_DEVICE_ROOT is pointed at it (the program's "Image Server" setting), and on SIGTERM or
// SIGINT no longer (where the setting still names it), so that no dead local address stays.
// Usage: weatherlayerserver [--device] [--port N] [--password P] [--frames N]
#include "weather_layers.h"

#include <pthread.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include <unistd.h>

#include <win/registry.h>

namespace {

bool PointDeviceAt(const std::string& url) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::u16string value(url.begin(), url.end());
  const bool written = RegSetValueExW(key, u"Image Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// Deletes the setting while it still names this server.
void ForgetDevice(const std::string& url) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  char16_t stored[512] = {};
  DWORD size = sizeof(stored) - sizeof(char16_t), type = 0;
  const std::u16string value(url.begin(), url.end());
  if (RegQueryValueExW(key, u"Image Server", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size) == ERROR_SUCCESS &&
      value == stored)
    RegDeleteValueW(key, u"Image Server");
  RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
  weatherlayers::ServerOptions options;
  bool device = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) {
      device = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: weatherlayerserver [--device] [--port N] [--password P] [--frames N]\n");
      return 2;
    }
    if (std::strcmp(argv[i], "--port") == 0) options.port = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--password") == 0) options.password = argv[++i];
    else if (std::strcmp(argv[i], "--frames") == 0) options.frames = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: weatherlayerserver [--device] [--port N] [--password P] [--frames N]\n");
      return 2;
    }
  }
  // SIGTERM and SIGINT are taken by the main thread alone, by waiting for them: with a handler,
  // the signal could run it on one of the server's threads (leaving the main thread asleep in
  // pause() for good), or between the main thread's look at the flag and its pause(). Blocked
  // before any thread starts, so that every thread inherits the block.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  weatherlayers::CWeatherLayerServer server(options);
  if (!server.Start()) {
    std::fprintf(stderr, "weatherlayerserver: %s\n", server.Error().c_str());
    return 1;
  }
  if (device && !PointDeviceAt(server.BaseUrl())) {
    std::fprintf(stderr, "weatherlayerserver: the device's settings could not be written\n");
    return 1;
  }
  std::printf("%s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) continue;
  if (device) ForgetDevice(server.BaseUrl());
  // Ended at once, not through the server's stop: an archive is built from the moment its index
  // is asked for, and stopping waits for every build under way (and for each request waiting on
  // one), which on a busy machine outlasted the time a test gives its servers to end. Nothing of
  // the server's outlives it but the device's setting, already put back.
  std::fflush(stdout);
  _exit(0);
}
