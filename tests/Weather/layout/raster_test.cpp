// Pixel results of the raster operations: blends through every mask depth, clipping, the
// dithered grey copy, fills, and whole pictures pinned by hash.
#include "bitmap_buffer.h"
#include "dib_section.h"
#include "picture_support.h"
#include "skin_image.h"

#include "colour_conversion.h"

#include <win/gdi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using layout_test::MakeBuffer;
using layout_test::PixelAt;

namespace {

// All-zero and all-one RGB565 pixels; kWhite has each 5-6-5 channel at its maximum (31, 63, 31),
// and the blend expectations below are worked from those maxima.
constexpr uint32_t kBlack = 0x0000, kWhite = 0xFFFF;

TEST(BitmapBufferTest, CreateRefusesBadSizesAndFormatsAndLeavesAnEmptyBuffer) {
  // Zero and negative sizes, format codes either side of the 0–5 range used in the next test, and
  // two very large dimensions must all fail.
  struct Case { int w, h, format; } cases[] = {
      {0, 5, 3}, {5, 0, 3}, {-1, 5, 3}, {5, -4, 3}, {4, 4, 6}, {4, 4, -1}, {0x7FFFFFFF, 2, 3}, {2, 100000, 2}};
  for (const Case& c : cases) {
    CBitmapBuffer buffer;
    // Creating a valid 3 × 3 buffer first shows that a failed Create also drops the earlier pixels
    // instead of keeping them.
    ASSERT_TRUE(buffer.Create(3, 3, BB_FORMAT_RGB565));
    EXPECT_FALSE(buffer.Create(c.w, c.h, c.format)) << c.w << "x" << c.h << " code " << c.format;
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(0, buffer.GetWidth());
    EXPECT_EQ(0, buffer.GetBpp());
    EXPECT_EQ(nullptr, buffer.GetBitmap());
  }
}

TEST(BitmapBufferTest, EveryFormatHasItsDepthStrideAndBottomUpRows) {
  // Strides for width 5, padded to whole 4-byte words: 5 bits → 4, 20 bits → 4, 5 bytes → 8, 10 →
  // 12, 15 → 16, 20 → 20.
  struct Case { int format, bpp, stride; } cases[] = {
      {0, 1, 4}, {1, 4, 4}, {2, 8, 8}, {3, 16, 12}, {4, 24, 16}, {5, 32, 20}};
  for (const Case& c : cases) {
    CBitmapBuffer buffer;
    ASSERT_TRUE(buffer.Create(5, 3, c.format));
    EXPECT_EQ(c.bpp, buffer.GetBpp());
    EXPECT_EQ(c.stride, buffer.GetStride());
    // With height 3 and rows stored bottom-up, the picture's row 0 sits two strides past the start
    // of memory.
    EXPECT_FALSE(buffer.IsTopDown());
    // row 0 of the picture is the last row in memory
    EXPECT_EQ(buffer.GetBits() + 2 * c.stride, buffer.Row(0));
    EXPECT_TRUE(buffer.OwnsBitmap());
  }
}

TEST(BitmapBufferTest, AttachWrapsAnExistingSectionAndDeletesItOnlyWhenOwned) {
  qor::layout::DibDescription d;
  d.width = 7;
  d.height = 2;
  // 7 pixels at 16 bits is 14 bytes, padded to the stride of 16 that the wrapper reports.
  d.bpp = 16;
  BYTE* bits = nullptr;
  HBITMAP section = qor::layout::CreateDibSection(d, &bits);
  ASSERT_NE(nullptr, section);
  {
    CBitmapBuffer borrowed;
    ASSERT_TRUE(borrowed.Attach(section, false));
    EXPECT_EQ(7, borrowed.GetWidth());
    EXPECT_EQ(16, borrowed.GetStride());
    EXPECT_EQ(bits, borrowed.GetBits());
  }
  // The query succeeding shows the borrowed wrapper left the section alive; after the owning
  // wrapper's scope the same query fails.
  EXPECT_TRUE(qor::layout::QueryDibSection(section, nullptr, nullptr));
  {
    CBitmapBuffer owner;
    ASSERT_TRUE(owner.Attach(section, true));
  }
  EXPECT_FALSE(qor::layout::QueryDibSection(section, nullptr, nullptr));
  CBitmapBuffer none;
  EXPECT_FALSE(none.Attach(nullptr, true));
  // Once deleted, the handle no longer names a section, so Attach fails and the wrapper stays
  // empty.
  EXPECT_FALSE(none.Attach(section, true));  // gone already
  EXPECT_TRUE(none.IsEmpty());
  // a bitmap without pixel memory of its own is refused, and deleted when it was handed over
  HBITMAP plain = CreateCompatibleBitmap(nullptr, 4, 4);
  ASSERT_NE(nullptr, plain);
  EXPECT_FALSE(none.Attach(plain, true));
  EXPECT_EQ(0u, GetObjectType(plain));
}

TEST(BitmapBufferTest, OwnedBuffersGiveAMemoryContextThatDrawsIntoTheirPixels) {
  CBitmapBuffer buffer;
  ASSERT_TRUE(buffer.Create(4, 2, BB_FORMAT_RGB565));
  HDC dc = buffer.GetDC();
  ASSERT_NE(nullptr, dc);
  // The first call makes the context and the second returns the same handle.
  EXPECT_EQ(dc, buffer.GetDC());  // made once
  // Pure red quantises to 0xF800; the rectangle's right and bottom are exclusive, so only columns
  // 1 and 2 of row 0 change.
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT rect{1, 0, 3, 1};
  ::FillRect(dc, &rect, brush);
  DeleteObject(brush);
  EXPECT_EQ(0u, PixelAt(buffer, 0, 0));
  EXPECT_EQ(0xF800u, PixelAt(buffer, 1, 0));
  EXPECT_EQ(0xF800u, PixelAt(buffer, 2, 0));
  EXPECT_EQ(0u, PixelAt(buffer, 1, 1));
  buffer.ReleaseDC();
  // After ReleaseDC the context handle is invalid, yet the red pixels remain because they live in
  // the section.
  EXPECT_EQ(0, GetObjectType(dc));  // the context is gone, the pixels stay
  EXPECT_EQ(0xF800u, PixelAt(buffer, 1, 0));

  // a borrowed bitmap: the caller's context, never deleted by the wrapper
  HDC callers = CreateCompatibleDC(nullptr);
  {
    CBitmapBuffer borrowed;
    // AttachSelected hands back the caller's context as its DC, while a plain non-owning Attach
    // offers no context.
    ASSERT_TRUE(borrowed.AttachSelected(buffer.GetBitmap(), callers));
    EXPECT_EQ(callers, borrowed.GetDC());
    CBitmapBuffer unowned;
    ASSERT_TRUE(unowned.Attach(buffer.GetBitmap(), false));
    EXPECT_EQ(nullptr, unowned.GetDC());
  }
  // Neither wrapper deleted the caller's context or the shared bitmap on leaving scope.
  EXPECT_NE(0u, GetObjectType(callers));
  EXPECT_NE(0u, GetObjectType(buffer.GetBitmap()));
  DeleteDC(callers);
}

// One destination pixel, one source pixel, one mask value: the result of each blend.
struct BlendCase {
  const char* what;
  // Mask depth by format code: 0 is 1-bit, 1 is 4-bit, 2 is 8-bit.
  int maskFormat;
  uint32_t maskValue;
  // Overall alpha that scales the mask value, e.g. 200 × 100 / 256 = 78.
  int alpha;
  uint32_t dst, src, expected;
};

// 4-bit values act as sixteen times their value, so 8 behaves like 128 and 4 like 64, while 15
// copies as 255 does; a set 1-bit value acts as 255.
TEST(BlendMaskedTest, PixelTable) {
  // Per channel the table follows dst + (src − dst) × m / 256 rounded down, m being the mask
  // scaled by alpha: white over black at 128 gives red 31 × 128 / 256 = 15.5 → 15 and green 31.5 →
  // 31, 0x7BEF; black over white at 64 gives 31 − 7.75 → 23 and 63 − 15.75 → 47, 0xBDF7. A full
  // mask at full alpha copies exactly.
  const BlendCase cases[] = {
      {"8-bit 255 at 255 copies bit for bit", 2, 255, 255, kBlack, 0x1234, 0x1234},
      {"8-bit 0 keeps the destination", 2, 0, 255, 0x4321, kWhite, 0x4321},
      {"alpha 0 draws nothing", 2, 255, 0, 0x4321, kWhite, 0x4321},
      {"light over dark at 128", 2, 128, 255, kBlack, kWhite, 0x7BEF},
      {"dark over light at 128 floors down", 2, 128, 255, kWhite, kBlack, 0x7BEF},
      {"light over dark at 64", 2, 64, 255, kBlack, kWhite, 0x39E7},
      {"dark over light at 64 floors down", 2, 64, 255, kWhite, kBlack, 0xBDF7},
      {"mask scaled by alpha: 255 x 128 / 256 = 127", 2, 255, 128, kBlack, kWhite, 0x7BEF},
      {"mask scaled by alpha: 200 x 100 / 256 = 78", 2, 200, 100, kBlack, kWhite, 0x4A69},
      {"mask scaled to 0 keeps the destination", 2, 1, 200, 0x4321, kWhite, 0x4321},
      {"1-bit set copies at 255", 0, 1, 255, kBlack, 0x1234, 0x1234},
      {"1-bit set blends at the alpha", 0, 1, 128, kBlack, kWhite, 0x7BEF},
      {"1-bit clear keeps", 0, 0, 255, 0x4321, kWhite, 0x4321},
      {"4-bit 15 copies", 1, 15, 255, kBlack, 0x1234, 0x1234},
      {"4-bit 0 keeps", 1, 0, 255, 0x4321, kWhite, 0x4321},
      {"4-bit 8 mixes half", 1, 8, 255, kBlack, kWhite, 0x7BEF},
      {"4-bit 4 light over dark", 1, 4, 255, kBlack, kWhite, 0x39E7},
      {"4-bit 4 dark over light truncates", 1, 4, 255, kWhite, kBlack, 0xBDF7},
      {"4-bit 8 at alpha 128 blends at 64", 1, 8, 128, kBlack, kWhite, 0x39E7},
      {"4-bit 8 at alpha 128 dark over light", 1, 8, 128, kWhite, kBlack, 0xBDF7},
      {"4-bit 1 at alpha 10 rounds to nothing", 1, 1, 10, 0x4321, kWhite, 0x4321},
      {"channels never carry: blue full, red empty", 2, 128, 255, 0x001F, 0xF800, 0x780F},
  };
  // Each case uses fresh 1 × 1 buffers; in the last case blue falls from 31 to 15 and red rises
  // from 0 to 15 without touching green, giving 0x780F.
  for (const BlendCase& c : cases) {
    auto dst = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {c.dst});
    auto src = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {c.src});
    auto mask = MakeBuffer(c.maskFormat, 1, 1, {c.maskValue});
    EXPECT_TRUE(CBitmapBuffer::BlendMasked(*dst, 0, 0, 1, 1, *src, 0, 0, *mask, c.alpha)) << c.what;
    EXPECT_EQ(c.expected, PixelAt(*dst, 0, 0)) << c.what;
  }
}

