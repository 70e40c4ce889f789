// Cities followed and let go: the Add City sheet opened from the City screen, cancelled and
// confirmed, a city found by name, by GPS and placed by hand, a US city, a city removed.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"
#include "citydb/cities_db_schema.h"
#include "gps_settings.h"
#include "test_paths.h"

#include <win/list_view.h>
#include <win/message_box.h>
#include <win/registry.h>
#include <win/screen_link.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {
namespace {

constexpr char16_t kCitiesKey[] = u"Software\\Qor Software House\\QOR Weather\\Cities";

class CityJourneys : public JourneySteps {
 protected:
  // The program's window is what the picture shows in its middle, not the home screen (the
  // Today screen's menu ground as the 16-bit screen shows it).
  void ExpectProgramShown(HWND program, const std::string& pictureName) {
    const Picture shot = Look(pictureName);
    RECT window{};
    ASSERT_TRUE(GetWindowRect(program, &window));
    EXPECT_NE(shot.At(width_ / 2, (window.top + window.bottom) / 2), RGB(33, 48, 82)) << "the Today screen's colour";
  }
};

// Cancelling: the Add City sheet cancelled from the City screen takes the input panel
// down with it; the program's screen is whole again with its soft keys.
TEST_F(CityJourneys, CancellingTheAddCitySheetLowersTheInputPanel) {
  ASSERT_TRUE(StartStaged());
  Look("add_city_cancel_page");
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  EXPECT_TRUE(screen_link::InputPanelUp()) << "the name page raises the panel";
  Look("add_city_cancel_sheet");
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(SheetClosed());
  EXPECT_FALSE(screen_link::InputPanelUp());
  const Picture cities = Look("add_city_cancel_cities_after_cancel");
  RECT window{};
  ASSERT_TRUE(GetWindowRect(ProgramWindow(), &window));
  EXPECT_EQ(window.bottom, height_) << "the program's window ends above where the panel was";
  // The City screen's soft-key bar is painted along the bottom again.
  EXPECT_FALSE(IsFlat(cities, RECT{0, height_ - S(60), width_, height_})) << "an empty block covers the bottom";
}

// Adding: a capitalised name typed with Shift on the desktop keyboard, an accented one
// through its text input, the nearest city to a fix from a GPS daemon fed a recorded track, and a
// custom city placed with the GPS button. After each the program's window reaches the foot of
// the screen again with its soft-key bar painted there, the input panel down.
TEST_F(CityJourneys, AddingByNameByGpsAndACustomCityLeavesTheScreenWhole) {
  if (!GpsdFeeder::Available()) GTEST_SKIP() << "gpsd is not installed";
  GpsdFeeder gpsd(SourceRoot() / "tests/fixtures/gps/berlin-walk.nmea", 250);
  ASSERT_TRUE(gpsd.WaitReady(10000));
  ASSERT_TRUE(StartStaged());
  const std::string address = gpsd.Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);  // the settings say nothing: the fix comes from the daemon
  auto screenIsWhole = [&](const std::string& name) {
    ASSERT_TRUE(SheetClosed()) << name;
    ASSERT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp(); })) << name;
    RECT window{};
    ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(ProgramWindow(), &window) && window.bottom == height_; }, 10000))
        << name << ": the program's window ends at " << window.bottom << ", above the foot of the screen";
    // The bar comes back once the panel has gone and the window has grown back to the foot.
    const RECT foot{0, height_ - S(26), width_, height_};
    const Picture after = LookWhen("add_city_after_" + name, [&](const Picture& shot) { return !IsFlat(shot, foot); });
    EXPECT_FALSE(IsFlat(after, foot)) << name << ": no soft-key bar at the foot";
  };
  // A city added, the program shows the City screen: its menu's "Add city" opens the sheet again.
  bool onCityScreen = false;
  auto openSheet = [&] {
    if (!onCityScreen) return onCityScreen = OpenAddCityFromCityScreen();
    if (!SoftKey(2) || !Call("idle 300 10000") || !Call(Tap(u"CitiesMenu", u"Item2000"))) return false;
    return (sheet_ = WaitForTopWindow(u"Add City")) != nullptr;
  };
  auto addsTyped = [&](const std::function<bool()>& type, const std::u16string& typed, DWORD city) {
    ASSERT_TRUE(openSheet());
    const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
    ASSERT_TRUE(edit && list && TapAt(edit));
    ASSERT_TRUE(type());
    ASSERT_TRUE(WaitUntil([&] { return Text(edit) == typed; })) << "the edit holds " << ::testing::PrintToString(Text(edit));
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, typed.c_str()};
    DWORD first = 0;
    const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
    const int row = PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, city, first, count);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(count); }));
    ASSERT_TRUE(TapRow(list, row));
  };

  const DWORD oslo = CityId(u"Oslo", u"NO");
  // Shift is held until the capital is in the edit, as a person holds it while the key goes in.
  addsTyped(
      [&] {
        return Call("keydown shift") && Call("key o") && WaitUntil([&] { return Text(Control(u"Edit")) == u"O"; }) &&
               Call("keyup shift") && Type("slo");
      },
      u"Oslo", oslo);
  screenIsWhole("by_name_capital");
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == oslo; }));

  const DWORD zurich = CityId(u"Z\u00FCrich", u"CH");
  addsTyped([&] { return Call("text Z\xC3\xBCrich") && Call("idle 200 10000"); }, u"Z\u00FCrich", zurich);
  screenIsWhole("by_name_accented");
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == zurich; }));

  // By GPS: the fix from the walk (52 31.2' N, 13 24.0' E, in Berlin's Mitte), the ten nearest
  // cities, the first one tapped: Mitte is followed, stored with its place within a few minutes
  // of arc of the fix.
  auto storedName = [&](DWORD city) {
    const std::string number = std::to_string(city);
    const std::u16string path = std::u16string(kCitiesKey) + u"\\" + std::u16string(number.begin(), number.end());
    HKEY key = nullptr;
    WCHAR text[64] = {};
    DWORD size = sizeof(text) - 2, type = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(key);
    }
    return std::u16string(text);
  };
  auto near = [](DWORD stored, int minutes) { return std::abs(static_cast<int>(stored) - minutes) <= 5; };
  ASSERT_TRUE(openSheet());
  ASSERT_TRUE(TapTab(3));
  const HWND nearest = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(Control(u"Button")));
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(nearest, LVM_GETITEMCOUNT, 0, 0) == 10; }));
  const size_t before = StoredFavourites().size();
  ASSERT_TRUE(TapRow(nearest, 0));
  screenIsWhole("by_gps");
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().size() == before + 1; }));
  const DWORD mitte = StoredFavourites().front();
  EXPECT_EQ(storedName(mitte), u"Mitte");
  EXPECT_PRED2(near, CityValue(mitte, u"Latitude"), 52 * 60 + 31) << "the followed city is not near the fix";
  EXPECT_PRED2(near, CityValue(mitte, u"Longitude"), 13 * 60 + 24) << "the followed city is not near the fix";

  // A custom city placed by the dialog's GPS button, its nearby city tapped, then itself.
  ASSERT_TRUE(openSheet());
  ASSERT_TRUE(SoftKeyBarInFront() && SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("walkers"));
  // Germany in the opened country list, by the Down key from the first country.
  int germany = -1;
  for (DWORD i = 0, n = database_.FastDbGetCount(CITYDB_COUNTRIES_BY_NAME); i < n && germany < 0; ++i)
    if (std::u16string(database_.GetRecordString(database_.FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, i), COUNTRY_NAME)) ==
        u"Germany")
      germany = static_cast<int>(i);
  ASSERT_GT(germany, 0);
  const HWND country = ChildOf(dialog, u"ComboBox", 0);
  ASSERT_TRUE(TapAt(country, -1, S(8)));
  ASSERT_TRUE(WaitUntil([] {
    const HWND dropped = FindWindowW(WC_LISTBOX, nullptr);
    return dropped && IsWindowVisible(dropped);
  }));
  std::string downs = "key";
  for (int i = 0; i < germany; ++i) downs += " down";
  ASSERT_TRUE(Call(downs) && Call("key return") && Call("idle 200 10000"));
  ASSERT_EQ(Text(country), u"Germany");
  const HWND latitude = ChildOf(dialog, u"Edit", 1);
  // The button may lie across the input panel's edge, out of sight: the dialog's bar brings it
  // up whole, one tap on its down arrow at a time.
  const HWND gps = ChildOf(dialog, u"Button");
  const auto clientOnScreen = [](HWND window) {
    RECT c{};
    GetClientRect(window, &c);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
  };
  for (int taps = 0; taps < 30; ++taps) {
    RECT button{};
    GetWindowRect(gps, &button);
    const RECT view = clientOnScreen(dialog);
    if (button.top >= view.top && button.bottom <= view.bottom) break;
    RECT window{};
    GetWindowRect(dialog, &window);
    const int x = window.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    ASSERT_TRUE(Call("tap " + std::to_string(x) + " " + std::to_string(view.bottom - S(4))) && Call("idle 100 10000"));
  }
  ASSERT_TRUE(TapAt(gps));
  ASSERT_TRUE(WaitUntil([&] { return Text(latitude) == u"52"; })) << "no fix in the dialog";
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  ASSERT_TRUE(TapRow(ChildOf(nearby, u"SysListView32"), 0));
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(TapRow(Control(u"SysListView32"), 0));  // the new custom city heads the list
  screenIsWhole("custom_city_by_gps");
  // Stored as the favourite in front: its name, the fix's place in minutes of arc (north and east
  // positive) and the nearby city it takes its forecasts from.
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().size() == before + 2; }));
  const DWORD custom = StoredFavourites().front();
  EXPECT_GE(custom, 1000000000u);
  EXPECT_EQ(storedName(custom), u"walkers");
  EXPECT_EQ(CityValue(custom, u"Latitude"), 52u * 60 + 31);
  EXPECT_EQ(CityValue(custom, u"Longitude"), 13u * 60 + 24);
  EXPECT_EQ(CityValue(custom, u"NeighbourID"), mitte) << "the nearest German city to the fix is not its neighbour";
}

