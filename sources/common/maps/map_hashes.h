// Hash and key-equality callbacks of the map fronts. The string hash is h = h * 5 + c * 37 over
// the characters (32-bit wrap); it decides slot positions and so the order of stored texts.
#pragma once

#include <win/types.h>

namespace qor::maps {

// Wide text up to its terminating 0; without case sensitivity 'A'..'Z' count as 'a'..'z'.
// A null text hashes to 0.
DWORD HashWideString(const WCHAR* text, BOOL caseSensitive);
// 8-bit text, each byte taken as a signed character (0x80 and above count as negative).
DWORD HashString(const char* text, BOOL caseSensitive);
// Exactly `length` wide characters, no case folding (string objects).
DWORD HashWideChars(const WCHAR* text, DWORD length);

// Equality of C strings; a null key equals only another null key.
BOOL EqualWideString(const WCHAR* a, const WCHAR* b, BOOL caseSensitive);
BOOL EqualString(const char* a, const char* b, BOOL caseSensitive);

}  // namespace qor::maps
