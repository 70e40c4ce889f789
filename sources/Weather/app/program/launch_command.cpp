/*
 * Turns a command line into a LAUNCH_REQUEST and says which start modes show the weather page. The
 * keywords are matched against a lowercased copy, so their case does not matter. "AddCity",
 * "Configure" and "Select" are matched against the text as given, so their case must be exact.
 * "-noshow" is looked for anywhere in the line.
 */
#include "program/launch_command.h"

#include <win/text.h>

#include <climits>
#include <string>

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

const char16_t* SkipSpaces(const char16_t* p) {
  while (*p && IsSpace(*p)) ++p;
  return p;
}

// Reads decimal digits (an optional '-' when `allowSign`); null when there are none or the
// number does not fit 32 bits.
const char16_t* ReadNumber(const char16_t* p, bool allowSign, long long* value) {
  p = SkipSpaces(p);
  bool negative = false;
  // A '+' is always accepted, but a '-' only with allowSign, and the sign is consumed here; "+5"
  // gives 5 and, with allowSign, "-3" gives -3.
  if (*p == u'+' || (allowSign && *p == u'-')) negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return nullptr;
  long long number = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    number = number * 10 + (*p - u'0');
    // The digits are capped at UINT_MAX before the sign is applied, so "meeting 4294967296" gives
    // null and the mode stays normal.
    if (number > UINT_MAX) return nullptr;
  }
  *value = negative ? -number : number;
  return p;
}

bool StartsWith(const std::u16string& text, const char16_t* prefix, size_t* after) {
  const std::u16string p(prefix);
  if (text.compare(0, p.size(), p) != 0) return false;
  *after = p.size();
  return true;
}

}  // namespace

bool LaunchShowsWeatherPage(INT32 mode) { return mode == LAUNCH_NORMAL || (mode >= LAUNCH_TIME && mode <= LAUNCH_DEFAULT_CITY); }

LAUNCH_REQUEST ParseLaunchCommandLine(LPCWSTR commandLine) {
  LAUNCH_REQUEST request;
  const std::u16string line(commandLine ? commandLine : u"");
  std::u16string lower(line);
  if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  request.noShow = lower.find(u"-noshow") != std::u16string::npos;

  // No return here: "AddCity" matches none of the lowercased keywords below, so the mode survives
  // the rest of the parsing.
  if (line == u"AddCity") request.mode = LAUNCH_ADD_CITY;
  if (line == u"Configure") {
    request.mode = LAUNCH_CONFIGURE;
    return request;
  }

  size_t after = 0;
  long long number = 0, day = 0;
  // ReadNumber skips leading spaces and stops at the first non-digit, so "meeting12" and "meeting
  // 12 x" both give meeting 12.
  if (StartsWith(lower, u"meeting", &after) && ReadNumber(lower.c_str() + after, false, &number)) {
    request.mode = LAUNCH_MEETING;
    request.meeting = static_cast<DWORD>(number);
  } else if (lower == u"time") {
    request.mode = LAUNCH_TIME;
  } else if (lower == u"flightsearch") {
    request.mode = LAUNCH_FLIGHT_SEARCH;
  } else if (lower == u"trips") {
    request.mode = LAUNCH_TRIPS;
  } else if (lower == u"game") {
    request.mode = LAUNCH_GAME;
  } else if (lower == u"dozepanel") {
    request.panel = true;
  } else {
    const char16_t* p = nullptr;
    // "Select 7 -1" gives city 7 and day -1; the day is read after the city, starting where the
    // city's digits ended.
    if (StartsWith(line, u"Select", &after) && (p = ReadNumber(line.c_str() + after, false, &number)) &&
        ReadNumber(p, true, &day) && day >= INT_MIN && day <= INT_MAX) {
      request.selectCityId = static_cast<INT32>(static_cast<DWORD>(number));
      request.selectDay = static_cast<INT32>(day);
    } else if (lower == u"defaultcity") {
      request.mode = LAUNCH_DEFAULT_CITY;
    }
  }
  return request;
}
