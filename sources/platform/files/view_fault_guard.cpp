#include "view_fault_guard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace qor::files {
namespace {

// The guarded views, read by the signal handler without a lock: a slot is in use while its
// begin is not 0. Its end is written before its begin and cleared after it.
struct Slot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
};
constexpr size_t kSlots = 1024;
Slot g_slots[kSlots];
static_assert(std::atomic<uintptr_t>::is_always_lock_free);

struct sigaction g_previous;  // written once, before the handler is installed
uintptr_t g_pageSize = 0;
std::mutex g_claiming;  // between threads claiming and freeing slots; the handler needs none

// Passes a fault that is not ours on to whoever handled SIGBUS before us; where that was the
// default, it is put back, and the faulting access, made again on return, ends the process as
// it would have.
void PassOn(int signal, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler == SIG_DFL || g_previous.sa_handler == SIG_IGN) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    return;
  }
  g_previous.sa_handler(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code == BUS_ADRERR) {
    for (Slot& slot : g_slots) {
      const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
      if (begin == 0 || at < begin) continue;
      const uintptr_t end = slot.end.load(std::memory_order_acquire);
      if (at >= end) continue;
      // mmap is a plain system call, safe here.
      const uintptr_t page = at & ~(g_pageSize - 1);
      void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros != MAP_FAILED) return;
      break;
    }
  }
  PassOn(signal, info, context);
}

void InstallHandler() {
  g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previous);
}

}  // namespace

bool GuardView(const void* base, size_t length) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  const auto begin = reinterpret_cast<uintptr_t>(base);
  const uintptr_t end = (begin + length + g_pageSize - 1) & ~(g_pageSize - 1);
  std::lock_guard<std::mutex> guard(g_claiming);
  for (Slot& slot : g_slots) {
    if (slot.begin.load(std::memory_order_relaxed) != 0) continue;
    slot.end.store(end, std::memory_order_release);
    slot.begin.store(begin, std::memory_order_release);
    return true;
  }
  return false;
}

void ReleaseViewGuard(const void* base) {
  const auto begin = reinterpret_cast<uintptr_t>(base);
  std::lock_guard<std::mutex> guard(g_claiming);
  for (Slot& slot : g_slots) {
    if (slot.begin.load(std::memory_order_relaxed) != begin) continue;
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    return;
  }
}

}  // namespace qor::files
