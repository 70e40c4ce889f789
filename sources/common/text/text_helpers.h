// Text fitting with an ellipsis, character classes over whole texts, trimming and conversions.
#pragma once

#include <windows.h>
#include <win/cstring.h>

#include "text/char_class.h"

// Width in pixels of `count` characters (all of them for a negative count); 0 for no text.
int GetTextWidth(HDC dc, LPCWSTR text, int count);

// Draws the text in one line, cut with "..." when it is wider than the rectangle (blanks before
// the dots dropped); returns the drawn width. With draw FALSE only measures.
int DrawTextEllipsis(HDC dc, LPCWSTR text, const RECT* rect, UINT format, BOOL draw);
// The text with an ellipsis, followed by the suffix drawn whole right after it.
void DrawTextEllipsisWithSuffix(HDC dc, LPCWSTR text, LPCWSTR suffix, const RECT* rect, UINT format);

// With a count: whether exactly that many leading characters match the class (the count is
// decremented per matching character); without one: whether the whole text does.
BOOL MatchWholeText(LPCWSTR text, int* count, LPCWSTR pattern);

CString TrimWhitespace(const CString& text);
int CopyStringTruncated(LPCWSTR source, int length, char* buffer, int size);
CString FormatUInt(UINT n);
// wcscmp of a text with a string object's text; a null text compares as the empty text.
BOOL StringEquals(LPCWSTR text, const CString& string);
BOOL StringDiffers(LPCWSTR text, const CString& string);
void CloseHandleAndClear(HANDLE* handle);
