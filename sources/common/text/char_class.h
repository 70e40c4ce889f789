// Character classes over wide text: a list of characters and ranges such as "a-zA-Z0-9_".
// A leading '^' negates the class; a backslash, or a '^' anywhere but first, takes the next
// character literally. A range without its upper end ("a-" at the end) ends the pattern and
// matches nothing more. An empty pattern matches nothing; "^" alone matches everything.
#pragma once

#include <win/types.h>

BOOL MatchCharClass(WCHAR c, const WCHAR* pattern);

// Moves *cursor over characters of the class, stopping at the end of the text, at the first
// character outside it, or when *maxCount (when given, decremented per character) reaches 0.
// With a buffer, the skipped run is copied into it as 8-bit ANSI text (at most bufferSize - 1
// characters and a terminator). Returns the length of the whole run.
int SkipCharSet(const WCHAR** cursor, int* maxCount, const WCHAR* pattern, char* buffer, int bufferSize);
