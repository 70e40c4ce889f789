/*
 * Turns names into ASCII spellings with ICU's Latin-ASCII transliterator, created once and shared
 * by every call. PlainLetters gives the transliteration only when it differs from the name and
 * came out wholly ASCII; FoldedName also lower-cases ASCII letters for comparison, and both give
 * "" when characters at or above 0x80 remain.
 */
#include "plain_name.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

const icu::Transliterator& LatinToAscii() {
  static std::once_flag once;
  static std::unique_ptr<icu::Transliterator> transliterator;
  // call_once creates the transliterator once even across threads; if creation throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    transliterator.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator) throw std::runtime_error("no Latin-ASCII transliteration in ICU");
  });
  return *transliterator;
}

bool Ascii(const std::u16string& text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

std::u16string Ascii(const std::u16string& name, bool& ok) {
  icu::UnicodeString text(reinterpret_cast<const UChar*>(name.data()), static_cast<int32_t>(name.size()));
  LatinToAscii().transliterate(text);
  std::u16string out(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<size_t>(text.length()));
  // ok is false when any character at or above 0x80 remains after transliteration, which callers
  // treat as a name with no plain spelling.
  ok = Ascii(out);
  return out;
}

}  // namespace

std::u16string PlainLetters(const std::u16string& name) {
  if (Ascii(name)) return u"";
  bool ok = false;
  std::u16string plain = Ascii(name, ok);
  return ok && plain != name ? plain : u"";
}

std::u16string FoldedName(const std::u16string& name) {
  bool ok = true;
  std::u16string folded = Ascii(name) ? name : Ascii(name, ok);
  if (!ok) return u"";
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}
