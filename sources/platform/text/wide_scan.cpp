// scanf-style reading of UTF-16 text with the device's wide-format rules.
#include <win/text.h>

#include "text_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

enum class Size { None, Char, Short, Int32, Int64, Wide, Narrow };

// Returns the digit's value when it is below base, or -1 otherwise. Letters stop at f, so bases
// above 16 accept no letters.
int DigitIn(char16_t c, int base) {
  int d = 99;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  return d < base ? d : -1;
}

struct Scanner {
  const char16_t* in;
  // Counts characters from the start of the field, so the limit also covers a sign or prefix.
  size_t width;  // characters this field may take (SIZE_MAX: no limit)
  size_t used = 0;

  // Returns 0 both at the end of the input and past the field width, so callers see one stop
  // condition.
  char16_t Peek(size_t ahead = 0) const {
    // Each character up to ahead is checked for the terminator first, so looking ahead never reads
    // past the end of the input.
    for (size_t i = 0; i <= ahead; ++i)
      if (!in[i]) return 0;
    return used + ahead < width ? in[ahead] : 0;
  }
  void Take() {
    ++in;
    ++used;
  }
};

// Reads an integer field; false when no digit was found.
bool ReadInteger(Scanner& s, int base, uint64_t& value) {
  // The sign is applied by negating modulo 2^64. For example, "-5" becomes 2^64 - 5, whose low 32
  // bits stored by StoreInteger read back as -5 in an int.
  bool negative = false;
  if (s.Peek() == u'+' || s.Peek() == u'-') {
    negative = s.Peek() == u'-';
    s.Take();
  }
  // The prefix needs a hexadecimal digit after it, so "0x" followed by a non-digit is read as just
  // 0, leaving the 'x' in the input.
  bool hexPrefix = s.Peek() == u'0' && (s.Peek(1) == u'x' || s.Peek(1) == u'X') && DigitIn(s.Peek(2), 16) >= 0;
  if (base == 0) base = hexPrefix ? 16 : (s.Peek() == u'0' ? 8 : 10);
  if (base == 16 && hexPrefix) s.Take(), s.Take();
  bool any = false;
  value = 0;
  for (int d; (d = DigitIn(s.Peek(), base)) >= 0; s.Take()) {
    any = true;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);  // keeps the low bits
  }
  if (negative) value = 0 - value;
  return any;
}

// Copies the accepted characters as ASCII: a sign, digits with at most one '.', and an exponent.
// At least one digit is needed before or after the point.
bool ReadFloat(Scanner& s, double& value) {
  std::string text;
  auto takeDigits = [&] {
    bool any = false;
    while (s.Peek() >= u'0' && s.Peek() <= u'9') {
      text += static_cast<char>(s.Peek());
      s.Take();
      any = true;
    }
    return any;
  };
  if (s.Peek() == u'+' || s.Peek() == u'-') {
    text += static_cast<char>(s.Peek());
    s.Take();
  }
  bool digits = takeDigits();
  if (s.Peek() == u'.') {
    text += '.';
    s.Take();
    digits = takeDigits() || digits;
  }
  if (!digits) return false;
  // The 'e' is taken only when digits follow it, optionally after a sign, so "1e+" reads 1 and
  // leaves "e+" in the input.
  if ((s.Peek() == u'e' || s.Peek() == u'E') &&
      ((s.Peek(1) >= u'0' && s.Peek(1) <= u'9') ||
       ((s.Peek(1) == u'+' || s.Peek(1) == u'-') && s.Peek(2) >= u'0' && s.Peek(2) <= u'9'))) {
    text += 'e';
    s.Take();
    if (s.Peek() == u'+' || s.Peek() == u'-') {
      text += static_cast<char>(s.Peek());
      s.Take();
    }
    takeDigits();
  }
  // strtod parses in the "C" locale so that '.' is the decimal point whatever the process locale;
  // newlocale runs once, and if it fails, plain strtod is used.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  value = cLocale ? strtod_l(text.c_str(), nullptr, cLocale) : std::strtod(text.c_str(), nullptr);
  return true;
}

