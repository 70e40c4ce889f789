// The weather program's screens open two of the Add City dialogs: the city menu's "Rename" the
// custom-city dialog on a favourite, and a weather source that needs a code the city-code
// dialog. Both are driven through the screen program.
#include "add_city_screen.h"

#include "binding/weather_globals.h"
#include "cities/favorite_city.h"
#include "cities/favorites_list.h"
#include "device_session.h"
#include "test_paths.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace qor::test {
namespace {

class FavouriteDialogsScreenTest : public AddCityScreen {
 protected:
  // Berlin followed; the program on its Weather page, then on its city list with Berlin's menu.
  bool OpenBerlinsMenu() {
    if (!FollowCity(kBerlin, u"Berlin", u"DE")) return false;
    nimbra_ = StartNimbra("");
    if (!nimbra_ || !(window_ = WaitForWindow()) || !Call("idle 500 10000")) return false;
    if (!Call("key softkey1") || !Call("idle 300 10000")) return false;  // the city list
    // Held, Berlin's row opens its menu.
    if (!Call("pen down 120 150")) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return Call("pen up 120 150") && Call("idle 300 10000");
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
// favourite's name (its label stays empty, as it equals the name).
TEST_F(FavouriteDialogsScreenTest, RenameFromTheCityMenu) {
  ASSERT_TRUE(PrepareDevice(480, 640, 192));
  ASSERT_TRUE(OpenBerlinsMenu());
  ASSERT_TRUE(Call("tap 130 418"));  // Rename
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND name = ChildOf(dialog, u"Edit", 0);
  EXPECT_EQ(Text(name), u"Berlin");
  EXPECT_FALSE(IsWindowEnabled(ChildOf(dialog, u"ComboBox", 1))) << "no states while renaming";
  ASSERT_TRUE(TapAt(name));
  ASSERT_TRUE(Call("key end"));
  ASSERT_TRUE(Type(" mitte"));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  const Stored stored = StoredBerlin();
  EXPECT_EQ(std::u16string(stored.name), u"Berlin mitte");
  EXPECT_TRUE(stored.label.IsEmpty());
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
  ASSERT_TRUE(Call("tap 196 470"));  // Weather sources
  ASSERT_TRUE(Call("idle 300 10000"));
  // The second row, under the built-in source: cancelled, nothing changes.
  ASSERT_TRUE(Call("tap 200 240"));
  HWND dialog = WaitForTopWindow(u"Edit City Code");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(ChildOf(dialog, u"Edit")), u"");
  ASSERT_TRUE(Call("key softkey1"));  // Cancel
  ASSERT_TRUE(WaitGone(u"Edit City Code"));
  // Tapped again, the typed code is confirmed by Done and the source becomes the default.
  ASSERT_TRUE(Call("tap 200 240"));
  dialog = WaitForTopWindow(u"Edit City Code");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("10115"));
  EXPECT_EQ(Text(ChildOf(dialog, u"Edit")), u"10115");
  ExpectShot("add_city_city_code_480x640", 2651569040149897075ull);
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitGone(u"Edit City Code"));
  ASSERT_TRUE(Call("key softkey1"));  // the sources' Done stores them
  ASSERT_TRUE(Call("idle 300 10000"));
  const Stored stored = StoredBerlin(static_cast<DWORD>(source));
  EXPECT_EQ(stored.defaultSource, static_cast<DWORD>(source));
  EXPECT_EQ(std::u16string(stored.code), u"10115");
  Close();
}

}  // namespace
}  // namespace qor::test
