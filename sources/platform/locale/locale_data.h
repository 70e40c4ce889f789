// What ICU says about a locale, in the device's terms.
#pragma once

#include "locale_internal.h"

#include <string>

namespace qor::locale {

enum class NameWidth { kWide, kAbbreviated };
enum class NameContext { kStandalone, kInDate };

// dayOfWeek: 0 Sunday ... 6 Saturday (as SYSTEMTIME counts).
std::u16string DayName(const icu::Locale& locale, int dayOfWeek, NameWidth width);
// month: 1 ... 12.
std::u16string MonthName(const icu::Locale& locale, int month, NameWidth width, NameContext context);
std::u16string AmPm(const icu::Locale& locale, bool pm);
std::u16string EraName(const icu::Locale& locale, int year, bool wide);
// The locale's pictures, in the device's picture language.
std::u16string ShortDatePicture(const icu::Locale& locale);
std::u16string LongDatePicture(const icu::Locale& locale);
std::u16string TimePicture(const icu::Locale& locale);

}  // namespace qor::locale
