#include <win/kernel.h>

#include <win/device_paths.h>

#include <unistd.h>

void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  std::string text = qor::device::ToUtf8(lpOutputString);
  // One write per call, so lines from several threads do not interleave.
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}
