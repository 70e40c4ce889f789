/*
 * Converts ANSI text in two passes: measure the wide length, then convert into a buffer of that
 * size.
 */
#include "xml/simple_xml.h"

#include <win/text.h>

#include <cstring>
#include <vector>

CString CStringFromAnsi(const char* text) {
  if (!text || !*text) return CString();
  const int bytes = static_cast<int>(std::strlen(text));
  const int chars = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
  if (chars <= 0) return CString();
  std::vector<WCHAR> wide(static_cast<size_t>(chars));
  MultiByteToWideChar(CP_ACP, 0, text, bytes, wide.data(), chars);
  // The strlen count leaves out the terminator, so the wide text has none and its length is
  // passed.
  return CString(wide.data(), chars);
}
