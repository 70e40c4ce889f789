// MessageBeep. The device has no loudspeaker of its own here: a beep is said on the debug output,
// with the terminal's bell in front of it when that output is a terminal, so a person running the
// device from a console hears it and a log shows where it came.
#include <win/kernel.h>
#include <win/window.h>

#include <unistd.h>

#include <cstdio>
#include <string>

BOOL MessageBeep(UINT uType) {
  char line[40];
  std::snprintf(line, sizeof line, "%sMessageBeep(0x%X)\n", isatty(STDERR_FILENO) ? "\a" : "", uType);
  const std::u16string wide(line, line + std::char_traits<char>::length(line));
  OutputDebugStringW(wide.c_str());
  return TRUE;
}
