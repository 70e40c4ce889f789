// localforecast: a forecast and observation server on 127.0.0.1 for a device without the
// network, so that the weather program shows a forecast and the current conditions at once. It
// serves the built-in provider's mirror path with ten days of changing weather from today, the
// national weather service plug-in's question (its DWML time series) with the same days, and
// each city's current observation ("/weather/data/current/cur<city id>.xml", made that many
// minutes before now), and points the device at itself (the service setting "ForecaServers",
// the plug-in's "NdfdHost" and the program's "Weather Server"). It runs until it is killed; it
// holds nothing to clean up.
// Usage: localforecast [--observation-age <minutes>] [--log <file>]   (the device is
// QOR_DEVICE_ROOT; --log appends one line "<path> <observation time>" per observation served,
// the time as the document gives it, "yyyymmdd hhmm" in UTC). On SIGTERM or
// SIGINT it takes its address out of the device's settings again (where they still name it), so
// a device started later without it asks the real servers, not a dead local port.
#include "synthetic_days.h"

#include <win/kernel.h>
#include <win/registry.h>

#include <httplib.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

const char16_t kServiceSettings[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings";
const char16_t kProviderSettings[] = u"Software\\Qor Software House\\Shared\\Weather\\Providers";

// A city's observation made `ageMinutes` before now: a few degrees and a wind that differ from
// city to city, so that two cities never look alike. `time` receives the observation's time as
// the document gives it.
std::string Observation(unsigned cityId, int ageMinutes, std::string* time) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME file{};
  SystemTimeToFileTime(&now, &file);
  ULARGE_INTEGER at{};
  at.LowPart = file.dwLowDateTime, at.HighPart = file.dwHighDateTime;
  at.QuadPart -= static_cast<ULONGLONG>(ageMinutes) * 600000000ULL;
  file.dwLowDateTime = at.LowPart, file.dwHighDateTime = at.HighPart;
  SYSTEMTIME made{};
  FileTimeToSystemTime(&file, &made);
  const int celsius = 12 + static_cast<int>(cityId % 9);
  const int degrees = static_cast<int>(cityId % 8) * 45;
  const double mps = 2 + static_cast<int>(cityId % 5);
  char observed[32];
  std::snprintf(observed, sizeof observed, "%04u%02u%02u %02u%02u", made.wYear, made.wMonth, made.wDay, made.wHour,
                made.wMinute);
  *time = observed;
  char text[1024];
  std::snprintf(text, sizeof text,
                "<?xml version=\"1.0\"?>\n<current_observation version=\"1.0\">\n"
                "<observation_time>%s</observation_time>\n"
                "<temp_c>%d</temp_c><temp_f>%d</temp_f><temp_k>%d</temp_k>\n"
                "<relative_humidity>%u</relative_humidity>\n"
                "<pressure_hpa>1013.0</pressure_hpa><pressure_mm>759.8</pressure_mm><pressure_in>29.91</pressure_in>\n"
                "<wind_degrees>%d</wind_degrees><wind_mps>%.1f</wind_mps><wind_knots>%.1f</wind_knots>"
                "<wind_kph>%.1f</wind_kph><wind_mph>%.1f</wind_mph>\n"
                "</current_observation>\n",
                observed, celsius, celsius * 9 / 5 + 32,
                celsius + 273, 60 + cityId % 30, degrees, mps, mps * 1.944, mps * 3.6, mps * 2.237);
  return text;
}

bool WriteText(LPCWSTR keyPath, LPCWSTR name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::u16string value(text.begin(), text.end());
  const bool written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// Deletes the value when it still holds `expected` (as many bytes as it has).
void ForgetValue(LPCWSTR keyPath, LPCWSTR name, const std::u16string& expected) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::u16string stored(expected.size() + 8, u'\0');
  DWORD size = static_cast<DWORD>(stored.size() * sizeof(char16_t)), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(stored.data()), &size) == ERROR_SUCCESS &&
      size == expected.size() * sizeof(char16_t) && stored.compare(0, expected.size(), expected) == 0)
    RegDeleteValueW(key, name);
  RegCloseKey(key);
}

std::u16string MirrorValue(int port) {
  const std::string host = "127.0.0.1:" + std::to_string(port) + "/mirror";
  std::u16string value(host.begin(), host.end());
  value += u'\0';
  value += u'\0';
  return value;
}

std::u16string ServerValue(int port) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  std::u16string value(url.begin(), url.end());
  value += u'\0';
  return value;
}

bool PointProviderAt(int port) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServiceSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::u16string value = MirrorValue(port);
  const bool written = RegSetValueExW(key, u"ForecaServers", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                                      static_cast<DWORD>(value.size() * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  int ageMinutes = 20;
  std::string log;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--observation-age") == 0 && i + 1 < argc) {
      ageMinutes = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      log = argv[++i];
    } else {
      std::fprintf(stderr, "usage: localforecast [--observation-age <minutes>] [--log <file>]\n");
      return 2;
    }
  }
  httplib::Server server;
  server.Get("/mirror/weather/foreca_index.php", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(localforecast::BuiltInTenDays(), "application/octet-stream");
  });
  server.Get("/forecasts/xml/SOAP_server/ndfdXMLclient.php", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(localforecast::DwmlTenDays(), "text/xml");
  });
  std::mutex logLock;
  server.Get(R"(/weather/data/current/cur(\d+)\.xml)", [&](const httplib::Request& request, httplib::Response& response) {
    const unsigned long id = std::strtoul(request.matches[1].str().c_str(), nullptr, 10);
    std::string observed;
    response.set_content(Observation(static_cast<unsigned>(id), ageMinutes, &observed), "text/xml");
    if (log.empty()) return;
    std::lock_guard<std::mutex> hold(logLock);
    if (FILE* out = std::fopen(log.c_str(), "a")) {
      std::fprintf(out, "%s %s\n", request.path.c_str(), observed.c_str());
      std::fclose(out);
    }
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0 || !PointProviderAt(port) ||
      !WriteText(kProviderSettings, u"NdfdHost", "http://127.0.0.1:" + std::to_string(port)) ||
      !WriteText(u"Software\\Qor Software House\\QOR Weather", u"Weather Server",
                 "http://127.0.0.1:" + std::to_string(port))) {
    std::fprintf(stderr, "localforecast: could not serve or write the device's setting\n");
    return 1;
  }
  std::printf("localforecast: serving forecasts and observations on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  // The signals wait for this thread alone; the server answers on its own.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::thread serving([&server] { server.listen_after_bind(); });
  int signal = 0;
  sigwait(&stops, &signal);
  ForgetValue(kServiceSettings, u"ForecaServers", MirrorValue(port));
  ForgetValue(kProviderSettings, u"NdfdHost", ServerValue(port));
  ForgetValue(u"Software\\Qor Software House\\QOR Weather", u"Weather Server", ServerValue(port));
  server.stop();
  serving.join();
  return 0;
}