// The size prefix chooses the width stored through the pointer, keeping the low bits; for example,
// "%hhd" of 300 stores 44.
void StoreInteger(va_list& args, Size size, uint64_t value) {
  switch (size) {
    case Size::Char: *va_arg(args, uint8_t*) = static_cast<uint8_t>(value); break;
    case Size::Short: *va_arg(args, uint16_t*) = static_cast<uint16_t>(value); break;
    case Size::Int64: *va_arg(args, uint64_t*) = value; break;
    default: *va_arg(args, uint32_t*) = static_cast<uint32_t>(value); break;  // int, and the device's long
  }
}

char NarrowChar(char16_t c) {
  int byte = qor::text::WideCharToAnsi(c);
  // Characters that Windows-1252 lacks are stored as '?'.
  return static_cast<char>(byte < 0 ? '?' : byte);
}

// The rules match wide_format.cpp: "h" means narrow, "l" and "w" mean wide, and without a prefix
// upper-case S and C are narrow.
bool IsNarrowText(char16_t conversion, Size size) {
  if (size == Size::Short || size == Size::Narrow) return true;
  if (size == Size::Int32 || size == Size::Wide) return false;
  return conversion == u'S' || conversion == u'C';
}

// The characters of a "[...]" set; format points after '['. Returns the position after ']'.
const char16_t* ParseSet(const char16_t* f, std::u16string& set, bool& negate) {
  // A ']' first, directly or after '^', is a member rather than the end, so "[]a]" accepts ']' and
  // 'a'.
  negate = *f == u'^';
  if (negate) ++f;
  if (*f == u']') set += *f++;
  while (*f && *f != u']') {
    // "a-z" adds every character from a through z. A '-' at the end, or a reversed pair such as
    // "z-a", is taken literally.
    if (f[1] == u'-' && f[2] && f[2] != u']' && f[0] <= f[2]) {
      for (char32_t c = f[0]; c <= f[2]; ++c) set += static_cast<char16_t>(c);
      f += 3;
    } else {
      set += *f++;
    }
  }
  // An unterminated set ends at the format's terminator, leaving f there so the main loop stops.
  return *f ? f + 1 : f;
}

}  // namespace

