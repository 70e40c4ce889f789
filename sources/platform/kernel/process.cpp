// Processes: CreateProcess, OpenProcess, exit codes, TerminateProcess and ExitProcess.
#include "wait_internal.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Called through syscall: the C library's declarations of these are not usable from C++ here.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int SignalPidFd(int pidfd, int signal) { return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0)); }
}  // namespace

namespace qor::kernel {
namespace {

// Children whose state is still held, by pid, so OpenProcess of a child shares its state. Under
// ChildrenLock, a lock of its own taken under no other: a state's last reference may go while
// WaitLock is held.
std::mutex& ChildrenLock() {
  static auto* lock = new std::mutex;  // never destroyed: states may go after static destructors
  return *lock;
}
struct ProcessState;
std::map<pid_t, std::weak_ptr<ProcessState>>& Children() {
  static auto* children = new std::map<pid_t, std::weak_ptr<ProcessState>>;
  return *children;
}

// What this process knows about another one. Guarded by WaitLock.
struct ProcessState {
  pid_t pid = 0;
  bool child = false;  // ours: a watching thread reports its end; otherwise watched through pidfd
  int pidfd = -1;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  std::optional<DWORD> terminateCode;  // set by TerminateProcess: the code to report
  // The waits on any object that stands for this process (its handles, its main thread's).
  WaiterList waiters;

  // An ended child stays a zombie while its state lives (its handles, a wait on it, the thread
  // watching for its end), as a process object lives on the device while a handle to it is open: its pid
  // is given to no other process meanwhile, so OpenProcess finds this state and TerminateProcess
  // signals no stranger. The last reference reaps it; the thread that waits for the child holds
  // one until the end, so a child is never reaped before it ends, and never left behind after.
  ~ProcessState() {
    if (pidfd >= 0) close(pidfd);
    if (!child) return;
    std::lock_guard<std::mutex> guard(ChildrenLock());
    if (auto it = Children().find(pid); it != Children().end() && it->second.expired()) Children().erase(it);
    // Ended already (or never ours to reap, when the watching thread's wait failed): never blocks.
    int status;
    while (waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
  }
  // Notices the end of a process that is not our child (its exit status is not ours to read:
  // it reports the code given to TerminateProcess, else 0).
  bool EndedLocked() {
    if (!ended && !child && pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        ended = true;
        exitCode = terminateCode.value_or(0);
      }
    }
    return ended;
  }
};

class ProcessObject : public ExitCodeObject {
 public:
  explicit ProcessObject(std::shared_ptr<ProcessState> state) : state(std::move(state)) {}
  TakeResult TryTake(DWORD) override { return state->EndedLocked() ? TakeResult::kTaken : TakeResult::kNotReady; }
  bool ChangesOutsideProcess() const override { return !state->child; }
  DWORD ExitCodeLocked() const override { return state->EndedLocked() ? state->exitCode : STILL_ACTIVE; }
  WaiterList& Waiters() override { return state->waiters; }
  std::shared_ptr<ProcessState> state;
};

// The main thread of a child: ends with the child, with the child's exit code.
class ChildMainThread : public ExitCodeObject {
 public:
  explicit ChildMainThread(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}
  TakeResult TryTake(DWORD) override { return state_->ended ? TakeResult::kTaken : TakeResult::kNotReady; }
  DWORD ExitCodeLocked() const override { return state_->ended ? state_->exitCode : STILL_ACTIVE; }
  WaiterList& Waiters() override { return state_->waiters; }

