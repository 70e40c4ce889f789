// The Today screen's watch on the window in front: settled on another program's window, it says
// nothing changed until the screen's change counter or the foreground window moves, or that
// program's process ends (killed, and not yet reaped by its parent); a front whose process had
// already ended when the watch began is never taken as settled.
#include "front_watch.h"

#include "serving_child.h"
#include "temp_device.h"
#include "test_window.h"
#include "wait_until.h"

#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <memory>
#include <string>

namespace qor::test {
namespace {

class FrontWatch : public DeviceTest {
 protected:
  // Another program's window, settled on as the one in front.
  void SettleOnAnotherProgram(CFrontWatch& watch) {
    program_ = StartServingChild(child_, "FrontProgram");
    ASSERT_NE(program_, nullptr);
    watch.Settle(CFrontWatch::Take(), program_, static_cast<DWORD>(child_->Pid()));
  }

  std::unique_ptr<ChildProcess> child_;
  HWND program_ = nullptr;
};

TEST_F(FrontWatch, SeesEachChangeThatCanMoveTheFrontAndNothingElse) {
  struct Move {
    const char* what;
    std::function<void()> make;
  };
  TestWindow own(u"FrontWatchOwn", {}, WS_POPUP);
  const Move moves[] = {
      // Left unreaped, as a program the device started and that was killed stays a while.
      {"the program is killed", [this] { kill(child_->Pid(), SIGKILL); }},
      {"the screen changes", [] { qor::screen_link::NotifyScreenChange(); }},
      {"another window comes to the front", [&] { ShowWindow(own.hwnd(), SW_SHOW); }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    CFrontWatch watch;
    SettleOnAnotherProgram(watch);
    EXPECT_FALSE(watch.Changed(CFrontWatch::Take())) << "nothing moved";
    move.make();
    EXPECT_TRUE(WaitUntil([&] { return watch.Changed(CFrontWatch::Take()); }));
    child_.reset();
  }
}

TEST_F(FrontWatch, AFrontWhoseProcessHadEndedIsNeverSettled) {
  program_ = StartServingChild(child_, "FrontProgram");
  ASSERT_NE(program_, nullptr);
  const auto pid = static_cast<DWORD>(child_->Pid());
  const CFrontWatch::Mark mark = CFrontWatch::Take();
  child_->Kill();
  CFrontWatch watch;
  watch.Settle(mark, program_, pid);
  EXPECT_TRUE(watch.Changed(CFrontWatch::Take()));
  EXPECT_TRUE(watch.Changed(CFrontWatch::Take())) << "and stays so";
}

}  // namespace
}  // namespace qor::test
