// Skins: an archive packed by the packing tool and read back, the read scopes that keep the
// archive open, caching of bitmaps and files, and bitmap files of every shape.
#include "picture_support.h"
#include "skin.h"
#include "temp_device.h"
#include "test_paths.h"

#include "com/qor_exception.h"
#include "zip/unzippo.h"
#include "zip_builder.h"
#include "registry/vo_registry.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace {

using UniformSkin::CSkin;

// Writes a w by h picture through libpng's simplified API. rgba holds four bytes per pixel (red,
// green, blue, alpha), top row first, and a row stride of 0 lets libpng work out each row's length
// from the width. A failed write fails the test, but the ASSERT only returns from this helper, so
// the caller carries on.
void WritePng(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

// Opened in binary mode so the bytes land exactly as given, with no newline translation. The
// temporary stream is flushed and closed at the end of the statement, before anything reads the
// file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a fresh source folder holding two PNG pictures, an index and a plain file. Each
// test packs it into the device's Skins folder under a name of its own, then reads it back through
// CSkin.
class PackedSkinTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    source_ = device_.Root() / "skin-source";
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(device_.HostPath("\\Skins"));
    // 3 x 2 picture: red, green, blue / white, black, grey; its mask from the alpha channel
    WritePng(source_ / "Sun.png", 3, 2,
             {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
              255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255});
    // The mask picture's colour bytes are all zero and only its alpha bytes vary: 0, 64, 128 on
    // the first row and 192, 255, 10 on the second. The 8-bit mask values the first test expects
    // are exactly these alphas.
    WritePng(source_ / "Sun_m.png", 3, 2,
             {0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 128, 0, 0, 0, 192, 0, 0, 0, 255, 0, 0, 0, 10});
    // The index names the pictures with .bmp while the sources are .png, and the tests read the
    // .bmp names from the packed archive. NoMask points at a mask file that is not in the source.
    // The last Bitmap has no Name attribute, so no lookup by name can reach it.
    WriteText(source_ / "Index.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<skin><item>
  <Int Name="Margin" Value="4"/>
  <Color Name="Text" Value="FF8000"/>
  <String Name="Title" Value="Météo"/>
  <Bitmap Name="Sun" Image="Sun.bmp" Mask="Sun_m.bmp"/>
  <Bitmap Name="NoMask" Image="Sun.bmp" Mask="Missing.bmp"/>
  <Bitmap Image="Nameless.bmp"/>
</item></skin>)");
    // Packed as an ordinary file; GetFile must give back these ten bytes unchanged.
    WriteText(source_ / "notes.txt", "raw bytes\n");
  }

  // Runs the built packing tool through the shell, with each path wrapped in single quotes.
  // passphraseOption is appended as it stands, so it must begin with its own space, for example "
  // --passphrase other123". A non-zero exit fails the test and prints the full command.
  void Pack(const std::string& archive, const std::string& passphraseOption = "") {
    const std::string command = "'" + qor::test::BuildOutput("skinpack").string() + "' '" + source_.string() +
                                "' '" + device_.HostPath(archive).string() + "'" + passphraseOption;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }

  // The CSkin is built around a zip reader for the device path. The archive is only looked at when
  // a read or a read scope begins.
  static CRefPtr<CSkin> OpenSkin(LPCWSTR path) { return CRefPtr<CSkin>(new CSkin(new CZipDataReader2(path))); }

  std::filesystem::path source_;
};

