/*
 * Splits device date and time pictures into runs and turns ICU date and time patterns into such
 * pictures. SplitPicture walks a picture once. Each run of one repeated letter from the given set
 * becomes a lettered run. Everything else becomes literal runs, with adjacent literal pieces
 * merged: quoted text loses its quotes, a doubled quote counts as one quote, and any other
 * character is kept as it is. PictureFromIcuPattern splits an ICU pattern with ICU's pattern
 * letters, maps each lettered run to the device's letters, and re-quotes any ASCII letters or
 * quotes in the literal text.
 */
#include "pictures.h"

namespace qor::locale {

std::vector<PictureRun> SplitPicture(const std::u16string& picture, const std::u16string& letters) {
  std::vector<PictureRun> runs;
  // Appends to the last run when it is literal, so consecutive literal characters, quoted or not,
  // form one run; a lettered run in between starts a new one.
  auto literal = [&](char16_t c) {
    if (runs.empty() || runs.back().letter != 0) runs.push_back(PictureRun{});
    runs.back().text += c;
  };
  for (size_t i = 0; i < picture.size();) {
    char16_t c = picture[i];
    if (c == u'\'') {
      // Quoted text; '' inside or outside quotes is one quote.
      if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
        literal(u'\'');
        i += 2;
        continue;
      }
      ++i;
      // An unclosed quote runs to the end of the picture, and all of it becomes literal.
      while (i < picture.size()) {
        if (picture[i] == u'\'') {
          if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
            literal(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal(picture[i++]);
      }
      continue;
    }
    if (letters.find(c) != std::u16string::npos) {
      size_t end = i;
      while (end < picture.size() && picture[end] == c) ++end;
      runs.push_back(PictureRun{c, static_cast<int>(end - i), {}});
      i = end;
      continue;
    }
    literal(c);
    ++i;
  }
  return runs;
}

std::u16string PictureFromIcuPattern(const std::u16string& pattern) {
  std::u16string out;
  std::u16string quoted;
  auto flushQuoted = [&] {
    if (quoted.empty()) return;
    out += u'\'';
    for (char16_t c : quoted) {
      if (c == u'\'') out += u'\'';
      out += c;
    }
    out += u'\'';
    quoted.clear();
  };
  auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  for (const PictureRun& run : SplitPicture(pattern, u"GyYuMLdEcahHKkmsSzZvV")) {
    if (!run.letter) {
      for (char16_t c : run.text) {
        // ICU puts a narrow no-break space before the day-period marker; the device a space.
        char16_t shown = c == u'\u202F' ? u' ' : c;
        // Literal letters and quotes are gathered and quoted together. ICU's d 'de' MMMM arrives
        // here as a literal " de ", and the output is again d 'de' MMMM.
        if (isLetter(shown) || shown == u'\'') quoted += shown;
        else {
          flushQuoted();
          out += shown;
        }
      }
      continue;
    }
    flushQuoted();
    int n = run.count;
    switch (run.letter) {
      case u'G': out += n >= 4 ? u"gg" : u"g"; break;
      // Any year length, for example yy, becomes yyyy.
      case u'y': case u'Y': case u'u': out += u"yyyy"; break;  // the device shows four-digit years
      case u'M': case u'L': out += n >= 4 ? u"MMMM" : n == 3 ? u"MMM" : n == 2 ? u"MM" : u"M"; break;
      case u'd': out += n >= 2 ? u"dd" : u"d"; break;
      case u'E': case u'c': out += n >= 4 ? u"dddd" : u"ddd"; break;
      case u'a': out += u"tt"; break;
      case u'h': case u'K': out += n >= 2 ? u"hh" : u"h"; break;
      case u'H': case u'k': out += n >= 2 ? u"HH" : u"H"; break;
      case u'm': out += n >= 2 ? u"mm" : u"m"; break;
      case u's': out += n >= 2 ? u"ss" : u"s"; break;
      default: break;  // fractions of seconds and time zones have no picture
    }
  }
  flushQuoted();
  // A letter dropped at the end (a time zone) may leave a trailing blank.
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

}  // namespace qor::locale
