/*
 * Decodes UTF-8 to UTF-16 by hand, rejecting the whole input at its first malformed sequence, and
 * sends UTF-16 text to the device one code unit at a time through screen_link.
 */
#include "typed_text.h"

#include <win/screen_link.h>

namespace qor::screen {

bool Utf16FromUtf8(const std::string& utf8, std::u16string* utf16) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int more = 0;
    char32_t code = 0, least = 0;
    // The lead byte's high bits give the sequence length. least is the smallest code that length
    // may carry, so an overlong form such as C0 80 (code 0) fails the range check.
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      more = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    for (int k = 1; k <= more; ++k) {
      // A sequence cut short by the end of the input fails.
      if (i + k >= utf8.size()) return false;
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // Splits the code into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and
    // DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += static_cast<size_t>(more) + 1;
  }
  *utf16 = std::move(out);
  return true;
}

bool TypeCharacters(const std::u16string& text, DWORD time) {
  // Stops at the first unit that is not delivered; units before it have already been sent.
  for (char16_t c : text)
    if (!screen_link::DeliverCharacter(c, time)) return false;
  return true;
}

}  // namespace qor::screen