TEST(BlendMaskedTest, FourBitMaskFromAnOddColumnTakesTheLowNibbleFirst) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 6, 1, {});
  auto src = MakeBuffer(BB_FORMAT_RGB565, 6, 1, {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite});
  // nibbles by column: 0 15 | 15 8 | 15 15
  auto mask = MakeBuffer(BB_FORMAT_4BPP, 6, 1, {0, 15, 15, 8, 15, 15});
  // Columns 1–3 start on the second nibble of the mask's first byte: values 15, 15, 8 give white,
  // white and 0x7BEF, while columns 0, 4 and 5 stay black though 4 and 5 hold 15.
  ASSERT_TRUE(CBitmapBuffer::BlendMasked(*dst, 1, 0, 3, 1, *src, 1, 0, *mask, 255));
  const uint32_t expected[] = {kBlack, kWhite, kWhite, 0x7BEF, kBlack, kBlack};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(expected[x], PixelAt(*dst, x, 0)) << "column " << x;
}

TEST(BlendMaskedTest, OneBitMaskColumnsAcrossByteEdges) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 12, 1, {});
  std::vector<uint32_t> white(12, kWhite);
  auto src = MakeBuffer(BB_FORMAT_RGB565, 12, 1, white);
  auto mask = MakeBuffer(BB_FORMAT_1BPP, 12, 1, {1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1});
  // Columns 3–9 cross from the first mask byte into the second at column 8; their bits 0 1 0 1 1 1
  // 0 choose white or untouched, and set bits outside the range (columns 0, 2, 11) are ignored.
  ASSERT_TRUE(CBitmapBuffer::BlendMasked(*dst, 3, 0, 7, 1, *src, 3, 0, *mask, 255));
  const uint32_t expected[] = {0, 0, 0, 0, kWhite, 0, kWhite, kWhite, kWhite, 0, 0, 0};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(expected[x], PixelAt(*dst, x, 0)) << "column " << x;
}

