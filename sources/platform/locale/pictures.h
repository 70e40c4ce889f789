// Date and time pictures: reading the device's picture language, and turning ICU's patterns
// into it.
#pragma once

#include <win/locale.h>

#include <string>
#include <vector>

namespace qor::locale {

// One piece of a picture: a run of one picture letter (count times), or literal text.
struct PictureRun {
  char16_t letter = 0;  // 0 for literal text
  int count = 0;
  std::u16string text;
};

// Splits a picture; `letters` are the picture letters (the rest is literal, 'quoted' or not).
std::vector<PictureRun> SplitPicture(const std::u16string& picture, const std::u16string& letters);

// The device picture for an ICU date or time pattern.
std::u16string PictureFromIcuPattern(const std::u16string& pattern);

}  // namespace qor::locale
