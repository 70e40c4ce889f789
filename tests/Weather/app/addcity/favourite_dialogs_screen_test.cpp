// The weather program's screens open the Add City dialogs: the city menu's "Rename" the
// custom-city dialog on a favourite, a weather source that needs a code the city-code dialog,
// and the City screen's menu the Add City sheet (beside the options program). All are driven
// through the screen program; menu entries are tapped where the program's layouts put them.
#include "add_city_screen.h"
#include "wait_until.h"
#include "layout_entries.h"

#include "binding/weather_globals.h"
#include "citydb/cities_db_schema.h"
#include "cities/favorite_city.h"
#include "cities/favorites_list.h"
#include "device_session.h"
#include "registry/vo_registry.h"
#include "text/text_helpers.h"
#include "test_paths.h"

#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor::test {
namespace {

class FavouriteDialogsScreenTest : public AddCityScreen {
 protected:
  // Berlin followed; the program on its Weather page, then on its city list.
  bool OpenCityList() {
    if (!FollowCity(kBerlin, u"Berlin", u"DE")) return false;
    nimbra_ = StartNimbra("");
    if (!nimbra_ || !(window_ = WaitForWindow()) || !Call("idle 500 10000")) return false;
    return SoftKey(1) && Call("idle 300 10000");
  }
  // The city list with Berlin's menu, opened by holding Berlin's row.
  bool OpenBerlinsMenu() { return OpenCityList() && HoldCityRow(u"City0"); }
  // Holds a row of the city list until its menu opens.
  bool HoldCityRow(const char16_t* entry) {
    RECT row{};
    if (!LayoutEntryOnScreen(u"City", entry, width_, height_, dpi_, &row)) return false;
    const std::string centre = std::to_string((row.left + row.right) / 2) + " " + std::to_string((row.top + row.bottom) / 2);
    if (!Call("pen down " + centre)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return Call("pen up " + centre) && Call("idle 300 10000");
  }
  // The name a favourite is stored under.
  static std::u16string StoredName(DWORD id) {
    CVORegistry city(HKEY_CURRENT_USER, CString(u"Software\\Qor Software House\\QOR Weather\\Cities\\") + FormatUInt(id), FALSE,
                     FALSE, 0xF003F);
    return std::u16string(static_cast<LPCWSTR>(city.GetString(u"Name", u"")));
  }
  // Taps an entry of a menu layout.
  bool TapMenuEntry(const char16_t* menu, const char16_t* entry) {
    return Call(TapEntry(menu, entry, width_, height_, dpi_)) && Call("idle 300 10000");
  }
  // What the program stored of Berlin: name, label, default source and the code for `source`.
  struct Stored {
    CString name, label, code;
    DWORD defaultSource = 0;
  };
  static Stored StoredBerlin(DWORD source = 0) {
    Stored stored;
    if (GetWeatherGlobals().Load() != S_OK) return stored;  // a favourite is read with its sources
    {
      CFavoritesList list;
      list.Load();
      if (CFavoriteCity* city = list.FindById(kBerlin))
        stored = Stored{city->Name, city->Label, source ? city->GetCityCode(source) : CString(), city->ChosenSource};
    }
    GetWeatherGlobals().Unload();
    return stored;
  }
  void Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(nimbra_), 0);
  }

  static constexpr DWORD kBerlin = 2950159;
  HWND window_ = nullptr;
};

// "Rename" opens the custom-city dialog on the favourite's name; the typed name becomes the
// favourite's name (its label stays empty, as it equals the name), without the blanks typed
// around it.
TEST_F(FavouriteDialogsScreenTest, RenameFromTheCityMenu) {
  ASSERT_TRUE(PrepareDevice(480, 640, 192));
  ASSERT_TRUE(OpenBerlinsMenu());
  ASSERT_TRUE(TapMenuEntry(u"CityMenu", u"Item2070"));  // Rename
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND name = ChildOf(dialog, u"Edit", 0);
  EXPECT_EQ(Text(name), u"Berlin");
  EXPECT_FALSE(IsWindowEnabled(ChildOf(dialog, u"ComboBox", 1))) << "no states while renaming";
  ASSERT_TRUE(TapAt(name));
  ASSERT_TRUE(Call("key home"));
  ASSERT_TRUE(Type(" "));
  ASSERT_TRUE(Call("key end"));
  ASSERT_TRUE(Type(" mitte "));
  EXPECT_EQ(Text(name), u" Berlin mitte ");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  const Stored stored = StoredBerlin();
  EXPECT_EQ(std::u16string(stored.name), u"Berlin mitte");
  EXPECT_TRUE(stored.label.IsEmpty());
  Close();
}

