/*
 * A helper thread waits for a visible list box, lets the screen program idle, runs the caller's
 * steps on it, then waits for it to close, sending WM_CANCELMODE and recording a failure if it
 * stays open. The calling thread pumps messages until the helper sets `done`, so the list's loop
 * can run.
 */
#include "drop_down_driver.h"

#include "control_gallery.h"
#include "wait_until.h"

#include <win/controls.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qor::test {

void WhileDropped(HWND combo, const std::function<bool(const std::string&)>& call,
                  const std::function<void(HWND list)>& steps) {
  std::atomic<bool> done{false};
  std::thread driver([&] {
    HWND list = nullptr;
    if (!WaitUntil([&] { return (list = FindWindowW(WC_LISTBOX, nullptr)) != nullptr && IsWindowVisible(list); }))
      list = nullptr;
    // Shown is not yet on the screen: a tap before the list has drawn lands beside it.
    if (list) call("idle 100 5000");
    if (list) steps(list);
    else ADD_FAILURE() << "no drop-down list appeared";
    WaitUntil([&] { return !IsWindow(list); });
    if (list && IsWindow(list)) {
      ADD_FAILURE() << "the drop-down list stayed open";
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(combo, WM_CANCELMODE, 0, 0, SMTO_NORMAL, 5000, &ignored);
    }
    done = true;
  });
  while (!done) PumpUntilQuiet(30, 200);
  driver.join();
  // A final pump handles what the list's close left queued.
  PumpUntilQuiet();
}

}  // namespace qor::test
