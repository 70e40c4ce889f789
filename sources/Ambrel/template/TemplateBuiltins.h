// The built-in functions of the template language that need nothing but their arguments and the
// time of the run: dates, file names, letter case, compass points, unit words, and the sky
// condition of a decoded aviation report.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <string>

#include "template/MetarReport.h"

// `is_today`: a number equal to today's day of the month, or today's weekday name (any case).
bool TemplateIsToday(const std::string& text, const SYSTEMTIME& today);
// `get_day`: the day of the year of today plus `offsetDays`.
uint32_t TemplateGetDay(int offsetDays, const SYSTEMTIME& today);
// `get_day_of_month`: the day of the month of today plus `offsetDays`.
uint32_t TemplateGetDayOfMonth(int offsetDays, const SYSTEMTIME& today);
// `get_file_name`: the last name of a path without its extension; "" when it has none.
std::string TemplateGetFileName(const std::string& path);
std::string TemplateLowerCase(std::string text);
std::string TemplateUpperCase(std::string text);

// Degrees of a compass point name ("wsw" -> 247); -1 for any other text.
int CompassToDegrees(const std::string& text);

enum TemplateUnitClass : int {
  kTemplateTemperatureUnits = 2,
  kTemplatePressureUnits = 3,
  kTemplateWindSpeedUnits = 4,
  kTemplateWindDirection = 5,
};
// The unit-flag bits of a unit word of that class ("mph" -> 0x300); 0 when unknown.
DWORD UnitBits(int unitClass, const std::string& text);

// The sky condition code (0-16) of a decoded report.
int MetarConditionCode(const MetarReport& report);

// `date` moved by whole days (negative moves back); the day of the week follows.
SYSTEMTIME TemplateAddDays(const SYSTEMTIME& date, int days);
