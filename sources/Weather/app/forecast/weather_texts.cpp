/*
 * Turns forecast numbers and states into display text. Unit suffixes come from bit fields of the
 * units word, and compass names are built once from translated letters. Age texts come from
 * FILETIME differences; status messages and locale dates are also made here. Words go through the
 * localizer, and a missing string-table text falls back to the translated English.
 */
#include "forecast/weather_texts.h"

#include "localizer/localizer.h"

#include <win/locale.h>
#include <win/text.h>

#include <mutex>
#include <string>

namespace {

CString Translated(LPCWSTR english) { return CString(GetLocalizer().Translate(english)); }

CString BlankAnd(LPCWSTR english) { return CString(u" ") + Translated(english); }

const char16_t* const kCompassPoints[16] = {u"N", u"NNE", u"NE", u"ENE", u"E", u"ESE", u"SE", u"SSE",
                                            u"S", u"SSW", u"SW", u"WSW", u"W", u"WNW", u"NW", u"NNW"};

}  // namespace

CString GetLocaleString(LCTYPE item) {
  // The first call returns the size including the terminating zero, and the buffer is sized to
  // match before the second call.
  const int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, nullptr, 0);
  if (size <= 0) return CString();
  std::u16string text(static_cast<size_t>(size), u'\0');
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text.data(), size) <= 0) return CString();
  return CString(text.c_str());
}

CString FormatLocaleDate(const SYSTEMTIME& date, bool longDate) {
  const DWORD flags = longDate ? DATE_LONGDATE : DATE_SHORTDATE;
  const int size = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, nullptr, nullptr, 0);
  if (size <= 0) return CString();
  std::u16string text(static_cast<size_t>(size), u'\0');
  if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, nullptr, text.data(), size) <= 0) return CString();
  return CString(text.c_str());
}

CString ProgramText(UINT id, LPCWSTR english) {
  CString text = LoadLocalizedString(id);
  return text.IsEmpty() ? Translated(english) : text;
}

CString FormatPressureUnit(DWORD units) {
  // Example: units 0x120 has pressure bits 2 (in.) and wind bits 1 (m/s).
  switch ((units >> 4) & 0xF) {
    case 0: return BlankAnd(u"hPa");
    case 1: return BlankAnd(u"mmHg");
    case 2: return BlankAnd(u"in.");
    default: return CString();
  }
}

CString FormatWindUnit(DWORD units) {
  switch ((units >> 8) & 0xF) {
    case 0: return BlankAnd(u"knots");
    case 1: return BlankAnd(u"m/s");
    case 2: return BlankAnd(u"km/h");
    case 3: return BlankAnd(u"mph");
    default: return CString();
  }
}

CString FormatCompassPoint(DWORD degrees) {
  static std::once_flag once;
  static CString names[16];
  // The names are built only on first use; a translation that is not four letters leaves all
  // sixteen names empty for good.
  std::call_once(once, [] {
    const CString letters = Translated(u"NSWE");
    if (letters.GetLength() != 4) return;
    for (int i = 0; i < 16; ++i) {
      CString name;
      for (const char16_t* c = kCompassPoints[i]; *c; ++c) {
        switch (*c) {
          case u'N': name += letters[0]; break;
          case u'S': name += letters[1]; break;
          case u'W': name += letters[2]; break;
          default: name += letters[3]; break;
        }
      }
      names[i] = name;
    }
  });
  const DWORD d = degrees % 360;
  // Each point spans 22.5 degrees centred on its direction. Example: 100 degrees gives 445 / 90 =
  // 4, which is E; 350 gives 1445 / 90 = 16, which & 15 wraps to N.
  return names[((4 * d + 45) / 90) & 15];
}

CString FormatUpdatedAgo(ULONGLONG updated, ULONGLONG now) {
  if ((updated >> 32) == 0) return CString();
  // A FILETIME counts 100 ns, so 600,000,000 units make a minute. An update later than now gives a
  // negative count, which is shown as 1 minute.
  const LONGLONG minutes = (static_cast<LONGLONG>(now - updated) / 60) / 10000000;
  LONGLONG n = 0;
  CString unit;
  if (minutes >= 1440) {
    n = minutes / 1440;
    unit = n == 1 ? ProgramText(196, u" day") : ProgramText(197, u" days");
  } else if (minutes >= 60) {
    n = minutes / 60;
    unit = n == 1 ? ProgramText(198, u" hour") : ProgramText(199, u" hours");
  } else {
    // Under a minute still shows 1; the plural starts at 2.
    n = minutes < 1 ? 1 : minutes;
    unit = minutes < 2 ? ProgramText(200, u" minute") : ProgramText(201, u" minutes");
  }
  CString text;
  text.Format(ProgramText(222, u"%d%s ago"), static_cast<int>(n), static_cast<LPCWSTR>(unit));
  return text;
}

CString ForecastStatusText(int status) {
  static const char16_t* const kMessages[15] = {
      u"Weather data is not ready", u"Error downloading data from site", u"No data downloaded",
      u"No data to show. Probably wrong date", u"Error compiling weather template", u"Error executing weather template",
      u"Invalid city code", u"No Internet connection", u"No response from server", u"Obsolete data on the server",
      u"User cancel", u"Internal error", u"No password entered", u"Invalid password entered", u"Invalid URL format"};
  // Statuses outside the table's fifteen messages give an empty text.
  if (status < 0 || status > 14) return CString();
  return Translated(kMessages[status]);
}

CString WeekdayName(const SYSTEMTIME& date, bool full) {
  // The locale numbers its names from Monday; a SYSTEMTIME counts from Sunday.
  const int index = (date.wDayOfWeek + 6) % 7;
  return GetLocaleString((full ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1) + static_cast<LCTYPE>(index));
}

CString FormatDate(LPCWSTR picture, const SYSTEMTIME& date) {
  if (!picture) return CString();
  char16_t buffer[128] = {};
  // A result longer than 127 characters does not fit the buffer and gives an empty text.
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, buffer, 128) <= 0) return CString();
  return CString(buffer);
}

CString FormatShortDate(const SYSTEMTIME& date) {
  CString picture = GetLocaleString(LOCALE_SLONGDATE);
  // Four-letter day and month pictures become three-letter ones, so "dddd, MMMM d" turns into
  // "ddd, MMM d".
  picture.Replace(u"dddd", u"ddd");
  picture.Replace(u"MMMM", u"MMM");
  return FormatDate(picture, date);
}
