#include "template/TextScan.h"

namespace {

inline signed char Signed(char c) { return static_cast<signed char>(c); }

inline bool CountLeft(const int* count) { return count == nullptr || *count > 0; }

inline void Take(const char** cursor, int* count) {
  ++*cursor;
  if (count != nullptr) --*count;
}

inline char FoldAsciiUpper(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

int MatchCharSet(char character, const char* set) {
  const char* p = set;
  if (p == nullptr || *p == '\0') return 0;
  const signed char c = Signed(character);
  bool negated = false;
  bool matched = false;
  bool openRange = false;
  while (*p != '\0' && !matched && !openRange) {
    if (*p == '^' && p == set) negated = true;
    if (*p == '\\' || *p == '^') ++p;
    if (*p == '\0') break;
    if (p[1] == '-') {
      if (p[2] != '\0') {
        matched = c >= Signed(p[0]) && c <= Signed(p[2]);
        p += 3;
      } else {
        // "x-" at the end: an unfinished range ends the description and matches nothing.
        openRange = true;
      }
    } else {
      matched = c == Signed(*p);
      ++p;
    }
  }
  return matched != negated ? 1 : 0;
}

int SkipCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize) {
  const char* runStart = *cursor;
  int length = 0;
  while (CountLeft(count) && **cursor != '\0' && MatchCharSet(**cursor, set)) {
    Take(cursor, count);
    ++length;
  }
  if (output != nullptr) CopyStringToBuffer(runStart, length, output, outputSize);
  return length;
}

int SkipToCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize,
                  const char** start) {
  while (CountLeft(count) && **cursor != '\0' && !MatchCharSet(**cursor, set)) Take(cursor, count);
  if (start != nullptr) *start = *cursor;
  return SkipCharSet(cursor, count, set, output, outputSize);
}

int IsAllCharSet(const char* text, const int* count, const char* set) {
  const char* cursor = text;
  if (count == nullptr) {
    SkipCharSet(&cursor, nullptr, set, nullptr, 0);
    return *cursor == '\0' ? 1 : 0;
  }
  int left = *count;
  return SkipCharSet(&cursor, &left, set, nullptr, 0) == *count ? 1 : 0;
}

int CountCharSet(const char* text, int n, const char* set) {
  int found = 0;
  for (int i = 0; i < n && text[i] != '\0'; ++i) found += MatchCharSet(text[i], set);
  return found;
}

void CopyStringN(char* destination, const char* source, int n) {
  for (int i = 0; i < n; ++i) {
    destination[i] = source[i];
    if (source[i] == '\0') return;
  }
}

int CopyStringToBuffer(const char* source, int length, char* destination, int size) {
  if (size <= 0 || destination == nullptr) return 0;
  int copied = length < size - 1 ? length : size - 1;
  if (copied < 0) copied = 0;
  for (int i = 0; i < copied; ++i) destination[i] = source[i];
  destination[copied] = '\0';
  return copied;
}

int TemplateCompareN(const char* a, const char* b, int n, int caseSensitive) {
  for (int i = 0; i < n; ++i) {
    char x = a[i];
    char y = b[i];
    if (!caseSensitive) {
      x = FoldAsciiUpper(x);
      y = FoldAsciiUpper(y);
    }
    if (x != y) return Signed(x) - Signed(y);
  }
  return 0;
}
