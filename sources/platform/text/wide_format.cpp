// printf-style formatting of UTF-16 text with the device's wide-format rules.
#include <win/text.h>

#include "text_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace qor::text {
namespace {

// Size prefixes read by ParseDirective: Wide is "w", Narrow is never set by the parser, and Int64
// also covers the pointer-sized and 64-bit prefixes.
enum class Size { None, Char, Short, Int32, Int64, Wide, Narrow };

struct Directive {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // -1 means no precision was given; 0 is a real precision (".").
  int precision = -1;
  Size size = Size::None;
  char16_t conversion = 0;
};

// Fixed buffer: keeps what fits before the terminator's place, counts the rest.
struct BufferSink final : FormatSink {
  BufferSink(char16_t* buffer, size_t capacity) : buffer(buffer), capacity(capacity) {}
  char16_t* buffer;
  // Taken as count - 1 by FormatToBufferV, so buffer[kept] always has room for the terminator.
  size_t capacity;  // characters the text may take, terminator excluded
  size_t kept = 0;

 protected:
  void Write(const char16_t* text, size_t length) override {
    // kept never exceeds capacity, so room cannot wrap; once room is 0, later text is only counted
    // in produced.
    size_t room = capacity - kept;
    size_t n = std::min(room, length);
    if (n) std::memcpy(buffer + kept, text, n * sizeof(char16_t));
    kept += n;
  }
};

// Discards the text, so only FormatSink::produced grows; used to measure the formatted length.
struct CountSink final : FormatSink {
 protected:
  void Write(const char16_t*, size_t) override {}
};

// The pad fills width minus length, or nothing when the text is already that long. Left-justified
// text is padded with spaces after it; otherwise '0' is used before it only when both the caller
// and the directive allow zeros.
void PutPadded(FormatSink& sink, const Directive& directive, const char16_t* text, size_t length, bool zeroPads) {
  size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
  size_t pad = width > length ? width - length : 0;
  if (!directive.left) sink.Repeat(zeroPads && directive.zero ? u'0' : u' ', pad);
  sink.Put(text, length);
  if (directive.left) sink.Repeat(u' ', pad);
}

// Widens bytes one to one into UTF-16, 64 at a time, so text of any length needs no allocation; it
// is only given the ASCII output of snprintf.
void PutAscii(FormatSink& sink, const char* text, size_t length) {
  char16_t chunk[64];
  while (length) {
    size_t n = std::min(length, sizeof(chunk) / sizeof(chunk[0]));
    for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<unsigned char>(text[i]);
    sink.Put(chunk, n);
    text += n;
    length -= n;
  }
}

// Numbers go through the C library's own conversions (same digits, flags and rounding), with a
// narrow format rebuilt from the directive.
template <class T>
void PutNumber(FormatSink& sink, const Directive& directive, const char* lengthModifier, T value) {
  char format[48];
  char* f = format;
  *f++ = '%';
  if (directive.left) *f++ = '-';
  if (directive.plus) *f++ = '+';
  if (directive.space) *f++ = ' ';
  if (directive.alt) *f++ = '#';
  if (directive.zero) *f++ = '0';
  // The width and precision are capped at 1 << 24 by ParseDirective, so each fits the 12 and 13
  // bytes allowed here.
  if (directive.width > 0) f += std::snprintf(f, 12, "%d", directive.width);
  if (directive.precision >= 0) f += std::snprintf(f, 13, ".%d", directive.precision);
  while (*lengthModifier) *f++ = *lengthModifier++;
  *f++ = static_cast<char>(directive.conversion);
  *f = 0;
  char small[128];
  // Most numbers fit in 128 bytes. For a longer result, such as "%200d", snprintf reports the full
  // length n, and a second call writes it into a string of n + 1 bytes.
  int n = std::snprintf(small, sizeof(small), format, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof(small)) {
    PutAscii(sink, small, static_cast<size_t>(n));
    return;
  }
  std::string large(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(large.data(), large.size(), format, value);
  PutAscii(sink, large.data(), static_cast<size_t>(n));
}

// A size prefix decides first: "h" and Narrow mean narrow text, and "l" and "w" mean wide text.
// Without one, upper-case S and C are narrow and lower-case s and c are wide; for example, "%S"
// reads char*, while "%ls" and "%s" read char16_t*.
bool IsNarrowText(const Directive& directive) {
  bool upper = directive.conversion == u'S' || directive.conversion == u'C';
  if (directive.size == Size::Short || directive.size == Size::Narrow) return true;
  if (directive.size == Size::Int32 || directive.size == Size::Wide) return false;  // "l" and "w" are wide
  return upper;
}

void PutString(FormatSink& sink, const Directive& directive, va_list& args) {
  // The precision limits how far the text is read, so with a precision the argument need not be
  // terminated within that many characters.
  size_t limit = directive.precision >= 0 ? static_cast<size_t>(directive.precision) : SIZE_MAX;
  if (IsNarrowText(directive)) {
    const char* text = va_arg(args, const char*);
    if (!text) text = "(null)";
    size_t length = 0;
    while (length < limit && text[length]) ++length;
    // Narrow text is widened as Windows-1252 before padding, so width counts UTF-16 characters.
    std::u16string wide = AnsiToWide(std::string_view(text, length));
    PutPadded(sink, directive, wide.data(), wide.size(), true);
    return;
  }
  const char16_t* text = va_arg(args, const char16_t*);
  if (!text) text = u"(null)";
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  PutPadded(sink, directive, text, length, true);
}

void PutChar(FormatSink& sink, const Directive& directive, va_list& args) {
  int value = va_arg(args, int);
  // Character arguments arrive promoted to int; narrow ones keep only their low byte and are
  // mapped through Windows-1252.
  char16_t c = IsNarrowText(directive) ? AnsiToWideChar(static_cast<unsigned char>(value))
                                  : static_cast<char16_t>(value);
  PutPadded(sink, directive, &c, 1, true);
}

void PutInteger(FormatSink& sink, const Directive& directive, va_list& args) {
  // Each argument is read at its promoted size, narrowed to the directive's size and widened to 64
  // bits, so a single "ll" format serves every size. For example, "%hd" of 70000 gives short 4464,
  // and "%hhu" of 300 gives 44.
  bool isSigned = directive.conversion == u'd' || directive.conversion == u'i';
  if (isSigned) {
    long long value;
    switch (directive.size) {
      case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
      case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
      case Size::Int64: value = va_arg(args, long long); break;
      default: value = va_arg(args, int); break;
    }
    PutNumber(sink, directive, "ll", value);
    return;
  }
  unsigned long long value;
  switch (directive.size) {
    case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
    case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
    case Size::Int64: value = va_arg(args, unsigned long long); break;
    default: value = va_arg(args, unsigned); break;
  }
  PutNumber(sink, directive, "ll", value);
}

void PutPointer(FormatSink& sink, const Directive& directive, va_list& args) {
  auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
  char digits[32];
  // Pointers always print as 16 upper-case hexadecimal digits without a prefix; zeroPads is false,
  // so any width pads with spaces.
  int n = std::snprintf(digits, sizeof(digits), "%016llX", static_cast<unsigned long long>(value));
  std::u16string wide(digits, digits + n);
  PutPadded(sink, directive, wide.data(), wide.size(), false);
}

// Reads flags, width, precision and size after a '%'; returns the position after them.
const char16_t* ParseDirective(const char16_t* f, Directive& directive, va_list& args) {
  // Flags may come in any order and repeat; the loop ends at the first character that is not a
  // flag.
  for (;; ++f) {
    if (*f == u'-') directive.left = true;
    else if (*f == u'+') directive.plus = true;
    else if (*f == u' ') directive.space = true;
    else if (*f == u'#') directive.alt = true;
    else if (*f == u'0') directive.zero = true;
    else break;
  }
  if (*f == u'*') {
    int width = va_arg(args, int);
    // A negative width from "*" means left-justify with its absolute value; INT32_MIN, whose
    // negation would overflow, becomes INT32_MAX.
    if (width < 0) {
      directive.left = true;
      width = width == INT32_MIN ? INT32_MAX : -width;
    }
    directive.width = width;
    ++f;
  } else {
    // Each step clamps at 1 << 24, so a long run of digits cannot overflow int.
    for (; *f >= u'0' && *f <= u'9'; ++f) directive.width = std::min(directive.width * 10 + (*f - u'0'), 1 << 24);
  }
  if (*f == u'.') {
    ++f;
    directive.precision = 0;
    if (*f == u'*') {
      int precision = va_arg(args, int);
      // A negative precision from "*" counts as none given, that is -1.
      directive.precision = precision < 0 ? -1 : precision;
      ++f;
    } else {
      for (; *f >= u'0' && *f <= u'9'; ++f)
        directive.precision = std::min(directive.precision * 10 + (*f - u'0'), 1 << 24);
    }
  }
  switch (*f) {
    case u'h':
      ++f;
      directive.size = Size::Short;
      if (*f == u'h') directive.size = Size::Char, ++f;
      break;
    case u'l':
      ++f;
      directive.size = Size::Int32;  // the device's long is 32 bits
      if (*f == u'l') directive.size = Size::Int64, ++f;
      break;
    case u'L':
    case u'q':
    case u'j':
    case u'z':
    case u't':
      ++f;
      directive.size = Size::Int64;
      break;
    case u'w':
      ++f;
      directive.size = Size::Wide;
      break;
    case u'I':
      // "I64" and "I32" set explicit sizes, and a bare "I" means pointer size, taken as 64 bits;
      // for example, "%Iu" reads an unsigned long long.
      if (f[1] == u'6' && f[2] == u'4') {
        f += 3;
        directive.size = Size::Int64;
      } else if (f[1] == u'3' && f[2] == u'2') {
        f += 3;
        directive.size = Size::Int32;
      } else {
        ++f;
        directive.size = Size::Int64;  // pointer-sized
      }
      break;
    default:
      break;
  }
  return f;
}

}  // namespace

size_t FormatInto(FormatSink& sink, const char16_t* format, va_list callerArgs) {
  va_list args;
  // Arguments are read from a copy, so callerArgs is not advanced by this call.
  va_copy(args, callerArgs);
  size_t start = sink.produced;
  const char16_t* f = format;
  while (*f) {
    if (*f != u'%') {
      const char16_t* run = f;
      while (*f && *f != u'%') ++f;
      sink.Put(run, static_cast<size_t>(f - run));
      continue;
    }
    ++f;
    Directive directive;
    f = ParseDirective(f, directive, args);
    // A '%' at the very end of the format stops formatting; nothing is output for it.
    directive.conversion = *f;
    if (!*f) break;
    ++f;
    switch (directive.conversion) {
      case u'%': sink.Put(u'%'); break;
      case u'd': case u'i': case u'u': case u'o': case u'x': case u'X':
        PutInteger(sink, directive, args);
        break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        // The device's long double is a double.
        PutNumber(sink, directive, "", va_arg(args, double));
        break;
      case u's': case u'S': PutString(sink, directive, args); break;
      case u'c': case u'C': PutChar(sink, directive, args); break;
      case u'p': PutPointer(sink, directive, args); break;
      case u'n':
        // Writing through a format is a classic hole; the argument is consumed and ignored.
        (void)va_arg(args, void*);
        break;
      // An unknown conversion character is output as is and consumes no argument; for example,
      // "%y" gives "y".
      default: sink.Put(directive.conversion); break;
    }
  }
  va_end(args);
  // The count includes characters a BufferSink could not keep, so it reports the full length of
  // the formatted text.
  return sink.produced - start;
}

// count includes the terminator. For example, with count 4, formatting "%d" of 12345 keeps "123",
// and produced is 5 while kept is 3, so the result is -1 or 3 depending on truncateIsError.
int FormatToBufferV(char16_t* buffer, size_t count, bool truncateIsError, const char16_t* format, va_list args) {
  if (!buffer || !format || count == 0) return -1;
  // kUnbounded is passed through unchanged rather than reduced by one.
  BufferSink sink(buffer, count == kUnbounded ? kUnbounded : count - 1);
  FormatInto(sink, format, args);
  // The buffer is terminated even when text was cut off.
  buffer[sink.kept] = 0;
  if (sink.produced > sink.kept) return truncateIsError ? -1 : static_cast<int>(sink.kept);
  return static_cast<int>(std::min<size_t>(sink.kept, INT32_MAX));
}

int FormatToBuffer(char16_t* buffer, size_t count, bool truncateIsError, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatToBufferV(buffer, count, truncateIsError, format, args);
  va_end(args);
  return n;
}

int FormatCountV(const char16_t* format, va_list args) {
  if (!format) return -1;
  CountSink sink;
  FormatInto(sink, format, args);
  // Lengths beyond INT32_MAX are clamped rather than wrapped negative.
  return static_cast<int>(std::min<size_t>(sink.produced, INT32_MAX));
}

int FormatCount(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatCountV(format, args);
  va_end(args);
  return n;
}

}  // namespace qor::text

int vswprintf(char16_t* buffer, const char16_t* format, va_list args) {
  // Without a count, the buffer is taken as unbounded, and truncation is an error.
  return qor::text::FormatToBufferV(buffer, qor::text::kUnbounded, true, format, args);
}

int vswprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
  return qor::text::FormatToBufferV(buffer, count, true, format, args);
}

int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
  return qor::text::FormatToBufferV(buffer, count, true, format, args);
}

int _vscwprintf(const char16_t* format, va_list args) { return qor::text::FormatCountV(format, args); }

int wvsprintfW(char16_t* buffer, const char16_t* format, va_list args) {
  // Output is limited to kWsprintfLimit, and text cut off there is returned as the kept count
  // rather than -1.
  return qor::text::FormatToBufferV(buffer, qor::text::kWsprintfLimit, false, format, args);
}
