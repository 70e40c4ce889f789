/*
 * Builds ten days of made-up forecast and writes it out in two formats from the same data. TenDays
 * reads the current UTC time and makes four periods a day, at 3, 9, 15 and 21 h, for ten days in
 * date order. Each day takes its sky from a fixed round, and the other values come from small
 * formulas in the day index and hour. BuiltInTenDays copies each period into a foreca_test::Record
 * and leaves the encoding to foreca_test::Reply. DwmlTenDays writes DWML with one time layout, and
 * each parameter lists one value per period in that same order.
 */
#include "synthetic_days.h"

#include "foreca_reply_bytes.h"

#include <win/kernel.h>

#include <cstdio>
#include <vector>

namespace localforecast {
namespace {

// A sky as both answers give it: the built-in provider's precipitation intensity and condition
// group, and the cloud cover and weather the plug-in's answer gives for the same condition.
struct Sky {
  int intensity, group;  // built-in: (0, 9) clear ... (3, 9) overcast, 5 rain, 8 thunder, 4 showers, 6 snow
  int cloudPercent;
  const char* weather;   // the DWML "weather-conditions" values, empty for none
};

// The dry skies all share group 9 and carry no weather values, with cloud cover rising with
// intensity: 0, 20, 80 and 100 percent.
const Sky kClear{0, 9, 0, ""};
const Sky kPartlyCloudy{1, 9, 20, ""};
const Sky kCloudy{2, 9, 80, ""};
const Sky kOvercast{3, 9, 100, ""};
const Sky kRain{1, 5, 90, R"(<value coverage="likely" intensity="light" weather-type="rain" qualifier="none"/>)"};
// The two raw string pieces join into one literal, so thunder gives two values in one
// weather-conditions element, the second marked additive="and".
const Sky kThunder{1, 8, 90,
                   R"(<value coverage="likely" intensity="light" weather-type="rain" qualifier="none"/>)"
                   R"(<value coverage="chance" intensity="none" additive="and" weather-type="thunderstorms" qualifier="none"/>)"};
const Sky kShowers{0, 4, 50, R"(<value coverage="scattered" intensity="light" weather-type="rain showers" qualifier="none"/>)"};
const Sky kSnow{1, 6, 90, R"(<value coverage="likely" intensity="light" weather-type="snow" qualifier="none"/>)"};

// The sky points at one of the Sky constants above, which last for the whole program, so copied
// periods can share it.
struct Period {
  SYSTEMTIME date{};
  int hour = 0;
  const Sky* sky = nullptr;
  int temperatureHigh = 0, temperatureLow = 0;  // Celsius
  int humidityHigh = 0, humidityLow = 0;        // percent
  int pressureHigh = 0, pressureLow = 0;        // mmHg
  int windHigh = 0, windLow = 0, octant = 0;    // m/s; 0 north, 1 north-east, ...
};

std::vector<Period> TenDays() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME day{};
  SystemTimeToFileTime(&now, &day);
  // Day d takes round[d], so each of the ten days gets one entry, and all four periods of a day
  // share it.
  const Sky* round[10] = {&kClear, &kPartlyCloudy, &kRain, &kCloudy, &kThunder,
                          &kClear, &kOvercast,     &kShowers, &kSnow, &kClear};
  std::vector<Period> periods;
  for (int d = 0; d < 10; ++d) {
    SYSTEMTIME date{};
    FileTimeToSystemTime(&day, &date);
    for (int hour : {3, 9, 15, 21}) {
      Period p;
      p.date = date, p.hour = hour, p.sky = round[d];
      // Day 2 at 15 h gives a high of 16 + 6 % 7 + 5 = 27 and a low of 8 + 4 % 5 + 3 = 15.
      p.temperatureHigh = 16 + (d * 3) % 7 + (hour == 15 ? 5 : hour == 9 ? 2 : 0);
      p.temperatureLow = 8 + (d * 2) % 5 + (hour == 15 ? 3 : 0);
      p.humidityHigh = 70 + d, p.humidityLow = 50 + d;
      // Pressure repeats every four days: day 5 gives 761 and 756.
      p.pressureHigh = 762 - d % 4, p.pressureLow = 757 - d % 4;
      p.windHigh = 4 + d % 5, p.windLow = 1, p.octant = d % 8;
      periods.push_back(p);
    }
    // FILETIME counts 100-nanosecond units, so one day is 86400 × 10^7 = 864000000000. Adding it
    // through ULARGE_INTEGER carries across the two 32-bit halves.
    ULARGE_INTEGER next{};
    next.LowPart = day.dwLowDateTime, next.HighPart = day.dwHighDateTime;
    next.QuadPart += 864000000000ULL;
    day.dwLowDateTime = next.LowPart, day.dwHighDateTime = next.HighPart;
  }
  return periods;
}

// One element of the parameters with a value per period.
template <class Value>
std::string Values(const char* element, const char* attributes, const std::vector<Period>& periods, Value value) {
  // Every element names the single time layout written by DwmlTenDays, so its nth value belongs to
  // the nth start-valid-time.
  std::string text = std::string("<") + element + " " + attributes + " time-layout=\"k-p3h-n40-1\">";
  for (const Period& p : periods) text += "<value>" + std::to_string(value(p)) + "</value>";
  return text + "</" + element + ">\n";
}

}  // namespace