// Returns the number of fields stored, or EOF when the input ran out before any field matched.
int vswscanf(const char16_t* input, const char16_t* format, va_list callerArgs) {
  if (!input || !format) return EOF;
  va_list args;
  va_copy(args, callerArgs);
  const char16_t* in = input;
  const char16_t* f = format;
  int assigned = 0;
  bool converted = false;  // a field was matched (stored or not)
  bool inputFailure = false;

  while (*f) {
    // White space in the format matches any amount of input white space, including none.
    if (iswspace(*f)) {
      while (iswspace(*f)) ++f;
      while (iswspace(*in)) ++in;
      continue;
    }
    if (*f != u'%') {
      if (*in != *f) {
        // A literal that fails to match only because the input ended counts as an input failure.
        inputFailure = *in == 0;
        break;
      }
      ++in, ++f;
      continue;
    }
    ++f;
    if (*f == u'%') {
      while (iswspace(*in)) ++in;
      if (*in != u'%') {
        inputFailure = *in == 0;
        break;
      }
      ++in, ++f;
      continue;
    }
    bool suppress = *f == u'*';
    if (suppress) ++f;
    size_t width = 0;
    // A width of 0 from here means no limit, and for "%c" it means one character.
    for (; *f >= u'0' && *f <= u'9'; ++f) width = width * 10 + static_cast<size_t>(*f - u'0');
    Size size = Size::None;
    switch (*f) {
      case u'h': ++f; size = Size::Short; if (*f == u'h') size = Size::Char, ++f; break;
      case u'l': ++f; size = Size::Int32; if (*f == u'l') size = Size::Int64, ++f; break;
      case u'L': case u'q': case u'j': case u'z': case u't': ++f; size = Size::Int64; break;
      case u'w': ++f; size = Size::Wide; break;
      case u'I':
        if (f[1] == u'6' && f[2] == u'4') f += 3, size = Size::Int64;
        else if (f[1] == u'3' && f[2] == u'2') f += 3, size = Size::Int32;
        else ++f, size = Size::Int64;
        break;
      default: break;
    }
    char16_t conversion = *f;
    if (!conversion) break;
    ++f;

    if (conversion == u'n') {
      // "%n" stores the input characters consumed so far; it reads nothing and is not counted as
      // an assignment.
      if (!suppress) *va_arg(args, int*) = static_cast<int>(in - input);
      continue;
    }
    // Every conversion except "%c" and "%[" first skips leading white space.
    if (conversion != u'c' && conversion != u'C' && conversion != u'[')
      while (iswspace(*in)) ++in;
    if (*in == 0) {
      inputFailure = true;
      break;
    }
    Scanner s{in, width ? width : SIZE_MAX};
    bool ok = true;
    switch (conversion) {
      case u'd': case u'u': case u'i': case u'o': case u'x': case u'X': case u'p': {
        int base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X' || conversion == u'p') ? 16
                 : conversion == u'i' ? 0 : 10;
        uint64_t value;
        ok = ReadInteger(s, base, value);
        if (ok && !suppress) {
          if (conversion == u'p') *va_arg(args, void**) = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
          else StoreInteger(args, size, value);
        }
        break;
      }
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A': {
        double value;
        ok = ReadFloat(s, value);
        if (ok && !suppress) {
          // Without a size prefix, the value is stored as float; "l" or "L" stores a double.
          if (size == Size::None) *va_arg(args, float*) = static_cast<float>(value);
          else *va_arg(args, double*) = value;  // the device's long double is a double
        }
        break;
      }
      case u's': case u'S': case u'[': {
        std::u16string set;
        // For "%s" the flag is unused, since accepts tests white space directly; "%[" resets it in
        // ParseSet.
        bool negate = true;  // "%s": anything but white space
        if (conversion == u'[') f = ParseSet(f, set, negate);
        auto accepts = [&](char16_t c) {
          if (conversion != u'[') return !iswspace(c);
          return (set.find(c) != std::u16string::npos) != negate;
        };
        const char16_t* start = s.in;
        while (s.Peek() && accepts(s.Peek())) s.Take();
        ok = s.in != start;
        if (ok && !suppress) {
          // "%[" follows the narrow or wide choice of "%s".
          if (IsNarrowText(conversion == u'[' ? u's' : conversion, size)) {
            char* out = va_arg(args, char*);
            for (const char16_t* p = start; p != s.in; ++p) *out++ = NarrowChar(*p);
            *out = 0;
          } else {
            char16_t* out = va_arg(args, char16_t*);
            for (const char16_t* p = start; p != s.in; ++p) *out++ = *p;
            *out = 0;
          }
        }
        break;
      }
      case u'c': case u'C': {
        // Exactly count characters are needed, and no terminator is written, unlike "%s".
        size_t count = width ? width : 1;
        const char16_t* start = s.in;
        while (s.used < count && *s.in) s.Take();
        ok = s.used == count;
        if (ok && !suppress) {
          if (IsNarrowText(conversion, size)) {
            char* out = va_arg(args, char*);
            for (const char16_t* p = start; p != s.in; ++p) *out++ = NarrowChar(*p);
          } else {
            char16_t* out = va_arg(args, char16_t*);
            for (const char16_t* p = start; p != s.in; ++p) *out++ = *p;
          }
        }
        break;
      }
      default:
        ok = false;  // unknown conversion: stop here
        break;
    }
    if (!ok) {
      // A failed field is an input failure only when it stopped at the end of the input without
      // taking a character.
      inputFailure = *s.in == 0 && s.used == 0;
      break;
    }
    in = s.in;
    converted = true;
    if (!suppress) ++assigned;
  }
  va_end(args);
  if (inputFailure && !converted) return EOF;
  return assigned;
}

int swscanf(const char16_t* input, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswscanf(input, format, args);
  va_end(args);
  return n;
}
