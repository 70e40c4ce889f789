// The bitmap caches: which keys meet in one entry, that Clear and the cache's end let go of every
// picture, and the skin cache's loads of "<name>.bmp" and "<name>_m.bmp" from a packed skin.
#include "bitmaps_cache.h"
#include "picture_support.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Key = CBitmapsCache::BITMAP_KEY;
using Value = CBitmapsCache::BITMAP_VALUE;

// A cache with nothing to load from: the container on its own.
class CPlainCache : public CBitmapsCache {
 public:
  bool LoadBitmap(LPCWSTR, bool, CBitmapBufferPtr& buffer) override {
    buffer.reset();
    return false;
  }
};

Value PictureValue(DWORD tag) {
  Value value;
  value.image = layout_test::MakeBuffer(BB_FORMAT_RGB565, 1, 1, {tag & 0xFFFF});
  value.mask = layout_test::MakeBuffer(BB_FORMAT_8BPP, 1, 1, {tag & 0xFF});
  value.data1 = tag;
  return value;
}

TEST(BitmapsCacheTest, KeysMeetIgnoringOnlyAsciiCase) {
  struct Case {
    Key stored, probe;
    bool same;
  } cases[] = {
      {{u"Sun", 32, 0}, {u"SUN", 32, 0}, true},
      {{u"Sun", 32, 0}, {u"sun", 32, 0}, true},
      {{u"Sun", 32, 0}, {u"Sun", 32, 1}, false},
      {{u"Sun", 32, 0}, {u"Sun", 0, 32}, false},
      {{u"Sun", 32, 0}, {u"Suns", 32, 0}, false},
      {{u"\u00C9t\u00E9", 16, 0}, {u"\u00E9t\u00E9", 16, 0}, false},  // non-ASCII capital
      {{u"\u00C9T\u00E9", 16, 0}, {u"\u00C9t\u00E9", 16, 0}, true},
      {{u"", 8, 8}, {u"", 8, 8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.probe.a) + "," + std::to_string(c.probe.b));
    CPlainCache cache;
    ASSERT_TRUE(cache.SetAt(c.stored, PictureValue(7)));
    Value found;
    EXPECT_EQ(c.same, cache.Lookup(c.probe, found) != FALSE);
    if (c.same) {
      EXPECT_EQ(7u, found.data1);
    }
    // A second insertion under the probe either replaces the entry or adds one.
    ASSERT_TRUE(cache.SetAt(c.probe, PictureValue(9)));
    EXPECT_EQ(c.same ? 1u : 2u, cache.GetMap().GetCount());
  }
}

TEST(BitmapsCacheTest, HashFoldsAsciiCaseAndPlacesTheNumbersBelowTheName) {
  // "sun" hashes to 132090; its low 16 bits move up, a lands at bit 8 and b at bit 0.
  const Key lower{u"sun", 32, 0}, upper{u"SUN", 32, 0}, other{u"Sun", 32, 1};
  EXPECT_EQ(66723840u, CBitmapsCache::CBitmapsMap::HashKey(&lower));
  EXPECT_EQ(66723840u, CBitmapsCache::CBitmapsMap::HashKey(&upper));
  EXPECT_EQ(66723841u, CBitmapsCache::CBitmapsMap::HashKey(&other));
  // Negative numbers wrap rather than fail.
  const Key negative{u"", -1, -1};
  EXPECT_EQ(0xFFFFFEFFu, CBitmapsCache::CBitmapsMap::HashKey(&negative));
}

TEST(BitmapsCacheTest, ClearDropsEveryPictureAndTheCacheFillsAgain) {
  CPlainCache cache;
  cache.Clear();  // empty: nothing to do
  EXPECT_EQ(0u, cache.GetMap().GetCount());

  // Enough entries to make the table grow past its first 32 slots.
  std::vector<std::weak_ptr<CBitmapBuffer>> images, masks;
  for (int size = 0; size < 40; ++size) {
    const Value value = PictureValue(static_cast<DWORD>(size));
    images.push_back(value.image);
    masks.push_back(value.mask);
    ASSERT_TRUE(cache.SetAt(Key{u"Icon", size, size % 3}, value));
  }
  EXPECT_GT(cache.GetMap().GetTableSize(), 32u);
  Value found;
  ASSERT_TRUE(cache.Lookup(Key{u"ICON", 17, 2}, found));
  EXPECT_EQ(17u, found.data1);
  found = Value();

  cache.Clear();
  EXPECT_EQ(0u, cache.GetMap().GetTableSize());
  for (int size = 0; size < 40; ++size) {
    EXPECT_FALSE(cache.Lookup(Key{u"Icon", size, size % 3}, found)) << size;
    EXPECT_TRUE(images[size].expired()) << size;
    EXPECT_TRUE(masks[size].expired()) << size;
  }

  ASSERT_TRUE(cache.SetAt(Key{u"Icon", 1, 1}, PictureValue(5)));
  EXPECT_TRUE(cache.Lookup(Key{u"icon", 1, 1}, found));
}

