// The options program's scaling truncates: 13 pixels at 131 dpi are 17, not 18.
#include "look/screen_scaling.h"

#include "temp_device.h"

#include "handset/screen_helpers.h"

#include <win/system_info.h>

#include <gtest/gtest.h>

namespace qor::test {
namespace {

struct Scaling {
  int dpi;
  int eight, twentyFive, thirteen;
};

// One dots-per-inch a process: the program reads it once.
class ScreenScaling : public DeviceTest, public ::testing::WithParamInterface<Scaling> {};

TEST_P(ScreenScaling, LengthsGrowWithTheScreenAndTruncate) {
  const Scaling& s = GetParam();
  auto settings = device_settings::Current();
  settings.dpiX = settings.dpiY = s.dpi;
  ASSERT_TRUE(device_settings::Write(settings));
  InitScreenDpi();
  EXPECT_EQ(corvale::ScaleX(8), s.eight);
  EXPECT_EQ(corvale::ScaleY(25), s.twentyFive);
  EXPECT_EQ(corvale::ScaleX(13), s.thirteen);
  EXPECT_EQ(corvale::ScaleY(13), s.thirteen);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenScaling,
                         ::testing::Values(Scaling{96, 8, 25, 13}, Scaling{131, 10, 34, 17}, Scaling{192, 16, 50, 26}),
                         [](const ::testing::TestParamInfo<Scaling>& info) { return std::to_string(info.param.dpi); });

}  // namespace
}  // namespace qor::test