TEST(BlendMaskedTest, RefusesWrongDepthsAndAMaskThatDoesNotCover) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 4, 4, {});
  auto src = MakeBuffer(BB_FORMAT_RGB565, 4, 4, std::vector<uint32_t>(16, kWhite));
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 4, 4, {});
  auto smallMask = MakeBuffer(BB_FORMAT_8BPP, 3, 4, std::vector<uint32_t>(12, 255));
  auto wideMask = MakeBuffer(BB_FORMAT_32BPP, 4, 4, {});
  // The first call fails on an 8-bit source, the second on a 32-bit mask, the third on a mask one
  // column narrower than the area; the hash check shows no refused call wrote anything.
  EXPECT_FALSE(CBitmapBuffer::BlendMasked(*dst, 0, 0, 4, 4, *grey, 0, 0, *smallMask, 255));
  EXPECT_FALSE(CBitmapBuffer::BlendMasked(*dst, 0, 0, 4, 4, *src, 0, 0, *wideMask, 255));
  EXPECT_FALSE(CBitmapBuffer::BlendMasked(*dst, 0, 0, 4, 4, *src, 0, 0, *smallMask, 255));
  EXPECT_EQ(layout_test::PictureHash(*MakeBuffer(BB_FORMAT_RGB565, 4, 4, {})), layout_test::PictureHash(*dst));
}

