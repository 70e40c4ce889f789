/*
 * Scans 8-bit text against character-set descriptions. MatchCharSet reads a description directly
 * for a single character. The skipping and counting routines first compile it into a 256-bit
 * CharSetTable and test each character against that. SkipRun is their shared core: it moves the
 * cursor, lowers the optional count and copies the run. The copy and compare helpers bound every
 * write and read by an explicit size.
 */
#include "template/TextScan.h"

#include <cstdint>

namespace {

inline signed char Signed(char c) { return static_cast<signed char>(c); }

// Without a count the text is bounded only by its NUL.
inline bool CountLeft(const int* count) { return count == nullptr || *count > 0; }

inline void Take(const char** cursor, int* count) {
  ++*cursor;
  if (count != nullptr) --*count;
}

// Maps 'A'-'Z' to 'a'-'z' and leaves every other byte unchanged.
inline char FoldAsciiUpper(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A set description read once into a table of all 256 characters, for the routines that test
// many characters against one set. It walks the description exactly as MatchCharSet does, so it
// decides the same: a character is matched when an item before any open range holds it.
class CharSetTable {
 public:
  explicit CharSetTable(const char* set) {
    const char* p = set;
    if (p == nullptr) return;
    bool negated = false;
    while (*p != '\0') {
      if (*p == '^' && p == set) negated = true;
      // A backslash or '^' is stepped over and the next character starts an item; only a '^' at
      // the very start negates.
      if (*p == '\\' || *p == '^') ++p;
      if (*p == '\0') break;
      if (p[1] == '-') {
        if (p[2] == '\0') break;  // open range: the description ends here
        AddSignedRange(Signed(p[0]), Signed(p[2]));
        p += 3;
      } else {
        AddSignedRange(Signed(p[0]), Signed(p[0]));
        ++p;
      }
    }
    if (negated) {
      // Negation flips all 256 bits, so "^\r\n" holds every byte but the two line ends, NUL
      // included, though scanning stops at a NUL anyway.
      for (uint64_t& word : m_bits) word = ~word;
    }
  }

  bool Matches(char character) const {
    const unsigned u = static_cast<unsigned char>(character);
    return ((m_bits[u >> 6] >> (u & 63)) & 1) != 0;
  }

 private:
  // Ranges compare as signed values: -128..-1 are the bytes 0x80..0xFF.
  void AddSignedRange(int low, int high) {
    if (low > high) return;
    if (high < 0) {
      AddBytes(low + 256, high + 256);
    } else if (low >= 0) {
      AddBytes(low, high);
    } else {
      // A range crossing zero, for example -3 to 5, becomes bytes 253 to 255 plus 0 to 5.
      AddBytes(low + 256, 255);
      AddBytes(0, high);
    }
  }

  void AddBytes(int first, int last) {
    if (first == last) {
      m_bits[first >> 6] |= uint64_t{1} << (first & 63);
      return;
    }
    // Example: bytes 60 to 70 set bits 60-63 of word 0 and bits 0-6 of word 1.
    for (int w = first >> 6; w <= last >> 6; ++w) {
      const int base = w * 64;
      const int from = first > base ? first : base;
      const int to = last < base + 63 ? last : base + 63;
      const int width = to - from + 1;
      // A full 64-bit run is written directly, because shifting 1 left by 64 is undefined.
      const uint64_t run = width == 64 ? ~uint64_t{0} : ((uint64_t{1} << width) - 1);
      m_bits[w] |= run << (from - base);
    }
  }

  uint64_t m_bits[4] = {0, 0, 0, 0};
};

int SkipRun(const char** cursor, int* count, const CharSetTable& set, char* output, int outputSize) {
  const char* runStart = *cursor;
  const char* p = *cursor;
  if (count == nullptr) {
    while (*p != '\0' && set.Matches(*p)) ++p;
  } else {
    // A negative count allows nothing, and the count drops by exactly the characters taken.
    const char* end = p + (*count > 0 ? *count : 0);
    while (p != end && *p != '\0' && set.Matches(*p)) ++p;
    *count -= static_cast<int>(p - runStart);
  }
  *cursor = p;
  int length = static_cast<int>(p - runStart);
  // The returned length is the whole run, even when the copy into output was cut.
  if (output != nullptr) CopyStringToBuffer(runStart, length, output, outputSize);
  return length;
}

}  // namespace

int MatchCharSet(char character, const char* set) {
  const char* p = set;
  if (p == nullptr || *p == '\0') return 0;
  const signed char c = Signed(character);
  bool negated = false;
  bool matched = false;
  bool openRange = false;
  // The loop stops at the first item holding the character, so later items are never read.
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
  // Negation inverts the outcome: "^a" gives 0 for 'a' and 1 for 'b'.
  return matched != negated ? 1 : 0;
}

int SkipCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize) {
  return SkipRun(cursor, count, CharSetTable(set), output, outputSize);
}

int SkipToCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize,
                  const char** start) {
  CharSetTable ranges(set);
  while (CountLeft(count) && **cursor != '\0' && !ranges.Matches(**cursor)) Take(cursor, count);
  // Characters outside the set were consumed above, so *start marks where the run of the set
  // begins.
  if (start != nullptr) *start = *cursor;
  return SkipRun(cursor, count, ranges, output, outputSize);
}

int IsAllCharSet(const char* text, const int* count, const char* set) {
  const char* cursor = text;
  if (count == nullptr) {
    SkipCharSet(&cursor, nullptr, set, nullptr, 0);
    return *cursor == '\0' ? 1 : 0;
  }
  // A private copy keeps the caller's count intact; a count of 0 always gives 1.
  int left = *count;
  return SkipCharSet(&cursor, &left, set, nullptr, 0) == *count ? 1 : 0;
}

int CountCharSet(const char* text, int n, const char* set) {
  CharSetTable ranges(set);
  int found = 0;
  for (int i = 0; i < n && text[i] != '\0'; ++i) found += ranges.Matches(text[i]) ? 1 : 0;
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
  // Example: length 300 into size 256 copies 255 characters and puts the NUL at index 255; a
  // negative length copies nothing.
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
    // Example: "abc" and "abd" with n 3 give 'c' - 'd' = -1.
    if (x != y) return Signed(x) - Signed(y);
  }
  return 0;
}
