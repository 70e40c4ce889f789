// Scanning of 8-bit text: character sets, runs of a set, bounded copies and comparisons.
//
// Templates, the pages they scrape and aviation reports are all 8-bit text read through a
// cursor. A routine given a count (the characters the caller still allows) consumes at most that
// many and decrements it per character, so callers can work inside a window of a larger text that
// need not end in a NUL. Characters compare as signed 8-bit values: 0x80 and above sort below 'A'.
//
// Character-set descriptions: single characters, inclusive ranges "x-y", a backslash making the
// next character literal, and a leading '^' negating the whole set ("^\r\n" = anything but a line
// end). Nothing here allocates.
#pragma once

// 1 when the set describes the character, else 0.
int MatchCharSet(char character, const char* set);

// Moves *cursor over characters of the set (stopping at the NUL, at the first character outside
// the set, or when *count reaches 0). With an output buffer the run is copied as
// CopyStringToBuffer does. Returns the whole run length, even where the copy was cut.
int SkipCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize);

// Moves over characters outside the set, stores the cursor in *start (when given), then takes the
// run of characters of the set as SkipCharSet does. Returns the length of that run: the next token
// made of the set's characters.
int SkipToCharSet(const char** cursor, int* count, const char* set, char* output, int outputSize,
                  const char** start);

// Without a count: 1 when every character up to the NUL belongs to the set (an empty text too).
// With a count: 1 when exactly that many leading characters belong to the set.
int IsAllCharSet(const char* text, const int* count, const char* set);

// How many of the first n characters (stopping early at a NUL) belong to the set.
int CountCharSet(const char* text, int n, const char* set);

// Copies up to and including the NUL, but never more than n bytes; a cut copy is not terminated.
void CopyStringN(char* destination, const char* source, int n);

// Copies min(length, size - 1) characters and a NUL; size 0 copies nothing. Returns the count.
int CopyStringToBuffer(const char* source, int length, char* destination, int size);

// Compares exactly n bytes (a NUL is an ordinary byte). Without case sensitivity only 'A'-'Z'
// fold to 'a'-'z'. The signed difference of the first differing pair, or 0.
int TemplateCompareN(const char* a, const char* b, int n, int caseSensitive);
