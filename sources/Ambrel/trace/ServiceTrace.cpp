/*
 * Writes timestamped trace lines to standard error and to a log file in the device's run folder,
 * filtered by a level read once from the environment. Trace checks TraceOn, formats the message
 * and prefixes local time with milliseconds. Under one process-wide mutex it writes both copies;
 * AppendToFile renames a log grown past kRotateBytes before appending. TraceText turns a device
 * string into a bounded UTF-8 buffer for use as a Trace argument.
 */
#include "trace/ServiceTrace.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/run_files.h>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace qor::ambrel {
namespace {

constexpr std::uintmax_t kRotateBytes = 1u << 20;

TraceLevel LevelFromEnvironment() {
  const char* value = std::getenv("QOR_SERVICE_TRACE");
  if (value == nullptr || *value == '\0') return TraceLevel::Off;
  // Any text that isn't a positive number, such as "abc" or "-1", turns tracing off; "1" gives
  // Events, and "2" or any larger number gives Detail.
  const long level = std::strtol(value, nullptr, 10);
  if (level <= 0) return TraceLevel::Off;
  return level == 1 ? TraceLevel::Events : TraceLevel::Detail;
}

std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

void AppendToFile(const char* line) {
  std::error_code error;
  const std::filesystem::path file = qor::device::RunFolder() / "service.log";
  // On error file_size returns the largest uintmax_t, which is above kRotateBytes; the error test
  // keeps that value from causing a rename.
  if (std::filesystem::file_size(file, error) > kRotateBytes && !error) {
    std::filesystem::path old = file;
    old += ".1";
    std::filesystem::rename(file, old, error);
  }
  // Only the device user's regular file, opened without waiting: a FIFO or a link put in the
  // log's place never holds the service.
  const int fd = qor::device::OpenRunFile(file, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return;
  const size_t size = std::strlen(line);
  const ssize_t written = write(fd, line, size);
  (void)written;  // a line the log cannot take is still on standard error
  close(fd);
}

}  // namespace

bool TraceOn(TraceLevel level) {
  // Read on the first call only; a later change to the variable has no effect in this process.
  static const TraceLevel configured = LevelFromEnvironment();
  return level != TraceLevel::Off && static_cast<int>(level) <= static_cast<int>(configured);
}

void Trace(TraceLevel level, const char* format, ...) {
  if (!TraceOn(level)) return;
  char text[768];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char line[832];
  // Sizes: the 19-character stamp, ".123 service: " (14), at most 767 message characters, the
  // newline and the terminator make 802, so a full message keeps its newline within 832.
  const size_t stamp = std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(line + stamp, sizeof line - stamp, ".%03ld service: %s\n", static_cast<long>(now.tv_usec / 1000),
                text);

  // One lock covers both writes, so lines from different threads keep one order on standard error
  // and in the log, and two threads never run the rename check at once.
  std::lock_guard<std::mutex> guard(WriteLock());
  std::fputs(line, stderr);
  AppendToFile(line);
}

const char* TraceText(LPCWSTR text, char (&buffer)[256]) {
  buffer[0] = '\0';
  if (text == nullptr) return buffer;
  const std::string utf8 = qor::device::ToUtf8(std::u16string_view(text));
  std::snprintf(buffer, sizeof buffer, "%s", utf8.c_str());
  return buffer;
}

}  // namespace qor::ambrel
