/*
 * Turns a UTC time into the point where the sun stands overhead. A day-of-year count and the hour
 * give a fractional-year angle, and trigonometric series in that angle give the declination (the
 * latitude) and the equation of time, from which the longitude follows. GetSubsolarMinutes returns
 * both in minutes of arc, and GetSubsolarPoint turns them into a globe vector.
 */
#include "sun_position.h"

#include <cmath>

namespace qor::globe {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Day of the year, 1 for January 1; the leap day counts by the date's own year.
int DayOfYear(const SYSTEMTIME& t) {
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // A month outside 1..12 counts as January, which keeps the table read in range. The day is not
  // checked. For example, 1 March 2024 gives 59 + 1, plus 1 for the leap day, which is 61.
  const int month = (t.wMonth >= 1 && t.wMonth <= 12) ? t.wMonth : 1;
  int day = kBefore[month - 1] + t.wDay;
  if (month > 2 && IsLeapYear(t.wYear)) ++day;
  return day;
}

}  // namespace

void GetSubsolarMinutes(const SYSTEMTIME& utc, int32_t& latitude, int32_t& longitude) {
  const double d = DayOfYear(utc);
  const double h = utc.wHour + utc.wMinute / 60.0 + utc.wSecond / 3600.0;
  // Fractional year in radians, zero at noon of January 1 (d = 1, h = 12).
  const double g = 2.0 * M_PI / 365.0 * (d - 1.0 + (h - 12.0) / 24.0);
  const double declination =
      (0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
       0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g)) *
      57.29577951308239;
  const double equationOfTime =
      229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
  // The hour angle moves 0.25 degree per minute. With an equation of time of 0, h = 12 gives -(180
  // - 180) = 0, and h = 18 gives -(270 - 180) = -90, so west is negative.
  const double lon = -((equationOfTime + 60.0 * h) * 0.25 - 180.0);
  // The casts truncate toward zero, so -0.9 minutes becomes 0.
  latitude = static_cast<int32_t>(declination * 60.0);
  longitude = static_cast<int32_t>(lon * 60.0);
}

GlobeVector GetSubsolarPoint(const SYSTEMTIME& utc) {
  int32_t lat = 0, lon = 0;
  GetSubsolarMinutes(utc, lat, lon);
  return LatLonToVector(MinutesToAngle(lat), MinutesToAngle(lon));
}

}  // namespace qor::globe
