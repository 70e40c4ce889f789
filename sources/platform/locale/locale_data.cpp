#include "locale_data.h"

#include "pictures.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace qor::locale {
namespace {

icu::DateFormatSymbols Symbols(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return icu::DateFormatSymbols(icu::Locale::getUS(), status);
  return symbols;
}

icu::DateFormatSymbols::DtWidthType Width(NameWidth w) {
  return w == NameWidth::kWide ? icu::DateFormatSymbols::WIDE : icu::DateFormatSymbols::ABBREVIATED;
}

std::u16string Pattern(std::unique_ptr<icu::DateFormat> format) {
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (!simple) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return PictureFromIcuPattern(FromIcu(pattern));
}

}  // namespace

std::u16string DayName(const icu::Locale& locale, int dayOfWeek, NameWidth width) {
  auto symbols = Symbols(locale);
  int32_t count = 0;
  const icu::UnicodeString* names =
      symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, Width(width));
  int index = dayOfWeek + 1;  // ICU counts Sunday as 1, with an empty name at 0
  return names && index < count ? FromIcu(names[index]) : std::u16string();
}

std::u16string MonthName(const icu::Locale& locale, int month, NameWidth width, NameContext context) {
  auto symbols = Symbols(locale);
  int32_t count = 0;
  const icu::UnicodeString* names = symbols.getMonths(
      count, context == NameContext::kInDate ? icu::DateFormatSymbols::FORMAT : icu::DateFormatSymbols::STANDALONE,
      Width(width));
  return names && month >= 1 && month <= count ? FromIcu(names[month - 1]) : std::u16string();
}

std::u16string AmPm(const icu::Locale& locale, bool pm) {
  auto symbols = Symbols(locale);
  int32_t count = 0;
  const icu::UnicodeString* markers = symbols.getAmPmStrings(count);
  int index = pm ? 1 : 0;
  return markers && index < count ? FromIcu(markers[index]) : std::u16string();
}

std::u16string EraName(const icu::Locale& locale, int year, bool wide) {
  auto symbols = Symbols(locale);
  int32_t count = 0;
  const icu::UnicodeString* eras = wide ? symbols.getEraNames(count) : symbols.getEras(count);
  int index = year > 0 ? 1 : 0;
  return eras && index < count ? FromIcu(eras[index]) : std::u16string();
}

std::u16string ShortDatePicture(const icu::Locale& locale) {
  return Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)));
}

std::u16string LongDatePicture(const icu::Locale& locale) {
  return Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale)));
}

std::u16string TimePicture(const icu::Locale& locale) {
  return Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)));
}

}  // namespace qor::locale
