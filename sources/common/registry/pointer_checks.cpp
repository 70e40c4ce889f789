#include "registry/pointer_checks.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Whether the process's mappings cover [begin, end) with the given permission ('r' or 'w').
bool MappedWith(uintptr_t begin, uintptr_t end, char permission) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  uintptr_t covered = begin;
  unsigned long low = 0, high = 0;
  char perms[5] = {};
  char line[512];
  while (covered < end && std::fgets(line, sizeof line, maps)) {
    if (std::sscanf(line, "%lx-%lx %4s", &low, &high, perms) != 3) continue;
    if (low > covered || high <= covered) continue;
    const bool allowed = permission == 'r' ? perms[0] == 'r' : perms[1] == 'w';
    if (!allowed) break;
    covered = high;
  }
  std::fclose(maps);
  return covered >= end;
}

// Reads one byte of the page through the kernel, which reports a fault instead of raising it.
bool PageReadable(uintptr_t address) {
  unsigned char byte = 0;
  iovec local{&byte, 1};
  iovec remote{reinterpret_cast<void*>(address), 1};
  if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1) return true;
  if (errno == EFAULT) return false;
  return MappedWith(address, address + 1, 'r');  // the call is not allowed here
}

bool Readable(uintptr_t begin, uintptr_t end) {
  for (uintptr_t page = begin & ~(PageSize() - 1); page < end; page += PageSize())
    if (!PageReadable(page < begin ? begin : page)) return false;
  return true;
}

}  // namespace

BOOL IsValidMemory(const void* pointer, size_t size, BOOL writable) {
  if (!pointer) return FALSE;
  if (size == 0) return TRUE;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(pointer);
  if (size > UINTPTR_MAX - begin) return FALSE;
  const uintptr_t end = begin + size;
  if (!Readable(begin, end)) return FALSE;
  return !writable || MappedWith(begin, end, 'w');
}

BOOL IsValidString(LPCWSTR text, size_t max) {
  if (!text || reinterpret_cast<uintptr_t>(text) % alignof(WCHAR) != 0) return FALSE;
  // Walk the characters, checking each page before the first character read from it, so an
  // unterminated string running into unmapped memory is found instead of read.
  uintptr_t checkedTo = 0;
  for (size_t i = 0; i <= max; ++i) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(text + i);
    if (at + sizeof(WCHAR) > checkedTo) {
      if (!PageReadable(at)) return FALSE;
      checkedTo = (at & ~(PageSize() - 1)) + PageSize();
    }
    if (i == max || text[i] == 0) return TRUE;
  }
  return TRUE;
}