// Ten favourites, as many as the City screen holds: the list runs past the screen, so a scroll
// cue stands at its right edge; dragged to its end, the last city stands whole above the soft-key
// bar, where a held pen reaches it; and the Down key brings the highlight onto it whole.
TEST_F(CityJourneys, TheLastOfTenFavouritesScrollsOutFromUnderTheCityScreensBar) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo", "NO:Oslo", "IT:Rome",
                         "ES:Madrid", "GB:London", "AT:Vienna", "SE:Stockholm", "PT:Lisbon"};
  ASSERT_TRUE(StartStaged(options));
  const std::vector<DWORD> cities = StoredFavourites();
  ASSERT_EQ(cities.size(), 10u);
  const std::u16string last = StoredName(cities.back());
  ASSERT_FALSE(last.empty());
  RECT bar{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"City", u"Bar", width_, height_, dpi_, &bar));
  const COLORREF night = RGB(0x14, 0x28, 0x48), accent = RGB(40, 86, 153);
  ASSERT_TRUE(SoftKey(1));  // the City screen
  // The cue: a light track down the right edge over the night sky, from the window's top to the bar.
  const RECT cue{width_ - S(3), S(26) + S(100), width_, bar.top}, beside{width_ - S(6), S(26) + S(100), width_ - S(3), bar.top};
  const Picture top = Look("city_screen_ten_cities");
  EXPECT_EQ(CountColour(top, cue, night, 6), 0) << "no scroll cue at the right edge";
  EXPECT_GT(CountColour(top, beside, night, 6), (beside.bottom - beside.top) * S(3) / 2) << "the sky is not night blue there";

  // The Down key through the list from none chosen, ten times: the highlight ends on the last
  // city, whole above the bar.
  ASSERT_TRUE(Call("key down down down down down down down down down down"));
  const Picture chosen = Look("city_screen_last_city_chosen");
  const RECT above{S(215), bar.top - S(30), S(225), bar.top};  // the row's right end, past its name
  EXPECT_GE(CountColour(chosen, above, accent, 6), (above.right - above.left) * (S(30) - S(4)))
      << "the highlighted row is not whole above the bar";

  // Dragged up to its end by the pen, held on the row just above the bar: the last city's menu.
  const std::string x = std::to_string(width_ / 2);
  ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(bar.top - S(10))));
  for (int at = bar.top - S(20); at >= S(40); at -= S(10)) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(at)));
  ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(40))));
  Look("city_screen_dragged_to_end");
  ASSERT_TRUE(HoldAt(width_ / 3, bar.top - S(15)));
  qor::ui::ScriptMessageBoxAnswers({IDNO});
  const size_t boxes = qor::ui::MessageBoxLog().size();
  ASSERT_TRUE(Call(Tap(u"CityMenu", u"Item2010")));  // Remove, and No
  std::string asked;
  EXPECT_TRUE(WaitUntil([&] {
    const auto log = qor::ui::MessageBoxLog();
    for (size_t i = boxes; i < log.size(); ++i) asked = log[i];
    return !asked.empty();
  })) << "no question";
  const std::string lastName(last.begin(), last.end());
  EXPECT_NE(asked.find("remove city \"" + lastName + "\""), std::string::npos) << "the held row asked: " << asked;
  EXPECT_EQ(StoredFavourites().size(), 10u);
}

