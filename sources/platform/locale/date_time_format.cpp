// GetDateFormat and GetTimeFormat: the device's pictures filled in with the locale's names.
#include "locale_data.h"
#include "pictures.h"

#include <win/kernel.h>

#include <string>

namespace qor::locale {
namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// 0 Sunday ... 6 Saturday, from the date itself (the structure's own day of week is ignored).
int DayOfWeek(int year, int month, int day) {
  // The month offsets of the usual weekday formula; counting January and February in the previous
  // year makes the leap-day terms right. Example: for 2024-03-10, 2024 + 506 - 20 + 5 + 2 + 10 =
  // 2527, and 2527 % 7 = 0, a Sunday.
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

std::u16string Number(int value, int minDigits) {
  std::u16string digits;
  // The do-while writes one digit even for 0, so 0 with minDigits 2 gives "00".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), u'0');
  return digits;
}

struct Call {
  icu::Locale locale;
  SYSTEMTIME moment{};
};

// The locale and moment a formatting call works on; false (last error set) when either is bad.
bool Prepare(LCID lcid, const SYSTEMTIME* given, int size, Call* call) {
  // A negative size is refused before the locale is looked up, and Resolve maps the default locale
  // ids to the device's.
  if (size < 0 || !IcuLocaleFor(Resolve(lcid), &call->locale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Without a given moment, the device's current local time is used.
  if (given) call->moment = *given;
  else GetLocalTime(&call->moment);
  return true;
}

}  // namespace
}  // namespace qor::locale

using namespace qor::locale;

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size) {
  Call call;
  if (!Prepare(locale, date, size, &call)) return 0;
  const SYSTEMTIME& t = call.moment;
  // Only the date fields are checked; the time fields may hold anything.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // An explicit picture together with a flag that picks a picture is refused.
  if (format && (flags & (DATE_SHORTDATE | DATE_LONGDATE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::u16string picture = format ? std::u16string(format)
                           : (flags & DATE_LONGDATE) ? LongDatePicture(call.locale)
                                                     : ShortDatePicture(call.locale);
  auto runs = SplitPicture(picture, u"dMyg");
  // Month names take the form used next to a day number where the picture has one.
  bool withDay = false;
  // A day written as a number (d or dd) asks for the month-name form used beside it. ddd and dddd
  // name the weekday and do not count.
  for (const PictureRun& run : runs) withDay |= run.letter == u'd' && run.count <= 2;
  NameContext context = withDay ? NameContext::kInDate : NameContext::kStandalone;
  int weekday = DayOfWeek(t.wYear, t.wMonth, t.wDay);
  std::u16string out;
  for (const PictureRun& run : runs) {
    switch (run.letter) {
      // Letter 0 marks literal text, which is copied as it stands.
      case 0: out += run.text; break;
      case u'd':
        out += run.count <= 2 ? Number(t.wDay, run.count)
                              : DayName(call.locale, weekday, run.count == 3 ? NameWidth::kAbbreviated : NameWidth::kWide);
        break;
      case u'M':
        out += run.count <= 2 ? Number(t.wMonth, run.count)
                              : MonthName(call.locale, t.wMonth,
                                          run.count == 3 ? NameWidth::kAbbreviated : NameWidth::kWide, context);
        break;
      case u'y':
        // y and yy give the last two digits, so 2005 becomes "5" and "05". yyy pads to at least
        // three digits, and yyyy or longer to four.
        out += run.count == 1 ? Number(t.wYear % 100, 1)
               : run.count == 2 ? Number(t.wYear % 100, 2)
                                : Number(t.wYear, run.count >= 4 ? 4 : run.count);
        break;
      // gg and longer pass true as EraName's third argument.
      case u'g': out += EraName(call.locale, t.wYear, run.count >= 2); break;
    }
  }
  return HandOut(out, buffer, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size) {
  Call call;
  if (!Prepare(locale, time, size, &call)) return 0;
  const SYSTEMTIME& t = call.moment;
  // Only hour, minute and second are checked.
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string picture = format ? std::u16string(format) : TimePicture(call.locale);
  auto runs = SplitPicture(picture, u"hHmst");
  // A left-out part takes the separator before it along.
  auto dropped = [&](char16_t letter) {
    // TIME_NOMINUTESORSECONDS drops the seconds as well as the minutes.
    return (letter == u's' && (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))) ||
           (letter == u'm' && (flags & TIME_NOMINUTESORSECONDS)) || (letter == u't' && (flags & TIME_NOTIMEMARKER));
  };
  std::u16string out;
  std::u16string pendingText;
  bool any = false;
  for (const PictureRun& run : runs) {
    if (!run.letter) {
      // Literal text is held until the next part. It is written before a kept part and thrown away
      // with a dropped one.
      pendingText += run.text;
      continue;
    }
    if (dropped(run.letter)) {
      pendingText.clear();
      continue;
    }
    // Example: at 15:07, "h:mm:ss tt" with TIME_NOSECONDS keeps the ":" before mm, drops the ":"
    // before ss and keeps the " " before tt, giving "3:07 PM".
    out += pendingText;
    pendingText.clear();
    any = true;
    bool pm = t.wHour >= 12;
    switch (run.letter) {
      case u'h':
        // With TIME_FORCE24HOURFORMAT even h prints the 24-hour value; otherwise hours 0 and 12
        // both print as 12.
        if (flags & TIME_FORCE24HOURFORMAT) out += Number(t.wHour, run.count >= 2 ? 2 : 1);
        else out += Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, run.count >= 2 ? 2 : 1);
        break;
      case u'H': out += Number(t.wHour, run.count >= 2 ? 2 : 1); break;
      case u'm': out += Number(t.wMinute, run.count >= 2 ? 2 : 1); break;
      case u's': out += Number(t.wSecond, run.count >= 2 ? 2 : 1); break;
      case u't': {
        // Forced 24-hour time writes no marker, and a single t keeps only the marker's first
        // character.
        std::u16string marker = (flags & TIME_FORCE24HOURFORMAT) ? std::u16string() : AmPm(call.locale, pm);
        out += run.count == 1 ? marker.substr(0, 1) : marker;
        break;
      }
    }
  }
  // Trailing text is written when no part was written, or when it holds more than spaces.
  if (!any || pendingText.find_first_not_of(u" ") != std::u16string::npos) out += pendingText;
  // A marker left empty (a language without one) leaves no blank at the end.
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return HandOut(out, buffer, size);
}