TEST_F(PackedSkinTest, BitmapsImagesFilesAndIndexValuesReadBack) {
  Pack("\\Skins\\Test.dat");
  CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Test.dat");
  // Holds the archive open for the whole test body, so each lookup below reads from one open
  // archive.
  CSkinReadScope scope(skin.Get(), true, true);
  ASSERT_TRUE(scope.Begun());

  int margin = 0, colour = 0;
  EXPECT_TRUE(GetDataBagInt(skin->GetDataBag(), u"Margin", margin));
  EXPECT_EQ(4, margin);
  EXPECT_TRUE(GetDataBagInt(skin->GetDataBag(), u"Text", colour));
  EXPECT_EQ(0xFF8000, colour);
  CString title;
  EXPECT_TRUE(GetDataBagString(skin->GetDataBag(), u"Title", title));
  // The UTF-8 "é" bytes in the index come back as the single UTF-16 unit U+00E9.
  EXPECT_EQ(std::u16string(u"M\u00e9t\u00e9o"), std::u16string(title.GetString()));

  CBitmapBufferPtr bitmap;
  ASSERT_TRUE(skin->GetBitmap(u"Sun.bmp", bitmap, true));
  // The picture becomes RGB565, with 5 bits of red, 6 of green and 5 of blue. Worked example: grey
  // 128 gives (128>>3)<<11 = 0x8000, plus (128>>2)<<5 = 0x0400, plus 128>>3 = 0x10, which makes
  // 0x8410. Pure red, green and blue give 0xF800, 0x07E0 and 0x001F.
  ASSERT_EQ(16, bitmap->GetBpp());
  const uint32_t expected[2][3] = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0x8410}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(expected[y][x], layout_test::PixelAt(*bitmap, x, y)) << x << "," << y;
  CBitmapBufferPtr again;
  ASSERT_TRUE(skin->GetBitmap(u"SUN.BMP", again, true));
  EXPECT_EQ(bitmap, again);  // cached under any letter case

  CSkinImage image;
  // Looked up by the index's Name, here in lower case. The image part is the very buffer cached
  // under "Sun.bmp", and the mask comes back as an 8-bit picture.
  ASSERT_TRUE(skin->GetImage(u"sun", image, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED));
  EXPECT_EQ(bitmap, image.Image());
  ASSERT_TRUE(image.Mask());
  EXPECT_EQ(8, image.Mask()->GetBpp());
  const uint32_t mask[2][3] = {{0, 64, 128}, {192, 255, 10}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(mask[y][x], layout_test::PixelAt(*image.Mask(), x, y));

  // With the mask required, NoMask fails because Missing.bmp is not in the archive. With only the
  // image required it succeeds, and the image carries no mask.
  EXPECT_FALSE(skin->GetImage(u"NoMask", image, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED));
  ASSERT_TRUE(skin->GetImage(u"NoMask", image, true, SKIN_IMAGE_REQUIRED));
  EXPECT_TRUE(image.Image());
  EXPECT_FALSE(image.Mask());
  // Neither the nameless Bitmap nor a name absent from the index can be found, even with no parts
  // required.
  EXPECT_FALSE(skin->GetImage(u"Nameless", image, true, 0));
  EXPECT_FALSE(skin->GetImage(u"Unknown", image, true, 0));
  // Reads both files by name, bypassing the index. With caching off, the image is a new buffer
  // rather than the cached one.
  ASSERT_TRUE(skin->LoadImageFiles(u"Sun.bmp", u"Sun_m.bmp", image, false, 3));
  EXPECT_NE(bitmap, image.Image());  // not cached: read afresh

  CSharedBytes bytes;
  ASSERT_TRUE(skin->GetFile(u"notes.txt", bytes, true));
  EXPECT_EQ("raw bytes\n", std::string(bytes->begin(), bytes->end()));
  // The pointer still held the cached Sun bitmap, so the next check shows that a failed lookup
  // clears its output.
  EXPECT_FALSE(skin->GetBitmap(u"missing.bmp", bitmap, true));
  EXPECT_FALSE(bitmap);
  // The file exists but its bytes are not a bitmap, so the lookup fails rather than returning the
  // raw bytes.
  EXPECT_FALSE(skin->GetBitmap(u"notes.txt", bitmap, false));  // not a bitmap file
  EXPECT_FALSE(skin->GetBitmap(u"", bitmap, false));
}

TEST_F(PackedSkinTest, AWrongPassphraseReadsNothingUntilTheSettingMatches) {
  // Packed with a passphrase that differs from the current setting.
  Pack("\\Skins\\Other.dat", " --passphrase other123");
  {
    CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Other.dat");
    CSkinReadScope scope(skin.Get(), true, true);
    CBitmapBufferPtr bitmap;
    EXPECT_FALSE(skin->GetBitmap(u"Sun.bmp", bitmap, false));
    CSharedBytes bytes;
    EXPECT_FALSE(skin->GetFile(u"notes.txt", bytes, false));
    // The index cannot be read either, so no values reach the data bag.
    EXPECT_TRUE(skin->GetDataBag().IsEmpty());
  }
  // the default was written on first use and can be changed
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather");
  // An archive packed without the option opens with this same value in the later test that opens
  // one directly.
  EXPECT_EQ(std::u16string(u"k4tr92wx"), std::u16string(key.GetString(u"SkinPassphrase", u"").GetString()));
  // After the setting matches the archive's passphrase, a new CSkin reads it.
  ASSERT_TRUE(key.SetString(u"SkinPassphrase", u"other123"));
  CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Other.dat");
  CBitmapBufferPtr bitmap;
  EXPECT_TRUE(skin->GetBitmap(u"Sun.bmp", bitmap, false));
}