// The task bar's title and clock are no buttons: a tap on them leaves the program in front, not
// the home screen. Nor does a tap where the Add City sheet's "ok" was, once a row's tap has added
// the city and the sheet has gone.
TEST_F(CityJourneys, ATapOnTheTaskBarsTitleOrClockLeavesTheProgramInFront) {
  ASSERT_TRUE(StartStaged());
  const HWND program = ProgramWindow();
  ASSERT_NE(program, nullptr);
  const int bar = S(26), middle = bar / 2;
  const auto stillInFront = [&](const std::string& what) {
    ASSERT_TRUE(Call("idle 300 10000"));
    EXPECT_EQ(Front(), program) << "after a tap on " << what << ", in front: " << Narrow(TitleOf(Front()).c_str());
  };
  ASSERT_TRUE(Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(middle)));  // the title
  stillInFront("the title");
  ASSERT_TRUE(Call("tap " + std::to_string(width_ - S(12)) + " " + std::to_string(middle)));  // the clock
  stillInFront("the clock");

  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(AddByName("tokyo", CityId(u"Tokyo", u"JP")));
  ASSERT_TRUE(SheetClosed());
  ASSERT_TRUE(Call("tap " + std::to_string(width_ - bar) + " " + std::to_string(middle)));  // where "ok" was
  stillInFront("the place of the sheet's ok");
  ExpectProgramShown(program, "task_bar_taps_program_in_front");
}

