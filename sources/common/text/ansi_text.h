// Wide text to the device's 8-bit ANSI code page.
#pragma once

#include <win/types.h>

// Converts count characters into buffer (room for count bytes); adds no terminator.
char* WideToAnsi(char* buffer, const WCHAR* text, int count);