// A screen's images are read in many short read scopes: the archive opened by the first serves
// the later ones while the file stays (the passphrase setting changed in between is not read
// again), and a new file renamed over it, as staging puts skins in place, is opened anew.
TEST_F(PackedSkinTest, TheArchiveServesLaterReadScopesUntilANewFileReplacesIt) {
  Pack("\\Skins\\Kept.dat");
  CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Kept.dat");
  // Each call opens and closes its own read, since no scope is held across calls. A failed read
  // gives an empty string.
  const auto read = [&] {
    CSharedBytes bytes;
    return skin->GetFile(u"notes.txt", bytes, false) ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  EXPECT_EQ(read(), "raw bytes\n");
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather");
  // The wrong setting would fail a fresh open, so the next read only succeeds if the kept archive
  // is reused.
  ASSERT_TRUE(key.SetString(u"SkinPassphrase", u"wrong999"));
  EXPECT_EQ(read(), "raw bytes\n");  // the open archive, not a new open with the new setting
  // Restored before repacking so that the replacement file can be opened.
  ASSERT_TRUE(key.SetString(u"SkinPassphrase", u"k4tr92wx"));
  WriteText(source_ / "notes.txt", "new bytes, longer\n");
  Pack("\\Skins\\Kept.dat.staging");
  // The new archive replaces the old one under the same name, which the next read must notice.
  std::filesystem::rename(device_.HostPath("\\Skins\\Kept.dat.staging"), device_.HostPath("\\Skins\\Kept.dat"));
  EXPECT_EQ(read(), "new bytes, longer\n");
  std::filesystem::remove(device_.HostPath("\\Skins\\Kept.dat"));
  EXPECT_EQ(read(), "");  // a file gone is not read from the archive kept
}

// There is no archive yet: the explicit BeginRead fails, and so does a cached bitmap lookup.
// Neither failure is remembered, because once the file exists the very same CSkin reads the
// bitmap.
TEST_F(PackedSkinTest, AMissingArchiveFailsEachTimeAndIsTriedAgain) {
  CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Late.dat");
  CBitmapBufferPtr bitmap;
  EXPECT_FALSE(skin->BeginRead(false, true));
  EXPECT_FALSE(skin->GetBitmap(u"Sun.bmp", bitmap, true));
  Pack("\\Skins\\Late.dat");
  EXPECT_TRUE(skin->GetBitmap(u"Sun.bmp", bitmap, true));
}

TEST_F(PackedSkinTest, DamagedArchivesReadNothingAndDoNotCrash) {
  Pack("\\Skins\\Good.dat");
  std::ifstream in(device_.HostPath("\\Skins\\Good.dat"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 200u);
  std::string flipped = good;
  // Flips every seventh byte from offset 40 up to the middle with XOR 0x5A. This damages entries
  // in the first half while leaving the zip central directory at the end intact, so names still
  // list but their data is garbled.
  for (size_t i = 40; i < flipped.size() / 2; i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  // The cases cover 300 bytes with no zip structure, a file without its directory, and a file that
  // loses its last 10 bytes, which cuts into the 22-byte end-of-directory record. The last case
  // has intact names over scrambled data.
  const std::pair<const char*, std::string> damaged[] = {
      {"garbage", std::string(300, 'x')},
      {"first half", good.substr(0, good.size() / 2)},
      {"no directory end", good.substr(0, good.size() - 10)},
      {"entries scrambled", flipped},
  };
  for (const auto& [what, bytes] : damaged) {
    WriteText(device_.HostPath("\\Skins\\Bad.dat"), bytes);
    CRefPtr<CSkin> skin = OpenSkin(u"\\Skins\\Bad.dat");
    CSkinReadScope scope(skin.Get(), true, true);
    CBitmapBufferPtr bitmap;
    CSharedBytes file;
    // whatever still reads must be the real content; nothing else may appear
    if (skin->GetBitmap(u"Sun.bmp", bitmap, false)) {
      // A bitmap that does come back must be the real 3-pixel-wide picture.
      EXPECT_EQ(3, bitmap->GetWidth()) << what;
    }
    if (skin->GetFile(u"notes.txt", file, false)) {
      EXPECT_EQ("raw bytes\n", std::string(file->begin(), file->end())) << what;
    }
  }
}

// The device's skins keep their pictures uncompressed and unencrypted, and those are read where
// they lie in the mapped archive: the same pictures and files as from a packed archive. An
// entry whose bytes would run past the end of the file reads as missing, the others still read.
TEST_F(PackedSkinTest, PicturesKeptUncompressedReadAsPackedOnesAndNeverPastTheFile) {
  Pack("\\Skins\\Packed.dat");
  std::vector<zipwrite::ZipEntry> entries;
  {
    // Opens the packed archive directly with the default passphrase to take out each entry's plain
    // bytes.
    CUnzippo packed;
    ASSERT_TRUE(packed.Open(u"\\Skins\\Packed.dat", "k4tr92wx"));
    DWORD cursor = 1;
    // Walks the entries until GetNextEntry gives null. ExtractFileAlloc returns a malloc'd block,
    // which std::free releases once the bytes are copied.
    while (const char* name = packed.GetNextEntry(&cursor)) {
      DWORD size = 0;
      BYTE* bytes = packed.ExtractFileAlloc(name, &size);
      ASSERT_TRUE(bytes) << name;
      entries.emplace_back(name, std::vector<uint8_t>(bytes, bytes + size));
      std::free(bytes);
    }
  }
  // Expects at least the index, the notes and the two pictures.
  ASSERT_GE(entries.size(), 4u);
  // Moves "sun.bmp" to the front and keeps the others in their order. The comparator is true only
  // when a is "sun.bmp" and b is not, which puts its directory record first for the byte edits
  // below.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return (a.name == "sun.bmp") > (b.name == "sun.bmp"); });
  // The empty passphrase and a 0 for each entry give the uncompressed, unencrypted archive
  // described above the test.
  std::vector<uint8_t> stored = zipwrite::BuildZip(entries, "", [](int) { return uint8_t{0}; });
  const auto write = [&](const std::vector<uint8_t>& bytes) {
    WriteText(device_.HostPath("\\Skins\\Stored.dat"), std::string(bytes.begin(), bytes.end()));
  };
  write(stored);

  CRefPtr<CSkin> packedSkin = OpenSkin(u"\\Skins\\Packed.dat");
  CRefPtr<CSkin> storedSkin = OpenSkin(u"\\Skins\\Stored.dat");
  // Each picture from the stored archive must match the packed one pixel for pixel, over the whole
  // 3 by 2 picture.
  for (LPCWSTR picture : {u"Sun.bmp", u"Sun_m.bmp"}) {
    CBitmapBufferPtr expected, got;
    ASSERT_TRUE(packedSkin->GetBitmap(picture, expected, false));
    ASSERT_TRUE(storedSkin->GetBitmap(picture, got, false));
    ASSERT_EQ(got->GetBpp(), expected->GetBpp());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(layout_test::PixelAt(*got, x, y), layout_test::PixelAt(*expected, x, y));
  }
  CSharedBytes notes;
  ASSERT_TRUE(storedSkin->GetFile(u"notes.txt", notes, false));
  EXPECT_EQ("raw bytes\n", std::string(notes->begin(), notes->end()));

  // "sun.bmp" comes first: its directory record is the first, its sizes 20 and 24 bytes in.
  const size_t directory = stored[stored.size() - 22 + 16] | (stored[stored.size() - 22 + 17] << 8) |
                           (stored[stored.size() - 22 + 18] << 16) | (static_cast<size_t>(stored[stored.size() - 22 + 19]) << 24);
  // File size plus 8192, so both sizes claim bytes well past the end of the file.
  const uint32_t past = static_cast<uint32_t>(stored.size() + 8192);
  // In a central directory record, bytes 20 and 24 are the compressed and uncompressed sizes. Both
  // are overwritten little-endian for the first record, "sun.bmp".
  for (size_t field : {directory + 20, directory + 24})
    for (int i = 0; i < 4; ++i) stored[field + i] = static_cast<uint8_t>(past >> (8 * i));
  write(stored);
  CRefPtr<CSkin> damagedSkin = OpenSkin(u"\\Skins\\Stored.dat");
  CBitmapBufferPtr bitmap;
  // The bent entry reads as missing both as a bitmap and as a plain file.
  EXPECT_FALSE(damagedSkin->GetBitmap(u"Sun.bmp", bitmap, false));
  EXPECT_FALSE(damagedSkin->GetFile(u"Sun.bmp", notes, false));
  // The entries whose sizes were not touched still read.
  EXPECT_TRUE(damagedSkin->GetBitmap(u"Sun_m.bmp", bitmap, false));
  EXPECT_TRUE(damagedSkin->GetFile(u"notes.txt", notes, false));
}

// Three runs must each fail: a source folder with an unreadable PNG, a source folder that does not
// exist, and no source argument at all. The tool's error output is discarded.
TEST_F(PackedSkinTest, ThePackingToolRefusesWhatItCannotRead) {
  WriteText(source_ / "Broken.png", "not a png at all");
  const std::string tool = "'" + qor::test::BuildOutput("skinpack").string() + "'";
  const std::string target = " '" + device_.HostPath("\\Skins\\Refused.dat").string() + "' 2>/dev/null";
  EXPECT_NE(0, std::system((tool + " '" + source_.string() + "'" + target).c_str()));
  EXPECT_NE(0, std::system((tool + " '" + (source_ / "absent").string() + "'" + target).c_str()));
  EXPECT_NE(0, std::system((tool + target).c_str()));
  // No run may leave a partial archive at the target.
  EXPECT_FALSE(std::filesystem::exists(device_.HostPath("\\Skins\\Refused.dat")));
}

// A reader over a map of names to bytes that counts what it is asked.
class FakeReader : public UniformSkin::CDataReader {
 public:
  // Counts each open and reports canOpen, so a test can make opening fail and then succeed.
  bool Open() override {
    ++opens;
    return canOpen;
  }
  void Close() override { ++closes; }
  // Counts reads under the exact name asked, in any case, and returns a fresh copy of the bytes,
  // or null for an unknown name.
  CSharedBytes ReadFile(LPCWSTR name) override {
    ++reads[std::u16string(name)];
    auto it = files.find(std::u16string(name));
    if (it == files.end()) return nullptr;
    return std::make_shared<std::vector<BYTE>>(it->second.begin(), it->second.end());
  }
  bool canOpen = true;
  int opens = 0, closes = 0;
  std::map<std::u16string, int> reads;
  std::map<std::u16string, std::string> files;
};

// The test keeps the raw pointer to read the counters after handing the reader to CSkin.
TEST(SkinReadScopeTest, NestedScopesOpenTheArchiveOnce) {
  auto* reader = new FakeReader;
  CRefPtr<CSkin> skin(new CSkin(reader));
  {
    // The inner scope neither opens again nor closes, and the single close comes when the outer
    // scope ends.
    CSkinReadScope outer(skin.Get(), false, true);
    {
      CSkinReadScope inner(skin.Get(), false, true);
      CSharedBytes bytes;
      skin->GetFile(u"a", bytes, false);
    }
    EXPECT_EQ(1, reader->opens);
    EXPECT_EQ(0, reader->closes);
  }
  EXPECT_EQ(1, reader->opens);
  EXPECT_EQ(1, reader->closes);
}

// A screen's layout and paint read a skin in some thirty scopes; under one session the archive
// is looked at once, and the first read after it looks again (a skin put in place meanwhile is
// read from then on).
TEST(SkinReadScopeTest, ASessionLooksAtTheArchiveOnceAndTheNextReadLooksAgain) {
  auto* reader = new FakeReader;
  reader->files[u"a"] = "bytes";
  CRefPtr<CSkin> skin(new CSkin(reader));
  {
    // Within the session, three reads and a nested session with its own scope share one open.
    const CSkinReadSession session;
    for (int i = 0; i < 3; ++i) {
      CSharedBytes bytes;
      EXPECT_TRUE(skin->GetFile(u"a", bytes, false));
    }
    {
      const CSkinReadSession nested;
      CSkinReadScope scope(skin.Get(), false, true);
    }
    EXPECT_EQ(1, reader->opens);
    EXPECT_EQ(0, reader->closes);
  }
  CSharedBytes bytes;
  // After the session ends, a lone read opens and closes for itself, so each counter goes from 1
  // to 2.
  EXPECT_TRUE(skin->GetFile(u"a", bytes, false));
  EXPECT_EQ(2, reader->opens);
  EXPECT_EQ(2, reader->closes);
  // A session's archive that could not be opened is tried again at the next scope.
  reader->canOpen = false;
  {
    const CSkinReadSession session;
    EXPECT_FALSE(skin->GetFile(u"a", bytes, false));
    reader->canOpen = true;
    EXPECT_TRUE(skin->GetFile(u"a", bytes, false));
  }
  EXPECT_EQ(4, reader->opens);
}

// A read on a thread without the session looks at the archive for itself, and the session's
// next read looks again after it.
TEST(SkinReadScopeTest, ReadsOnAnotherThreadLookForThemselves) {
  auto* reader = new FakeReader;
  reader->files[u"a"] = "bytes";
  CRefPtr<CSkin> skin(new CSkin(reader));
  // The session lives on this thread, so the read on the other thread opens for itself, making 2.
  // This thread's next read opens again, making 3.
  const CSkinReadSession session;
  CSharedBytes bytes;
  EXPECT_TRUE(skin->GetFile(u"a", bytes, false));
  std::thread([&] {
    CSharedBytes other;
    EXPECT_TRUE(skin->GetFile(u"a", other, false));
  }).join();
  EXPECT_EQ(2, reader->opens);
  EXPECT_TRUE(skin->GetFile(u"a", bytes, false));
  EXPECT_EQ(3, reader->opens);
}

// A cached miss is remembered under any letter case. The upper-case lookup never reaches the
// reader, so its count stays at 1, while an uncached call reads again and finds the file.
TEST(SkinReadScopeTest, CachedMissesStayMissesAndUncachedCallsReadAgain) {
  auto* reader = new FakeReader;
  CRefPtr<CSkin> skin(new CSkin(reader));
  CSharedBytes bytes;
  EXPECT_FALSE(skin->GetFile(u"late.txt", bytes, true));
  reader->files[u"late.txt"] = "now here";
  EXPECT_FALSE(skin->GetFile(u"LATE.TXT", bytes, true));
  EXPECT_EQ(1, reader->reads[u"late.txt"]);
  EXPECT_TRUE(skin->GetFile(u"late.txt", bytes, false));
  EXPECT_EQ(2, reader->reads[u"late.txt"]);
}

// The index has values, but none under item, so the bag is empty. The second scope does not read
// the index again.
TEST(SkinReadScopeTest, AnIndexWithoutItemGivesAnEmptyBagAndIsReadOnce) {
  auto* reader = new FakeReader;
  reader->files[u"Index.xml"] = "<skin><other><Int Name=\"A\" Value=\"1\"/></other></skin>";
  CRefPtr<CSkin> skin(new CSkin(reader));
  { CSkinReadScope scope(skin.Get(), true, true); }
  { CSkinReadScope scope(skin.Get(), true, true); }
  EXPECT_TRUE(skin->GetDataBag().IsEmpty());
  EXPECT_EQ(1, reader->reads[u"Index.xml"]);
  // A cut-off index also gives an empty bag rather than an exception.
  auto* broken = new FakeReader;
  broken->files[u"Index.xml"] = "<skin><item><Int Name=";
  CRefPtr<CSkin> brokenSkin(new CSkin(broken));
  CSkinReadScope scope(brokenSkin.Get(), true, true);
  EXPECT_TRUE(brokenSkin->GetDataBag().IsEmpty());
}

TEST(SkinReadScopeTest, ASkinNeedsAReader) {
  EXPECT_THROW(CSkin skin(nullptr), CQorException);
}

// Builds a BMP in memory: a 14-byte file header, a 40-byte info header, then, when offset is at
// least 66, three 4-byte RGB565 channel masks. Fields: pixel offset at 10, header size at 14,
// width at 18, height at 22, one plane at 26, depth at 28 and compression at 30. Pixel bytes count
// up from 0xA0, so each byte shows its own position.
std::vector<uint8_t> Bmp(int width, int height, int bpp, uint32_t compression, size_t pixelBytes,
                         uint32_t offset = 54 + 12) {
  std::vector<uint8_t> b(offset + pixelBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i)); };
  b[0] = 'B';
  b[1] = 'M';
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bpp);
  put32(30, compression);
  if (offset >= 66) {
    put32(54, 0xF800);
    put32(58, 0x07E0);
    put32(62, 0x001F);
  }
  for (size_t i = 0; i < pixelBytes; ++i) b[offset + i] = static_cast<uint8_t>(0xA0 + i);
  return b;
}

