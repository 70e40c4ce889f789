// A registry_child started by a cross-process test of the registry, on the test's device.
#pragma once

#include <test_paths.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace qor::test {

// A started registry_child; its standard output is readable when asked for.
class Child {
 public:
  explicit Child(std::vector<std::string> args, bool captureOutput = false) {
    args.insert(args.begin(), qor::test::BuildOutput("registry_child").string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (captureOutput) {
      if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
      posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
      posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
      close(fds[1]);
      output_ = fdopen(fds[0], "r");
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (output_) fclose(output_);
  }

  // The exit code, or -signal when a signal ended it.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1000;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  void Kill() { kill(pid_, SIGKILL); }
  void Signal(int signal) { kill(pid_, signal); }
  // Waits until the child has stopped itself.
  bool WaitStopped() {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  // Next number the child printed, or -1 at the end of its output.
  long NextNumber() {
    long n = -1;
    return output_ && std::fscanf(output_, "%ld", &n) == 1 ? n : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

}  // namespace qor::test
