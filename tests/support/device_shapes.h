// The eight screens the device is made for, as a table for tests that run at each of them: the
// two portrait, two landscape, three square and the tall shape, each at the density its devices
// have. A test named after a shape reads "s240x320" and so on.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qor::test {

struct DeviceShape {
  int width, height, dpi;
  const char* name;
};

inline constexpr DeviceShape kDeviceShapes[] = {
    {240, 320, 96, "240x320"}, {480, 640, 192, "480x640"}, {320, 240, 96, "320x240"}, {640, 480, 192, "640x480"},
    {240, 240, 96, "240x240"}, {480, 480, 192, "480x480"}, {320, 320, 131, "320x320"}, {480, 800, 192, "480x800"},
};

inline std::string DeviceShapeTestName(const ::testing::TestParamInfo<DeviceShape>& info) {
  return std::string("s") + info.param.name;
}

}  // namespace qor::test
