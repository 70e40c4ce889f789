// The options programs and the caches: units and sync chosen in the options program and seen in
// the running programs, the cache folder moved and cleared, the pages in large fonts.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"

#include <win/property_sheet.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// A weather cache's folder: its files are named by numbers ("00000" is a download in progress,
// "0000" the old copy of a file being replaced) beside "index.dat", which lists the stored files
// in UTF-16LE behind a byte-order mark, one line each:
// "number|created date|created time|used date|used time|size|group|extra|name" (CR LF).
struct CacheRecord {
  std::string number, extra, name;
};

std::vector<CacheRecord> CacheIndex(const fs::path& folder) {
  std::ifstream in(folder / "index.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;  // the names are addresses: ASCII
  for (size_t i = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0; i + 1 < bytes.size(); i += 2)
    text += bytes[i + 1] == 0 ? bytes[i] : '?';
  std::vector<CacheRecord> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    if (fields.size() == 9) records.push_back({fields[0], fields[7], fields[8]});
  }
  return records;
}

// The cache's numbered files in the folder, a download in progress and a replaced file's copy
// among them.
int CacheFiles(const fs::path& folder) {
  std::error_code error;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    count += entry.is_regular_file() && name.find_first_not_of("0123456789") == std::string::npos;
  }
  return count;
}

// The folder's file names and the index's lines, for a failure's message.
std::string CacheListing(const fs::path& folder) {
  std::string text = folder.filename().string() + ":";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) text += " " + entry.path().filename().string();
  for (const CacheRecord& record : CacheIndex(folder)) text += "; " + record.number + " extra " + record.extra + " " + record.name;
  return text;
}

// The globe's layer stored whole in the weather-image cache: its index document (extra 0) and the
// frames' archive it names (extra 1) both listed and present, and no download under way.
bool LayerStored(const fs::path& folder) {
  bool index = false, archive = false;
  for (const CacheRecord& record : CacheIndex(folder)) {
    const bool present = fs::exists(folder / record.number);
    index = index || (record.extra == "0" && present);
    archive = archive || (record.extra == "1" && present);
  }
  return index && archive && !fs::exists(folder / "00000");
}

// The box of a text's ink (pixels far from the background) in a rectangle of the picture.
RECT InkBox(const Picture& picture, const RECT& r) {
  const COLORREF background = picture.At(r.left, r.top);
  RECT box{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = picture.At(x, y);
      if (std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
              std::abs(GetBValue(c) - GetBValue(background)) < 120)
        continue;
      box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
      box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  return box;
}

// The ink box of a text drawn here in Tahoma of that height and weight, black on white.
RECT InkOfText(const std::u16string& text, int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  std::char_traits<char16_t>::copy(lf.lfFaceName, u"Tahoma", 7);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 800;
  info.bmiHeader.biHeight = -100;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldFont = SelectObject(dc, font);
  RECT all{0, 0, 800, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_NOPREFIX);
  Picture picture;
  picture.width = 800, picture.height = 100;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 800; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      picture.rgb.push_back(GetRValue(c)), picture.rgb.push_back(GetGValue(c)), picture.rgb.push_back(GetBValue(c));
    }
  SelectObject(dc, oldFont), SelectObject(dc, oldBitmap);
  DeleteObject(font), DeleteObject(bitmap), DeleteDC(dc);
  return InkBox(picture, all);
}

class OptionsJourneys : public JourneySteps {};

