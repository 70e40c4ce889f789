// weatherlayerserver: synthetic weather layers for the globe on 127.0.0.1, so that the program
// shows moving clouds and temperatures without the network.
// Usage: weatherlayerserver [--port N] [--password P] [--frames N]
#include "weather_layers.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  weatherlayers::ServerOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) options.port = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--password") == 0) options.password = argv[i + 1];
    else if (std::strcmp(argv[i], "--frames") == 0) options.frames = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "usage: weatherlayerserver [--port N] [--password P] [--frames N]\n");
      return 2;
    }
  }
  weatherlayers::CWeatherLayerServer server(options);
  if (!server.Start()) {
    std::fprintf(stderr, "weatherlayerserver: port %d is not free\n", options.port);
    return 1;
  }
  std::printf("%s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  while (!g_stop) pause();
  server.Stop();
  return 0;
}