// The weather program ends (killed) while its Add City sheet has the input panel up: the panel
// goes down with it, and the home screen shows whole, with no keyboard over its foot.
TEST_F(CityJourneys, TheInputPanelGoesDownWhenTheProgramThatRaisedItIsGone) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(WaitUntil([] { return screen_link::InputPanelUp(); })) << "the name page raises the panel";
  Look("panel_up_in_add_city");
  ASSERT_GT(nimbra_, 0);
  ASSERT_EQ(kill(nimbra_, SIGKILL), 0);
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(nimbra_, &status, WNOHANG) == nimbra_; }));
  nimbra_ = 0;
  EXPECT_TRUE(WaitUntil([&] {
    Call("idle 200 10000");
    return !screen_link::InputPanelUp();
  })) << "the panel stayed up";
  // The keyboard's face (light grey) is not at the screen's foot.
  const Picture home = Look("panel_down_after_program_killed");
  EXPECT_LT(CountColour(home, RECT{0, height_ - S(10), S(10), height_}, RGB(198, 195, 198), 4), S(10) * S(10) / 2)
      << "the keyboard is still drawn";
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  RECT today{};
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(GetParent(item), &today) && today.bottom == height_; }))
      << "the home screen ends at " << today.bottom << ", above the foot of the screen";
}