TEST(CopyTest, NegativeDestinationShiftsTheSourceAndClipsToBothBuffers) {
  std::vector<uint32_t> columns;
  for (uint32_t i = 0; i < 30; ++i) columns.push_back(100 + i);
  auto src = MakeBuffer(BB_FORMAT_RGB565, 30, 1, columns);
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 30, 1, std::vector<uint32_t>(30, 7));
  // The destination starts 5 columns left of the buffer, so the source start moves right by 5:
  // column 0 gets source column 7 (value 107) and 15 of the 20 columns remain.
  ASSERT_TRUE(CBitmapBuffer::Copy(*dst, -5, 0, 20, 1, *src, 2, 0));
  for (int x = 0; x < 15; ++x) EXPECT_EQ(100u + 2 + 5 + x, PixelAt(*dst, x, 0)) << x;
  EXPECT_EQ(7u, PixelAt(*dst, 15, 0));
  // cut at the source's right edge
  ASSERT_TRUE(CBitmapBuffer::Copy(*dst, 20, 0, 10, 1, *src, 26, 0));
  EXPECT_EQ(129u, PixelAt(*dst, 23, 0));
  EXPECT_EQ(7u, PixelAt(*dst, 24, 0));
}

TEST(CopyTest, FullWidthRowsLandOnTheirRowsInEveryDepth) {
  for (int format : {BB_FORMAT_1BPP, BB_FORMAT_4BPP, BB_FORMAT_8BPP, BB_FORMAT_RGB565}) {
    std::vector<uint32_t> values;
    // Odd indices store the index and even ones 1, so neighbours differ; rows of 5 pixels end
    // mid-byte at 1 and 4 bits.
    for (uint32_t i = 0; i < 5 * 4; ++i) values.push_back(i % 2 ? i : 1);
    auto src = MakeBuffer(format, 5, 4, values);
    auto dst = MakeBuffer(format, 5, 6, {});
    // Height 9 is cut to the 3 source rows left after row 1 and the 3 destination rows left after
    // row 3, so destination row y holds source row y − 2 and rows 0–2 stay zero.
    ASSERT_TRUE(CBitmapBuffer::Copy(*dst, 0, 3, 5, 9, *src, 0, 1));  // source rows 1-3 to rows 3-5
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 5; ++x) {
        const uint32_t expected = y < 3 ? 0 : PixelAt(*src, x, y - 2);
        EXPECT_EQ(expected, PixelAt(*dst, x, y)) << "format " << format << " at " << x << "," << y;
      }
    }
  }
}

