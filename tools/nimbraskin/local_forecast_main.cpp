// localforecast: a forecast server on 127.0.0.1 for a device without the network, so that the
// weather program shows a forecast at once. It serves the built-in provider's mirror path with
// ten days of changing weather from today, and points the device's provider at itself (the
// service setting "ForecaServers"). It runs until it is killed; it holds nothing to clean up.
// Usage: localforecast   (the device is QOR_DEVICE_ROOT)
#include "foreca_reply_bytes.h"

#include <win/kernel.h>
#include <win/registry.h>

#include <httplib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char16_t kServiceSettings[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings";

// Ten days from today, four periods a day; the weather follows a fixed round of conditions
// (clear, partly cloudy, rain, cloudy, thunder, ...) so every picture gets its turn.
std::string TenDays() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME day{};
  SystemTimeToFileTime(&now, &day);
  const int rounds[10][2] = {{0, 9}, {1, 9}, {1, 5}, {2, 9}, {1, 8}, {0, 9}, {3, 9}, {0, 4}, {1, 6}, {0, 9}};
  std::vector<foreca_test::Record> records;
  for (int d = 0; d < 10; ++d) {
    SYSTEMTIME date{};
    FileTimeToSystemTime(&day, &date);
    for (int hour : {3, 9, 15, 21}) {
      foreca_test::Record r;
      r.day = date.wDay, r.month = date.wMonth, r.year = date.wYear, r.hour = hour;
      r.intensity = rounds[d][0], r.group = rounds[d][1];
      r.temperatureHigh = 16 + (d * 3) % 7 + (hour == 15 ? 5 : hour == 9 ? 2 : 0);
      r.temperatureLow = 8 + (d * 2) % 5 + (hour == 15 ? 3 : 0);
      r.humidityHigh = 70 + d, r.humidityLow = 50 + d;
      r.pressureHigh = 762 - d % 4, r.pressureLow = 757 - d % 4;  // mmHg
      r.windHigh = 4 + d % 5, r.windLow = 1, r.octant = d % 8;
      records.push_back(r);
    }
    ULARGE_INTEGER next{};
    next.LowPart = day.dwLowDateTime, next.HighPart = day.dwHighDateTime;
    next.QuadPart += 864000000000ULL;
    day.dwLowDateTime = next.LowPart, day.dwHighDateTime = next.HighPart;
  }
  return foreca_test::Reply(records);
}

bool PointProviderAt(int port) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServiceSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::string host = "127.0.0.1:" + std::to_string(port) + "/mirror";
  std::u16string value(host.begin(), host.end());
  value += u'\0';
  value += u'\0';
  const bool written = RegSetValueExW(key, u"ForecaServers", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                                      static_cast<DWORD>(value.size() * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

}  // namespace

int main() {
  httplib::Server server;
  server.Get("/mirror/weather/foreca_index.php", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(TenDays(), "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0 || !PointProviderAt(port)) {
    std::fprintf(stderr, "localforecast: could not serve or write the device's setting\n");
    return 1;
  }
  std::printf("localforecast: serving the forecast on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
