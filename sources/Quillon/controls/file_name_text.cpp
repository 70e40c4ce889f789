/*
 * Keeps a file-name edit field to the allowed characters. FilterFileName reads up to 259
 * characters and the selection, and rebuilds the text from the allowed characters only. It then
 * shifts each end of the selection back by the characters DroppedBefore counts ahead of it.
 */
#include "controls/file_name_text.h"

#include <win/controls.h>

#include <string>

namespace {

constexpr int kMostNameChars = 259;

// How many of the first `end` characters of `text` are dropped.
DWORD DroppedBefore(const WCHAR* text, int length, DWORD end) {
  DWORD dropped = 0;
  for (int i = 0; i < length && static_cast<DWORD>(i) < end; ++i)
    if (!IsValidFileNameChar(text[i])) ++dropped;
  return dropped;
}

}  // namespace

bool IsValidFileNameChar(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         c == u' ' || c == 8 || c > 128;
}

void FilterFileName(HWND edit) {
  WCHAR text[kMostNameChars + 1] = {};
  const int length = ::GetWindowTextW(edit, text, kMostNameChars + 1);
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::u16string kept;
  for (int i = 0; i < length; ++i)
    if (IsValidFileNameChar(text[i])) kept += text[i];
  if (static_cast<int>(kept.size()) == length) return;
  // Example: for the text "a?b" with the caret at 3, one character is dropped before it, so the
  // caret lands at 2, still after 'b'.
  start -= DroppedBefore(text, length, start);
  end -= DroppedBefore(text, length, end);
  ::SetWindowTextW(edit, kept.c_str());
  ::SendMessageW(edit, EM_SETSEL, start, end);
}
