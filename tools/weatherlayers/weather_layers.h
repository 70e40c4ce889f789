// Synthetic weather layers for the globe, served the way the image host serves them: per kind
// and surface height an index document naming a zip archive (traditional encryption) of frames
// in the globe's six-face layout. Clouds, sky and rain frames are 8-bit coverage; temperature
// frames are RGB565 pictures. The bands and the warm belt move from one frame to the next.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace weatherlayers {

enum Kind : int { kClouds = 0, kSky = 1, kTemperatures = 2, kRains = 3 };
// "Clouds", "Sky", "Temperatures", "Rains"; null for another kind.
const char* KindName(int kind);
int KindFromName(const std::string& name);

struct FrameTime {
  int year, month, day, hour;
};

// One frame as a BMP file: the strip is 6 x side wide and side high.
std::vector<uint8_t> FrameBmp(int kind, int side, int frame);
// The archive of `frames` frames three hours apart, the last at `last`.
std::vector<uint8_t> LayerArchive(int kind, int side, int frames, FrameTime last, const std::string& password);
std::string IndexXml(const std::string& archiveUrl, FrameTime expiry);

struct ServerOptions {
  std::string password = "47C21F80";  // the image host's archive password
  int frames = 6;
  int port = 0;  // 0: the system picks
};

// Serves "/QorOrvandSkyTool/Xml/<Kind>_<height>.xml" and the archives it names on 127.0.0.1.
class CWeatherLayerServer {
 public:
  explicit CWeatherLayerServer(ServerOptions options = {});
  ~CWeatherLayerServer();
  CWeatherLayerServer(const CWeatherLayerServer&) = delete;
  CWeatherLayerServer& operator=(const CWeatherLayerServer&) = delete;

  // Listens on its own thread; false when the port can't be had.
  bool Start();
  void Stop();
  int Port() const { return m_port; }
  std::string BaseUrl() const;
  // Requests served, by path.
  int Served(const std::string& path) const;

 private:
  const std::vector<uint8_t>& Archive(int kind, int side);

  ServerOptions m_options;
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = -1;
  mutable std::mutex m_lock;
  std::map<std::pair<int, int>, std::vector<uint8_t>> m_archives;
  std::map<std::string, int> m_served;
};

}  // namespace weatherlayers
