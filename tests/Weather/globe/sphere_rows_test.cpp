// The sphere's pixel loops come in two kinds: the plain ones, and wide ones that take eight
// pixels a step where the processor has the instructions. Whichever runs, every pixel must be
// the same: each case draws the sphere with the plain loops and with the wide ones, afresh and
// again from the kept map with another surface, and compares every pixel.
#include "dib_section.h"
#include "globe_view.h"
#include "sphere_rows.h"

#include <gtest/gtest.h>

#include <win/gdi.h>

#include <cmath>
#include <memory>

namespace qor::globe {
namespace {

// Every texel a different colour, top-down or bottom-up in memory.
CBitmapBufferPtr Surface(int face, bool topDown, uint32_t seed) {
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 6 * face;
  info.header.biHeight = topDown ? -face : face;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = qor::layout::kBiBitfields;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  auto texture = std::make_shared<CBitmapBuffer>();
  if (!bitmap || !texture->Attach(bitmap, true) || texture->IsTopDown() != topDown) return nullptr;
  for (int y = 0; y < face; ++y)
    for (int x = 0; x < 6 * face; ++x) {
      seed = seed * 1103515245u + 12345u;
      texture->Row16(y)[x] = static_cast<WORD>(seed >> 13);
    }
  return texture;
}

int32_t Degrees(double d) { return static_cast<int32_t>(d * M_PI / 180.0 * 32768.0); }

struct Case {
  const char* name;
  int face;
  bool topDown;
  int width, height, radius;
  bool half;
  int sun;  // 0 no night, 1 a sun, 2 a sun vector too long to be a unit one
  RECT clip;  // empty: none
};

class WideRowsTest : public ::testing::Test {
 protected:
  void TearDown() override { AllowWideRows(true); }
};

TEST_F(WideRowsTest, WideAndPlainLoopsDrawTheSameSphere) {
  const Case cases[] = {
      // the largest screen's globe: eight-pixel steps with a tail on most rows
      {"large, night", 512, false, 480, 640, 240, false, 1, {0, 0, 0, 0}},
      {"large, day, top-down surface", 512, true, 480, 640, 240, false, 0, {0, 0, 0, 0}},
      {"half resolution", 64, false, 320, 320, 150, true, 1, {0, 0, 0, 0}},
      {"clipped across the disc", 64, true, 200, 200, 80, false, 1, {31, 47, 163, 141}},
      {"larger than the frame", 256, false, 160, 120, 300, false, 1, {0, 0, 0, 0}},
      // faces of one and two texels: the texel highest in memory is shown again and again
      {"one-texel faces", 1, false, 120, 120, 50, false, 1, {0, 0, 0, 0}},
      {"two-texel faces, top-down", 2, true, 120, 120, 50, false, 1, {0, 0, 0, 0}},
      {"a sun too long for 32 bits", 64, false, 200, 200, 90, false, 2, {0, 0, 0, 0}},
      {"rows shorter than a step", 64, false, 40, 40, 3, false, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = Surface(c.face, c.topDown, 1), second = Surface(c.face, c.topDown, 2);
    ASSERT_TRUE(first && second);
    CBitmapBufferPtr drawn[2][2];  // [wide][pass]
    for (int wide = 0; wide < 2; ++wide) {
      AllowWideRows(wide != 0);
      GlobeView view;
      view.target = std::make_shared<CBitmapBuffer>();
      ASSERT_TRUE(view.target->Create(c.width, c.height, BB_FORMAT_RGB565));
      SetCentre(view, c.width / 2 - 3, c.height / 2 + 5);
      SetRadius(view, c.radius);
      SetHalfResolution(view, c.half);
      ASSERT_TRUE(BindTexture(view, first));
      SetViewLatLon(view, Degrees(47), Degrees(-12));
      RotateView(view, 2, Degrees(21));
      view.night = c.sun != 0;
      view.sun = c.sun == 2 ? GlobeVector{40000, -30000, 20000} : LatLonToVector(Degrees(-5), Degrees(35));
      const RECT* clip = c.clip.right > c.clip.left ? &c.clip : nullptr;
      for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < c.height; ++y) std::fill_n(view.target->Row16(y), c.width, WORD{0x1234});
        if (pass == 1) {
          ASSERT_TRUE(BindTexture(view, second));  // drawn from the kept map
        }
        ASSERT_TRUE(RenderSphere(view, clip));
        drawn[wide][pass] = std::make_shared<CBitmapBuffer>();
        drawn[wide][pass]->Create(c.width, c.height, BB_FORMAT_RGB565);
        for (int y = 0; y < c.height; ++y)
          std::copy_n(view.target->Row16(y), c.width, drawn[wide][pass]->Row16(y));
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      int differ = 0, sphere = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          differ += drawn[0][pass]->Row16(y)[x] != drawn[1][pass]->Row16(y)[x];
          sphere += drawn[0][pass]->Row16(y)[x] != 0x1234;
        }
      EXPECT_EQ(differ, 0) << "pass " << pass;
      EXPECT_GT(sphere, 0) << "pass " << pass;
    }
  }
}

}  // namespace
}  // namespace qor::globe
