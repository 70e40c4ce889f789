// The strip's texels stand for the directions the renderer looks them up by, and a picture
// with one colour per hemisphere lands on the faces where it should.
#include "earth_texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace earthtexture {
namespace {

// The renderer's choice of face, column and row (from the top) for a direction.
void Lookup(double x, double y, double z, int side, int& face, int& column, int& row) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  double u, v, major;
  if (ax >= ay && ax >= az) {
    face = x < 0 ? 1 : 3; u = x < 0 ? z : -z; v = y; major = ax;
  } else if (ay >= az) {
    face = y >= 0 ? 4 : 5; u = -z; v = -x; major = ay;
  } else {
    face = z < 0 ? 0 : 2; u = z < 0 ? -x : x; v = y; major = az;
  }
  column = static_cast<int>((side + std::trunc(u / major * (side - 1))) / 2);
  row = static_cast<int>((side + std::trunc(v / major * (side - 1))) / 2);
}

TEST(EarthTexture, EveryTexelIsWhereTheRendererLooksForIt) {
  constexpr int kSide = 32;
  for (int face = 0; face < 6; ++face)
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column) {
        double x, y, z;
        TexelDirection(face, column, row, kSide, x, y, z);
        int f, c, r;
        Lookup(x, y, z, kSide, f, c, r);
        if (row != 0 && row != kSide - 1 && column != 0 && column != kSide - 1) {
          ASSERT_EQ(f, face) << face << " " << column << "," << row;
        }
        if (f == face) {
          ASSERT_NEAR(c, column, 1) << face << " " << column << "," << row;
          ASSERT_NEAR(r, row, 1) << face << " " << column << "," << row;
        }
      }
}

TEST(EarthTexture, HemispheresLandOnTheirFaces) {
  // north half red, south half blue; east of Greenwich green added
  Picture p;
  p.width = 64;
  p.height = 32;
  p.rgb.resize(64 * 32 * 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* px = &p.rgb[(y * 64 + x) * 3];
      px[0] = y < 16 ? 255 : 0;
      px[1] = x >= 32 ? 255 : 0;
      px[2] = y < 16 ? 0 : 255;
    }
  constexpr int kSide = 16;
  const auto rgba = BuildStrip(p, kSide);
  auto at = [&](int face, int column, int row) {
    return &rgba[(static_cast<size_t>(row) * 6 * kSide + face * kSide + column) * 4];
  };
  EXPECT_EQ(at(5, 8, 8)[0], 255);  // north face
  EXPECT_EQ(at(4, 8, 8)[2], 255);  // south face
  EXPECT_EQ(at(3, 8, 8)[1], 255);  // east face: 90 degrees east
  EXPECT_EQ(at(1, 8, 8)[1], 0);    // west face
  EXPECT_EQ(at(2, 8, 2)[0], 255);  // front face, upper part: northern
  EXPECT_EQ(at(2, 8, 13)[2], 255);
  EXPECT_EQ(at(2, 12, 8)[1], 255);  // right of the front face's middle: east
}

}  // namespace
}  // namespace earthtexture
