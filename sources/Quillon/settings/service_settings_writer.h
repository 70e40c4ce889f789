// Writing the weather service's own settings: the `Schedule` word and the two proxy strings in
// their scrambled `Proxy` form, which the service's reader takes back unchanged. This program is
// their only writer; it has no controls for the proxy strings and writes back what it read.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

class CByteStorage;

// Where the next scrambled string goes and which key byte it starts with; the position runs on
// from one string into the next.
struct SCRAMBLE_WRITER {
  const char* key = nullptr;
  DWORD keyLength = 0;
  DWORD keyPosition = 0;
  CByteStorage* stream = nullptr;
};

// The key text the service's reader unscrambles with.
extern const char kProxyKeyText[];

// Appends the string's length word and its scrambled characters; nothing without a key or a
// stream.
void WriteScrambledString(SCRAMBLE_WRITER& writer, const CString& text);

// Stores the process's service settings (Schedule and Proxy) under the service's settings
// mutex, creating the keys when missing.
void SaveServiceSettings();
