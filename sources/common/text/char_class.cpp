/*
 * Matches single characters against a class pattern, and moves a cursor over a run of matching
 * characters.
 */
#include "text/char_class.h"

#include "text/ansi_text.h"

#include <algorithm>

BOOL MatchCharClass(WCHAR c, const WCHAR* pattern) {
  if (!pattern || !*pattern) return FALSE;
  bool negated = false;
  bool matched = false;
  for (const WCHAR* p = pattern; *p && !matched;) {
    // Only a '^' in first place negates; elsewhere it, like a backslash, is skipped so that the
    // character after it is taken literally.
    if (*p == u'^' && p == pattern) negated = true;
    if (*p == u'\\' || *p == u'^') ++p;
    if (!*p) break;
    if (p[1] == u'-') {
      if (!p[2]) break;  // a range without its upper end ends the pattern
      matched = c >= p[0] && c <= p[2];
      p += 3;
    } else {
      matched = c == *p;
      ++p;
    }
  }
  // Example: "^a-z" with 'Q' sets negated, 'Q' is outside a-z, so matched (false) differs from
  // negated and the result is TRUE.
  return matched != negated;
}

int SkipCharSet(const WCHAR** cursor, int* maxCount, const WCHAR* pattern, char* buffer, int bufferSize) {
  if (!cursor || !*cursor) return 0;
  const WCHAR* start = *cursor;
  const WCHAR* p = start;
  while (*p && (!maxCount || *maxCount > 0) && MatchCharClass(*p, pattern)) {
    ++p;
    if (maxCount) --*maxCount;
  }
  const int run = static_cast<int>(p - start);
  if (buffer && bufferSize > 0) {
    // The copy is cut to leave room for the terminator, but the full run length is still returned.
    const int copied = std::min(run, bufferSize - 1);
    WideToAnsi(buffer, start, copied);
    buffer[copied] = 0;
  }
  *cursor = p;
  return run;
}
