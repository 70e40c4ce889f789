/*
 * Implements the template built-ins over strings and SYSTEMTIME dates. Lookup tables for units and
 * compass points are built once, on first use, as function-local statics; day arithmetic goes
 * through the std::chrono civil calendar in TemplateAddDays, which the day functions call first.
 * MetarConditionCode reduces a decoded report to a single sky condition code.
 */
#include "template/TemplateBuiltins.h"

#include <chrono>
#include <cstring>

#include "template/NumberScan.h"
#include "template/TemplateNameMap.h"

namespace {

// Indexed by wDayOfWeek, where 0 is Sunday.
const char* const kWeekdays[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
// February is 28 here; TemplateGetDay adds the leap day itself.
const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kCompassPoints[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                        "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

// Only A-Z are folded; every other byte must match exactly.
bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

struct UnitTables {
  // The values are unit-flag bits, one field per class: temperature in the lowest hex digit,
  // pressure in the 0x10s, wind speed in the 0x100s; "hpa" and "mb" share 0.
  TemplateNameMap<DWORD> temperature{{"c", 0}, {"f", 1}, {"k", 2}};
  TemplateNameMap<DWORD> pressure{{"hpa", 0}, {"mm", 0x10}, {"mb", 0}, {"in", 0x20}};
  TemplateNameMap<DWORD> windSpeed{{"kt", 0}, {"mps", 0x100}, {"kph", 0x200}, {"mph", 0x300}};
};

const UnitTables& Units() {
  static const UnitTables tables;
  return tables;
}

const TemplateNameMap<int>& Compass() {
  static const TemplateNameMap<int> table = [] {
    TemplateNameMap<int> points;
    // Points are 22.5 degrees apart, truncated: WSW is i = 11, and 495 / 2 = 247.
    for (int i = 0; i < 16; ++i) points.emplace(kCompassPoints[i], (i * 45) / 2);
    return points;
  }();
  return table;
}

}  // namespace

bool TemplateIsToday(const std::string& text, const SYSTEMTIME& today) {
  uint32_t day;
  // Text that opens with a number is read as a day of the month, so "12th" matches the 12th;
  // otherwise it must be the weekday name.
  if (ScanUnsignedText(text.c_str(), 0, &day)) return day == today.wDay;
  if (today.wDayOfWeek > 6) return false;
  return EqualsIgnoringAsciiCase(text, kWeekdays[today.wDayOfWeek]);
}

uint32_t TemplateGetDay(int offsetDays, const SYSTEMTIME& today) {
  const SYSTEMTIME date = TemplateAddDays(today, offsetDays);
  if (date.wMonth < 1 || date.wMonth > 12) return 0;
  uint32_t day = date.wDay;
  // Example: 1 March of a leap year is 1 + 31 + 28 + 1 = 61.
  for (int m = 1; m < date.wMonth; ++m) day += static_cast<uint32_t>(kMonthLengths[m - 1]);
  if (date.wMonth >= 3 && IsLeapYear(date.wYear)) ++day;
  return day;
}

uint32_t TemplateGetDayOfMonth(int offsetDays, const SYSTEMTIME& today) { return TemplateAddDays(today, offsetDays).wDay; }

std::string TemplateGetFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t backslash = path.rfind('\\');
  size_t start = 0;
  if (slash != std::string::npos) start = slash + 1;
  // The name starts after the last slash of either kind, and the dot must come after that:
  // "a/b.c.txt" gives "b.c", "dir.d/readme" gives "".
  if (backslash != std::string::npos && backslash + 1 > start) start = backslash + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < start) return std::string();
  return path.substr(start, dot - start);
}

std::string TemplateLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

std::string TemplateUpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

int CompassToDegrees(const std::string& text) {
  const auto& compass = Compass();
  // The table holds upper-case names, so any case is accepted.
  auto it = compass.find(TemplateUpperCase(text));
  return it == compass.end() ? -1 : it->second;
}

DWORD UnitBits(int unitClass, const std::string& text) {
  const TemplateNameMap<DWORD>* table = nullptr;
  switch (unitClass) {
    case kTemplateTemperatureUnits: table = &Units().temperature; break;
    case kTemplatePressureUnits: table = &Units().pressure; break;
    case kTemplateWindSpeedUnits: table = &Units().windSpeed; break;
    default: return 0;
  }
  auto it = table->find(TemplateLowerCase(text));
  return it == table->end() ? 0 : it->second;
}

// The order of tests sets precedence: clear sky, which is also what a report without cloud groups
// has, gives 2 whatever the weather, and smoke gives 6 before any precipitation is looked at.
// Example: "+SN BKN010" is snow without rain under broken cloud, so heavy snow gives 11.
int MetarConditionCode(const MetarReport& report) {
  const int cover = report.cloudCover;
  auto present = [&](int p) { return MetarPhenomenonPresent(report.phenomena[p]); };
  if (cover == kMetarClear) return 2;
  if (present(kMetarFU)) return 6;
  const bool drizzleOrRain = present(kMetarDZ) || present(kMetarRA);
  const bool snowy = present(kMetarSN) || present(kMetarSG);
  const bool icy = present(kMetarIC) || present(kMetarPL);
  const bool hail = present(kMetarGR) || present(kMetarGS);
  const bool fewOrScattered = cover == kMetarFew || cover == kMetarScattered;
  if (!drizzleOrRain && !snowy && !icy && !hail) {
    if (fewOrScattered) return 3;
    if (cover == kMetarBroken) return 4;
    return 5;
  }
  if (drizzleOrRain && (snowy || icy)) return 9;
  if (icy || hail) return 12;
  if (!drizzleOrRain) {
    if (fewOrScattered) return 16;
    auto heavy = [&](int p) {
      return present(p) && MetarPhenomenonIntensity(report.phenomena[p]) == kMetarHeavy;
    };
    return heavy(kMetarSN) || heavy(kMetarSG) ? 11 : 10;
  }
  auto thunder = [&](int p) {
    return present(p) && MetarPhenomenonDescriptor(report.phenomena[p]) == kMetarThunderstorm;
  };
  if (thunder(kMetarDZ) || thunder(kMetarRA)) return fewOrScattered ? 15 : 13;
  if (fewOrScattered) return 14;
  if (present(kMetarRA) && MetarPhenomenonIntensity(report.phenomena[kMetarRA]) == kMetarHeavy) return 8;
  return 7;
}

SYSTEMTIME TemplateAddDays(const SYSTEMTIME& date, int days) {
  using namespace std::chrono;
  const year_month_day from{year{date.wYear}, month{date.wMonth}, day{1}};
  // Starting from the 1st and adding wDay - 1 + days lets the calendar carry across months and
  // years: 31 January plus 1 gives 1 February.
  const sys_days moved = sys_days{from} + std::chrono::days{static_cast<int>(date.wDay) - 1 + days};
  const year_month_day to{moved};
  SYSTEMTIME result = date;
  result.wYear = static_cast<WORD>(static_cast<int>(to.year()));
  result.wMonth = static_cast<WORD>(static_cast<unsigned>(to.month()));
  result.wDay = static_cast<WORD>(static_cast<unsigned>(to.day()));
  // c_encoding numbers Sunday 0, as SYSTEMTIME does; other fields such as the time are kept from
  // `date`.
  result.wDayOfWeek = static_cast<WORD>(weekday{moved}.c_encoding());
  return result;
}
