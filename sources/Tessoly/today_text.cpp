/*
 * Builds locale-dependent texts for the Today item: long and short dates, a date without its year,
 * times without seconds, the user's day names, day-part names, and single-line text cut with "..."
 * to fit a width. The day names are read once into a process-wide record guarded by a mutex. Each
 * reader copies or uses that record under the lock, and RefreshDayNames replaces it whole after
 * reading the locale outside the lock.
 */
#include "today_text.h"

#include "localizer/localizer.h"

#include <win/locale.h>

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>

// The first call asks for the length, which includes the terminator; the second fills a buffer of
// exactly that length. The string stops at the terminator. A failed length query gives an empty
// text.
CString DateText(const SYSTEMTIME& time, bool longDate) {
  const DWORD flags = longDate ? DATE_LONGDATE : DATE_SHORTDATE;
  const int length = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
  if (length <= 0) return CString();
  std::u16string buffer(static_cast<size_t>(length), u'\0');
  GetDateFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.data(), length);
  return CString(buffer.c_str());
}

// Removes the year and the separator that belongs to it. "M/d/yyyy" gives "M/d", and "yyyy-MM-dd"
// and "dd.MM.yyyy" give "MM-dd" and "dd.MM". Pictures with quoted text, no year, two year groups
// or no day, month or era field left give an empty result.
std::u16string PictureWithoutYear(const std::u16string& picture) {
  if (picture.find(u'\'') != std::u16string::npos) return {};
  const size_t first = picture.find(u'y');
  if (first == std::u16string::npos) return {};
  const size_t last = picture.find_last_of(u'y');
  if (picture.find_first_not_of(u'y', first) < last) return {};  // two years: not a picture we know
  auto isField = [](char16_t c) { return c == u'd' || c == u'M' || c == u'g'; };
  size_t from = first, to = last + 1;
  if (to == picture.size()) {
    while (from > 0 && !isField(picture[from - 1])) --from;  // "M/d/yyyy": the "/" before it
  } else {
    while (to < picture.size() && !isField(picture[to])) ++to;  // "yyyy-MM-dd": the "-" after it
  }
  std::u16string shorter = picture.substr(0, from) + picture.substr(to);
  const bool hasField = std::any_of(shorter.begin(), shorter.end(), isField);
  return hasField ? shorter : std::u16string();
}

// An empty result means the locale's short date picture could not be shortened or formatted.
CString DateWithoutYear(const SYSTEMTIME& time) {
  WCHAR picture[80] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, picture, 80) <= 0) return CString();
  const std::u16string shorter = PictureWithoutYear(picture);
  if (shorter.empty()) return CString();
  WCHAR buffer[80] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, shorter.c_str(), buffer, 80) <= 0) return CString();
  return CString(buffer);
}

CString TimeText(const SYSTEMTIME& time) {
  WCHAR buffer[64] = {};
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, buffer, 64);
  return CString(buffer);
}

// Reads leading digits, stopping once the value reaches 100000, and folds them into 0 to 6. "9"
// gives 2, and "-1" or "-8" give 6. Null, empty or non-numeric text gives 0.
int NormaliseFirstDay(LPCWSTR text) {
  if (!text || !*text) return 0;
  const bool negative = *text == u'-';
  LPCWSTR p = negative ? text + 1 : text;
  if (*p < u'0' || *p > u'9') return 0;
  long value = 0;
  for (; *p >= u'0' && *p <= u'9' && value < 100000; ++p) value = value * 10 + (*p - u'0');
  if (negative) return static_cast<int>(6 - ((value - 1) % 7));
  return static_cast<int>(value % 7);
}

