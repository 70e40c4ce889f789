// Driving an opened drop-down list from a test: the list's loop runs on the thread that owns
// the combo box (the test's own), so the steps that act on the list run on another thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace qor::test {

// Runs `steps` on another thread once a drop-down list is on the screen, while this thread runs
// the list's loop; a list the steps left open is cancelled and the test fails. `call` sends a
// command to the screen program.
void WhileDropped(HWND combo, const std::function<bool(const std::string&)>& call,
                  const std::function<void(HWND list)>& steps);

}  // namespace qor::test
