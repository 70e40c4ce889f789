// Synthetic weather layers for the globe, served the way the image host serves them: per kind
// and surface height an index document naming a zip archive (traditional encryption) of frames
// in the globe's six-face layout. Clouds, sky and rain frames are 8-bit coverage; temperature
// frames are RGB565 maps of the temperature over the earth (the globe shows them in place of its
// planet image, so the land has to be in them). The bands and the warm belt move from one frame
// to the next.
#pragma once

#include "earth_picture.h"
#include "earth_texture.h"

#include <httplib.h>

#include <cstdint>
#include <future>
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

// One frame as a BMP file: the strip is 6 x side wide and side high. A temperature map is drawn
// over `earthStrip`, the earth's strip of that side (earthtexture::BuildStrip; unused by the
// other kinds); empty when it has another size.
std::vector<uint8_t> FrameBmp(int kind, int side, int frame, const std::vector<uint8_t>& earthStrip);
// The archive of `frames` frames three hours apart, the last at `last`.
std::vector<uint8_t> LayerArchive(int kind, int side, int frames, FrameTime last, const std::string& password,
                                  const earthtexture::Picture& earth);
std::string IndexXml(const std::string& archiveUrl, FrameTime expiry);

struct ServerOptions {
  std::string password = "47C21F80";  // the image host's archive password
  int frames = 6;
  int port = 0;  // 0: the system picks
  std::string earthPicture = earthtexture::InstalledEarthPicture();  // under the temperature maps
};

// Serves "/QorOrvandSkyTool/Xml/<Kind>_<height>.xml" and the archives it names on 127.0.0.1. An
// archive is made once, beginning when its index is first asked for.
class CWeatherLayerServer {
 public:
  explicit CWeatherLayerServer(ServerOptions options = {});
  ~CWeatherLayerServer();
  CWeatherLayerServer(const CWeatherLayerServer&) = delete;
  CWeatherLayerServer& operator=(const CWeatherLayerServer&) = delete;

  // Reads the earth picture and listens on its own thread; false (and Error() says why) when the
  // picture can't be read or the port can't be had.
  bool Start();
  const std::string& Error() const { return m_error; }
  void Stop();
  int Port() const { return m_port; }
  std::string BaseUrl() const;
  // Requests served, by path.
  int Served(const std::string& path) const;

 private:
  // The archive of a layer, made on another thread when first asked for.
  std::shared_future<std::vector<uint8_t>> StartArchive(int kind, int side);
  const std::vector<uint8_t>& Archive(int kind, int side);

  ServerOptions m_options;
  earthtexture::Picture m_earth;
  std::string m_error;
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = -1;
  mutable std::mutex m_lock;
  // Declared after what making an archive reads: destroying the map waits for one being made.
  std::map<std::pair<int, int>, std::shared_future<std::vector<uint8_t>>> m_archives;
  std::map<std::string, int> m_served;
};

}  // namespace weatherlayers