// Add City's airport page finds an airport by its ICAO code as well as by its IATA code: each
// of these lists one airport, and a tap on it follows its city.
TEST_F(CityJourneys, AnAirportIsFoundByItsIcaoCode) {
  ASSERT_TRUE(StartStaged());
  bool onCityScreen = false;
  for (const char* code : {"kjfk", "lszh", "lfpg"}) {
    SCOPED_TRACE(code);
    if (!onCityScreen) {
      ASSERT_TRUE(OpenAddCityFromCityScreen());
      onCityScreen = true;
    } else {
      ASSERT_TRUE(SoftKey(2) && Call("idle 300 10000") && Call(Tap(u"CitiesMenu", u"Item2000")));
      ASSERT_NE(sheet_ = WaitForTopWindow(u"Add City"), nullptr);
    }
    ASSERT_TRUE(TapTab(2));
    const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
    ASSERT_TRUE(edit && list && TapAt(edit) && Type(code));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, 10000))
        << "rows: " << SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    Look(std::string("airport_") + code);
    const size_t before = StoredFavourites().size();
    ASSERT_TRUE(TapRow(list, 0));
    ASSERT_TRUE(SheetClosed());
    EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().size() == before + 1; })) << "no city followed";
  }
}

// The custom city's country list, 250 countries long, follows every letter typed within a
// moment: "swi" lands on Switzerland in the opened list, "ger" on Germany and "united s" on the
// United States in the closed one.
TEST_F(CityJourneys, TypingInACountryListFollowsEveryLetter) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND country = ChildOf(dialog, u"ComboBox", 0);
  ASSERT_NE(country, nullptr);
  ASSERT_TRUE(TapAt(country, -1, S(8)));
  ASSERT_TRUE(WaitUntil([] {
    const HWND dropped = FindWindowW(WC_LISTBOX, nullptr);
    return dropped && IsWindowVisible(dropped);
  }));
  ASSERT_TRUE(Call("text swi") && Call("idle 300 10000"));
  Look("country_list_typed_swi");
  ASSERT_TRUE(Call("key return") && Call("idle 200 10000"));
  EXPECT_EQ(Text(country), u"Switzerland");
  // Closed, the list takes the letters as well (a pause first: a new word).
  ASSERT_TRUE(WaitUntil([] { return FindWindowW(WC_LISTBOX, nullptr) == nullptr || !IsWindowVisible(FindWindowW(WC_LISTBOX, nullptr)); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // more than the moment that joins letters
  ASSERT_TRUE(Call("text ger") && Call("idle 300 10000"));
  EXPECT_EQ(Text(country), u"Germany");
  Look("country_list_typed_ger");
  // A space goes on with the name: "united s" is the United States, not the first "United".
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_TRUE(Call("text united s") && Call("idle 300 10000"));
  EXPECT_EQ(Text(country), u"United States");
  Look("country_list_typed_united_s");
}

// GPS started after an attempt failed: the GPS page's next attempt finds it, with the sheet left
// open (the position source is looked for again, not chosen once when the sheet opened it).
TEST_F(CityJourneys, AGpsStartedAfterAFailedAttemptIsFoundByTheNextOne) {
  if (!GpsdFeeder::Available()) GTEST_SKIP() << "gpsd is not installed";
  ASSERT_TRUE(StartStaged());
  SetGpsSetting(u"Gpsd", u"127.0.0.1:1");  // nothing answers there
  SetGpsSetting(u"Fix", 0u);
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(TapTab(3));
  const HWND nearest = Control(u"SysListView32");
  ASSERT_NE(nearest, nullptr);
  ASSERT_TRUE(TapAt(Control(u"Button")));
  ASSERT_TRUE(Call("idle 500 10000"));
  ASSERT_EQ(SendMessageW(nearest, LVM_GETITEMCOUNT, 0, 0), 0) << "a fix without a GPS";
  Look("gps_no_daemon_yet");

  GpsdFeeder gpsd(SourceRoot() / "tests/fixtures/gps/berlin-walk.nmea", 250);
  ASSERT_TRUE(gpsd.WaitReady(10000));
  const std::string address = gpsd.Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  ASSERT_TRUE(TapAt(Control(u"Button")));  // the next attempt
  EXPECT_TRUE(WaitUntil([&] { return SendMessageW(nearest, LVM_GETITEMCOUNT, 0, 0) == 10; }))
      << "the daemon started after the failed attempt was not found";
  Look("gps_found_on_next_attempt");
}

// The GPS daemon stopped and started again while the Add City sheet stays open: the next press of
// the GPS page's button gets the new daemon's fix, without the sheet being opened again (the
// device does not hold on to the dead connection).
TEST_F(CityJourneys, AGpsDaemonStartedAgainUnderAnOpenSheetGivesTheNextFix) {
  auto gpsd = std::make_unique<FakeGpsd>();
  ASSERT_TRUE(gpsd->Listening());
  const int port = gpsd->Port();
  gpsd->Send(FakeGpsd::Tpv("52.52", "13.40"));
  ASSERT_TRUE(StartStaged());
  const std::string address = gpsd->Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(TapTab(3));
  const HWND nearest = Control(u"SysListView32"), latitude = Control(u"Edit", 0);
  ASSERT_TRUE(nearest && latitude);
  ASSERT_TRUE(TapAt(Control(u"Button")));
  ASSERT_TRUE(WaitUntil([&] { return Text(latitude) == u"52" && SendMessageW(nearest, LVM_GETITEMCOUNT, 0, 0) == 10; }));

  gpsd.reset();  // the daemon stops; the sheet stays open
  // It starts again on its port once the port is free (the program's end of the old connection
  // may hold it a moment).
  ASSERT_TRUE(WaitUntil([&] {
    gpsd = std::make_unique<FakeGpsd>(port);
    return gpsd->Listening();
  }));
  gpsd->Send(FakeGpsd::Tpv("46.52", "6.63"));
  ASSERT_TRUE(TapAt(Control(u"Button")));
  EXPECT_TRUE(WaitUntil([&] { return Text(latitude) == u"46"; }))
      << "no fix from the daemon started again; the latitude reads " << ::testing::PrintToString(Text(latitude));
  Look("gps_fix_after_daemon_restart");
}

// A US city on the device as `make run` starts it: its source, the national weather service's
// plug-in, is answered by the local forecast server with the same made-up days as every other
// city, so its forecast is stored and its page shows it.
TEST_F(CityJourneys, AUsCityGetsItsForecastFromTheLocalServer) {
  ASSERT_TRUE(StartStaged());
  const DWORD denver = CityId(u"Denver", u"US");
  ASSERT_NE(denver, 0u);
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(AddByName("denver", denver));
  ASSERT_TRUE(SheetClosed());
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == denver; }));
  ASSERT_EQ(SourceName(CityValue(denver, u"ChosenSource")), u"US National Weather Service");
  ASSERT_TRUE(WaitUntil([&] { return HasForecast(denver); })) << "Denver's request was not answered";
  // The page, and the city before the one it shows: Denver, the first. Its day rows are as many
  // as Berlin's (the local server gives every city the same days, each shown from its city's own
  // date, so from 23:00 to 07:00 UTC Berlin's start a day later); with no forecast there are none.
  // The rows' white names and temperatures are counted: alike within a third, never none.
  ASSERT_TRUE(SoftKey(1));
  ASSERT_TRUE(Call("key left"));
  const Picture denverPage = Look("us_city_forecast");
  ASSERT_TRUE(Call("key right"));
  const Picture berlinPage = Look("us_city_berlin_beside");
  const RECT rows{0, S(250), width_, S(500)};
  const int denverText = CountColour(denverPage, rows, RGB(255, 255, 255), 40);
  const int berlinText = CountColour(berlinPage, rows, RGB(255, 255, 255), 40);
  EXPECT_GT(berlinText, S(200)) << "Berlin's page shows no forecast to compare with";
  EXPECT_GT(denverText * 3, berlinText * 2) << "Denver's page shows no forecast";
  EXPECT_LT(denverText * 3, berlinText * 4) << "Denver's page shows more than Berlin's";
}

