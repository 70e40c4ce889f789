// The tests' second process serving a window of a given class (window_test_child serve).
#pragma once

#include "child_process.h"
#include "test_paths.h"

#include <win/window.h>

#include <memory>
#include <string>

namespace qor::test {

// Starts the child and waits until its window is there; the window's handle, or null.
// `how` "serve-declaring": its class declares the protocol's own pointer messages.
inline HWND StartServingChild(std::unique_ptr<ChildProcess>& child, const std::string& className,
                              const std::string& how = "serve") {
  child = std::make_unique<ChildProcess>(BuildOutput("window_test_child").string(),
                                         std::vector<std::string>{how, className});
  std::string line = child->ReadLine();
  if (line.rfind("ready ", 0) != 0) return nullptr;
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(line.substr(6))));
}

}  // namespace qor::test
