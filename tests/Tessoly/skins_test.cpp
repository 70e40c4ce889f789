// Skins: the list kept in the registry, where an image is looked up on each screen class, the
// archives read into cells, and what the item deletes at its start.
#include "config/client_config.h"
#include "temp_device.h"
#include "test_paths.h"
#include "today_skins.h"

#include <win/system_info.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Skins : public qor::test::DeviceTest {
 protected:
  void UseScreen(int width, int height) {
    auto settings = qor::device_settings::Current();
    settings.screenWidth = width;
    settings.screenHeight = height;
    ASSERT_TRUE(qor::device_settings::Write(settings));
  }
  // The built skins copied into the device, registered as "Default" and "Contrast".
  void InstallSkins() {
    const fs::path folder = device_.HostPath("\\Program Files\\Qor Weather\\Today");
    fs::create_directories(folder);
    fs::copy(qor::test::BuildOutput("todayskins"), folder, fs::copy_options::recursive);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, TODAY_SKINS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    auto set = [&](LPCWSTR name, LPCWSTR folderPath) {
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folderPath), (wcslen(folderPath) + 1) * 2);
    };
    set(u"Default", u"\\Program Files\\Qor Weather\\Today\\Default");
    set(u"Contrast", u"\\Program Files\\Qor Weather\\Today\\Contrast");
    RegCloseKey(key);
    GetSkinMap().Load();
  }
  fs::path Folder(const char* skin) { return device_.HostPath(std::string("\\Program Files\\Qor Weather\\Today\\") + skin); }
};

TEST_F(Skins, VgaNamesGoBeforeTheLastDot) {
  EXPECT_EQ(CString(MakeVgaName(u"16_16.zip")), CString(u"16_16_vga.zip"));
  EXPECT_EQ(CString(MakeVgaName(u"a.b.zip")), CString(u"a.b_vga.zip"));
  EXPECT_EQ(CString(MakeVgaName(u"noextension")), CString(u"noextension"));
  EXPECT_EQ(CString(MakeVgaName(u"")), CString(u""));
}

TEST_F(Skins, TheListIsReadLowerCasedAndSavedWhole) {
  InstallSkins();
  CSkinMap skins;
  skins.Load();
  EXPECT_EQ(skins.CurrentName(), CString(u"default")) << "a missing current skin is \"Default\"";
  EXPECT_EQ(skins.FolderOf(u"CONTRAST"), CString(u"\\Program Files\\Qor Weather\\Today\\Contrast"));
  ASSERT_EQ(skins.SortedNames().size(), 2u);
  EXPECT_EQ(skins.SortedNames()[0], CString(u"contrast"));
  skins.SetCurrentName(u"Contrast");
  skins.Save();
  CSkinMap again;
  again.Load();
  EXPECT_EQ(again.CurrentName(), CString(u"contrast"));
  EXPECT_EQ(again.SortedNames().size(), 2u);
}

// The current skin's name is a setting like any other: read with its default, the default is
// stored, in the key "...\\Skins\\Current", value "Name", which the options program reads.
TEST_F(Skins, AMissingCurrentSkinIsStoredAsDefault) {
  InstallSkins();
  HKEY current = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Skins\\Current", 0,
                          KEY_READ, &current),
            ERROR_SUCCESS)
      << "the first load stores the current skin";
  WCHAR name[32] = {};
  DWORD size = sizeof(name), type = 0;
  EXPECT_EQ(RegQueryValueExW(current, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size), ERROR_SUCCESS);
  RegCloseKey(current);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(name), u"Default");
}

TEST_F(Skins, HighResolutionScreensTakeTheVgaTwinOrDoubleThePlainImage) {
  UseScreen(480, 640);
  InstallSkins();
  const SKIN_RECORD contrast{u"contrast", GetSkinMap().FolderOf(u"contrast")};
  CString path;
  bool doubled = true;
  ASSERT_TRUE(FindSkinFile(contrast, u"apl_Clock.zip", path, doubled));
  EXPECT_EQ(path, CString(u"\\Program Files\\Qor Weather\\Today\\Contrast\\apl_Clock_vga.zip"));
  EXPECT_FALSE(doubled);
  fs::remove(Folder("Contrast") / "apl_Clock_vga.zip");
  ASSERT_TRUE(FindSkinFile(contrast, u"apl_Clock.zip", path, doubled));
  EXPECT_EQ(path, CString(u"\\Program Files\\Qor Weather\\Today\\Contrast\\apl_Clock.zip"));
  EXPECT_TRUE(doubled);
  // An image the skin lacks comes from "default".
  ASSERT_TRUE(FindSkinFile(contrast, u"32_32.zip", path, doubled));
  EXPECT_EQ(path, CString(u"\\Program Files\\Qor Weather\\Today\\Default\\32_32_vga.zip"));
  EXPECT_FALSE(FindSkinFile(contrast, u"missing.zip", path, doubled));

  CSlicedBitmap clock, icons;
  ASSERT_TRUE(LoadSkinImage(contrast, clock, u"apl_Clock.zip", false));
  EXPECT_TRUE(IsDoubled(clock));
  EXPECT_EQ(clock.CellWidth(), 30);
  EXPECT_EQ(clock.GetCell(0)->anchorX, 15) << "the dial's centre";
  // Icon strips are never doubled, whichever archive they come from.
  ASSERT_TRUE(LoadIconSet(contrast, icons, 42));
  EXPECT_FALSE(IsDoubled(icons));
  EXPECT_EQ(icons.CellWidth(), 32);
  EXPECT_EQ(icons.CellCount(), 31) << "the condition codes 0-16 by day and 17-30 by night";
}