// The custom city's opened country list, 250 countries long, shows a scroll bar at its right
// edge, and a drag on it scrolls the countries with the pen instead of choosing one: the list
// stays open with the country chosen before; a tap then chooses.
TEST_F(CityJourneys, ACountryListIsDraggedAndShowsWhereItStands) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND country = ChildOf(dialog, u"ComboBox", 0);
  ASSERT_NE(country, nullptr);
  const std::u16string before = Text(country);
  ASSERT_TRUE(TapAt(country, -1, S(8)));
  HWND dropped = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dropped = FindWindowW(WC_LISTBOX, nullptr)) != nullptr && IsWindowVisible(dropped); }));
  ASSERT_TRUE(Call("idle 300 10000"));
  RECT list{};
  ASSERT_TRUE(GetWindowRect(dropped, &list));
  // The bar: its light track and the thumb in the button face's colour, as the scroll bars of
  // the controls are drawn, inside the list's right edge.
  const Picture opened = Look("country_list_opened");
  const RECT edge{list.right - S(8), list.top + S(14), list.right - S(4), list.bottom - S(14)};
  EXPECT_GT(CountColour(opened, edge, GetSysColor(COLOR_BTNFACE), 24), 0) << "no scroll bar's thumb";
  EXPECT_GT(CountColour(opened, edge, GetSysColor(COLOR_SCROLLBAR), 12), 0) << "no scroll bar's track";

  // Up by three rows' height and more, a step at a time.
  const int x = (list.left + list.right) / 2, from = list.bottom - S(10), to = list.top + S(10);
  ASSERT_TRUE(Call("pen down " + std::to_string(x) + " " + std::to_string(from)));
  for (int y = from - S(4); y > to; y -= S(4)) ASSERT_TRUE(Call("pen move " + std::to_string(x) + " " + std::to_string(y)));
  ASSERT_TRUE(Call("pen up " + std::to_string(x) + " " + std::to_string(to)));
  ASSERT_TRUE(Call("idle 300 10000"));
  const Picture dragged = Look("country_list_dragged");
  ASSERT_TRUE(IsWindow(dropped) && IsWindowVisible(dropped)) << "the drag closed the list";
  const RECT rows{list.left + S(2), list.top + S(2), list.right - S(16), list.bottom - S(2)};
  EXPECT_FALSE(SameIn(dragged, opened, rows)) << "the drag did not scroll the list";
  EXPECT_FALSE(SameIn(dragged, opened, edge)) << "the scroll bar did not follow";
  EXPECT_EQ(Text(country), before) << "the drag chose a country";
  // A tap on a row chooses it and closes the list.
  ASSERT_TRUE(Call("tap " + std::to_string(x) + " " + std::to_string(list.top + S(10))));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dropped) || !IsWindowVisible(dropped); })) << "a tap chose nothing";
  EXPECT_TRUE(WaitUntil([&] { return Text(country) != before; })) << "the tapped country is not in the field";
}

