/*
 * Folds registry names so they compare without regard to case, and splits key paths into
 * components that carry both forms. ASCII letters fold directly, while other code points
 * (surrogate pairs rebuilt first) go through upper then lower case in a C.UTF-8 locale and are
 * written back as UTF-16. If that locale can't be made, non-ASCII characters stay as they are.
 */
#include "name_fold.h"

#include <locale.h>
#include <wctype.h>

namespace qor::registry {
namespace {

locale_t UnicodeLocale() {
  // Made once, on first use; it is null when newlocale fails.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t FoldCodePoint(char32_t c) {
  const locale_t locale = UnicodeLocale();
  if (!locale) return c;
  return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), locale), locale));
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // Example: U+1F600 gives 0xF600, then high 0xD800+0x3D = 0xD83D and low 0xDC00+0x200 = 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < 0x80) {
      out.push_back((c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
               name[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      AppendUtf16(out, FoldCodePoint(cp));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(c);  // unpaired surrogate: kept as it is
    } else {
      AppendUtf16(out, FoldCodePoint(c));
    }
  }
  return out;
}

std::vector<PathComponent> SplitKeyPath(std::u16string_view path) {
  std::vector<PathComponent> parts;
  size_t start = 0;
  // `<=` lets the text after the last '\' form a component; "A\\" yields only "A", then start
  // passes size and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) {
      const std::u16string_view name = path.substr(start, end - start);
      // The name views into `path`, so `path` must outlive the returned parts.
      parts.push_back({name, FoldName(name)});
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace qor::registry
