#include "locale_data.h"

#include "pictures.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qor::locale {
namespace {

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

// What ICU says about one locale, made on its first use and kept for the process's life: the
// locale's data never changes while the process runs, and making date-format symbols or a date
// format costs far more than any call that reads them.
struct LocaleData {
  std::u16string days[2][7];  // [wide, abbreviated][Sunday ... Saturday]
  std::u16string months[2][2][12];  // [standalone, in a date][wide, abbreviated][January ...]
  std::u16string amPm[2];
  std::u16string eras[2][2];  // [abbreviated, wide][before, after the epoch]
  icu::Locale locale;
  // The date and time pictures, each made when first asked for: a date format costs more to make
  // than all the names, and a program that only names days (the weather page) needs none.
  mutable std::once_flag shortDateMade, longDateMade, timeMade;
  mutable std::u16string shortDate, longDate, time;
};

void CopyNames(const icu::UnicodeString* names, int32_t count, int32_t first, std::u16string* out, int wanted) {
  for (int i = 0; names && i < wanted && first + i < count; ++i) out[i] = FromIcu(names[first + i]);
}

std::unique_ptr<LocaleData> MakeLocaleData(const icu::Locale& locale) {
  auto data = std::make_unique<LocaleData>();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormatSymbols> symbols(new icu::DateFormatSymbols(locale, status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    symbols.reset(new icu::DateFormatSymbols(icu::Locale::getUS(), status));
  }
  for (int w = 0; w < 2; ++w) {
    const NameWidth width = w == 0 ? NameWidth::kWide : NameWidth::kAbbreviated;
    int32_t count = 0;
    // ICU counts Sunday as 1, with an empty name at 0.
    const icu::UnicodeString* days = symbols->getWeekdays(count, icu::DateFormatSymbols::STANDALONE, Width(width));
    CopyNames(days, count, 1, data->days[w], 7);
    for (int c = 0; c < 2; ++c) {
      const icu::UnicodeString* months = symbols->getMonths(
          count, c == 1 ? icu::DateFormatSymbols::FORMAT : icu::DateFormatSymbols::STANDALONE, Width(width));
      CopyNames(months, count, 0, data->months[c][w], 12);
    }
  }
  int32_t count = 0;
  const icu::UnicodeString* markers = symbols->getAmPmStrings(count);
  CopyNames(markers, count, 0, data->amPm, 2);
  const icu::UnicodeString* eras = symbols->getEras(count);
  CopyNames(eras, count, 0, data->eras[0], 2);
  const icu::UnicodeString* eraNames = symbols->getEraNames(count);
  CopyNames(eraNames, count, 0, data->eras[1], 2);
  data->locale = locale;
  return data;
}

// The locale's data; entries are never removed or changed once made, so a reference stays good.
const LocaleData& DataOf(const icu::Locale& locale) {
  static std::mutex lock;
  static std::unordered_map<std::string, std::unique_ptr<LocaleData>> byName;
  const std::string name = locale.getName();
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = byName.find(name);
    if (found != byName.end()) return *found->second;
  }
  // Made outside the lock: a first use of one locale does not hold up readers of another.
  auto made = MakeLocaleData(locale);
  std::lock_guard<std::mutex> guard(lock);
  auto [entry, inserted] = byName.emplace(name, std::move(made));
  return *entry->second;
}

}  // namespace

std::u16string DayName(const icu::Locale& locale, int dayOfWeek, NameWidth width) {
  if (dayOfWeek < 0 || dayOfWeek > 6) return {};
  return DataOf(locale).days[width == NameWidth::kWide ? 0 : 1][dayOfWeek];
}

std::u16string MonthName(const icu::Locale& locale, int month, NameWidth width, NameContext context) {
  if (month < 1 || month > 12) return {};
  return DataOf(locale).months[context == NameContext::kInDate ? 1 : 0][width == NameWidth::kWide ? 0 : 1][month - 1];
}

std::u16string AmPm(const icu::Locale& locale, bool pm) { return DataOf(locale).amPm[pm ? 1 : 0]; }

std::u16string EraName(const icu::Locale& locale, int year, bool wide) {
  return DataOf(locale).eras[wide ? 1 : 0][year > 0 ? 1 : 0];
}

std::u16string ShortDatePicture(const icu::Locale& locale) {
  const LocaleData& data = DataOf(locale);
  std::call_once(data.shortDateMade, [&] {
    data.shortDate =
        Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, data.locale)));
  });
  return data.shortDate;
}

std::u16string LongDatePicture(const icu::Locale& locale) {
  const LocaleData& data = DataOf(locale);
  std::call_once(data.longDateMade, [&] {
    data.longDate =
        Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, data.locale)));
  });
  return data.longDate;
}

std::u16string TimePicture(const icu::Locale& locale) {
  const LocaleData& data = DataOf(locale);
  std::call_once(data.timeMade, [&] {
    data.time =
        Pattern(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, data.locale)));
  });
  return data.time;
}

}  // namespace qor::locale
