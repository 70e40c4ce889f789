// A program started by a test, killed when the test ends; its standard output is readable.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qor::test {

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // One line of the child's output, empty at its end or after `timeoutMs`.
  std::string ReadLine(int timeoutMs = 10000);
  void Kill();
  // Stops the child (SIGSTOP) and waits until it is stopped: the signal takes effect only when
  // each of its threads next runs, so a busy child may still read for a moment after kill().
  bool Stop(int timeoutMs = 10000);
  // The exit code, or -1 when it did not end within `timeoutMs`.
  int Wait(int timeoutMs = 10000);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

}  // namespace qor::test