TEST(BitmapsCacheTest, ReplacedEntriesAndTheCachesEndReleaseTheirPictures) {
  std::weak_ptr<CBitmapBuffer> replaced, kept, keptMask;
  {
    CPlainCache cache;
    Value first = PictureValue(1);
    replaced = first.image;
    ASSERT_TRUE(cache.SetAt(Key{u"Rain", 48, 0}, first));
    first = Value();
    Value second = PictureValue(2);
    second.mask.reset();  // a picture without a mask
    kept = second.image;
    ASSERT_TRUE(cache.SetAt(Key{u"RAIN", 48, 0}, second));
    second = Value();
    EXPECT_TRUE(replaced.expired());
    EXPECT_FALSE(kept.expired());

    Value third = PictureValue(3);
    keptMask = third.mask;
    ASSERT_TRUE(cache.SetAt(Key{u"Snow", 48, 0}, third));
  }
  EXPECT_TRUE(kept.expired());
  EXPECT_TRUE(keptMask.expired());
}

TEST(SkinBitmapsCacheTest, WithoutASkinEveryLoadFails) {
  CSkinBitmapsCache cache;
  CBitmapBufferPtr buffer = layout_test::MakeBuffer(BB_FORMAT_RGB565, 1, 1, {0});
  EXPECT_FALSE(cache.LoadBitmap(u"Sun", false, buffer));
  EXPECT_FALSE(buffer);
  EXPECT_FALSE(cache.LoadBitmap(u"Sun", true, buffer));
  EXPECT_FALSE(buffer);
}

class SkinBitmapsCacheFileTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    const std::filesystem::path source = device_.Root() / "skin-source";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(device_.HostPath("\\Skins"));
    WritePng(source / "Sun.png", 2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    WritePng(source / "Sun_m.png", 2, 1, {0, 0, 0, 0, 0, 0, 0, 200});
    WritePng(source / "Moon.png", 1, 1, {255, 255, 255, 255});
    std::ofstream(source / "Index.xml", std::ios::binary)
        << R"(<?xml version="1.0" encoding="utf-8"?><skin><item/></skin>)";
    const std::string command = "'" + qor::test::BuildOutput("skinpack").string() + "' '" +
                                source.string() + "' '" +
                                device_.HostPath("\\Skins\\Icons.dat").string() + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    skin_ = CRefPtr<UniformSkin::CSkin>(new UniformSkin::CSkin(new CZipDataReader2(u"\\Skins\\Icons.dat")));
  }

  static void WritePng(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
  }

  CRefPtr<UniformSkin::CSkin> skin_;
};

TEST_F(SkinBitmapsCacheFileTest, LoadsPictureAndMaskByNameThroughTheSkinsOwnCache) {
  CSkinBitmapsCache cache;
  cache.SetSkin(skin_.Get());

  CBitmapBufferPtr image, mask, again;
  ASSERT_TRUE(cache.LoadBitmap(u"Sun", false, image));  // the archive is opened for the read
  EXPECT_EQ(2, image->GetWidth());
  EXPECT_EQ(1, image->GetHeight());
  ASSERT_TRUE(cache.LoadBitmap(u"sun", true, mask));
  EXPECT_EQ(2, mask->GetWidth());
  EXPECT_NE(layout_test::PictureHash(*image), layout_test::PictureHash(*mask));

  // The skin keeps what it handed out, so the second load is the same buffer.
  ASSERT_TRUE(cache.LoadBitmap(u"Sun", false, again));
  EXPECT_EQ(image, again);

  EXPECT_FALSE(cache.LoadBitmap(u"Moon", true, again));  // no Moon_m.bmp
  EXPECT_FALSE(again);
  EXPECT_FALSE(cache.LoadBitmap(u"Cloud", false, again));
  EXPECT_FALSE(cache.LoadBitmap(nullptr, false, again));
  EXPECT_TRUE(cache.LoadBitmap(u"Moon", false, again));

  // The skin still owns what the cache drops: clearing must leave its buffer whole.
  const CBitmapBuffer* shared = image.get();
  ASSERT_TRUE(cache.SetAt(Key{u"Sun", 2, 1}, Value{image, mask, 0, 0}));
  image.reset();
  mask.reset();
  again.reset();
  cache.Clear();
  ASSERT_TRUE(cache.LoadBitmap(u"Sun", false, again));
  EXPECT_EQ(shared, again.get());
  EXPECT_EQ(2, again->GetWidth());
}

TEST_F(SkinBitmapsCacheFileTest, HoldsOneSkinReferenceUntilItEnds) {
  const LONG before = skin_->GetRefCount();
  {
    CSkinBitmapsCache cache;
    cache.SetSkin(skin_.Get());
    EXPECT_EQ(before + 1, skin_->GetRefCount());
    cache.SetSkin(skin_.Get());  // setting the same skin again keeps one reference
    EXPECT_EQ(before + 1, skin_->GetRefCount());
  }
  EXPECT_EQ(before, skin_->GetRefCount());
}

}  // namespace
