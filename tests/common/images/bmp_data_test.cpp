// DIB sections from .bmp bytes: every depth, bottom-up and top-down, and files that lie about
// their sizes.
#include "images/bmp_data.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const COLORREF kColors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

COLORREF Expected(int x, int y, int bpp) {
  int count = bpp == 1 ? 2 : 6;
  return kColors[(x + 2 * y) % count];
}

void Put32(std::vector<BYTE>& v, size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// A .bmp file whose picture row y (from the top) has the colour Expected(x, y) at column x.
std::vector<BYTE> MakeBmp(int width, int height, int bpp) {
  const bool bitfields = bpp == 16;
  const int colors = bpp <= 8 ? (1 << bpp) : 0;
  const size_t tableBytes = colors ? colors * 4u : bitfields ? 12u : 0u;
  const int stride = ((width * bpp + 31) / 32) * 4;
  const int rows = height < 0 ? -height : height;
  const size_t offset = 14 + 40 + tableBytes;
  std::vector<BYTE> file(offset + static_cast<size_t>(stride) * rows, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<DWORD>(file.size()));
  Put32(file, 10, static_cast<DWORD>(offset));
  BITMAPINFOHEADER h{40, width, height, 1, static_cast<WORD>(bpp), bitfields ? BI_BITFIELDS : BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(file.data() + 14, &h, sizeof h);
  BYTE* table = file.data() + 54;
  if (colors)
    for (int i = 0; i < colors; ++i) {
      COLORREF c = kColors[i % 6];
      BYTE quad[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
      std::memcpy(table + 4 * i, quad, 4);
    }
  if (bitfields) {
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(table, masks, 12);
  }
  for (int y = 0; y < rows; ++y) {
    BYTE* row = file.data() + offset + static_cast<size_t>(height > 0 ? rows - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) {
      COLORREF c = Expected(x, y, bpp);
      int index = (x + 2 * y) % (bpp == 1 ? 2 : 6);
      switch (bpp) {
        case 1: row[x / 8] |= static_cast<BYTE>(index << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<BYTE>(index << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(index); break;
        case 16: {
          WORD p = static_cast<WORD>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
          std::memcpy(row + 2 * x, &p, 2);
          break;
        }
        default: {
          BYTE* p = row + (bpp / 8) * x;
          p[0] = GetBValue(c);
          p[1] = GetGValue(c);
          p[2] = GetRValue(c);
        }
      }
    }
  }
  return file;
}

struct BmpCase {
  int bpp;
  int height;
};

class BmpData : public qor::test::DeviceTest, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(BmpData, EveryPixelWhereThePictureHasIt) {
  const int width = 13;  // odd, so rows carry padding
  std::vector<BYTE> file = MakeBmp(width, GetParam().height, GetParam().bpp);
  BMP_BITMAP result = BitmapFromBmpData(file.data(), static_cast<DWORD>(file.size()));
  ASSERT_NE(result.bitmap, nullptr);
  ASSERT_NE(result.bits, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(result.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, result.bits);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, GetParam().bpp);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, result.bitmap);
  const int rows = GetParam().height < 0 ? -GetParam().height : GetParam().height;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(GetPixel(dc, x, y), Expected(x, y, GetParam().bpp)) << "at " << x << "," << y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(result.bitmap);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpData,
                         ::testing::Values(BmpCase{1, 5}, BmpCase{1, -5}, BmpCase{4, 5}, BmpCase{4, -5},
                                           BmpCase{8, 5}, BmpCase{8, -5}, BmpCase{16, 5}, BmpCase{16, -5},
                                           BmpCase{24, 5}, BmpCase{24, -5}, BmpCase{32, 5}, BmpCase{32, -5}),
                         [](const ::testing::TestParamInfo<BmpCase>& info) {
                           return "bpp" + std::to_string(info.param.bpp) +
                                  (info.param.height < 0 ? "_topdown" : "_bottomup");
                         });

using BmpDataRefused = qor::test::DeviceTest;

TEST_F(BmpDataRefused, FilesThatLieAboutTheirSizes) {
  const std::vector<BYTE> good = MakeBmp(13, 5, 24);
  auto refused = [](std::vector<BYTE> bytes, size_t size) {
    BMP_BITMAP r = BitmapFromBmpData(bytes.data(), static_cast<DWORD>(size));
    return r.bitmap == nullptr && r.bits == nullptr;
  };
  EXPECT_FALSE(refused(good, good.size()));
  EXPECT_TRUE(refused(good, good.size() - 1));  // the file is cut short
  EXPECT_TRUE(refused(good, 20));
  EXPECT_TRUE(BitmapFromBmpData(nullptr, 100).bitmap == nullptr);
  std::vector<BYTE> bad = good;
  bad[0] = 'X';
  EXPECT_TRUE(refused(bad, bad.size()));
  bad = good;
  Put32(bad, 2, 53);  // the size field must be above 53
  EXPECT_TRUE(refused(bad, bad.size()));
  bad = good;
  Put32(bad, 10, static_cast<DWORD>(good.size()) - 10);  // rows would run past the end
  EXPECT_TRUE(refused(bad, bad.size()));
  bad = good;
  Put32(bad, 14 + 4, 100000);  // a width whose rows can't be in the file
  EXPECT_TRUE(refused(bad, bad.size()));
  bad = good;
  Put32(bad, 14, 0x7FFFFFFF);  // an info header larger than the file
  EXPECT_TRUE(refused(bad, bad.size()));
  for (LONG width : {-13, 0}) {
    bad = good;
    Put32(bad, 14 + 4, static_cast<DWORD>(width));  // no columns, or fewer than none
    EXPECT_TRUE(refused(bad, bad.size())) << width;
  }
  bad = good;
  Put32(bad, 14 + 8, 0);  // no rows
  EXPECT_TRUE(refused(bad, bad.size()));
  std::vector<BYTE> paletted = MakeBmp(4, 2, 8);
  Put32(paletted, 2, 54 + 16);  // the colour table would be read past the file's end
  EXPECT_TRUE(refused(paletted, 54 + 16));
}

// A 54-byte file claiming a 32768 x 32768 picture at 32 bits (4 GiB of pixels) is refused
// before any bitmap is made for it.
TEST_F(BmpDataRefused, AHugePictureClaimedByASmallFileCostsNoMemory) {
  std::vector<BYTE> file(54, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, 54);
  Put32(file, 10, 54);
  BITMAPINFOHEADER h{40, 32768, 32768, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(file.data() + 14, &h, sizeof h);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  BMP_BITMAP r = BitmapFromBmpData(file.data(), static_cast<DWORD>(file.size()));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(r.bitmap, nullptr);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak resident kilobytes grew";
}

// Sizes whose product would not fit in 64 bits (found by fuzzing): refused, with no arithmetic
// overflow on the way (the sanitizer build checks that).
TEST_F(BmpDataRefused, SizesTooLargeToMultiply) {
  for (WORD bits : {WORD{32}, WORD{0xFFFF}}) {
    std::vector<BYTE> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, 54);
    Put32(file, 10, 54);
    BITMAPINFOHEADER h{40, 0x7FFFFFFF, 0x7FFFFFFF, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data() + 14, &h, sizeof h);
    EXPECT_EQ(BitmapFromBmpData(file.data(), static_cast<DWORD>(file.size())).bitmap, nullptr) << bits;
  }
}

}  // namespace
