/*
 * Builds the frame's time caption from Windows locale calls: the long date picture is shortened to
 * abbreviated names and formatted, then the time is appended.
 */
#include "frame_date.h"

#include "display_helpers.h"

#include <win/locale.h>

#include <string>

namespace qor::globe {
namespace {

void ReplaceFirst(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // Only the first occurrence is changed; a picture without the token is left as it is.
  const size_t at = text.find(from);
  if (at != std::u16string::npos) text.replace(at, from.size(), to);
}

}  // namespace

CString FormatShortDate(const SYSTEMTIME& date) {
  WCHAR picture[128] = {};
  // When either locale call fails, the date is empty and FrameDateText's text then starts with a
  // space.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, picture, 128) <= 0) return CString();
  std::u16string format(picture);
  ReplaceFirst(format, u"dddd", u"ddd");
  ReplaceFirst(format, u"MMMM", u"MMM");
  WCHAR text[128] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, format.c_str(), text, 128) <= 0) return CString();
  return CString(text);
}

CString FrameDateText(const SYSTEMTIME& time) {
  CString clock;
  FormatTime(clock, time, false);
  return FormatShortDate(time) + u" " + clock;
}

}  // namespace qor::globe