// Rename confirmed after another program saved the favourites without the city before the one
// being renamed: the renamed city is the one whose menu was opened, and no other city changes.
TEST_F(FavouriteDialogsScreenTest, RenameAfterAnotherProgramDroppedAnEarlierCity) {
  ASSERT_TRUE(PrepareDevice(480, 640, 192));
  const DWORD oslo = CityId(u"Oslo", u"NO");
  ASSERT_NE(oslo, 0u);
  ASSERT_TRUE(FollowCity(oslo, u"Oslo", u"NO"));
  ASSERT_TRUE(OpenCityList());  // Oslo, then Berlin
  ASSERT_EQ(Favourites(), (std::vector<DWORD>{oslo, kBerlin}));
  ASSERT_TRUE(HoldCityRow(u"City1"));
  ASSERT_TRUE(TapMenuEntry(u"CityMenu", u"Item2070"));  // Rename
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND name = ChildOf(dialog, u"Edit", 0);
  ASSERT_EQ(Text(name), u"Berlin");
  // Another program stores the list without Oslo and says so; the weather program reads it again.
  {
    CVORegistry cities(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities", TRUE, TRUE, 0xF003F);
    const DWORD order[] = {kBerlin};
    ASSERT_TRUE(cities.SetBinary(u"Order", order, sizeof(order)));
  }
  PostMessageW(window_, 0x46A, 0, 0);
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(TapAt(name));
  ASSERT_TRUE(Call("key end"));
  ASSERT_TRUE(Type(" mitte"));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  EXPECT_EQ(std::u16string(StoredBerlin().name), u"Berlin mitte") << "the city whose menu was opened was not renamed";
  EXPECT_EQ(Favourites(), std::vector<DWORD>{kBerlin});
  EXPECT_EQ(StoredName(oslo), u"Oslo") << "another city was changed";
  Close();
}

// A template source builds no code by itself: tapped among the city's sources it asks for one in
// the city-code dialog. Cancel changes nothing; the typed code makes it the city's default.
TEST_F(FavouriteDialogsScreenTest, ASourceThatNeedsACodeAsksForItInTheCityCodeDialog) {
  ASSERT_TRUE(PrepareDevice(480, 640, 192));
  std::filesystem::copy_file(SourceRoot() / "tests/fixtures/template/forecast.tpl", device_.HostPath("\\Windows\\forecast.tpl"));
  const INT32 source = service_->AddSource(u"Local page", u"\\Windows\\forecast.tpl");
  ASSERT_GT(source, 0);
  ASSERT_TRUE(OpenBerlinsMenu());
  ASSERT_TRUE(TapMenuEntry(u"CityMenu", u"Item2080"));  // Weather sources
  // The second row, under the built-in source: cancelled, nothing changes.
  ASSERT_TRUE(Call("tap 200 240"));
  HWND dialog = WaitForTopWindow(u"Edit City Code");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(ChildOf(dialog, u"Edit")), u"");
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(WaitGone(u"Edit City Code"));
  // Tapped again once the sources screen is back, the typed code is confirmed by Done and the
  // source becomes the default.
  ASSERT_TRUE(Call("idle 200 10000"));
  ASSERT_TRUE(Call("tap 200 240"));
  dialog = WaitForTopWindow(u"Edit City Code");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("10115"));
  EXPECT_EQ(Text(ChildOf(dialog, u"Edit")), u"10115");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitGone(u"Edit City Code"));
  ASSERT_TRUE(SoftKey(1));  // the sources' Done stores them
  ASSERT_TRUE(Call("idle 300 10000"));
  const Stored stored = StoredBerlin(static_cast<DWORD>(source));
  EXPECT_EQ(stored.defaultSource, static_cast<DWORD>(source));
  EXPECT_EQ(std::u16string(stored.code), u"10115");
  Close();
}

// The city-code dialog at the eight screen shapes, opened from the second row of Berlin's sources
// as the layouts place it there, with a code typed: its field lies whole inside the dialog and
// above the input panel, reaches across the screen, and shows the typed code under the dialog's
// title. Each is pinned.
struct CodeShape {
  int width, height, dpi;
  const char* name;
  uint64_t pinned;
};

class CityCodeShapes : public FavouriteDialogsScreenTest, public ::testing::WithParamInterface<CodeShape> {};

