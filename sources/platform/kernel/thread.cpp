// Threads: CreateThread, exit codes, ExitThread, TerminateThread, priorities and ids.
#include "wait_internal.h"

#include <win/kernel.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qor::kernel {
namespace {

class ThreadObject : public ExitCodeObject {
 public:
  TakeResult TryTake(DWORD) override { return ended ? TakeResult::kTaken : TakeResult::kNotReady; }
  DWORD ExitCodeLocked() const override { return ended ? exitCode : STILL_ACTIVE; }

  // All guarded by WaitLock.
  DWORD id = 0;
  bool ended = false;
  bool terminated = false;
  DWORD exitCode = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  // Told (with WaitLock) when the new thread has published its id to its creator.
  std::condition_variable started;
};

struct StartInfo {
  std::shared_ptr<ThreadObject> thread;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

// The running thread's own object (null on threads the platform did not start) and the code
// ExitThread asked for.
thread_local std::shared_ptr<ThreadObject> t_self;
thread_local DWORD t_exitCode = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // for threads without an object

// Marks the thread ended when its body returns or ExitThread unwinds it.
struct EndOnExit {
  std::shared_ptr<ThreadObject> thread;
  ~EndOnExit() {
    {
      auto lock = WaitLock();
      if (!thread->ended) {
        thread->ended = true;
        thread->exitCode = t_exitCode;
      }
    }
    thread->NotifyWaiters();
  }
};

void* ThreadMain(void* raw) {
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(raw));
  t_self = info->thread;
  {
    auto lock = WaitLock();
    info->thread->id = GetCurrentThreadId();
  }
  info->thread->started.notify_all();
  EndOnExit end{info->thread};
  t_exitCode = info->start(info->parameter);
  return nullptr;
}

std::mutex g_hooksLock;
std::vector<std::function<void(DWORD)>>& TerminateHooks() {
  static auto* hooks = new std::vector<std::function<void(DWORD)>>;
  return *hooks;
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
  if (handle == GetCurrentThread()) return t_self;
  return LookupHandleAs<ThreadObject>(handle);
}

}  // namespace

bool IsCurrentThreadTerminated() {
  if (!t_self) return false;
  auto lock = WaitLock();
  return t_self->terminated;
}

void OnThreadTerminated(std::function<void(DWORD threadId)> hook) {
  std::lock_guard<std::mutex> guard(g_hooksLock);
  TerminateHooks().push_back(std::move(hook));
}

}  // namespace qor::kernel

using namespace qor::kernel;

DWORD GetCurrentThreadId() {
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T /*dwStackSize: the default stack is larger*/,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId) {
  if (!lpStartAddress || dwCreationFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  HANDLE handle = InsertHandle(thread);
  if (!handle) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  auto info = std::make_unique<StartInfo>(StartInfo{thread, lpStartAddress, lpParameter});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  int r = pthread_create(&id, &attr, ThreadMain, info.get());
  pthread_attr_destroy(&attr);
  if (r != 0) {
    RemoveHandle(handle);
    SetLastError(r == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  info.release();  // owned by the new thread now
  // The id is known only inside the new thread; it publishes it before running the body.
  {
    auto lock = WaitLock();
    thread->started.wait(lock, [&] { return thread->id != 0; });
    if (lpThreadId) *lpThreadId = thread->id;
  }
  return handle;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hThread == GetCurrentThread()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  // Our threads and the main thread of a child process.
  auto object = LookupHandleAs<ExitCodeObject>(hThread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = WaitLock();
  *lpExitCode = object->ExitCodeLocked();
  return TRUE;
}

void ExitThread(DWORD dwExitCode) {
  t_exitCode = dwExitCode;
  // Unwinds the stack (destructors run) and ends the thread; EndOnExit records the code.
  pthread_exit(nullptr);
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  if (hThread == GetCurrentThread()) ExitThread(dwExitCode);
  auto thread = LookupHandleAs<ThreadObject>(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (thread.get() == t_self.get()) ExitThread(dwExitCode);
  bool marked = false;
  DWORD id;
  {
    auto lock = WaitLock();
    id = thread->id;
    if (!thread->ended) {
      thread->ended = true;
      thread->terminated = true;
      thread->exitCode = dwExitCode;
      marked = true;
    }
  }
  thread->NotifyWaiters();
  if (marked) {
    std::vector<std::function<void(DWORD)>> hooks;
    {
      std::lock_guard<std::mutex> guard(g_hooksLock);
      hooks = TerminateHooks();
    }
    for (auto& hook : hooks) hook(id);
  }
  return TRUE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  if (nPriority < THREAD_PRIORITY_TIME_CRITICAL || nPriority > THREAD_PRIORITY_IDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hThread == GetCurrentThread() && !t_self) {
    t_priority = nPriority;
    return TRUE;
  }
  auto thread = ThreadOf(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = WaitLock();
  thread->priority = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  if (hThread == GetCurrentThread() && !t_self) return t_priority;
  auto thread = ThreadOf(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  auto lock = WaitLock();
  return thread->priority;
}
