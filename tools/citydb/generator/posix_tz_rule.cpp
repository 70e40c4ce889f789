/*
 * Parses a POSIX TZ string with a small left-to-right reader and fills a TIME_ZONE_INFORMATION
 * from it; ReadTzifFooter supplies that string from the last line of a TZif file.
 * ZoneInfoFromPosixRule reads the standard name and offset, then optionally a daylight name,
 * offset and two Mm.w.d dates, and gives up with nullopt at the first token that doesn't fit. A
 * rule without daylight saving fills only the bias and the standard name.
 */
#include "posix_tz_rule.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

class RuleReader {
 public:
  explicit RuleReader(const std::string& text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  bool Take(char c) {
    if (!AtEnd() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // A zone abbreviation: letters, or anything between '<' and '>'.
  bool Name(std::string& name) {
    name.clear();
    if (Take('<')) {
      while (!AtEnd() && text_[at_] != '>') name += text_[at_++];
      return Take('>') && !name.empty();
    }
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text_[at_]))) name += text_[at_++];
    // Unbracketed names need at least three letters: "CET" passes, "XY" fails.
    return name.size() >= 3;
  }
  bool Number(int& value) {
    if (AtEnd() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) return false;
    value = 0;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[at_]))) value = value * 10 + (text_[at_++] - '0');
    return true;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  bool Time(int& seconds) {
    int sign = 1;
    if (Take('-'))
      sign = -1;
    else
      Take('+');
    int h = 0, m = 0, s = 0;
    if (!Number(h)) return false;
    if (Take(':')) {
      if (!Number(m)) return false;
      // Seconds are optional after minutes: "2", "2:30" and "-1:00:30" all parse.
      if (Take(':') && !Number(s)) return false;
    }
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
  }
  // Mm.w.d[/time]; other forms of the rule are not used by the zones of the cities.
  bool Date(SYSTEMTIME& date) {
    // Without a /time part the change happens at 02:00 local time.
    int month = 0, week = 0, day = 0, time = 2 * 3600;
    if (!Take('M') || !Number(month) || !Take('.') || !Number(week) || !Take('.') || !Number(day)) return false;
    if (Take('/') && !Time(time)) return false;
    // day runs 0-6 from Sunday; week 5 stands for the last such weekday of the month.
    if (month < 1 || month > 12 || week < 1 || week > 5 || day > 6) return false;
    // The device keeps hours 0-23: a time past midnight (or before it) moves to a later (or
    // earlier) weekday, which holds unless that crosses the month's end.
    int days = time >= 0 ? time / 86400 : -((-time + 86399) / 86400);
    time -= days * 86400;
    date = SYSTEMTIME{};
    date.wMonth = static_cast<WORD>(month);
    // wDay carries the week number and wYear stays 0 from the zeroing above, which marks a yearly
    // "nth weekday of the month" rule.
    date.wDay = static_cast<WORD>(week);
    date.wDayOfWeek = static_cast<WORD>(((day + days) % 7 + 7) % 7);
    date.wHour = static_cast<WORD>(time / 3600);
    date.wMinute = static_cast<WORD>(time / 60 % 60);
    return true;
  }

 private:
  // A reference to the caller's string, so a reader must not outlive the text it was given.
  const std::string& text_;
  size_t at_ = 0;
};

void CopyName(WCHAR (&target)[32], const std::string& name) {
  size_t i = 0;
  // Names are cut at 31 characters so the terminating zero fits the 32-wide field; each byte is
  // widened on its own.
  for (; i < name.size() && i < 31; ++i) target[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
  target[i] = 0;
}

}  // namespace

std::optional<TIME_ZONE_INFORMATION> ZoneInfoFromPosixRule(const std::string& rule) {
  RuleReader reader(rule);
  TIME_ZONE_INFORMATION zone{};
  std::string standardName, daylightName;
  int standardOffset = 0;
  if (!reader.Name(standardName) || !reader.Time(standardOffset)) return std::nullopt;
  // POSIX offsets count west of Greenwich positive, as the device's bias does.
  zone.Bias = standardOffset / 60;
  CopyName(zone.StandardName, standardName);
  if (reader.AtEnd()) return zone;
  if (!reader.Name(daylightName)) return std::nullopt;
  // Without an explicit daylight offset, daylight time is one hour ahead of standard time.
  int daylightOffset = standardOffset - 3600;
  // After the daylight name comes either ',' directly or an offset followed by ','; a rule that
  // ends right after the daylight name passes here but fails at the dates below.
  if (!reader.AtEnd() && !reader.Take(',') && (!reader.Time(daylightOffset) || !reader.Take(','))) return std::nullopt;
  SYSTEMTIME start, end;
  if (!reader.Date(start) || !reader.Take(',') || !reader.Date(end) || !reader.AtEnd()) return std::nullopt;
  CopyName(zone.DaylightName, daylightName);
  // For "CET-1CEST", daylightOffset -7200 minus standardOffset -3600 gives a DaylightBias of -60
  // minutes on top of Bias.
  zone.DaylightBias = (daylightOffset - standardOffset) / 60;
  // The first date is when daylight time starts and the second when it ends, so they go to
  // DaylightDate and StandardDate in that order.
  zone.DaylightDate = start;
  zone.StandardDate = end;
  return zone;
}

std::string ReadTzifFooter(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Files that are too short, lack the "TZif" mark, are of version 1 or don't end in a newline
  // give "" rather than a partial rule.
  if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2' || bytes.back() != '\n') return "";
  // The footer lies between the second-to-last newline and the final one:
  // "...\nCET-1CEST,M3.5.0,M10.5.0/3\n" gives the rule without either newline.
  const size_t start = bytes.rfind('\n', bytes.size() - 2);
  if (start == std::string::npos) return "";
  return bytes.substr(start + 1, bytes.size() - start - 2);
}