TEST(CopyTest, RefusesMixedDepthsAndASourceStartBeforeTheBuffer) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 4, 4, std::vector<uint32_t>(16, 9));
  auto src8 = MakeBuffer(BB_FORMAT_8BPP, 4, 4, {});
  auto src16 = MakeBuffer(BB_FORMAT_RGB565, 4, 4, {});
  EXPECT_FALSE(CBitmapBuffer::Copy(*dst, 0, 0, 4, 4, *src8, 0, 0));
  // Unlike a negative destination start, which is clipped, a negative source start in either axis
  // is refused.
  EXPECT_FALSE(CBitmapBuffer::Copy(*dst, 0, 0, 4, 4, *src16, -1, 0));
  EXPECT_FALSE(CBitmapBuffer::Copy(*dst, 0, 0, 4, 4, *src16, 0, -2));
  // A destination start past the right edge leaves nothing to draw and still counts as success.
  EXPECT_TRUE(CBitmapBuffer::Copy(*dst, 9, 0, 4, 4, *src16, 0, 0));  // outside: nothing to do
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(9u, PixelAt(*dst, x, y));
}

TEST(CopyMasked8Test, MixesGreyOverTheBaseColour) {
  // grey 200 at mask 128 over pure red: (200 x 128 + 128 x base) / 256 per channel, then
  // quantised with nothing carried yet
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {});
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 1, 1, {200});
  auto mask = MakeBuffer(BB_FORMAT_8BPP, 1, 1, {128});
  // COLORREF 0x0000FF is pure red: red (25600 + 32640) / 256 = 227, green and blue 100; as 5-6-5
  // that is 227 >> 3 = 28, 100 >> 2 = 25, 100 >> 3 = 12, 0xE32C.
  ASSERT_TRUE(CBitmapBuffer::CopyMasked8(*dst, 0, 0, 1, 1, *grey, 0, 0, *mask, 0x0000FF));
  EXPECT_EQ(0xE32Cu, PixelAt(*dst, 0, 0));
  // mask 0 with the destination as base keeps the destination's colour
  auto red = MakeBuffer(BB_FORMAT_RGB565, 1, 1, {0xF800});
  auto clear = MakeBuffer(BB_FORMAT_8BPP, 1, 1, {0});
  // Base −1 takes the destination's own colour, and mask 0 takes all of the base, so the red pixel
  // is unchanged.
  ASSERT_TRUE(CBitmapBuffer::CopyMasked8(*red, 0, 0, 1, 1, *grey, 0, 0, *clear, static_cast<COLORREF>(-1)));
  EXPECT_EQ(0xF800u, PixelAt(*red, 0, 0));
}

TEST(CopyMasked8Test, CarriedErrorRoundsUpEveryOtherPixelInASerpentine) {
  // grey 132: red and blue drop 4 (carry every second pixel), green drops nothing
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 3, 2, {});
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 3, 2, std::vector<uint32_t>(6, 132));
  auto mask = MakeBuffer(BB_FORMAT_8BPP, 3, 2, std::vector<uint32_t>(6, 255));
  ASSERT_TRUE(CBitmapBuffer::CopyMasked8(*dst, 0, 0, 3, 2, *grey, 0, 0, *mask, 0));
  // low is 132 quantised down (16, 33, 16); high raises red and blue one step once 8 of carried
  // error, a full 5-bit step, has built up.
  const uint32_t low = (16u << 11) | (33u << 5) | 16u, high = (17u << 11) | (33u << 5) | 17u;
  // row 0 left to right: 4, 8 (up), 4; row 1 right to left: 8 (up), 4, 8 (up)
  const uint32_t expected[2][3] = {{low, high, low}, {high, low, high}};
  // The error carries past the row end: row 1 starts at column 2, right after row 0's column 2
  // left 4, so it rounds up there first.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(expected[y][x], PixelAt(*dst, x, y)) << x << "," << y;
}