std::string BuiltInTenDays() {
  std::vector<foreca_test::Record> records;
  for (const Period& p : TenDays()) {
    foreca_test::Record r;
    r.day = p.date.wDay, r.month = p.date.wMonth, r.year = p.date.wYear, r.hour = p.hour;
    r.intensity = p.sky->intensity, r.group = p.sky->group;
    r.temperatureHigh = p.temperatureHigh, r.temperatureLow = p.temperatureLow;
    r.humidityHigh = p.humidityHigh, r.humidityLow = p.humidityLow;
    r.pressureHigh = p.pressureHigh, r.pressureLow = p.pressureLow;
    r.windHigh = p.windHigh, r.windLow = p.windLow, r.octant = p.octant;
    records.push_back(r);
  }
  return foreca_test::Reply(records);
}

std::string DwmlTenDays() {
  const std::vector<Period> periods = TenDays();
  std::string text =
      "<?xml version=\"1.0\"?>\n<dwml version=\"1.0\">\n<head><product concise-name=\"time-series\"/></head>\n<data>\n"
      "<location><location-key>point1</location-key></location>\n"
      "<time-layout time-coordinate=\"local\" summarization=\"none\"><layout-key>k-p3h-n40-1</layout-key>\n";
  for (const Period& p : periods) {
    char start[64];
    // The dates come from GetSystemTime, which is UTC, so each start time is written with a +00:00
    // offset.
    std::snprintf(start, sizeof start, "<start-valid-time>%04u-%02u-%02uT%02d:00:00+00:00</start-valid-time>\n",
                  p.date.wYear, p.date.wMonth, p.date.wDay, p.hour);
    text += start;
  }
  text += "</time-layout>\n<parameters applicable-location=\"point1\">\n";
  // The period's temperature: its high by day (9 and 15 h), its low by night.
  text += Values("temperature", "type=\"hourly\" units=\"Celsius\"", periods,
                 [](const Period& p) { return p.hour == 9 || p.hour == 15 ? p.temperatureHigh : p.temperatureLow; });
  text += Values("wind-speed", "type=\"sustained\" units=\"m/sec\"", periods, [](const Period& p) { return p.windHigh; });
  // Octant 3 gives 135 degrees.
  text += Values("direction", "type=\"wind\" units=\"degrees true\"", periods, [](const Period& p) { return p.octant * 45; });
  text += Values("cloud-amount", "type=\"total\" units=\"percent\"", periods, [](const Period& p) { return p.sky->cloudPercent; });
  // Day 4 gives (74 + 54) / 2 = 64.
  text += Values("humidity", "type=\"relative\" units=\"percent\"", periods,
                 [](const Period& p) { return (p.humidityHigh + p.humidityLow) / 2; });
  text += "<weather time-layout=\"k-p3h-n40-1\">";
  // Dry skies have an empty weather string, which gives an empty weather-conditions element.
  for (const Period& p : periods) text += std::string("<weather-conditions>") + p.sky->weather + "</weather-conditions>";
  text += "</weather>\n</parameters>\n</data>\n</dwml>\n";
  return text;
}

}  // namespace localforecast
