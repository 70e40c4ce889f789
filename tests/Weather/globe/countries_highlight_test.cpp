// The reddened country: which map.dat files are taken, and the tint on a two-country surface.
#include "countries_highlight.h"
#include "picture_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::globe {
namespace {

using layout_test::MakeBuffer;
using layout_test::PixelAt;

std::vector<BYTE> MapOf(const std::vector<DWORD>& ids) {
  std::vector<BYTE> bytes;
  for (DWORD id : ids)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(id >> shift));
  return bytes;
}

TEST(CountriesHighlight, MapSizes) {
  const auto countries = MakeBuffer(BB_FORMAT_8BPP, 2, 1, {1, 2});
  struct Case { size_t bytes; bool accepted; };
  const Case cases[] = {{0, false}, {4, true}, {6, false}, {1020, true}, {1024, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<BYTE> map(c.bytes, 0);
    CCountriesHighlight highlight;
    EXPECT_EQ(highlight.Load(countries, map.data(), map.size()), c.accepted);
    EXPECT_EQ(highlight.IsLoaded(), c.accepted);
  }
  CCountriesHighlight highlight;
  const auto sixteen = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {1, 2});
  const auto map = MapOf({7});
  EXPECT_FALSE(highlight.Load(sixteen, map.data(), map.size()));
  EXPECT_FALSE(highlight.Load(nullptr, map.data(), map.size()));
}

TEST(CountriesHighlight, IdentifiersNumberFromOneInFileOrder) {
  const auto map = MapOf({214, 82, 0x01020304});
  CCountriesHighlight highlight;
  ASSERT_TRUE(highlight.Load(MakeBuffer(BB_FORMAT_8BPP, 1, 1, {0}), map.data(), map.size()));
  EXPECT_EQ(highlight.NumberOf(214), 1);
  EXPECT_EQ(highlight.NumberOf(82), 2);
  EXPECT_EQ(highlight.NumberOf(0x01020304), 3);
  EXPECT_EQ(highlight.NumberOf(5), 0);
}

TEST(CountriesHighlight, TintsOnlyTheCountrysTexels) {
  // Texels: sea (0), country number 1, country number 2, country 1 again.
  const auto countries = MakeBuffer(BB_FORMAT_8BPP, 4, 1, {0, 1, 2, 1});
  const auto map = MapOf({214, 82});
  CCountriesHighlight highlight;
  ASSERT_TRUE(highlight.Load(countries, map.data(), map.size()));
  // Grey 0x8410 is red 16, green 32, blue 16: red 16 + 15 - 8 = 23, green 16, blue 8.
  auto surface = MakeBuffer(BB_FORMAT_RGB565, 4, 1, {0x8410, 0x8410, 0x8410, 0x0000});
  EXPECT_TRUE(highlight.Apply(*surface, 214));
  EXPECT_EQ(PixelAt(*surface, 0, 0), 0x8410u);
  EXPECT_EQ(PixelAt(*surface, 1, 0), 0xBA08u);
  EXPECT_EQ(PixelAt(*surface, 2, 0), 0x8410u);
  EXPECT_EQ(PixelAt(*surface, 3, 0), 0x7800u);  // black gets red 15
  EXPECT_EQ(HighlightTexel(0xFFFF), 0xFBEFu);   // white keeps full red
  EXPECT_FALSE(highlight.Apply(*surface, 999));
  auto other = MakeBuffer(BB_FORMAT_RGB565, 3, 1, {0, 0, 0});
  EXPECT_FALSE(highlight.Apply(*other, 214));
}

// The surface is composed again for every weather frame and the shown country changes with the
// tour: each country's texels are found once and kept, for every country and for the image loaded
// now (a country image loaded after another is read afresh). Stretches reach the rows' ends.
TEST(CountriesHighlight, EachCountryTintsItsOwnTexelsWhicheverCameBefore) {
  const auto map = MapOf({214, 82});
  CCountriesHighlight highlight;
  // Two rows: 1 1 2 | 2 0 1
  ASSERT_TRUE(highlight.Load(MakeBuffer(BB_FORMAT_8BPP, 3, 2, {1, 1, 2, 2, 0, 1}), map.data(), map.size()));
  struct Case { DWORD country; std::vector<uint32_t> tinted; };  // texels in row order, 1 where tinted
  const Case cases[] = {{214, {1, 1, 0, 0, 0, 1}}, {82, {0, 0, 1, 1, 0, 0}}, {214, {1, 1, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    auto surface = MakeBuffer(BB_FORMAT_RGB565, 3, 2, std::vector<uint32_t>(6, 0x8410));
    ASSERT_TRUE(highlight.Apply(*surface, c.country));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(*surface, i % 3, i / 3), c.tinted[i] ? 0xBA08u : 0x8410u) << i;
  }
  // Another image: country 214 is now the middle column.
  ASSERT_TRUE(highlight.Load(MakeBuffer(BB_FORMAT_8BPP, 3, 2, {0, 1, 0, 2, 1, 2}), map.data(), map.size()));
  auto surface = MakeBuffer(BB_FORMAT_RGB565, 3, 2, std::vector<uint32_t>(6, 0x8410));
  ASSERT_TRUE(highlight.Apply(*surface, 214));
  const unsigned expected[] = {0x8410, 0xBA08, 0x8410, 0x8410, 0xBA08, 0x8410};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(*surface, i % 3, i / 3), expected[i]) << i;
}

}  // namespace
}  // namespace qor::globe
