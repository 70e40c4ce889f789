// A peer process of the window benchmarks, started with a mode; its first line of output says
// it is ready and names its window.
#pragma once

#include "test_paths.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace qor::bench {

// Owns one peer process from its start to its kill; `handle()` is the number the peer printed in
// its ready line.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The peer's standard output becomes the pipe's write end, and its copy of the read end is
    // closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = qor::test::BuildOutput("window_bench_peer").string();
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start the benchmark peer");
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a peer that exits before printing gives end of file to
    // `fscanf` instead of blocking it.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    unsigned value = 0;
    // The ready line is read as "ready" followed by an unsigned number.
    if (std::fscanf(out, "ready %u", &value) != 1) throw std::runtime_error("peer did not start");
    fclose(out);
    handle_ = value;
  }
  ~Peer() {
    // The peer is killed, then reaped, so no zombie is left.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unsigned handle() const { return handle_; }

 private:
  pid_t pid_ = -1;
  unsigned handle_ = 0;
};

}  // namespace qor::bench
