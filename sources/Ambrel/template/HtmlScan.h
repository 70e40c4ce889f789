// Walking a web page the way weather templates read it: over tags, comments and script/style/title
// elements to the next run of text. Every routine works on a cursor and a count of characters it
// may still consume (both by address), never reads past the count, and leaves both unchanged when
// it finds nothing (except the searches for an element's or a comment's end, which move to the end
// of the area).
#pragma once

#include <string>

// When `text` (its whole length, within the count) stands at the cursor, moves past it and returns
// its length; else 0.
int MatchText(const char** cursor, int* count, const char* text, int caseSensitive);

// Moves just past the next occurrence of `text` within the count. Not found: to the end of the area
// with `toEnd`, else nowhere. Returns whether the cursor moved.
int SkipToText(const char** cursor, int* count, const char* text, int caseSensitive, int toEnd);

// An element with its content ("<name ...> ... </name>"); 1 when skipped.
int SkipElement(const char** cursor, int* count, const char* name);
// "<!-- ... -->"; 1 when skipped.
int SkipComment(const char** cursor, int* count);
// One tag "< ... >"; 1 when skipped.
int SkipTag(const char** cursor, int* count);
// Blanks, title/script/style elements, comments and tags, up to the first other character.
void SkipTags(const char** cursor, int* count);

// The next run of text between tags, trimmed, into a buffer of 256 bytes; 0 (nothing moved) when
// there is none before the end or a stray '>'.
int NextTextToken(const char** cursor, int* count, char* buffer);
// Finds a text run that is exactly `wanted` (trimmed; case-insensitive folds A-Z only) and stands
// just after it; 0 with nothing moved when there is none.
int SkipToTextBetweenTags(const char** cursor, int* count, const char* wanted, int caseSensitive);

// Removes leading and trailing characters of the set in place.
void TrimChars(char* text, const char* set);

// The target of the first meta refresh element of the page, as written; false without one.
bool FindMetaRefresh(const char* page, int length, std::string* url);
