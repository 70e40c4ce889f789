/*
 * Formats a time in the user's locale with GetTimeFormatW, first asking for the needed length
 * including the terminator, then filling a buffer of that size.
 */
#include "display_helpers.h"

#include <string>

void FormatTime(CString& text, const SYSTEMTIME& time, bool withSeconds) {
  text.Empty();
  const DWORD flags = withSeconds ? 0 : TIME_NOSECONDS;
  const int needed = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
  if (needed <= 0) return;
  std::u16string buffer(static_cast<size_t>(needed), u'\0');
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.data(), needed) > 0) text = buffer.c_str();
}