TEST(CopyMasked8Test, RoundingUpNearWhiteStaysWithinEachChannel) {
  // 254 carries in every channel; a raised channel must stop at 255, not spill into the next
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 8, 4, {});
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 8, 4, std::vector<uint32_t>(32, 254));
  auto mask = MakeBuffer(BB_FORMAT_8BPP, 8, 4, std::vector<uint32_t>(32, 255));
  // 254 drops 6 in red and blue and 2 in green, so error builds in every channel; each raise must
  // cap at 31 or 63, keeping every pixel 0xFFFF.
  ASSERT_TRUE(CBitmapBuffer::CopyMasked8(*dst, 0, 0, 8, 4, *grey, 0, 0, *mask, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(0xFFFFu, PixelAt(*dst, x, y)) << x << "," << y;
}

TEST(FillTest, FillRectWritesBlendsAndClipsAtTheEdges) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 4, 2, {});
  // Width 4 from column −2 leaves columns 0 and 1, height 5 from row 1 leaves only row 1; RGB(0,
  // 128, 255) quantises to green 32 and blue 31, 0x041F.
  ASSERT_TRUE(CBitmapBuffer::FillRect(*dst, -2, 1, 4, 5, RGB(0, 128, 255), 255));
  EXPECT_EQ(0x041Fu, PixelAt(*dst, 0, 1));
  EXPECT_EQ(0x041Fu, PixelAt(*dst, 1, 1));
  EXPECT_EQ(0u, PixelAt(*dst, 2, 1));
  EXPECT_EQ(0u, PixelAt(*dst, 0, 0));
  // White at alpha 128 over black gives 15, 31, 15, the same as a mask blend at 128; alpha 0 then
  // changes nothing.
  ASSERT_TRUE(CBitmapBuffer::FillRect(*dst, 2, 0, 9, 9, 0xFFFFFF, 128));
  EXPECT_EQ(0x7BEFu, PixelAt(*dst, 3, 0));
  ASSERT_TRUE(CBitmapBuffer::FillRect(*dst, 0, 0, 9, 9, 0xFFFFFF, 0));
  EXPECT_EQ(0u, PixelAt(*dst, 0, 0));
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 2, 2, {});
  // Fills need a 16-bit destination, so the 8-bit buffer is refused.
  EXPECT_FALSE(CBitmapBuffer::FillRect(*grey, 0, 0, 2, 2, 0, 255));
}

TEST(FillTest, FillMaskedPaintsThroughOneAndEightBitMasks) {
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 4, 1, {});
  auto bits = MakeBuffer(BB_FORMAT_1BPP, 4, 1, {1, 0, 1, 1});
  // With a 1-bit mask a set bit paints the full colour and a clear bit keeps the destination.
  ASSERT_TRUE(CBitmapBuffer::FillMasked(*dst, 0, 0, 4, 1, 0xFFFFFF, 0, 0, *bits, 255));
  EXPECT_EQ(kWhite, PixelAt(*dst, 0, 0));
  EXPECT_EQ(kBlack, PixelAt(*dst, 1, 0));
  auto dst2 = MakeBuffer(BB_FORMAT_RGB565, 4, 1, {});
  auto bytes = MakeBuffer(BB_FORMAT_8BPP, 4, 1, {255, 128, 0, 255});
  ASSERT_TRUE(CBitmapBuffer::FillMasked(*dst2, 0, 0, 4, 1, 0xFFFFFF, 0, 0, *bytes, 128));
  EXPECT_EQ(0x7BEFu, PixelAt(*dst2, 0, 0));   // 255 x 128 / 256 = 127
  EXPECT_EQ(0x39E7u, PixelAt(*dst2, 1, 0));   // 128 x 128 / 256 = 64
  EXPECT_EQ(kBlack, PixelAt(*dst2, 2, 0));
  auto nibbles = MakeBuffer(BB_FORMAT_4BPP, 4, 1, {});
  // A 4-bit mask, which BlendMasked accepts, is refused here.
  EXPECT_FALSE(CBitmapBuffer::FillMasked(*dst2, 0, 0, 4, 1, 0, 0, 0, *nibbles, 255));
}

