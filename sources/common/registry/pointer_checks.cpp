#include "registry/pointer_checks.h"

#include "registry/mapping_query.h"

#include <link.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <type_traits>

// Every registry call checks its caller's pointers, so a check must cost little beside the read
// it guards, and it only ever reads: the caller's memory is neither written nor made to commit
// pages. Memory of the calling thread's own stack, where nearly every out-value lives, and the
// loaded modules' images, where the names read live, need no question. Elsewhere the kernel is
// asked what the mapping holding the memory allows (once per mapping, whatever its size); only
// the pages of a file's mapping, which fault past the end of a file that was shortened, are
// each read through the kernel, which reports a refused copy instead of raising a fault.
namespace {

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// The calling thread's stack, [low, top); both 0 when it could not be learnt.
struct StackBounds {
  uintptr_t low = 0, top = 0;
};

StackBounds ThreadStack() {
  StackBounds bounds;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0 && low) {
    bounds.low = reinterpret_cast<uintptr_t>(low);
    bounds.top = bounds.low + size;
  }
  pthread_attr_destroy(&attributes);
  return bounds;
}

// The top of the thread's stack when the address lies between the calling function's frame and
// that top, else 0: that part of a stack is always mapped readable and writable. A thread running
// on a stack of its own making (its frame outside the bounds) gets no shortcut.
__attribute__((noinline)) uintptr_t OwnStackEnd(uintptr_t address) {
  thread_local const StackBounds stack = ThreadStack();
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (frame < stack.low || frame >= stack.top) return 0;
  return address > frame && address < stack.top ? stack.top : 0;
}

// The readable segments of the loaded modules, taken again whenever the dynamic loader counts a
// module added or removed since they were taken. Kept in fixed storage, never on the heap: the
// table lives in every module that checks pointers and goes with it when that module is unloaded,
// and it must stay usable to the process's last call (nothing to destroy at exit).
class ModuleImages {
 public:
  // The end of the readable segment holding the address, 0 when none does.
  uintptr_t SegmentEnd(uintptr_t address) {
    std::lock_guard<std::mutex> guard(m_lock);
    Counters now{};
    dl_iterate_phdr(ReadCounters, &now);
    if (now.adds != m_taken.adds || now.subs != m_taken.subs) Take(now);
    const Segment* first = m_segments;
    const Segment* after = std::upper_bound(first, first + m_count, address,
                                            [](uintptr_t at, const Segment& segment) { return at < segment.begin; });
    if (after == first) return 0;
    const Segment& segment = *(after - 1);
    return address >= segment.begin && address < segment.end ? segment.end : 0;
  }

 private:
  struct Counters {
    unsigned long long adds = ~0ull, subs = ~0ull;
  };
  struct Segment {
    uintptr_t begin, end;
  };
  // Past this many segments the rest are not listed: their pages are asked of the kernel instead.
  static constexpr size_t kMaxSegments = 2048;

  static int ReadCounters(dl_phdr_info* info, size_t size, void* out) {
    if (size < offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs)) return 1;
    *static_cast<Counters*>(out) = Counters{info->dlpi_adds, info->dlpi_subs};
    return 1;  // the counters are the same for every module: one is enough
  }
  static int AddSegments(dl_phdr_info* info, size_t, void* out) {
    auto* images = static_cast<ModuleImages*>(out);
    for (int i = 0; i < info->dlpi_phnum && images->m_count < kMaxSegments; ++i) {
      const ElfW(Phdr)& header = info->dlpi_phdr[i];
      if (header.p_type != PT_LOAD || !(header.p_flags & PF_R) || header.p_memsz == 0) continue;
      const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
      images->m_segments[images->m_count++] = Segment{begin, begin + header.p_memsz};
    }
    return 0;
  }
  void Take(const Counters& now) {
    m_count = 0;
    dl_iterate_phdr(AddSegments, this);
    std::sort(m_segments, m_segments + m_count,
              [](const Segment& a, const Segment& b) { return a.begin < b.begin; });
    m_taken = now;
  }

  std::mutex m_lock;
  Counters m_taken;
  size_t m_count = 0;
  Segment m_segments[kMaxSegments];
};
static_assert(std::is_trivially_destructible_v<ModuleImages>);

uintptr_t ModuleImageEnd(uintptr_t address) {
  static ModuleImages images;
  return images.SegmentEnd(address);
}