// Choose Nearby City, opened by a custom city placed by hand: its list fits the screen, and its
// names are not cut where the list has room for them.
TEST_F(CityJourneys, ChooseNearbyCitysListFitsTheScreen) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("walkers"));
  const HWND country = ChildOf(dialog, u"ComboBox", 0);
  ASSERT_TRUE(TapAt(country, -1, S(8)));
  ASSERT_TRUE(WaitUntil([] {
    const HWND dropped = FindWindowW(WC_LISTBOX, nullptr);
    return dropped && IsWindowVisible(dropped);
  }));
  ASSERT_TRUE(Call("text germany") && Call("key return") && Call("idle 200 10000"));
  ASSERT_EQ(Text(country), u"Germany");
  ASSERT_TRUE(TapAt(ChildOf(dialog, u"Edit", 1)) && Type("52"));
  ASSERT_TRUE(TapAt(ChildOf(dialog, u"Edit", 3)) && Type("13"));
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  Look("choose_nearby_city");
  const HWND list = ChildOf(nearby, u"SysListView32");
  RECT r{};
  ASSERT_TRUE(GetWindowRect(list, &r));
  EXPECT_LE(r.right, width_) << "the list runs past the screen's right edge";
  // The names' column takes the list's width, less at most a scroll bar's.
  const LRESULT column = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
  EXPECT_GE(column, (r.right - r.left) - S(20)) << "the names' column is narrower than the list";
  EXPECT_LE(column, r.right - r.left);
}

