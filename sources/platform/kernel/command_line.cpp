// GetCommandLine: the words after the program in this process's argv, joined by spaces. A
// process started by CreateProcess gets its whole command line as the one word argv[1].
#include <win/kernel.h>

#include <win/device_paths.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

LPWSTR GetCommandLineW() {
  static std::u16string* line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string joined;
    size_t start = raw.find('\0');  // skip argv[0]
    while (start != std::string::npos && start + 1 < raw.size()) {
      size_t end = raw.find('\0', start + 1);
      if (end == std::string::npos) end = raw.size();
      if (!joined.empty()) joined += ' ';
      joined.append(raw, start + 1, end - start - 1);
      start = end;
    }
    return new std::u16string(qor::device::FromUtf8(joined));
  }();
  return line->data();
}
