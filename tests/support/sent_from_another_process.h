// A message sent to a window of this process by another process of the device (window_test_child
// send), with numbers of the test's choosing, while the calling thread serves its windows.
#pragma once

#include "pump_until.h"
#include "test_paths.h"

#include <win/window.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace qor::test {

// What the other process was answered ("result <n>\n"), or "" when it did not end within 20 s.
// The program window_test_child must be built (a DEPENDS of the test).
inline std::string SentFromAnotherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::string program = BuildOutput("window_test_child").string();
  std::vector<std::string> args = {program, "send", std::to_string(HandleToULong(window)), std::to_string(message),
                                   std::to_string(wParam), std::to_string(static_cast<unsigned long long>(lParam))};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return "";
  }
  int status = 0;
  const bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  char line[64] = {};
  const ssize_t n = ended ? read(out[0], line, sizeof line - 1) : 0;
  close(out[0]);
  return n > 0 ? std::string(line, static_cast<size_t>(n)) : "";
}

}  // namespace qor::test