TEST_P(CityCodeShapes, TheFieldShowsTheTypedCodeWholeAboveThePanel) {
  const CodeShape& shape = GetParam();
  ASSERT_TRUE(PrepareDevice(shape.width, shape.height, shape.dpi));
  std::filesystem::copy_file(SourceRoot() / "tests/fixtures/template/forecast.tpl", device_.HostPath("\\Windows\\forecast.tpl"));
  ASSERT_GT(service_->AddSource(u"Local page", u"\\Windows\\forecast.tpl"), 0);
  ASSERT_TRUE(OpenBerlinsMenu());
  ASSERT_TRUE(TapMenuEntry(u"CityMenu", u"Item2080"));  // Weather sources
  ASSERT_TRUE(Call(TapEntry(u"WeatherSources", u"Source1", width_, height_, dpi_)));
  const HWND dialog = WaitForTopWindow(u"Edit City Code");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("10115"));
  const HWND edit = ChildOf(dialog, u"Edit");
  EXPECT_EQ(Text(edit), u"10115");
  const Picture shot = ExpectShot(std::string("add_city_city_code_") + shape.name, shape.pinned);

  RECT client{}, field{}, work{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(edit, &field);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(field.left >= client.left && field.top >= client.top && field.right <= client.right && field.bottom <= client.bottom)
      << "the field is not whole in the dialog";
  EXPECT_LE(field.bottom, work.bottom) << "the field is under the input panel or the soft keys";
  EXPECT_GE(field.right, client.right - S(8)) << "the field stops short of the screen's right";
  // The typed code is painted in the field, and the dialog's title in the accent above it.
  EXPECT_GT(DarkPixels(shot, field.left + S(2), field.top + S(2), field.right - S(2), field.bottom - S(2)), S(10)) << "no code painted";
  int accent = 0;
  for (int y = client.top; y < field.top; ++y)
    for (int x = client.left; x < client.right; ++x) {
      const COLORREF c = shot.At(x, y);
      accent += std::abs(GetRValue(c) - 40) <= 24 && std::abs(GetGValue(c) - 86) <= 24 && std::abs(GetBValue(c) - 153) <= 24;
    }
  EXPECT_GT(accent, S(20)) << "no title over the field";
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(WaitGone(u"Edit City Code"));
  Close();
}

INSTANTIATE_TEST_SUITE_P(Shapes, CityCodeShapes,
                         ::testing::Values(CodeShape{240, 320, 96, "240x320", 3800006109306640770ull}, CodeShape{480, 640, 192, "480x640", 9246171935980618449ull},
                                           CodeShape{320, 240, 96, "320x240", 441146331496058392ull}, CodeShape{640, 480, 192, "640x480", 13046048053644382535ull},
                                           CodeShape{240, 240, 96, "240x240", 7204172838914916100ull}, CodeShape{480, 480, 192, "480x480", 803169428253643526ull},
                                           CodeShape{320, 320, 131, "320x320", 9246556587549434555ull}, CodeShape{480, 800, 192, "480x800", 3615695187753891537ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

// The City screen's right soft key opens its menu: "Options" starts the options program from the
// program folder, with no command line; "Add city" runs the Add City sheet, whose city joins the
// list.
TEST_F(FavouriteDialogsScreenTest, TheCityScreensMenuAddsACityAndStartsTheOptions) {
  ASSERT_TRUE(PrepareDevice(480, 640, 192));
  const auto folder = device_.HostPath("\\Program Files\\Qor Weather");
  const auto started = folder / "options_started";
  std::ofstream(folder / "Corvale.exe") << "#!/bin/sh\necho $# > \"" << started.string() << ".part\" && mv \""
                                        << started.string() << ".part\" \"" << started.string() << "\"\n";
  std::filesystem::permissions(folder / "Corvale.exe", std::filesystem::perms::owner_all);
  const DWORD oslo = CityId(u"Oslo", u"NO");
  ASSERT_NE(oslo, 0u);
  ASSERT_TRUE(OpenCityList());

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(TapMenuEntry(u"CitiesMenu", u"Item1001"));
  WaitUntil([&] { return std::filesystem::exists(started); });
  std::string arguments;
  std::ifstream(started) >> arguments;
  EXPECT_EQ(arguments, "0");

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(TapMenuEntry(u"CitiesMenu", u"Item2000"));
  sheet_ = WaitForTopWindow(u"Add City");
  ASSERT_NE(sheet_, nullptr);
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("oslo"));
  const int row = RowAmongNamesTyped(u"oslo", oslo);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(TapRow(list, row));
  ASSERT_TRUE(WaitGone(u"Add City"));
  ASSERT_EQ(GetWeatherGlobals().Load(), S_OK);  // a favourite is read with its sources
  EXPECT_EQ(Favourites(), (std::vector<DWORD>{oslo, kBerlin}));  // a new city comes first
  GetWeatherGlobals().Unload();
  Close();
}

}  // namespace
}  // namespace qor::test
