// The weather condition pictures: one square cell per condition code 0-30 (17-30 the night
// forms), drawn from simple shapes (sun, moon, clouds, drops, flakes, hail, lightning, haze),
// anti-aliased by sampling each pixel 4 x 4 times.
#pragma once

#include <cstdint>
#include <vector>

namespace nimbraskin {

constexpr int kConditionCount = 31;

// A vertical strip of `kConditionCount` cells of side `cell`, as RGBA rows top-down; the alpha
// channel is the mask.
std::vector<uint8_t> DrawConditionStrip(int cell);

}  // namespace nimbraskin
