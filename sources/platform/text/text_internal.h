// Helpers shared by the text area's files.
#pragma once

#include <win/types.h>

#include <cstdarg>
#include <string>
#include <string_view>

namespace qor::text {

// Unicode one-to-one case mapping and classes, independent of the process locale.
char16_t ToLower(char16_t c) noexcept;
char16_t ToUpper(char16_t c) noexcept;

// Windows-1252 <-> UTF-16 (undefined bytes map to the C1 control of the same value).
char16_t AnsiToWideChar(unsigned char byte) noexcept;
// The byte for a character, or -1 when the code page lacks it.
int WideCharToAnsi(char16_t c) noexcept;
std::u16string AnsiToWide(std::string_view text);

// Calls the kernel's SetLastError when the kernel area is loaded in this process.
void ReportError(DWORD error) noexcept;
// The kernel area's LoadStringW, or 0 when the modules area is not loaded.
int LoadStringFromModule(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// Where formatted text goes: a growing string, or a fixed buffer that counts what overflows.
struct FormatSink {
  void Put(const char16_t* text, size_t length) {
    produced += length;
    Write(text, length);
  }
  void Put(char16_t c) { Put(&c, 1); }
  void Repeat(char16_t c, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(c);
  }
  size_t produced = 0;  // characters formatted so far, kept or not

 protected:
  virtual void Write(const char16_t* text, size_t length) = 0;
  ~FormatSink() = default;
};

struct StringSink final : FormatSink {
  explicit StringSink(std::u16string& out) : out(out) {}
  std::u16string& out;

 protected:
  void Write(const char16_t* text, size_t length) override { out.append(text, length); }
};

// Appends the formatted text to the sink; returns the number of characters produced.
size_t FormatInto(FormatSink& sink, const char16_t* format, va_list args);

}  // namespace qor::text