// Compression 3 is bit fields. Each row is 2 pixels times 2 bytes, which is 4 bytes.
TEST(BitmapFileTest, ShortPixelDataFillsOnlyTheBytesPresent) {
  // 2 x 2 at 16 bpp: stride 4, 8 bytes wanted, 5 present
  const auto file = Bmp(2, 2, 16, 3, 5);
  CBitmapBufferPtr bitmap = BitmapFromFileBytes(file.data(), file.size());
  ASSERT_TRUE(bitmap);
  const BYTE* bits = bitmap->GetBits();
  EXPECT_EQ(0xA0, bits[0]);
  // The fifth byte, 0xA4, is the last one present. The rest of the second row stays zero.
  EXPECT_EQ(0xA4, bits[4]);
  EXPECT_EQ(0x00, bits[5]);
  EXPECT_EQ(0x00, bits[7]);
  // bottom-up: the file's first row is the picture's last
  EXPECT_EQ(0xA1A0u, layout_test::PixelAt(*bitmap, 0, 1));
}

TEST(BitmapFileTest, BytesThatAreNotABitmapGiveNothing) {
  // Worked numbers: overwriting bytes 10 and 11 gives a pixel offset of 0x7FFF, or 32767, in a
  // 66-byte file; an offset of 40 lies before the 54 header bytes; compression 1 is run-length
  // coding, with 1024 bytes left for a 256-colour palette; a negative height means rows stored
  // top-down. The last case is refused even though short pixel data is otherwise filled as far as
  // it goes.
  struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
      {"too short", {'B', 'M', 0, 0}},
      {"wrong magic", [] { auto b = Bmp(2, 2, 16, 3, 8); b[0] = 'X'; return b; }()},
      {"pixel offset past the end", [] { auto b = Bmp(2, 2, 16, 3, 0); b[10] = 0xFF; b[11] = 0x7F; return b; }()},
      {"pixel offset inside the headers", Bmp(2, 2, 16, 3, 8, 40)},
      {"run-length compression", Bmp(2, 2, 8, 1, 8, 54 + 1024)},
      {"top-down rows", Bmp(2, -2, 16, 3, 8)},
      {"zero width", Bmp(0, 2, 16, 3, 8)},
      {"odd depth", Bmp(2, 2, 7, 0, 8)},
      {"huge size", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 16, 3, 8)},
      {"a few bytes claiming 20000 x 20000 x 32", Bmp(20000, 20000, 32, 0, 4)},
  };
  for (const Case& c : cases) EXPECT_FALSE(BitmapFromFileBytes(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST(BitmapFileTest, MutatedFilesNeverReadOutsideTheirBytes) {
  // every header field bent in turn, and the file cut at every length
  const auto good = Bmp(5, 3, 16, 3, 3 * 12);
  uint32_t x = 7;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    for (int k = 0; k < 1 + round % 4; ++k) {
      // A linear congruential step with fixed constants and seed, so every run bends the same
      // bytes. Each round changes 1 to 4 bytes within the first 70, which covers the headers, the
      // masks and a few pixels, then cuts 0 to 22 bytes off the end.
      x = x * 1103515245u + 12345u;
      bytes[(x >> 8) % 70] = static_cast<uint8_t>(x >> 20);
    }
    bytes.resize(bytes.size() - (round % 23));
    CBitmapBufferPtr bitmap = BitmapFromFileBytes(bytes.data(), bytes.size());
    if (bitmap) {
      // Whatever is accepted must have a width within 32768 and a positive stride.
      EXPECT_LE(bitmap->GetWidth(), 32768);
      EXPECT_GT(bitmap->GetStride(), 0);
    }
  }
  // Every prefix, from empty up to one byte short of the whole file, must be handled without
  // reading past the given length.
  for (size_t cut = 0; cut < good.size(); ++cut) BitmapFromFileBytes(good.data(), cut);
}

}  // namespace
