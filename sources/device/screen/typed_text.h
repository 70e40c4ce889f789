// Text typed on the device as characters rather than keys: what a desktop keyboard's text input,
// the input panel and the control socket's "text" command give, any Unicode character.
#pragma once

#include <win/types.h>

#include <string>

namespace qor::screen {

// UTF-16 of well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF); false
// for anything else.
bool Utf16FromUtf8(const std::string& utf8, std::u16string* utf16);

// Each character to the window that takes keys, as WM_CHAR (a character past U+FFFF as its two
// surrogates); false when no window takes them.
bool TypeCharacters(const std::u16string& text, DWORD time);

}  // namespace qor::screen
