/*
 * Measures and draws single-line text in a device context, cutting it with dots to fit, and wraps
 * character-class matching, trimming and small conversions.
 */
#include "text/text_helpers.h"

#include "text/ansi_text.h"

#include <string>

namespace {

bool IsBlank(WCHAR c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

int GetTextWidth(HDC dc, LPCWSTR text, int count) {
  if (!text || !*text || !count) return 0;
  if (count < 0) count = static_cast<int>(wcslen(text));
  SIZE size{0, 0};
  if (!GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, &size)) return 0;
  return size.cx;
}

int DrawTextEllipsis(HDC dc, LPCWSTR text, const RECT* rect, UINT format, BOOL draw) {
  if (!text || !*text || !rect) return 0;
  const int available = rect->right - rect->left;
  const int length = static_cast<int>(wcslen(text));
  const int whole = GetTextWidth(dc, text, length);
  RECT r = *rect;
  if (whole <= available) {
    if (draw) DrawTextW(dc, text, length, &r, format | DT_SINGLELINE | DT_NOPREFIX);
    return whole;
  }
  // room goes negative when even the dots don't fit; the loop then keeps no characters and only
  // "..." is drawn.
  int room = available - GetTextWidth(dc, u"...", 3);
  int kept = 0;
  while (kept < length) {
    // Characters are measured one at a time and summed, so kept is an estimate; the width returned
    // is measured again on the whole cut text.
    int w = GetTextWidth(dc, text + kept, 1);
    if (w > room) break;
    room -= w;
    ++kept;
  }
  while (kept > 0 && IsBlank(text[kept - 1])) --kept;
  std::u16string shown(text, static_cast<size_t>(kept));
  shown += u"...";
  const int width = GetTextWidth(dc, shown.c_str(), static_cast<int>(shown.size()));
  if (draw) DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format | DT_SINGLELINE | DT_NOPREFIX);
  return width;
}

void DrawTextEllipsisWithSuffix(HDC dc, LPCWSTR text, LPCWSTR suffix, const RECT* rect, UINT format) {
  if (!text || !suffix || !rect) return;
  RECT narrowed = *rect;
  // The suffix's width comes off the right edge first, and the suffix is then drawn from where the
  // cut text ended.
  narrowed.right -= GetTextWidth(dc, suffix, -1);
  int drawn = DrawTextEllipsis(dc, text, &narrowed, format, TRUE);
  RECT after = *rect;
  after.left += drawn;
  DrawTextW(dc, suffix, -1, &after, format);
}

BOOL MatchWholeText(LPCWSTR text, int* count, LPCWSTR pattern) {
  if (!text) return FALSE;
  const WCHAR* cursor = text;
  if (count) {
    SkipCharSet(&cursor, count, pattern, nullptr, 0);
    // Example: count 3, text "ab1", pattern "a-z": two characters match, count drops to 1, and the
    // answer is FALSE.
    return *count == 0;
  }
  SkipCharSet(&cursor, nullptr, pattern, nullptr, 0);
  return *cursor == 0;
}

CString TrimWhitespace(const CString& text) {
  CString copy = text;
  copy.Trim(u"\t\n\r ");
  return copy;
}

int CopyStringTruncated(LPCWSTR source, int length, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Example: a length of 10 into a 5-byte buffer copies 4 characters and puts the terminator at
  // index 4.
  int n = source && length > 0 ? (length < size - 1 ? length : size - 1) : 0;
  if (n) WideToAnsi(buffer, source, n);
  buffer[n] = 0;
  return n;
}

CString FormatUInt(UINT n) {
  WCHAR buffer[16];
  // 16 characters hold the ten digits of the largest UINT plus the terminator.
  swprintf(buffer, 16, u"%u", n);
  return CString(buffer);
}

BOOL StringEquals(LPCWSTR text, const CString& string) {
  return wcscmp(text ? text : u"", string.GetString()) == 0;
}

BOOL StringDiffers(LPCWSTR text, const CString& string) { return !StringEquals(text, string); }

void CloseHandleAndClear(HANDLE* handle) {
  // Only a null value counts as no handle here; clearing it after closing makes a second call do
  // nothing.
  if (handle && *handle) {
    CloseHandle(*handle);
    *handle = nullptr;
  }
}