 private:
  std::shared_ptr<ProcessState> state_;
};

// Waits for the child's end and records it, leaving the child a zombie: the state's last
// reference reaps it (see ~ProcessState). This thread's own reference goes when it returns, so a
// child whose handles are all closed is reaped as soon as it ends.
void WatchChild(std::shared_ptr<ProcessState> state) {
  pthread_setname_np(pthread_self(), "qor-child-wait");  // told apart from the program's threads
  siginfo_t info{};
  int r;
  do {
    r = waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  {
    auto lock = WaitLock();
    state->ended = true;
    if (state->terminateCode)
      state->exitCode = *state->terminateCode;
    else if (r == 0 && info.si_code == CLD_EXITED)
      state->exitCode = static_cast<DWORD>(info.si_status);
    else if (r == 0)
      state->exitCode = 128u + static_cast<DWORD>(info.si_status);  // killed by a signal, as shells say
    else
      state->exitCode = 0;
  }
  state->waiters.WakeAll();
}

std::filesystem::path ExistingFile(const std::u16string& devicePath) {
  std::filesystem::path host = qor::device::HostPath(devicePath);
  std::error_code ec;
  return std::filesystem::is_regular_file(host, ec) ? host : std::filesystem::path();
}

// The device looks for a program named without a folder in \Windows, then in the root.
std::filesystem::path ResolveProgram(const std::u16string& name) {
  if (name.find_first_of(u"\\/") != std::u16string::npos) return ExistingFile(name);
  if (auto inWindows = ExistingFile(u"\\Windows\\" + name); !inWindows.empty()) return inWindows;
  return ExistingFile(u"\\" + name);
}

// Without an application name the program is the command line's first word (quoted or not)
// and the rest is its command line.
void SplitCommandLine(const std::u16string& line, std::u16string* program, std::u16string* rest) {
  size_t i = 0;
  while (i < line.size() && line[i] == u' ') ++i;
  size_t end;
  if (i < line.size() && line[i] == u'"') {
    end = line.find(u'"', i + 1);
    *program = line.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
    end = end == std::u16string::npos ? line.size() : end + 1;
  } else {
    end = line.find(u' ', i);
    if (end == std::u16string::npos) end = line.size();
    *program = line.substr(i, end - i);
  }
  while (end < line.size() && line[end] == u' ') ++end;
  *rest = line.substr(end);
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace qor::kernel

using namespace qor::kernel;

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation) {
  std::u16string program, commandLine;
  if (lpApplicationName && *lpApplicationName) {
    program = lpApplicationName;
    if (lpCommandLine) commandLine = lpCommandLine;
  } else if (lpCommandLine && *lpCommandLine) {
    SplitCommandLine(lpCommandLine, &program, &commandLine);
  }
  if (program.empty()) return Fail(ERROR_INVALID_PARAMETER);
  std::filesystem::path host = ResolveProgram(program);
  if (host.empty()) return Fail(ERROR_FILE_NOT_FOUND);

  std::string hostPath = host.string();
  std::string line = qor::device::ToUtf8(commandLine);
  std::vector<char*> argv{hostPath.data()};
  if (!line.empty()) argv.push_back(line.data());
  argv.push_back(nullptr);

  // The child belongs to the same device, whatever this process's environment says.
  std::string rootVariable = "QOR_DEVICE_ROOT=" + qor::device::Root().string();
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, 16) != "QOR_DEVICE_ROOT=") envp.push_back(*e);
  envp.push_back(rootVariable.data());
  envp.push_back(nullptr);

  auto state = std::make_shared<ProcessState>();
  state->child = true;
  pid_t pid = 0;
  // The child starts with no signal blocked, whatever the calling thread had blocked.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  int r = posix_spawn(&pid, hostPath.c_str(), nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (r != 0) return Fail(ErrorFromErrno(r));
  state->pid = pid;
  {
    std::lock_guard<std::mutex> guard(ChildrenLock());
    Children()[pid] = state;
  }
  std::thread(WatchChild, state).detach();

  HANDLE process = InsertHandle(std::make_shared<ProcessObject>(state));
  HANDLE thread = InsertHandle(std::make_shared<ChildMainThread>(state));
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = process;
    lpProcessInformation->hThread = thread;
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);  // the main thread's id is the pid
  } else {
    RemoveHandle(process);
    RemoveHandle(thread);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  auto pid = static_cast<pid_t>(dwProcessId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<ProcessState> state;
  {
    std::lock_guard<std::mutex> guard(ChildrenLock());
    if (auto it = Children().find(pid); it != Children().end()) state = it->second.lock();
  }
  if (!state) {
    int fd = OpenPidFd(pid);
    if (fd < 0) {
      SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ErrorFromErrno(errno));
      return nullptr;
    }
    state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->pidfd = fd;
  }
  HANDLE handle = InsertHandle(std::make_shared<ProcessObject>(state));
  if (!handle) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return handle;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) return Fail(ERROR_INVALID_PARAMETER);
  if (hProcess == GetCurrentProcess()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto process = LookupHandleAs<ProcessObject>(hProcess);
  if (!process) return Fail(ERROR_INVALID_HANDLE);
  auto lock = WaitLock();
  *lpExitCode = process->ExitCodeLocked();
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == GetCurrentProcess()) ExitProcess(uExitCode);
  auto process = LookupHandleAs<ProcessObject>(hProcess);
  if (!process) return Fail(ERROR_INVALID_HANDLE);
  ProcessState& state = *process->state;
  int r;
  {
    auto lock = WaitLock();
    if (state.EndedLocked()) return Fail(ERROR_ACCESS_DENIED);
    if (!state.terminateCode) state.terminateCode = uExitCode;
    // A child is reaped only when its state's last reference goes, and this handle holds one:
    // its pid still names it (at worst a zombie, which the signal does not harm).
    r = state.child ? kill(state.pid, SIGKILL) : SignalPidFd(state.pidfd, SIGKILL);
  }
  if (r != 0 && errno != ESRCH) return Fail(ErrorFromErrno(errno));
  process->NotifyWaiters();
  return TRUE;
}

void ExitProcess(UINT uExitCode) {
  // Other threads may still be running; static destructors are not run under their feet.
  fflush(nullptr);
  _exit(static_cast<int>(uExitCode));
}