namespace {

// The process's day names: read at first use and again only when the locale changes, always
// under the lock, so that a paint never reads a half-written record.
std::mutex g_dayNamesLock;
CDayNames g_dayNames;
bool g_dayNamesRead = false;

CDayNames ReadDayNames() {
  CDayNames names{};
  for (int i = 0; i < 7; ++i) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + i, names.full[i], 50);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + i, names.abbreviated[i], 32);
  }
  WCHAR first[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, first, 8);
  names.firstDayOfWeek = NormaliseFirstDay(first);
  // The mask keeps the primary language of the UI language ID.
  names.uiLanguage = static_cast<LANGID>(GetUserDefaultUILanguage() & 0x3FF);
  if (names.uiLanguage == 4) {
    for (const auto& name : names.abbreviated)
      if (name[0] < 128) names.uiLanguage = 9;  // a Chinese interface over Latin names reads as English
  }
  return names;
}

// Runs `use` on the record under the lock, reading it first when it never was.
template <typename Use>
auto WithDayNames(Use use) {
  std::lock_guard<std::mutex> guard(g_dayNamesLock);
  if (!g_dayNamesRead) {
    g_dayNames = ReadDayNames();
    g_dayNamesRead = true;
  }
  return use(static_cast<const CDayNames&>(g_dayNames));
}

}  // namespace

CDayNames GetDayNames() {
  return WithDayNames([](const CDayNames& names) { return names; });
}

void RefreshDayNames() {
  // Read outside the lock: the locale layer may take its time, and a paint must not wait on it.
  const CDayNames names = ReadDayNames();
  std::lock_guard<std::mutex> guard(g_dayNamesLock);
  g_dayNames = names;
  g_dayNamesRead = true;
}

// SYSTEMTIME's weekday 0 is Sunday, while the locale's first abbreviated name is Monday. Shifting
// by one maps Sunday to index 6. For a Chinese interface, only the third character is kept, and a
// name shorter than three characters gives an empty text.
CString DayShortName(int weekday) {
  int index = (weekday - 1) % 7;
  if (index < 0) index += 7;
  return WithDayNames([index](const CDayNames& names) {
    const WCHAR* name = names.abbreviated[index];
    if (names.uiLanguage == 4) {
      const WCHAR third[2] = {name[0] && name[1] ? name[2] : u'\0', 0};
      return CString(third);
    }
    return CString(name);
  });
}

// Indexes 0 to 3 give Night, Morning, Day and Evening, translated; any other index gives an empty
// text.
CString DayPartName(int index) {
  static const WCHAR* const kNames[4] = {u"Night", u"Morning", u"Day", u"Evening"};
  if (index < 0 || index > 3) return CString();
  return CString(GetLocalizer().Translate(kNames[index]));
}

// Returns the width of what was shown, or 0 for a null DC or an empty text. Text wider than the
// rect keeps as many characters as fit, by adding up single-character widths, in the room left
// after "...". Trailing whitespace is then dropped and "..." appended. When "..." alone does not
// fit, only "..." is kept. Drawing is optional, so the same call can measure.
int DrawTextEllipsis(HDC dc, LPCWSTR text, const RECT& rect, UINT format, bool draw) {
  if (!dc || !text || !*text) return 0;
  format |= DT_SINGLELINE | DT_NOPREFIX;
  const int length = static_cast<int>(wcslen(text));
  const int room = rect.right - rect.left;
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  std::u16string shown(text, static_cast<size_t>(length));
  if (size.cx > room) {
    SIZE dots{};
    GetTextExtentPoint32W(dc, u"...", 3, &dots);
    int left = room - dots.cx;
    int kept = 0;
    for (; kept < length; ++kept) {
      SIZE one{};
      GetTextExtentPoint32W(dc, text + kept, 1, &one);
      left -= one.cx;
      if (left < 0) break;
    }
    while (kept > 0 && (text[kept - 1] == u' ' || text[kept - 1] == u'\t' || text[kept - 1] == u'\r' || text[kept - 1] == u'\n'))
      --kept;
    shown.assign(text, static_cast<size_t>(kept));
    shown += u"...";
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  }
  if (draw) {
    RECT r = rect;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format);
  }
  return size.cx;
}
