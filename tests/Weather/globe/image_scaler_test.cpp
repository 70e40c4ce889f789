// Fitting pictures into a size and resampling them: where the source is read, where the result
// lands, and the pixels of small pictures worked out by hand.
#include "image_scaler.h"
#include "picture_support.h"

#include <gtest/gtest.h>

namespace qor::globe {
namespace {

using layout_test::MakeBuffer;
using layout_test::PixelAt;

struct FitCase {
  const char* what;
  int sw, sh, w, h, code;
  int stepX, stepY, startX, startY;
  RECT placed;
};

TEST(ImageFit, StepsOffsetsAndPlacement) {
  const FitCase cases[] = {
      {"stretch", 100, 50, 50, 50, FitCode(kFitStretch, 0), 256, 128, 0, 0, {0, 0, 50, 50}},
      // 200x100 into 50x50: the height's step (256) is the smaller one, the width is cut.
      {"crop centred", 200, 100, 50, 50, FitCode(kFitCrop, 0), 256, 256, 6400, 0, {0, 0, 50, 50}},
      {"crop far end", 200, 100, 50, 50, FitCode(kFitCrop, 1), 256, 256, 12800, 0, {0, 0, 50, 50}},
      {"crop start", 200, 100, 50, 50, FitCode(kFitCrop, 2), 256, 256, 0, 0, {0, 0, 50, 50}},
      {"crop tall source", 100, 200, 50, 50, FitCode(kFitCrop, 0), 256, 256, 0, 6400, {0, 0, 50, 50}},
      // 200x100 shown whole in 50x50: step 512, 25 rows tall.
      {"whole centred", 200, 100, 50, 50, FitCode(kFitWhole, 0), 512, 512, 0, 0, {0, 12, 50, 37}},
      {"whole at start", 200, 100, 50, 50, FitCode(kFitWhole, 1), 512, 512, 0, 0, {0, 0, 50, 25}},
      {"whole at end", 200, 100, 50, 50, FitCode(kFitWhole, 2), 512, 512, 0, 0, {0, 25, 50, 50}},
      {"whole wide flag", 16, 11, 40, 40, FitCode(kFitWhole, 0), 51, 51, 0, 0, {0, 6, 40, 33}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ImageFit fit;
    ASSERT_TRUE(ComputeImageFit(c.sw, c.sh, c.w, c.h, c.code, fit));
    EXPECT_EQ(fit.stepX, c.stepX);
    EXPECT_EQ(fit.stepY, c.stepY);
    EXPECT_EQ(fit.startX, c.startX);
    EXPECT_EQ(fit.startY, c.startY);
    EXPECT_EQ(fit.placed.left, c.placed.left);
    EXPECT_EQ(fit.placed.top, c.placed.top);
    EXPECT_EQ(fit.placed.right, c.placed.right);
    EXPECT_EQ(fit.placed.bottom, c.placed.bottom);
  }
}

TEST(ImageFit, RefusesEmptySizesAndUnknownModes) {
  ImageFit fit;
  EXPECT_FALSE(ComputeImageFit(0, 10, 10, 10, kFitStretch, fit));
  EXPECT_FALSE(ComputeImageFit(10, 10, 10, -1, kFitStretch, fit));
  EXPECT_FALSE(ComputeImageFit(10, 10, 10, 10, 3, fit));
}

TEST(ScaleBitmap, StretchBlendsNeighboursAndCountsOutsideAsBlack) {
  // Two 16-bit pixels, white and pure red, stretched to four: every second output pixel sits
  // half-way; the last one's right neighbour lies outside and counts as black.
  const auto source = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {0xFFFF, 0xF800});
  RECT placed;
  const auto out = ScaleBitmap(*source, 4, 1, kFitStretch, &placed);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetBpp(), 16);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0xFFFFu);
  // (248,252,248) and (248,0,0) half and half: (248,126,124).
  EXPECT_EQ(PixelAt(*out, 1, 0), 0xFBEFu);
  EXPECT_EQ(PixelAt(*out, 2, 0), 0xF800u);
  // Half red, half black: 124 red.
  EXPECT_EQ(PixelAt(*out, 3, 0), 0x7800u);
}

TEST(ScaleBitmap, SameSizeCopiesAndConvertsTwentyFourBit) {
  auto source = std::make_shared<CBitmapBuffer>();
  ASSERT_TRUE(source->Create(2, 2, BB_FORMAT_24BPP));
  const uint32_t rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  for (int i = 0; i < 4; ++i) {
    BYTE* p = source->Row(i / 2) + (i % 2) * 3;  // stored blue, green, red
    p[0] = rgb[i] & 0xFF, p[1] = (rgb[i] >> 8) & 0xFF, p[2] = rgb[i] >> 16;
  }
  const auto out = ScaleBitmap(*source, 2, 2, kFitStretch, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0xF800u);
  EXPECT_EQ(PixelAt(*out, 1, 0), 0x07E0u);
  EXPECT_EQ(PixelAt(*out, 0, 1), 0x001Fu);
  EXPECT_EQ(PixelAt(*out, 1, 1), 0x8410u);
}

TEST(ScaleBitmap, EightBitMasksStayEightBit) {
  const auto source = MakeBuffer(BB_FORMAT_8BPP, 2, 2, {0, 255, 255, 255});
  RECT placed;
  const auto out = ScaleBitmap(*source, 1, 1, kFitWhole, &placed);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetBpp(), 8);
  EXPECT_EQ(PixelAt(*out, 0, 0), 0u);  // step 256: the top-left texel exactly
  const auto big = ScaleBitmap(*source, 4, 4, kFitStretch, &placed);
  ASSERT_TRUE(big);
  EXPECT_EQ(PixelAt(*big, 1, 0), 127u);  // half-way between 0 and 255
  EXPECT_EQ(PixelAt(*big, 2, 2), 255u);
}

TEST(ScaleBitmap, WholeFitGivesTheShrunkenRectangleOnly) {
  const auto source = MakeBuffer(BB_FORMAT_RGB565, 4, 2, std::vector<uint32_t>(8, 0x1234));
  RECT placed;
  const auto out = ScaleBitmap(*source, 8, 8, FitCode(kFitWhole, 0), &placed);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetWidth(), 8);
  EXPECT_EQ(out->GetHeight(), 4);
  EXPECT_EQ(placed.top, 2);
  EXPECT_EQ(placed.bottom, 6);
  EXPECT_EQ(PixelAt(*out, 2, 1), 0x1234u);
}

}  // namespace
}  // namespace qor::globe
