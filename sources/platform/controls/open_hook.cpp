#include <win/open_hook.h>

#include <mutex>

namespace qor::ui {
namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

OpenedHook& CurrentHook() {
  static OpenedHook hook;
  return hook;
}

}  // namespace

void SetOpenedHook(OpenedHook hook) {
  std::lock_guard guard(HookLock());
  CurrentHook() = std::move(hook);
}

void NotifyOpened(const Opened& what) {
  // A copy, so the hook may replace or remove itself while it runs, and the lock is not held
  // while it sends messages that may open the next modal thing.
  OpenedHook hook;
  {
    std::lock_guard guard(HookLock());
    hook = CurrentHook();
  }
  if (hook) hook(what);
}

}  // namespace qor::ui