// Whether the process's mappings cover [begin, end) with the given permission ('r' or 'w'); only
// where the kernel cannot be asked about one mapping.
bool MappedWith(uintptr_t begin, uintptr_t end, char permission) {
  FILE* maps = std::fopen("/proc/self/maps", "re");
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

// Reads one byte of every page of [begin, end) through the kernel, a batch of pages a call: false
// at the first page that cannot be read.
bool EveryPageReadable(uintptr_t begin, uintptr_t end) {
  constexpr size_t kBatch = 64;
  unsigned char sink[kBatch];
  iovec here{sink, kBatch};
  iovec there[kBatch];
  uintptr_t page = begin & ~(PageSize() - 1);
  while (page < end) {
    size_t count = 0;
    for (; count < kBatch && page < end; ++count, page += PageSize())
      there[count] = iovec{reinterpret_cast<void*>(std::max(page, begin)), 1};
    here.iov_len = count;
    const ssize_t read = process_vm_readv(getpid(), &here, 1, there, count, 0);
    if (read == static_cast<ssize_t>(count)) continue;
    if (read >= 0 || errno == EFAULT) return false;
    // The call is not allowed here: the process's list of mappings is all there is to go by.
    return MappedWith(begin, end, 'r');
  }
  return true;
}

// Whether [begin, end) may be read, and written too when asked: every mapping over it allows it,
// and each page of a file's mapping can be read.
bool RangeAllowed(uintptr_t begin, uintptr_t end, bool writable) {
  for (uintptr_t at = begin; at < end;) {
    qor::registry::MappingFacts mapping;
    switch (qor::registry::AskMapping(at, &mapping)) {
      case qor::registry::MappingAnswer::kNone: return false;
      case qor::registry::MappingAnswer::kUnanswered:
        return EveryPageReadable(at, end) && (!writable || MappedWith(at, end, 'w'));
      case qor::registry::MappingAnswer::kFound: break;
    }
    if (!mapping.readable || (writable && !mapping.writable) || mapping.end <= at) return false;
    const uintptr_t stop = std::min(end, mapping.end);
    if (mapping.fileBacked && !EveryPageReadable(at, stop)) return false;
    at = stop;
  }
  return true;
}

// The end of the memory known readable from `at` on, 0 when `at` cannot be read: the end of an
// anonymous mapping, or of the page of a file's mapping.
uintptr_t ReadableFrom(uintptr_t at) {
  const uintptr_t pageEnd = (at & ~(PageSize() - 1)) + PageSize();
  qor::registry::MappingFacts mapping;
  switch (qor::registry::AskMapping(at, &mapping)) {
    case qor::registry::MappingAnswer::kNone: return 0;
    case qor::registry::MappingAnswer::kUnanswered: return EveryPageReadable(at, at + 1) ? pageEnd : 0;
    case qor::registry::MappingAnswer::kFound: break;
  }
  if (!mapping.readable || mapping.end <= at) return 0;
  if (!mapping.fileBacked) return mapping.end;
  return EveryPageReadable(at, at + 1) ? std::min(pageEnd, mapping.end) : 0;
}

}  // namespace

BOOL IsValidMemory(const void* pointer, size_t size, BOOL writable) {
  if (!pointer) return FALSE;
  if (size == 0) return TRUE;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(pointer);
  if (size > UINTPTR_MAX - begin) return FALSE;
  const uintptr_t end = begin + size;
  if (OwnStackEnd(begin) >= end) return TRUE;
  if (!writable && ModuleImageEnd(begin) >= end) return TRUE;
  return RangeAllowed(begin, end, writable);
}

BOOL IsValidString(LPCWSTR text, size_t max) {
  if (!text || reinterpret_cast<uintptr_t>(text) % alignof(WCHAR) != 0) return FALSE;
  // Walk the characters, checking each page before the first character read from it, so an
  // unterminated string running into unmapped memory is found instead of read.
  uintptr_t checkedTo = 0;
  for (size_t i = 0; i <= max; ++i) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(text + i);
    if (at + sizeof(WCHAR) > checkedTo) {
      uintptr_t known = OwnStackEnd(at);
      if (!known) known = ModuleImageEnd(at);
      if (known >= at + sizeof(WCHAR)) {
        checkedTo = known;
      } else {
        // Characters are aligned, so none straddles the page or mapping this ends with.
        checkedTo = ReadableFrom(at);
        if (!checkedTo) return FALSE;
      }
    }
    if (i == max || text[i] == 0) return TRUE;
  }
  return TRUE;
}