// Options taking effect: the temperature unit chosen in the options program (opened
// from the City screen's menu) shows on the running program's page and details, and on the Today
// item, just as a program started afresh with the new settings shows them.
TEST_F(OptionsJourneys, AChangedUnitShowsOnThePageTheDetailsAndTheTodayItem) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  ASSERT_EQ(Setting(u"Units") & 0xF, 1u) << "the staged device shows Fahrenheit";
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  RECT today{};
  ASSERT_TRUE(GetWindowRect(item, &today));
  const Picture todayBefore = Look("units_today_fahrenheit");
  ASSERT_NE(StartProgram(), nullptr);
  // The page's header and rows, and the details of the first row.
  const RECT page{0, S(26), width_, height_};
  auto details = [&](const std::string& name) {
    Picture shot;
    if (Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))) && Call("idle 300 10000"))
      shot = Look(name);
    EXPECT_TRUE(SoftKey(1));  // Back
    EXPECT_TRUE(Call("idle 300 10000"));
    return shot;
  };
  const Picture pageBefore = Look("units_page_fahrenheit"), detailsBefore = details("units_details_fahrenheit");

  // The options program from the City screen's menu; on its Units page, Celsius (one above).
  ASSERT_TRUE(OpenOptionsFromCityScreen()) << "the options program did not show";
  const HWND temperature = Control(u"ComboBox", 0);
  ASSERT_NE(temperature, nullptr);
  ASSERT_TRUE(ChooseFromDropList(temperature, -1));
  Look("units_options");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitUntil([&] { return (Setting(u"Units") & 0xF) == 0; })) << "Celsius was not stored";
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
  ASSERT_TRUE(Call("idle 300 10000"));
  EXPECT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }, 10000))
      << "the weather program is not in front once the options are closed; in front: " << Narrow(TitleOf(Front()).c_str());
  // In the background the program went back to its page (its screens close when it is not in
  // front): the page is what the screen shows once the options are gone, with no input between.
  const Picture pageAfter = Look("units_page_celsius"), detailsAfter = details("units_details_celsius");

  // The home screen: the Today item in the new unit.
  ASSERT_TRUE(ShowHomeScreen());
  EXPECT_FALSE(SameIn(LookWhen("units_today_celsius", [&](const Picture& shot) { return !SameIn(shot, todayBefore, today); }),
                      todayBefore, today))
      << "the Today item did not change";

  // The same screens of a program started now.
  PostMessageW(ProgramWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ProgramWindow() == nullptr; }));
  ASSERT_NE(StartProgram(), nullptr);
  const Picture pageFresh = Look("units_page_celsius_fresh"), detailsFresh = details("units_details_celsius_fresh");

  EXPECT_FALSE(SameIn(pageAfter, pageBefore, page)) << "the page did not change";
  EXPECT_TRUE(SameIn(pageAfter, pageFresh, page)) << "the page differs from a fresh program's";
  EXPECT_FALSE(SameIn(detailsAfter, detailsBefore, page)) << "the details did not change";
  EXPECT_TRUE(SameIn(detailsAfter, detailsFresh, page)) << "the details differ from a fresh program's";
}

// Sync: "Update after city added" on the options program's Sync page reaches the
// running weather program. Turned off, a city added waits for the service's schedule: nothing is
// fetched for it. Turned on again, the next city's forecast is fetched at once and its page shows
// it; the first still has none.
TEST_F(OptionsJourneys, UpdateAfterCityAddedFollowsTheSyncPage) {
  ASSERT_TRUE(StartStaged());
  ASSERT_EQ(Setting(u"Update on add"), 1u);
  bool onCityScreen = false;
  // The Sync page's check box set to `on`, the sheet closed with Done, the program in front again.
  auto setUpdateOnAdd = [&](bool on) {
    if (!onCityScreen) {
      ASSERT_TRUE(OpenOptionsFromCityScreen());
    } else {
      ASSERT_TRUE(SoftKey(2) && Call("idle 300 10000") && Call(Tap(u"CitiesMenu", u"Item1001")));
      ASSERT_NE(sheet_ = WaitForOptionsSheet(), nullptr);
    }
    ASSERT_TRUE(TapTab(1));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      for (int i = 0; HWND b = Control(u"Button", i); ++i)
        if (Text(b) == u"Update after city added") box = b;
      return box != nullptr;
    }));
    // The box shows the stored setting, the opposite of `on`: one tap turns it.
    ASSERT_TRUE(TapAt(box));
    Look(on ? "sync_on" : "sync_off");
    ASSERT_TRUE(TapDone());
    ASSERT_TRUE(WaitUntil([&] { return Setting(u"Update on add") == (on ? 1u : 0u); })) << "the Sync page's choice was not stored";
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
    ASSERT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }));
    onCityScreen = false;  // the program went back to its page while the options showed
  };
  auto add = [&](const std::string& typed, DWORD city) {
    ASSERT_TRUE(OpenAddCityFromCityScreen());
    ASSERT_TRUE(AddByName(typed, city));
    ASSERT_TRUE(SheetClosed());
    ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == city; }));
    onCityScreen = true;
  };
  const DWORD tokyo = CityId(u"Tokyo", u"JP"), paris = CityId(u"Paris", u"FR");
  ASSERT_NE(tokyo, 0u);
  ASSERT_NE(paris, 0u);

  ASSERT_NO_FATAL_FAILURE(setUpdateOnAdd(false));
  ASSERT_NO_FATAL_FAILURE(add("tokyo", tokyo));
  ASSERT_NE(FavouriteRequest(tokyo), 0u) << "Tokyo is not followed through a source";
  ASSERT_NO_FATAL_FAILURE(setUpdateOnAdd(true));
  ASSERT_NO_FATAL_FAILURE(add("paris", paris));
  // Paris was asked for after Tokyo would have been: once its forecast is in, Tokyo's would be too.
  EXPECT_TRUE(WaitUntil([&] { return HasForecast(paris); })) << "the city added with the setting on was not fetched";
  EXPECT_FALSE(HasForecast(tokyo)) << "the city added with the setting off was fetched at once";
  // Back on the page (Berlin, the last of Paris, Tokyo, Berlin), the left arrow leads to Tokyo's
  // page and Paris's. The local server gives every city the same days: Paris's rows are Berlin's,
  // Tokyo's, with no forecast, are not.
  ASSERT_TRUE(SoftKey(1));
  const Picture berlinPage = Look("sync_page_berlin");
  ASSERT_TRUE(Call("key left"));
  const Picture tokyoPage = Look("sync_page_tokyo");
  ASSERT_TRUE(Call("key left"));
  const Picture parisPage = Look("sync_page_paris");
  const RECT rows{0, S(250), width_, S(500)};
  EXPECT_TRUE(SameIn(parisPage, berlinPage, rows)) << "the page of the city fetched at once shows no forecast";
  EXPECT_FALSE(SameIn(tokyoPage, berlinPage, rows)) << "the page of the city not fetched shows a forecast";
}

