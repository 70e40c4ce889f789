#include "weather_layers.h"

#include "earth_picture.h"
#include "earth_texture.h"
#include "skin_packer.h"
#include "zip_builder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

namespace weatherlayers {
namespace {

const char* const kNames[4] = {"Clouds", "Sky", "Temperatures", "Rains"};

double Smooth(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Coverage 0-1 of clouds (bands drifting east), sky (broader, softer) or rain (sparse cells).
double Coverage(int kind, double lat, double lon, double t) {
  const double bands = std::sin(3 * lat + 2 * lon - 0.5 * t) * std::cos(5 * lat - lon + 0.3 * t) +
                       0.5 * std::sin(7 * lon + 4 * lat + 0.8 * t);
  switch (kind) {
    case kSky: return Smooth(-0.6, 0.8, bands);
    case kRains: return Smooth(0.55, 0.95, bands) * Smooth(-0.2, 0.6, std::cos(2 * lat));
    default: return Smooth(-0.1, 0.9, bands) * (0.6 + 0.4 * std::cos(lat));
  }
}

// Degrees Celsius: warm at the equator, cold at the poles, a wave running east.
double Temperature(double lat, double lon, double t) {
  return 40 * std::cos(lat) - 14 + 6 * std::sin(2 * lon - 0.4 * t) * std::cos(lat);
}

void TemperatureColour(double celsius, uint8_t* rgba) {
  // -30 blue, 0 cyan-green, 15 green, 25 yellow, 35 red.
  static const double stops[][4] = {{-30, 40, 40, 200}, {0, 40, 190, 210}, {15, 60, 200, 60}, {25, 240, 220, 40},
                                    {35, 220, 40, 30}};
  const double c = std::clamp(celsius, -30.0, 35.0);
  int i = 0;
  while (i < 3 && c > stops[i + 1][0]) ++i;
  const double f = (c - stops[i][0]) / (stops[i + 1][0] - stops[i][0]);
  for (int k = 0; k < 3; ++k) rgba[k] = static_cast<uint8_t>(stops[i][k + 1] + f * (stops[i + 1][k + 1] - stops[i][k + 1]));
  rgba[3] = 255;
}

// How much of land the earth picture shows at a texel, 0 (sea) to 1: the sea is dark and blue
// above all, land green, brown or red ahead of blue, and ice bright.
double Landness(const uint8_t* earth) {
  const double r = earth[0], g = earth[1], b = earth[2];
  const double warm = Smooth(-25, 5, r - b);
  const double bright = Smooth(140, 200, (r + g + b) / 3);
  return std::max(warm, bright);
}

// A temperature map as the image host draws one over the earth: the temperature's colour at
// full strength on land and darkened over the sea, so the continents stay recognisable and the
// colour still reads as the temperature everywhere.
void OverEarth(const uint8_t* earth, uint8_t* rgba) {
  const double shade = 0.55 + 0.45 * Landness(earth);
  for (int k = 0; k < 3; ++k) rgba[k] = static_cast<uint8_t>(std::lround(rgba[k] * shade));
}

FrameTime HoursBefore(FrameTime t, int hours) {
  std::tm tm{};
  tm.tm_year = t.year - 1900, tm.tm_mon = t.month - 1, tm.tm_mday = t.day, tm.tm_hour = t.hour - hours;
  const time_t seconds = timegm(&tm);
  std::tm out{};
  gmtime_r(&seconds, &out);
  return FrameTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour};
}

}  // namespace

const char* KindName(int kind) { return kind >= 0 && kind < 4 ? kNames[kind] : nullptr; }

int KindFromName(const std::string& name) {
  for (int i = 0; i < 4; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

namespace {

// Latitude and longitude of every texel of a strip, row by row: the same for every frame of a
// layer, so worked out once per archive.
struct TexelAngles {
  std::vector<double> lat, lon;
};

// Runs work(i) for i in [0, count) on as many threads as the machine has processors.
void SideBySide(int count, const std::function<void(int)>& work) {
  std::atomic<int> next{0};
  const auto take = [&] {
    for (int i; (i = next++) < count;) work(i);
  };
  const int helpers = std::min<int>(count, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))) - 1;
  std::vector<std::thread> threads;
  for (int i = 0; i < helpers; ++i) threads.emplace_back(take);
  take();
  for (std::thread& thread : threads) thread.join();
}

TexelAngles AnglesOf(int side) {
  const int width = 6 * side;
  TexelAngles angles;
  angles.lat.resize(static_cast<size_t>(width) * side);
  angles.lon.resize(angles.lat.size());
  SideBySide(side, [&](int row) {
    for (int column = 0; column < width; ++column) {
      double x, y, z;
      earthtexture::TexelDirection(column / side, column % side, row, side, x, y, z);
      const size_t at = static_cast<size_t>(row) * width + column;
      angles.lat[at] = -std::asin(std::clamp(y / std::sqrt(x * x + y * y + z * z), -1.0, 1.0));
      angles.lon[at] = std::atan2(x, z);
    }
  });
  return angles;
}

std::vector<uint8_t> FrameFromAngles(int kind, int side, int frame, const TexelAngles& angles,
                                     const std::vector<uint8_t>& earthStrip) {
  const int width = 6 * side;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * side * 4);
  if (kind == kTemperatures && earthStrip.size() != rgba.size()) return {};
  const double t = frame;
  for (size_t texel = 0; texel < angles.lat.size(); ++texel) {
    const double lat = angles.lat[texel], lon = angles.lon[texel];
    const size_t at = texel * 4;
    uint8_t* p = &rgba[at];
    if (kind == kTemperatures) {
      TemperatureColour(Temperature(lat, lon, t), p);
      OverEarth(&earthStrip[at], p);
    } else {
      const uint8_t v = static_cast<uint8_t>(std::lround(255 * Coverage(kind, lat, lon, t)));
      p[0] = p[1] = p[2] = v, p[3] = 255;
    }
  }
  return kind == kTemperatures ? skinpack::WriteRgb565Bmp(width, side, rgba) : skinpack::WriteMaskBmp(width, side, rgba);
}

}  // namespace

