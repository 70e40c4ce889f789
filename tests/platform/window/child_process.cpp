/*
 * Starts a program with posix_spawn, with its standard output on a pipe the test reads line by
 * line, and reaps it in Kill or Wait. ReadLine keeps partial reads in buffered_ across calls. Kill
 * and a finished Wait set pid_ to -1, so the destructor signals no reaped pid.
 */
#include "child_process.h"

#include "wait_until.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qor::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  // dup2 onto fd 1 clears close-on-exec on the copy only, so the child keeps stdout and inherits
  // neither original pipe end.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing this end here, read would never return 0 after the child exits, and ReadLine
  // would wait out its whole timeout.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  Kill();
  if (out_ >= 0) close(out_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The newline is dropped: buffered "500\nab" returns "500" and keeps "ab" for the next call.
    auto nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A timeout, poll failure or end of output all return empty, the same as an empty line, and
    // leave any partial text buffered.
    if (left.count() <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char buffer[256];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return {};
    buffered_.append(buffer, static_cast<size_t>(n));
  }
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaping here leaves no zombie behind the killed child.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool ChildProcess::Stop(int timeoutMs) {
  if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
  int status = 0;
  pid_t r = 0;
  // WUNTRACED makes waitpid report the stop; r stays 0 until the state changes, and -1 on error
  // also ends the wait but fails the check below.
  if (!WaitUntil([&] { return (r = waitpid(pid_, &status, WNOHANG | WUNTRACED)) != 0; },
                 std::chrono::milliseconds(timeoutMs), 1ms))
    return false;
  return r == pid_ && WIFSTOPPED(status);
}

int ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::milliseconds(timeoutMs))) return -1;
  // Set even when a signal ended the child, so Kill later skips it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qor::test