// The cache folder moved: the options program stores the new folder and tells the
// weather program (message 0x46A); the weather-image cache that the globe filled follows it as
// the current-weather cache does, its files moving to the new folder.
TEST_F(OptionsJourneys, AMovedCacheFolderIsFollowedByBothCaches) {
  ASSERT_TRUE(StartStaged());
  const fs::path program = device_.HostPath("\\Program Files\\Qor Weather");
  ASSERT_TRUE(WaitUntil([&] { return CacheFiles(program / "Cache/CurrentWeather") > 0; }))
      << "no observation was cached";
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));  // the globe, which fetches its weather layer
  ASSERT_TRUE(WaitUntil([&] { return CacheFiles(program / "Cache/SatelliteImages") > 0; }, 60000))
      << "the globe's layer was not cached";
  Glimpse("cache_moved_globe");

  WriteText(u"Cache Dir", u"\\Moved Cache\\");
  PostMessageW(ProgramWindow(), kSettingsSavedMessage, 1, 0);
  const fs::path moved = device_.HostPath("\\Moved Cache");
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(moved / "SatelliteImages") > 0; }))
      << "the weather-image cache stayed in the old folder";
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(moved / "CurrentWeather") > 0; }))
      << "the current-weather cache stayed in the old folder";
  Glimpse("cache_moved_globe_after_move");
  // Once the globe's downloads are over, no download file ("00000") is left in either folder.
  EXPECT_TRUE(WaitUntil([&] {
    return !fs::exists(program / "Cache/SatelliteImages/00000") && !fs::exists(moved / "SatelliteImages/00000");
  })) << "old " << CacheListing(program / "Cache/SatelliteImages") << " / new " << CacheListing(moved / "SatelliteImages");
}

