// Makes and ends one hidden window, so that whatever a process starts once for its first window
// (the listener for messages from other processes) is running before a test counts threads.
#pragma once

#include "wait_until.h"
#include "window/hidden_window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace plugin_test {

// This process's threads other than the platform's own (named "qor-..."), by kernel id.
inline std::set<std::string> ThreadsBesidesThePlatforms() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("qor-", 0) != 0) ids.insert(entry.path().filename().string());
  }
  return ids;
}

// The window's thread is reported ended as its function returns, a moment before the kernel
// lets it go: the warm-up waits for it to be gone, or a later count would still see it.
inline bool WarmUpWindows() {
  const std::set<std::string> earlier = ThreadsBesidesThePlatforms();
  CHiddenWindow window;
  const bool made = window.Create();
  std::set<std::string> windowThreads;
  for (const std::string& id : ThreadsBesidesThePlatforms())
    if (!earlier.count(id)) windowThreads.insert(id);
  window.Stop();
  const bool gone = qor::test::WaitUntil(
      [&] {
        // A platform thread started with the window may be seen before it has its name.
        const std::set<std::string> now = ThreadsBesidesThePlatforms();
        for (const std::string& id : windowThreads)
          if (now.count(id)) return false;
        return true;
      },
      std::chrono::milliseconds(60000), std::chrono::milliseconds(10));
  return made && gone;
}

}  // namespace plugin_test
