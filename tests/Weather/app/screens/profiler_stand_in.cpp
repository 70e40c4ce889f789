// A stand-in for the optional profiler library "qorprofiler.dll": each call is kept as a line,
// "begin <scope>", "end <scope>" or "flush", which the test takes back through
// ProfilerStandInTakeLog.
#include <cstring>
#include <mutex>
#include <string>

#define PROFILER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::string g_log;

void Note(const std::string& line) {
  const std::lock_guard<std::mutex> hold(g_lock);
  g_log += line + "\n";
}

}  // namespace

PROFILER_EXPORT void BeginDuration(const char* scope) { Note(std::string("begin ") + (scope ? scope : "(null)")); }
PROFILER_EXPORT void EndDuration(const char* scope) { Note(std::string("end ") + (scope ? scope : "(null)")); }
PROFILER_EXPORT void Flush() { Note("flush"); }

// Copies the lines kept so far into `buffer` (cut to `size` - 1 bytes, ended by a zero), forgets
// them, and returns their whole length.
PROFILER_EXPORT size_t ProfilerStandInTakeLog(char* buffer, size_t size) {
  const std::lock_guard<std::mutex> hold(g_lock);
  const size_t length = g_log.size();
  if (buffer && size > 0) {
    const size_t copied = std::min(length, size - 1);
    std::memcpy(buffer, g_log.data(), copied);
    buffer[copied] = '\0';
  }
  g_log.clear();
  return length;
}
