// The tests' second process serving a window of a given class (window_test_child serve).
#pragma once

#include "child_process.h"
#include "test_paths.h"

#include <win/window.h>

#include <memory>
#include <string>

namespace qor::test {

// Starts the child and waits until its window is there; the window's handle, or null.
inline HWND StartServingChild(std::unique_ptr<ChildProcess>& child, const std::string& className) {
  child = std::make_unique<ChildProcess>(BuildOutput("window_test_child").string(),
                                         std::vector<std::string>{"serve", className});
  std::string line = child->ReadLine();
  if (line.rfind("ready ", 0) != 0) return nullptr;
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(line.substr(6))));
}

}  // namespace qor::test