// Add City confirmed with the task bar's "ok" (as with the Action key): once the sheet is gone the
// weather program is in front, over the desktop, and keeps the keys.
TEST_F(CityJourneys, AddCityConfirmedWithTheTaskBarsOkLeavesTheProgramInFront) {
  ASSERT_TRUE(StartStaged());
  const HWND program = ProgramWindow();
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  const DWORD tokyo = CityId(u"Tokyo", u"JP");
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(edit && list && TapAt(edit) && Type("tokyo"));
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0) >= 0 || SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0; }));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(SheetClosed());
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == tokyo; }));
  ASSERT_TRUE(Call("idle 500 10000"));
  EXPECT_EQ(Front(), program) << "in front: " << Narrow(TitleOf(Front()).c_str());
  EXPECT_TRUE(IsWindowVisible(program));
  ExpectProgramShown(program, "addcity_ok_program_in_front");
}

// A US city on a freshly installed device. The installation registers the provider
// plug-ins the device ships, so Denver is followed through the national weather service's source.
TEST_F(CityJourneys, AUsCityIsFollowedThroughTheNationalWeatherServiceOnAFreshDevice) {
  ASSERT_TRUE(StartStaged());
  const DWORD denver = CityId(u"Denver", u"US");
  ASSERT_NE(denver, 0u);
  const size_t boxes = qor::ui::MessageBoxLog().size();
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(AddByName("denver", denver));
  ASSERT_TRUE(SheetClosed());
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == denver; }))
      << "Denver is not followed; boxes: " << ::testing::PrintToString(qor::ui::MessageBoxLog());
  EXPECT_FALSE(Logged(boxes, "not added"));
  // Its source is the national weather service's plug-in, with a request of the service.
  const DWORD source = CityValue(denver, u"ChosenSource");
  EXPECT_EQ(SourceName(source), u"US National Weather Service");
  EXPECT_TRUE(HasRequest(FavouriteRequest(denver)));
  Look("us_city_denver");
}

// A city removed on the City screen takes its requests with it, so the service stops
// fetching a city nobody follows.
TEST_F(CityJourneys, RemovingACityOnTheCityScreenEndsItsRequests) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const DWORD paris = CityId(u"Paris", u"FR");
  const std::vector<DWORD> cities = StoredFavourites();
  ASSERT_EQ(cities.size(), 3u);
  const auto at = std::find(cities.begin(), cities.end(), paris);
  ASSERT_NE(at, cities.end());
  const DWORD request = FavouriteRequest(paris);
  ASSERT_TRUE(HasRequest(request));

  ASSERT_TRUE(SoftKey(1));  // the City screen
  const std::string row = "City" + std::to_string(at - cities.begin());
  ASSERT_TRUE(Hold(u"City", std::u16string(row.begin(), row.end()).c_str()));
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  const size_t boxes = qor::ui::MessageBoxLog().size();
  ASSERT_TRUE(Call(Tap(u"CityMenu", u"Item2010")));  // Remove
  ASSERT_TRUE(WaitUntil([&] {
    const auto now = StoredFavourites();
    return std::find(now.begin(), now.end(), paris) == now.end();
  }));
  EXPECT_TRUE(Logged(boxes, "remove city \"Paris\""));
  EXPECT_TRUE(WaitUntil([&] { return !HasRequest(request); }))
      << "the service still keeps Paris' request " << request;
  EXPECT_EQ(StoredFavourites().size(), 2u);
  for (DWORD city : StoredFavourites()) EXPECT_TRUE(HasRequest(FavouriteRequest(city)));
  Look("remove_city_two_cities_left");
}

}  // namespace
}  // namespace qor::test