TEST(SkinImageTest, DrawPartPicksTheOperationByWhatTheImageHolds) {
  // The mask copies on the left and keeps on the right, so each case's two pixels show whether
  // picture, mask, both or neither took part.
  auto mask = MakeBuffer(BB_FORMAT_8BPP, 2, 1, {255, 0});
  auto picture = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {0x1234, 0x1234});
  struct Case {
    const char* what;
    CSkinImage image;
    uint32_t left, right;
  } cases[] = {
      {"picture only copies", CSkinImage(picture, nullptr), 0x1234, 0x1234},
      {"picture and mask blend", CSkinImage(picture, mask), 0x1234, 0x4321},
      {"mask only paints white", CSkinImage(nullptr, mask), 0xFFFF, 0x4321},
      {"neither draws nothing", CSkinImage(), 0x4321, 0x4321},
  };
  for (const Case& c : cases) {
    auto dst = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {0x4321, 0x4321});
    EXPECT_TRUE(c.image.Draw(*dst, 0, 0)) << c.what;
    EXPECT_EQ(c.left, PixelAt(*dst, 0, 0)) << c.what;
    EXPECT_EQ(c.right, PixelAt(*dst, 1, 0)) << c.what;
  }
  // With no picture the width comes from the mask.
  EXPECT_EQ(2, CSkinImage(nullptr, mask).GetWidth());
  EXPECT_TRUE(CSkinImage().IsEmpty());
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {});
  // Unlike Draw, which succeeds on an empty image, DrawCentered reports failure.
  EXPECT_FALSE(CSkinImage().DrawCentered(*dst, RECT{0, 0, 2, 1}));
}

TEST(SkinImageTest, CreateMakesAPictureAndAMaskOfTheSameSize) {
  CSkinImage image;
  // The format sets only the mask's depth; the picture is 16-bit, and both share the 5 × 3 size.
  ASSERT_TRUE(image.Create(5, 3, BB_FORMAT_4BPP));
  EXPECT_EQ(16, image.Image()->GetBpp());
  EXPECT_EQ(4, image.Mask()->GetBpp());
  EXPECT_EQ(5, image.Mask()->GetWidth());
  // A bad format fails and leaves the image empty, dropping the earlier pair.
  EXPECT_FALSE(image.Create(5, 3, 9));
  EXPECT_TRUE(image.IsEmpty());
}

// Whole pictures: a soft round mask in every depth over a patterned picture, drawn at full and
// part alpha and partly off the left edge, so one hash per format pins every blend path.
CBitmapBufferPtr SoftDisc(int format) {
  // v is 255 out to distance 9 from (24, 16) and falls 40 per pixel, reaching 0 beyond about 15.4;
  // at distance 12, v = 135. The 4-bit mask keeps v's high nibble and the 1-bit mask is set where
  // v ≥ 128, out to about 12.2.
  auto mask = MakeBuffer(format, 48, 32, {});
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      const double d = std::hypot(x - 24.0, y - 16.0);
      const int v = std::clamp(static_cast<int>(255 - (d - 9) * 40), 0, 255);
      layout_test::SetPixel(*mask, x, y, format == BB_FORMAT_8BPP ? v : format == BB_FORMAT_4BPP ? v >> 4 : v >= 128);
    }
  }
  return mask;
}

CBitmapBufferPtr Pattern() {
  // Red ramps 0–31 across, green 0–63 down, and blue switches between 0 and 31 in diagonal bands 8
  // pixels wide, so every channel varies under the disc.
  auto picture = MakeBuffer(BB_FORMAT_RGB565, 48, 32, {});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      layout_test::SetPixel(*picture, x, y, ((x * 31 / 47) << 11) | ((y * 63 / 31) << 5) | (((x + y) & 8) ? 31 : 0));
  return picture;
}

CBitmapBufferPtr GreyRamp() {
  // & 0xFF wraps the ramp: at (47, 31) the sum 255 + 93 = 348 becomes 92.
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 48, 32, {});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) layout_test::SetPixel(*grey, x, y, (x * 255 / 47 + y * 3) & 0xFF);
  return grey;
}

