// Ending another program by its window.
#include <gtest/gtest.h>

#include <win/kernel.h>
#include <win/window.h>

#include "programclose/program_close.h"
#include "temp_device.h"
#include "window/hidden_window.h"

namespace {

class ProgramCloseTest : public qor::test::DeviceTest {};

// A null handle, and a value that is no live window, both return TRUE because there is nothing to
// close.
TEST_F(ProgramCloseTest, NoWindowCountsAsClosed) {
  EXPECT_TRUE(qor::ambrel::CloseProgramByWindow(nullptr, TRUE));
  EXPECT_TRUE(qor::ambrel::CloseProgramByWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFFFF0)), TRUE));
}

// A window of the calling process makes the call return FALSE. The window must still exist 100 ms
// later.
TEST_F(ProgramCloseTest, AWindowOfTheCallingProcessIsLeftAlone) {
  CHiddenWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_FALSE(qor::ambrel::CloseProgramByWindow(window.GetWindowHandle(), TRUE));
  Sleep(100);
  EXPECT_TRUE(IsWindow(window.GetWindowHandle())) << "no WM_CLOSE was posted";
  window.Stop();
}

}  // namespace
