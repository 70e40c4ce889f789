// A window's new surface file as the screen reads it: its size, white in every pixel, and all
// of it to be drawn.
#include "temp_device.h"

#include <win/screen_link.h>
#include <win/surface_file.h>

#include <gtest/gtest.h>

namespace {

class NewSurface : public qor::test::DeviceTest {};

TEST_F(NewSurface, IsWhiteToItsLastPixelAndWhollyDamaged) {
  struct Size {
    int width, height;
  } sizes[] = {
      {1, 1},        // less than a page
      {33, 7},       // rows padded to four bytes
      {480, 640},    // the device's screen
      {1000, 1100},  // more than is written white in one go (1 MiB)
  };
  uint32_t hwnd = 0x2000;
  for (const Size& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    auto surface = qor::surface_file::SurfaceWriter::Create(hwnd += 2, size.width, size.height);
    ASSERT_NE(surface, nullptr);
    auto view = qor::screen_link::SurfaceView::Open(hwnd);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Width(), size.width);
    ASSERT_EQ(view->Height(), size.height);
    int notWhite = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) notWhite += view->Row(y)[x] != 0xFFFF;
    EXPECT_EQ(notWhite, 0);
    const RECT damage = view->TakeDamage();
    EXPECT_EQ(damage.left, 0);
    EXPECT_EQ(damage.top, 0);
    EXPECT_EQ(damage.right, size.width);
    EXPECT_EQ(damage.bottom, size.height);
  }
}

}  // namespace