std::vector<uint8_t> FrameBmp(int kind, int side, int frame, const std::vector<uint8_t>& earthStrip) {
  return FrameFromAngles(kind, side, frame, AnglesOf(side), earthStrip);
}

std::vector<uint8_t> LayerArchive(int kind, int side, int frames, FrameTime last, const std::string& password,
                                  const earthtexture::Picture& earth) {
  const std::vector<uint8_t> earthStrip = kind == kTemperatures ? earthtexture::BuildStrip(earth, side) : std::vector<uint8_t>();
  const TexelAngles angles = AnglesOf(side);
  // The frames are drawn side by side: a program that asks for a layer waits for the whole archive.
  std::vector<std::vector<uint8_t>> pictures(static_cast<size_t>(std::max(frames, 0)));
  SideBySide(frames, [&](int i) { pictures[i] = FrameFromAngles(kind, side, i, angles, earthStrip); });
  std::vector<zipwrite::ZipEntry> entries;
  for (int i = 0; i < frames; ++i) {
    const FrameTime time = HoursBefore(last, 3 * (frames - 1 - i));
    char name[64];
    std::snprintf(name, sizeof(name), "%s-%04d%02d%02d%02d.bmp", KindName(kind), time.year, time.month, time.day,
                  time.hour);
    entries.emplace_back(name, std::move(pictures[i]), true, password);
  }
  return zipwrite::BuildZip(entries, "", [](int i) { return static_cast<uint8_t>(i * 131 + 17); });
}

std::string IndexXml(const std::string& archiveUrl, FrameTime expiry) {
  char info[96];
  std::snprintf(info, sizeof(info), "<info><expire date=\"%d-%d-%d\" time=\"%d:00\"/></info>", expiry.year, expiry.month,
                expiry.day, expiry.hour);
  return "<?xml version=\"1.0\"?>\n<layer><files><file url=\"" + archiveUrl + "\"/></files>" + info + "</layer>\n";
}

CWeatherLayerServer::CWeatherLayerServer(ServerOptions options) : m_options(std::move(options)) {
  m_server.Get(R"(/QorOrvandSkyTool/Xml/(\w+)_(\d+)\.xml)", [this](const httplib::Request& request, httplib::Response& response) {
    const int kind = KindFromName(request.matches[1]);
    const int height = std::atoi(request.matches[2].str().c_str());
    {
      std::lock_guard<std::mutex> guard(m_lock);
      ++m_served[request.path];
    }
    if (kind < 0 || height < 8 || height > 1024 || (height & (height - 1)) != 0) {
      response.status = 404;
      return;
    }
    // Frames stay good for six hours from the current hour.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    const FrameTime expiry = HoursBefore(FrameTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour}, -6);
    // The archive the index names is made now, while the program waits to ask for it: an image
    // host has its archives ready before it names them.
    StartArchive(kind, height);
    response.set_content(IndexXml(BaseUrl() + "/frames/" + KindName(kind) + "_" + std::to_string(height) + ".zip", expiry),
                         "text/xml");
  });
  m_server.Get(R"(/frames/(\w+)_(\d+)\.zip)", [this](const httplib::Request& request, httplib::Response& response) {
    const int kind = KindFromName(request.matches[1]);
    const int height = std::atoi(request.matches[2].str().c_str());
    if (kind < 0 || height < 8 || height > 1024 || (height & (height - 1)) != 0) {
      response.status = 404;
      return;
    }
    const std::vector<uint8_t>& archive = Archive(kind, height);
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_served[request.path];
    response.set_content(reinterpret_cast<const char*>(archive.data()), archive.size(), "application/zip");
  });
}

CWeatherLayerServer::~CWeatherLayerServer() { Stop(); }

std::shared_future<std::vector<uint8_t>> CWeatherLayerServer::StartArchive(int kind, int side) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto& archive = m_archives[{kind, side}];
  if (!archive.valid()) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    const FrameTime last{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour};
    archive = std::async(std::launch::async, [this, kind, side, last] {
                return LayerArchive(kind, side, m_options.frames, last, m_options.password, m_earth);
              }).share();
  }
  return archive;
}

const std::vector<uint8_t>& CWeatherLayerServer::Archive(int kind, int side) {
  // The map keeps the archive for the server's life; waiting for it holds no lock.
  return StartArchive(kind, side).get();
}

bool CWeatherLayerServer::Start() {
  if (!earthtexture::ReadJpeg(m_options.earthPicture, m_earth)) {
    m_error = "cannot read the earth picture " + m_options.earthPicture;
    return false;
  }
  m_port = m_options.port > 0 ? (m_server.bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1)
                              : m_server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) {
    m_error = "port " + std::to_string(m_options.port) + " is not free";
    return false;
  }
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  for (int i = 0; i < 500 && !m_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return m_server.is_running();
}

void CWeatherLayerServer::Stop() {
  m_server.stop();
  if (m_thread.joinable()) m_thread.join();
}

std::string CWeatherLayerServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

int CWeatherLayerServer::Served(const std::string& path) const {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_served.find(path);
  return found == m_served.end() ? 0 : found->second;
}

}  // namespace weatherlayers
