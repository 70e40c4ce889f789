// Registered messages: one list per device under run/, so every process gets the same id for a
// name. Names compare ignoring case; ids run from 0xC000 in order of first registration.
#include "device_state.h"
#include "run_entries.h"

#include <win/device_paths.h>
#include <win/window.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace {

constexpr UINT kFirstId = 0xC000;
constexpr UINT kLastId = 0xFFFF;

struct Cache {
  std::mutex lock;
  unsigned generation = 0;
  std::map<std::u16string, UINT> ids;
};

Cache& TheCache() {
  static auto* cache = new Cache;
  return *cache;
}

std::u16string Folded(const WCHAR* name) {
  std::u16string folded(name);
  for (auto& c : folded) c = qor::device::FoldCase(c);
  return folded;
}

// The file holds one UTF-8 name per line, line n (from 0) naming id 0xC000 + n.
UINT LookUpOrAdd(const std::u16string& folded) {
  auto path = qor::window::RunPath("registered-messages");
  int fd = qor::window::OpenRunFile(path, O_RDWR | O_CREAT | O_APPEND);
  if (fd < 0) return 0;
  flock(fd, LOCK_EX);
  std::string content;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  std::string wanted = qor::device::ToUtf8(folded);
  UINT id = kFirstId;
  size_t start = 0;
  UINT found = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    if (content.compare(start, end - start, wanted) == 0) {
      found = id;
      break;
    }
    ++id;
    start = end + 1;
  }
  if (!found && id <= kLastId) {
    std::string line = wanted + "\n";
    if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) found = id;
  }
  flock(fd, LOCK_UN);
  close(fd);
  return found;
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  std::u16string folded = Folded(name);
  // A line break inside a name would split the device's list.
  if (folded.find(u'\n') != std::u16string::npos) return 0;
  auto& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (cache.generation != qor::window::CurrentGeneration()) {
    cache.ids.clear();
    cache.generation = qor::window::CurrentGeneration();
  }
  auto it = cache.ids.find(folded);
  if (it != cache.ids.end()) return it->second;
  UINT id = LookUpOrAdd(folded);
  if (id) cache.ids[folded] = id;
  return id;
}