// A night part (the service's codes 17-30) is drawn with a night picture: where the day form has a
// sun, the night form has none of its colour and shows a moon's; a form without a sun is the day's.
TEST_F(Skins, NightCodesHaveTheirOwnPicturesWithAMoonForTheSun) {
  UseScreen(240, 320);
  InstallSkins();
  CSlicedBitmap icons;
  ASSERT_TRUE(LoadIconSet(GetSkinMap().CurrentRecord(), icons, 32));
  ASSERT_GE(icons.CellCount(), 31);
  const int side = icons.CellWidth();
  // Pixels of the cell's picture half whose colour is near one of the painted colours.
  auto count = [&](int code, BYTE r, BYTE g, BYTE b) {
    const SLICE_CELL* cell = icons.GetCell(code);
    int n = 0;
    for (int y = cell->top; y < cell->top + cell->height; ++y)
      for (int x = 0; x < side; ++x) {
        const BYTE* p = icons.Source().Pixel(x, y);
        n += std::abs(p[2] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[0] - b) <= 6;
      }
    return n;
  };
  auto same = [&](int a, int b) {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < 2 * side; ++x)
        if (std::memcmp(icons.Source().Pixel(x, icons.GetCell(a)->top + y), icons.Source().Pixel(x, icons.GetCell(b)->top + y), 3))
          return false;
    return true;
  };
  const struct {
    int night, day;
    bool sun;  // the day form has a sun
  } forms[] = {{17, 2, true},  {18, 3, true},  {19, 4, false}, {20, 5, false}, {21, 7, false},
               {27, 13, false}, {28, 14, true}, {29, 15, true},  {30, 16, true}};
  for (const auto& f : forms) {
    SCOPED_TRACE("code " + std::to_string(f.night));
    if (f.sun) {
      EXPECT_GT(count(f.day, 255, 196, 32), 0) << "no sun in the day form";
      EXPECT_EQ(count(f.night, 255, 196, 32), 0) << "a sun at night";
      EXPECT_GT(count(f.night, 246, 238, 196), 0) << "no moon at night";
    } else {
      EXPECT_TRUE(same(f.night, f.day)) << "a form without a sun differs by night";
    }
  }
}

TEST_F(Skins, StartUpDeletesWhatThisScreenNeverReads) {
  UseScreen(240, 320);
  InstallSkins();
  for (const char* name : {"PopupIconsVGA.zip", "World_map.zip"}) std::ofstream(Folder("Default") / name) << "x";
  CleanUpSkinArchives();
  EXPECT_FALSE(fs::exists(Folder("Default") / "64_64.zip"));
  EXPECT_FALSE(fs::exists(Folder("Default") / "16_16_vga.zip"));
  EXPECT_FALSE(fs::exists(Folder("Contrast") / "apl_Clock_vga.zip"));
  EXPECT_FALSE(fs::exists(Folder("Default") / "World_map.zip"));
  EXPECT_TRUE(fs::exists(Folder("Default") / "16_16.zip"));
  EXPECT_TRUE(fs::exists(Folder("Default") / "32_32.zip"));
  EXPECT_TRUE(fs::exists(Folder("Contrast") / "apl_Clock.zip"));
}

TEST_F(Skins, OnHighResolutionTheTwinsReplaceThePlainFiles) {
  UseScreen(480, 640);
  InstallSkins();
  CleanUpSkinArchives();
  EXPECT_FALSE(fs::exists(Folder("Default") / "16_16.zip"));
  EXPECT_FALSE(fs::exists(Folder("Default") / "32_32.zip"));
  EXPECT_FALSE(fs::exists(Folder("Contrast") / "apl_Clock.zip"));
  EXPECT_TRUE(fs::exists(Folder("Default") / "32_32_vga.zip"));
  EXPECT_TRUE(fs::exists(Folder("Default") / "64_64_vga.zip"));
}

// The weather program's data files of the screen class a device does not have go: "v?_*.dat" on
// low resolution, the other "??_*.dat" on high resolution; names without '_' third stay.
void CheckDataFilesKept(const fs::path& folder, const char* kept, const char* gone) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const WCHAR path[] = u"\\Program Files\\Qor Weather\\";
  RegSetValueExW(key, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
  RegCloseKey(key);
  fs::create_directories(folder);
  for (const char* name : {"va_flags.dat", "qa_flags.dat", "Weather.dat", "vx.dat"}) std::ofstream(folder / name) << "x";
  RemoveUnusedSkinData();
  EXPECT_TRUE(fs::exists(folder / kept));
  EXPECT_FALSE(fs::exists(folder / gone));
  EXPECT_TRUE(fs::exists(folder / "Weather.dat"));
  EXPECT_TRUE(fs::exists(folder / "vx.dat"));
}

TEST_F(Skins, LowResolutionDropsTheVgaPictureSets) {
  UseScreen(240, 320);
  CheckDataFilesKept(device_.HostPath("\\Program Files\\Qor Weather\\skins\\default"), "qa_flags.dat", "va_flags.dat");
}

TEST_F(Skins, HighResolutionDropsTheOthers) {
  UseScreen(480, 640);
  CheckDataFilesKept(device_.HostPath("\\Program Files\\Qor Weather\\skins\\default"), "va_flags.dat", "qa_flags.dat");
}

}  // namespace