// Cache cleared: Clear in the options program's Cache page (and Yes) empties the
// weather-image cache the globe filled; the running program, told of it, fetches the globe's layer
// again when the globe is opened next, instead of asking its index for files that are gone.
TEST_F(OptionsJourneys, AClearedCacheIsFilledAgainByTheGlobe) {
  ASSERT_TRUE(StartStaged());
  const fs::path images = device_.HostPath("\\Program Files\\Qor Weather\\Cache\\SatelliteImages");
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));  // the globe, which fetches its weather layer
  // The globe asks for the layer's index and, once it is in, for the archive of frames it names:
  // the cache is filled when both are stored and no download is under way.
  ASSERT_TRUE(WaitUntil([&] { return LayerStored(images); }, 60000))
      << "the globe's layer was not cached: " << CacheListing(images);
  ASSERT_TRUE(Call("key escape"));  // back to the page
  ASSERT_TRUE(Call("idle 300 10000"));

  ASSERT_TRUE(OpenOptionsFromCityScreen());
  ASSERT_TRUE(TapTab(2));
  HWND clear = nullptr;
  for (int i = 0; HWND b = Control(u"Button", i); ++i)
    if (Text(b) == u"Clear") clear = b;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(TapAt(clear));
  ASSERT_NE(WaitForTopWindow(u"QOR Weather"), nullptr);
  ASSERT_TRUE(Call("key return"));  // Yes
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
  // The options program deleted what it could; the weather program, told of the new settings,
  // lets go of the layer's archive it held open, and that file goes too.
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(images) == 0; })) << "the cleared cache keeps files: " << CacheListing(images);
  ASSERT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }));

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));
  EXPECT_TRUE(WaitUntil([&] { return LayerStored(images); }, 60000))
      << "the globe did not fetch its layer again: " << CacheListing(images);
  Glimpse("cache_cleared_globe_after_clear");
}

// The options programs in large-fonts mode and by keys: the options program's texts
// are drawn in Tahoma 14 scaled to the screen (28 pixels at 192 dpi, of normal weight), not grown
// once more; the service options' file browser goes up a folder with the Left key.
TEST_F(OptionsJourneys, TheCachePageInLargeFontsIsScaledOnceAndItsClearButtonStaysWhole) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  {
    std::ofstream language(device_.HostPath("\\Program Files\\Qor Weather\\Nimbra.txt"), std::ios::binary | std::ios::app);
    language << "\n_LARGE_SMALL_FONTS|1\n";
  }
  ASSERT_NE(StartProgram(), nullptr);
  ASSERT_TRUE(OpenOptionsFromCityScreen()) << "the options program did not show";
  ASSERT_TRUE(TapTab(2));
  const Picture cache = Look("large_fonts_cache_page_large_fonts");
  // The "Satellite Images:" label, as tall and as wide as the same text in Tahoma 28 drawn here.
  HWND label = nullptr;
  for (int i = 0; HWND s = Control(u"Static", i); ++i)
    if (Text(s) == u"Satellite Images:") label = s;
  ASSERT_NE(label, nullptr);
  RECT r{};
  GetWindowRect(label, &r);
  const RECT shown = InkBox(cache, r), expected = InkOfText(u"Satellite Images:", 28, FW_NORMAL),
             grown = InkOfText(u"Satellite Images:", 30, FW_NORMAL);
  ASSERT_NE(expected.bottom - expected.top, grown.bottom - grown.top) << "the two sizes can't be told apart";
  EXPECT_EQ(shown.bottom - shown.top, expected.bottom - expected.top)
      << "the label's text is " << shown.bottom - shown.top << " pixels tall; Tahoma 28 is "
      << expected.bottom - expected.top << ", Tahoma 30 " << grown.bottom - grown.top;
  EXPECT_EQ(shown.right - shown.left, expected.right - expected.left)
      << "the label's text is " << shown.right - shown.left << " pixels wide; Tahoma 28 is "
      << expected.right - expected.left << ", Tahoma 30 " << grown.right - grown.left;
  // Clear, and Yes in the question it asks.
  HWND clear = nullptr;
  for (int i = 0; HWND b = Control(u"Button", i); ++i)
    if (Text(b) == u"Clear") clear = b;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(TapAt(clear));
  ASSERT_NE(WaitForTopWindow(u"QOR Weather"), nullptr);
  Look("large_fonts_clear_question");
  ASSERT_TRUE(Call("key return"));
  ASSERT_TRUE(Call("idle 500 10000"));
  // The size text shows the emptied cache; the Clear button is drawn whole: nothing of the page's
  // white inside it (the size text, drawn again, reached under its left edge).
  RECT button{};
  GetWindowRect(clear, &button);
  const Picture cleared = Look("large_fonts_cleared");
  EXPECT_EQ(CountColour(cleared, button, RGB(255, 255, 255), 0), 0) << "a white strip on the Clear button";
  EXPECT_EQ(CountColour(cache, button, RGB(255, 255, 255), 0), 0) << "a white strip on the Clear button at first";
  ASSERT_TRUE(TapDone());
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
}

}  // namespace
}  // namespace qor::test
