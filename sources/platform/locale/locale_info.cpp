// GetLocaleInfo: the items the device's programs ask for, from ICU.
#include "locale_data.h"
#include "pictures.h"

#include <win/kernel.h>
#include <win/system_info.h>

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>

#include <cstdio>
#include <memory>

namespace qor::locale {
namespace {

// Widens each byte to one UTF-16 unit, so it is only right for ASCII text such as the hex digits
// below.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Builds the decimal symbols on every call, unlike the cached names; if ICU cannot load them the
// item comes back empty rather than failing.
std::u16string NumberSymbol(const icu::Locale& locale, icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(locale, status);
  return U_FAILURE(status) ? std::u16string() : FromIcu(symbols.getSymbol(which));
}

// The first literal character between two picture runs (the date or time separator).
std::u16string Separator(const std::u16string& picture, const std::u16string& letters) {
  // Literal runs always have letter 0 and some text. With letters dMyg, the picture M/d/yyyy
  // splits into M, "/", d, "/", yyyy, so the result is "/". A picture with no literal text gives
  // an empty string.
  for (const PictureRun& run : SplitPicture(picture, letters))
    if (!run.letter && !run.text.empty()) return run.text.substr(0, 1);
  return {};
}

// Returns false only for an item it does not serve (or a calendar ICU cannot make), and the caller
// reports that as ERROR_INVALID_FLAGS.
bool ItemText(LCID lcid, const icu::Locale& locale, LCTYPE type, std::u16string* value) {
  // LOCALE_SDAYNAME1 is Monday. Offset 0 gives 1, which is Monday in DayName's Sunday-first count,
  // and SDAYNAME7 (offset 6) gives (6+1)%7 = 0, Sunday. Month items are served only as standalone
  // names.
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
    *value = DayName(locale, static_cast<int>((type - LOCALE_SDAYNAME1 + 1) % 7), NameWidth::kWide);
  } else if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
    *value = DayName(locale, static_cast<int>((type - LOCALE_SABBREVDAYNAME1 + 1) % 7), NameWidth::kAbbreviated);
  } else if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) {
    *value = MonthName(locale, static_cast<int>(type - LOCALE_SMONTHNAME1 + 1), NameWidth::kWide, NameContext::kStandalone);
  } else if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
    *value = MonthName(locale, static_cast<int>(type - LOCALE_SABBREVMONTHNAME1 + 1), NameWidth::kAbbreviated,
                       NameContext::kStandalone);
  } else {
    switch (type) {
      case LOCALE_IMEASURE: *value = qor::device_settings::Current().measure; break;
      case LOCALE_ILANGUAGE: {
        // LANGIDFROMLCID keeps the low 16 bits, so at most four hex digits plus the terminator
        // fit. For example, LCID 0x0409 gives "0409".
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(LANGIDFROMLCID(lcid)));
        *value = Ascii(hex);
        break;
      }
      case LOCALE_SLANGUAGE: {
        icu::UnicodeString name;
        *value = FromIcu(locale.getDisplayName(locale, name));
        break;
      }
      case LOCALE_SENGLANGUAGE: {
        icu::UnicodeString name;
        *value = FromIcu(locale.getDisplayLanguage(icu::Locale::getEnglish(), name));
        break;
      }
      case LOCALE_SDECIMAL: *value = NumberSymbol(locale, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol); break;
      case LOCALE_STHOUSAND: *value = NumberSymbol(locale, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol); break;
      // Each picture is made once per locale and then reused.
      case LOCALE_SSHORTDATE: *value = ShortDatePicture(locale); break;
      case LOCALE_SLONGDATE: *value = LongDatePicture(locale); break;
      case LOCALE_STIMEFORMAT: *value = TimePicture(locale); break;
      case LOCALE_SDATE: *value = Separator(ShortDatePicture(locale), u"dMyg"); break;
      // The letter t counts as a picture letter, so the AM/PM marker is never taken as the
      // separator. For example, h:mm:ss tt gives ":".
      case LOCALE_STIME: *value = Separator(TimePicture(locale), u"hHmst"); break;
      // S1159 is the morning marker and S2359 the afternoon one.
      case LOCALE_S1159: *value = AmPm(locale, false); break;
      case LOCALE_S2359: *value = AmPm(locale, true); break;
      case LOCALE_IFIRSTDAYOFWEEK: {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
        if (U_FAILURE(status)) return false;
        // ICU counts Sunday as 1; the device counts Monday as 0.
        int first = (static_cast<int>(calendar->getFirstDayOfWeek(status)) + 5) % 7;
        *value = std::u16string(1, static_cast<char16_t>(u'0' + first));
        break;
      }
      default: return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace qor::locale

using namespace qor::locale;

// Resolve turns the default names and 0 into the device's LCID before ICU is asked for a locale.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size) {
  LCID lcid = Resolve(locale);
  icu::Locale icuLocale;
  if (size < 0 || !IcuLocaleFor(lcid, &icuLocale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string value;
  // LOCALE_NOUSEROVERRIDE is masked off, so a type asked with that flag matches the same item.
  if (!ItemText(lcid, icuLocale, type & ~LOCALE_NOUSEROVERRIDE, &value)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With size 0 this returns the characters needed, terminator included.
  return HandOut(value, buffer, size);
}
