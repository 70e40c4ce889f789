/*
 * Converts wide text to the ANSI code page into a caller's buffer, without a terminator.
 */
#include "text/ansi_text.h"

#include <win/text.h>

char* WideToAnsi(char* buffer, const WCHAR* text, int count) {
  if (buffer && text && count > 0) WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text, count, buffer, count, nullptr, nullptr);
  return buffer;
}
