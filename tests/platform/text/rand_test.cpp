// The device's rand(): its generator, range and per-thread seed.
#include <win/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Draw reseeds before drawing, so two calls with the same seed return the same values.
std::vector<int> Draw(unsigned seed, int count) {
  srand(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(rand());
  return values;
}

TEST(DeviceRand, KnownSequence) {
  // seed * 214013 + 2531011, bits 16..30: the sequence the device gives for seed 1.
  EXPECT_EQ(Draw(1, 5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  EXPECT_EQ(Draw(1, 5), Draw(1, 5)) << "same seed, same sequence";
  EXPECT_NE(Draw(2, 5), Draw(1, 5));
}

TEST(DeviceRand, StaysWithinTheDeviceRange) {
  srand(12345);
  // Starting highest at 0 and lowest at the maximum lets the first draw update both.
  int highest = 0, lowest = DEVICE_RAND_MAX;
  for (int i = 0; i < 200000; ++i) {
    int value = rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, DEVICE_RAND_MAX);
    highest = std::max(highest, value);
    lowest = std::min(lowest, value);
  }
  EXPECT_EQ(highest, 32767) << "the whole range is reached";
  EXPECT_EQ(lowest, 0);
}

TEST(DeviceRand, EachThreadHasItsOwnSeed) {
  srand(99);
  std::vector<int> other;
  // The thread never calls srand, yet it draws 41 and 18467, seed 1's first two values, not values
  // from seed 99.
  std::thread([&other] { other = {rand(), rand()}; }).join();
  EXPECT_EQ(other, (std::vector<int>{41, 18467})) << "a new thread starts from seed 1";
  int mine = rand();
  EXPECT_EQ(mine, Draw(99, 1)[0]) << "another thread's draws do not move this one";
}

}  // namespace
