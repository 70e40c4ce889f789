// What the locale calls share: the device's locale as an ICU locale, and handing text out.
#pragma once

#include <win/locale.h>

#include <unicode/locid.h>

#include <string>

namespace qor::locale {

constexpr LCID kDefaultLcid = 0x0409;  // English, United States

// The device's LCID (the registry setting, or the default).
LCID DeviceLcid();
// The LCID an argument means: the device's for the default names and 0; otherwise itself.
LCID Resolve(LCID lcid);
// ICU's locale for an LCID; false when ICU has none.
bool IcuLocaleFor(LCID lcid, icu::Locale* out);

std::u16string FromIcu(const icu::UnicodeString& text);

// Copies `value` out as the locale calls do: with size 0 the characters needed (terminator
// included), else the characters written, or 0 with ERROR_INSUFFICIENT_BUFFER.
int HandOut(const std::u16string& value, LPWSTR buffer, int size);

}  // namespace qor::locale