CBitmapBufferPtr Backdrop() {
  // 64 × 48 exceeds the 48 × 32 sources, so draws at (2, 2) fit, those at (20, 15) run off the
  // right edge and those at −9 off the left.
  auto dst = MakeBuffer(BB_FORMAT_RGB565, 64, 48, {});
  FillGradient(*dst, 0, 0, 64, 48, RGB(20, 40, 160), 255, 60, 0);
  return dst;
}

struct PinnedPicture {
  const char* name;
  std::function<bool(CBitmapBuffer&)> draw;
  // Expected PictureHash of the finished destination.
  uint64_t hash;
};

TEST(PinnedPictureTest, EveryMaskFormat) {
  const auto picture = Pattern();
  const auto grey = GreyRamp();
  const PinnedPicture cases[] = {
      {"blend_mask1", [&](CBitmapBuffer& d) {
         const auto m = SoftDisc(BB_FORMAT_1BPP);
         return CBitmapBuffer::BlendMasked(d, 2, 2, 48, 32, *picture, 0, 0, *m, 255) &&
                CBitmapBuffer::BlendMasked(d, -9, 15, 48, 32, *picture, 0, 0, *m, 150);
       }, 0xEBC298129C1F012Cull},
      {"blend_mask4", [&](CBitmapBuffer& d) {
         // The second 4-bit draw starts at source column 1 and is one column narrower, so it
         // enters the mask on the second nibble of a byte.
         const auto m = SoftDisc(BB_FORMAT_4BPP);
         return CBitmapBuffer::BlendMasked(d, 3, 2, 48, 32, *picture, 0, 0, *m, 255) &&
                CBitmapBuffer::BlendMasked(d, -9, 15, 47, 32, *picture, 1, 0, *m, 150);
       }, 0xD81BCFD260C3C354ull},
      {"blend_mask8", [&](CBitmapBuffer& d) {
         const auto m = SoftDisc(BB_FORMAT_8BPP);
         return CBitmapBuffer::BlendMasked(d, 2, 2, 48, 32, *picture, 0, 0, *m, 255) &&
                CBitmapBuffer::BlendMasked(d, -9, 15, 48, 32, *picture, 0, 0, *m, 150);
       }, 0x10B6694666B6AF6Eull},
      {"fill_mask1_and_mask8", [&](CBitmapBuffer& d) {
         // Each SoftDisc temporary lives until the end of the whole && expression, and the second
         // fill runs only if the first succeeds.
         return CBitmapBuffer::FillMasked(d, 2, 2, 48, 32, RGB(250, 200, 0), 0, 0, *SoftDisc(BB_FORMAT_1BPP), 255) &&
                CBitmapBuffer::FillMasked(d, 20, 15, 48, 32, RGB(0, 250, 120), 0, 0, *SoftDisc(BB_FORMAT_8BPP), 180);
       }, 0xEFD654ACD7354396ull},
      {"grey_masked8", [&](CBitmapBuffer& d) {
         const auto m = SoftDisc(BB_FORMAT_8BPP);
         // The first grey copy mixes over a fixed red base, the second over whatever the
         // destination holds, including the first disc where they overlap.
         return CBitmapBuffer::CopyMasked8(d, 2, 2, 48, 32, *grey, 0, 0, *m, RGB(200, 30, 30)) &&
                CBitmapBuffer::CopyMasked8(d, 20, 15, 48, 32, *grey, 0, 0, *m, static_cast<COLORREF>(-1));
       }, 0x4BEB6939113AC434ull},
  };
  for (const PinnedPicture& c : cases) {
    // Each case starts from a fresh backdrop, so its hash depends only on its own draw.
    auto dst = Backdrop();
    ASSERT_TRUE(c.draw(*dst)) << c.name;
    // Saving before the comparison leaves the picture on disk even when the hash differs.
    layout_test::SavePicture(*dst, c.name);
    EXPECT_EQ(c.hash, layout_test::PictureHash(*dst)) << c.name << " (picture saved under Testing/pictures/layout)";
  }
}

}  // namespace
