// The user's own cities on the Add City sheet's first page, driven through the screen program:
// the "Custom" soft key opens the custom-city dialog, whose name, drop lists and position are
// entered by the pen and keys before a nearby city is picked; holding a custom city's row offers
// to edit or delete it.
#include "device_shapes.h"
#include "add_city_screen.h"
#include "picture_probes.h"
#include "wait_until.h"

#include "addcity/custom_city_form.h"
#include "cities/custom_cities.h"
#include "cities/favorite_city.h"
#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"

#include <win/controls.h>
#include <win/list_view.h>
#include <win/message_box.h>
#include <win/screen_link.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qor::test {
namespace {

class CustomCityScreenTest : public AddCityScreen {
 protected:
  // The custom cities the program stored.
  static std::vector<CQorCity> CustomCities() {
    CCustomCitiesList list;
    list.Load();
    std::vector<CQorCity> cities;
    for (int i = 0; i < list.GetCount(); ++i) cities.push_back(*list.GetAt(i));
    return cities;
  }
  // The zone of the database whose entry in the dialog's list reads so; 0 when none.
  DWORD ZoneOfEntry(const std::u16string& entry) const {
    for (DWORD i = 0, n = database_.FastDbGetCount(CITYDB_TABLE_TIME_ZONES); i < n; ++i) {
      const BYTE* zone = database_.FastDbGetRecord(CITYDB_TABLE_TIME_ZONES, i);
      TIME_ZONE_INFORMATION info{};
      if (!database_.FastDbGetTimeZone(FdbRecordDword(zone, TIMEZONE_ID), &info)) continue;
      if (entry == static_cast<LPCWSTR>(FormatTimezoneEntry(info.Bias, database_.GetRecordString(zone, TIMEZONE_NAME))))
        return FdbRecordDword(zone, TIMEZONE_ID);
    }
    return 0;
  }
  // The dialog's control of that class, counted from the top left.
  static HWND In(HWND dialog, const char16_t* className, int nth) { return ChildOf(dialog, className, nth); }
  // Taps the dialog's scroll bar down, one arrow at a time, until the control shows whole above the
  // input panel (it may lie across the panel's edge, out of sight).
  bool ScrollIntoSight(HWND dialog, HWND control) {
    for (int taps = 0; taps < 30; ++taps) {
      RECT shown{}, view{}, window{};
      GetWindowRect(control, &shown);
      GetClientRect(dialog, &view);
      MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&view), 2);
      if (shown.top >= view.top && shown.bottom <= view.bottom) return true;
      GetWindowRect(dialog, &window);
      const int x = window.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
      if (!Call("tap " + std::to_string(x) + " " + std::to_string(view.bottom - S(4))) || !Call("idle 100 10000")) return false;
    }
    return false;
  }
  // The sheet at a screen shape, then its Custom soft key: the Custom City dialog, null when any
  // step fails.
  HWND OpenCustomCity(int width, int height, int dpi) {
    if (!StartSheet(width, height, dpi) || !SoftKeyBarInFront() || !SoftKey(2)) return nullptr;
    return WaitForTopWindow(u"Edit Custom City");
  }
};

// A new city described in the dialog: its name typed, a country and a time zone chosen in the
// opened drop lists, its position typed, then a nearby city tapped; it heads the page's list and
// a tap on it adds it.
TEST_F(CustomCityScreenTest, ACustomCityWithItsTimeZoneEnteredInTheDialog) {
  const HWND dialog = OpenCustomCity(480, 640, 192);
  ASSERT_NE(dialog, nullptr);
  const HWND name = In(dialog, u"Edit", 0), country = In(dialog, u"ComboBox", 0), zone = In(dialog, u"ComboBox", 2);
  ASSERT_TRUE(Type("testville"));  // the name edit has the focus
  EXPECT_EQ(Text(name), u"testville");
  CCustomCityForm form(&database_);
  form.FillCountries(0);
  ASSERT_GT(form.GetCountryEntries().size(), 2u);
  EXPECT_EQ(Text(country), static_cast<LPCWSTR>(form.GetCountryEntries()[0]));
  ASSERT_TRUE(ChooseFromDropList(country, 2));
  EXPECT_EQ(Text(country), static_cast<LPCWSTR>(form.GetCountryEntries()[2]));
  // The country's own zone is shown; the user takes the one above it in the opened list.
  const std::u16string countryZone = Text(zone);
  ASSERT_TRUE(ChooseFromDropList(zone, -1));
  const std::u16string chosenZone = Text(zone);
  EXPECT_NE(chosenZone, countryZone);
  const DWORD zoneId = ZoneOfEntry(chosenZone);
  EXPECT_NE(zoneId, 0u) << "no zone reads " << ::testing::PrintToString(chosenZone);
  // 34 degrees 30 minutes north, 69 degrees 10 minutes east.
  for (const auto& [nth, digits] : {std::pair{1, "34"}, {2, "30"}, {3, "69"}, {4, "10"}}) {
    ASSERT_TRUE(TapAt(In(dialog, u"Edit", nth)));
    ASSERT_TRUE(Call("key end backspace"));  // the 0 shown
    ASSERT_TRUE(Type(digits));
    EXPECT_EQ(Text(In(dialog, u"Edit", nth)), std::u16string(digits, digits + 2));
  }
  Shot("add_city_custom_city_480x640");
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  const HWND candidates = ChildOf(nearby, u"SysListView32");
  ASSERT_GT(SendMessageW(candidates, LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(TapRow(candidates, 0));
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));

  const std::vector<CQorCity> stored = CustomCities();
  ASSERT_EQ(stored.size(), 1u);
  const CQorCity& city = stored[0];
  EXPECT_EQ(city.Name, CString(u"testville"));
  EXPECT_GE(city.id, 1000000000u);
  EXPECT_EQ(city.TimezoneID, zoneId);
  EXPECT_EQ(city.Latitude, 34 * 60 + 30);
  EXPECT_EQ(city.Longitude, 69 * 60 + 10);
  EXPECT_NE(city.NeighbourID, 0u);
  DWORD neighbour = city.NeighbourID;
  const BYTE* near = database_.FastDbFind(CITYDB_TABLE_CITIES, &neighbour, nullptr);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(FdbRecordDword(near, CITY_COUNTRY), city.CountryID);

  // The new city heads the list; a tap adds it.
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(TapRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{city.id});
}

// A place not in the database, typed on By Name and then placed by GPS: "Custom" starts the dialog
// with the typed name, and the fix (Ouchy, on the lake at Lausanne) puts the city in the country,
// state and zone it lies in, whatever the dialog showed before; the nearby cities offered are
// then Swiss towns, and the one chosen becomes its neighbour.
TEST_F(CustomCityScreenTest, AGpsFixPutsTheCityInTheCountryAndZoneItLiesIn) {
  beforeStart_ = [] { ASSERT_TRUE(SetGpsFix(u"46.5075", u"6.6250")); };
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD lausanne = CityId(u"Lausanne", u"CH");
  ASSERT_NE(lausanne, 0u);
  DWORD id = lausanne;
  const BYTE* record = database_.FastDbFind(CITYDB_TABLE_CITIES, &id, nullptr);
  ASSERT_NE(record, nullptr);
  const DWORD swiss = FdbRecordDword(record, CITY_COUNTRY), swissZone = FdbRecordDword(record, CITY_TIMEZONE);
  ASSERT_TRUE(TapAt(Control(u"Edit")));
  ASSERT_TRUE(Type("ouchy"));
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(In(dialog, u"Edit", 0)), u"ouchy") << "the name typed By Name was not carried over";
  const HWND country = In(dialog, u"ComboBox", 0), zone = In(dialog, u"ComboBox", 2);
  CCustomCityForm form(&database_);
  form.FillTimezones();
  const int swissAt = form.FillCountries(swiss);
  ASSERT_NE(Text(country), static_cast<LPCWSTR>(form.GetCountryEntries()[swissAt])) << "the dialog opened on Switzerland";

  const HWND gps = In(dialog, u"Button", 0);
  ASSERT_TRUE(ScrollIntoSight(dialog, gps));
  ASSERT_TRUE(TapAt(gps));  // Get location by GPS
  ASSERT_TRUE(WaitUntil([&] { return Text(In(dialog, u"Edit", 1)) == u"46" && Text(In(dialog, u"Edit", 3)) == u"6"; }))
      << "no fix shown";
  EXPECT_TRUE(WaitUntil([&] { return Text(country) == static_cast<LPCWSTR>(form.GetCountryEntries()[swissAt]); }))
      << "the country stays " << ::testing::PrintToString(Text(country));
  const std::u16string swissZoneEntry(static_cast<LPCWSTR>(form.GetTimezoneEntries()[form.TimezonePosition(swissZone)]));
  EXPECT_TRUE(WaitUntil([&] { return Text(zone) == swissZoneEntry; }))
      << "the zone stays " << ::testing::PrintToString(Text(zone));
  Shot("add_city_custom_city_placed_by_gps_480x640");
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  Shot("add_city_custom_city_nearby_swiss_480x640");
  const HWND candidates = ChildOf(nearby, u"SysListView32");
  ASSERT_GT(SendMessageW(candidates, LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(TapRow(candidates, 0));
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  const std::vector<CQorCity> stored = CustomCities();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, CString(u"ouchy"));
  EXPECT_EQ(stored[0].CountryID, swiss);
  EXPECT_EQ(stored[0].TimezoneID, swissZone);
  DWORD neighbour = stored[0].NeighbourID;
  const BYTE* near = database_.FastDbFind(CITYDB_TABLE_CITIES, &neighbour, nullptr);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(FdbRecordDword(near, CITY_COUNTRY), swiss) << "the nearest offered is not a Swiss town";
}

// A custom city that is a favourite, held on the page's list: "Edit..." opens the dialog on it
// and stores the change; "Delete" asks first (No keeps everything) and takes the favourite with
// it. A database row has no menu: the held pen goes on as a tap.
TEST_F(CustomCityScreenTest, HeldCustomCityRowsOfferEditAndDelete) {
  DWORD customId = 0;
  beforeStart_ = [&] {
    std::unique_ptr<CQorCity> city(GetCustomCitiesList().CreateCity());
    city->Name = u"lakeside";
    city->CountryID = FdbRecordDword(database_.FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, 0), COUNTRY_ID);
    city->NeighbourID = FdbRecordDword(database_.FastDbGetRecord(CITYDB_CITIES_BY_NAME, 0), CITY_ID);
    city->Latitude = 34 * 60;
    city->Longitude = 69 * 60;
    customId = city->id;
    ASSERT_TRUE(GetCustomCitiesList().Add(city.release()));
  };
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  // Added once as a favourite by a tap on its row, at the top of the list.
  ASSERT_TRUE(TapRow(Control(u"SysListView32"), 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  ASSERT_EQ(Favourites(), std::vector<DWORD>{customId});

  nimbra_ = StartNimbra("AddCity");
  ASSERT_NE(sheet_ = WaitForTopWindow(u"Add City"), nullptr);
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(HoldRow(list, 0));
  ASSERT_TRUE(Call("key down return"));  // Edit...
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND name = In(dialog, u"Edit", 0);
  EXPECT_EQ(Text(name), u"lakeside");
  ASSERT_TRUE(TapAt(name));
  ASSERT_TRUE(Call("key end"));
  ASSERT_TRUE(Type(" north"));
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  ASSERT_TRUE(TapRow(ChildOf(nearby, u"SysListView32"), 0));
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_EQ(CustomCities().size(), 1u);
  EXPECT_EQ(CustomCities()[0].Name, CString(u"lakeside north"));

  const size_t asked = qor::ui::MessageBoxLog().size();
  qor::ui::ScriptMessageBoxAnswers({IDNO});
  ASSERT_TRUE(HoldRow(list, 0));
  ASSERT_TRUE(Call("key down down return"));  // Delete, and No
  ASSERT_TRUE(Call("idle 300 10000"));
  EXPECT_EQ(CustomCities().size(), 1u);
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  ASSERT_TRUE(HoldRow(list, 0));
  ASSERT_TRUE(Call("key down down return"));  // Delete, and Yes
  ASSERT_TRUE(Call("idle 300 10000"));
  EXPECT_TRUE(CustomCities().empty());
  EXPECT_TRUE(Favourites().empty());
  const auto log = qor::ui::MessageBoxLog();
  ASSERT_EQ(log.size(), asked + 2);
  EXPECT_EQ(log[asked].substr(0, log[asked].rfind('|')),
            "QOR Weather|Are you sure you want to remove custom city \"lakeside north\"? This city will be removed from "
            "your favorites list, too.");

  // The first row is now a database city: held, it is tapped.
  ASSERT_TRUE(HoldRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{FdbRecordDword(database_.FastDbGetRecord(CITYDB_CITIES_BY_NAME, 0), CITY_ID)});
}

// The dialog as it first shows at the eight screen shapes: every row label ends in a colon and
// is painted whole, clear of the field beside it, on that field's line. Given a name, its Done
// opens the nearby-city dialog, whose list lies whole in it above the input panel and shows
// rows to choose from; its Cancel goes back to the dialog. Both are pinned.
struct Shape {
  int width, height, dpi;
  const char* name;
  uint64_t pinned, nearby;
};

class CustomCityShapes : public CustomCityScreenTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(CustomCityShapes, RowLabelsEndInAColonAndShowWhole) {
  const Shape& shape = GetParam();
  const HWND dialog = OpenCustomCity(shape.width, shape.height, shape.dpi);
  ASSERT_NE(dialog, nullptr);
  const Picture shot = ExpectShot(std::string("add_city_custom_city_") + shape.name, shape.pinned);
  RECT client{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  std::vector<std::u16string> labels;
  for (int i = 0; HWND label = ChildOf(dialog, u"Static", i); ++i) {
    const std::u16string text = Text(label);
    if (text.size() < 2) continue;  // the degree and minute signs
    labels.push_back(text);
    RECT r{};
    GetWindowRect(label, &r);
    if (r.bottom > client.bottom) continue;  // below the fold (the page scrolls)
    const int inkRight = LastInkColumn(shot, r);
    EXPECT_GE(inkRight, r.left) << std::string(text.begin(), text.end()) << ": nothing painted";
    EXPECT_LT(inkRight, r.right - S(1)) << std::string(text.begin(), text.end()) << ": cut at its right edge";
  }
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Name:", u"Country:", u"State:", u"Timezone:", u"Latitude:", u"Longitude:"}));
  // The fields begin right of the widest label; the zone's drop list has a line of its own under
  // its label, from the label's left edge.
  RECT timezoneLabel{}, timezone{}, country{};
  GetWindowRect(ChildOf(dialog, u"Static", 3), &timezoneLabel);
  GetWindowRect(ChildOf(dialog, u"ComboBox", 2), &timezone);
  GetWindowRect(ChildOf(dialog, u"ComboBox", 0), &country);
  EXPECT_LE(timezoneLabel.right, country.left);
  EXPECT_GE(timezone.top, timezoneLabel.bottom);
  EXPECT_EQ(timezone.left, timezoneLabel.left);

  ASSERT_TRUE(Type("testville"));  // the name edit has the focus
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  const Picture nearbyShot = ExpectShot(std::string("add_city_nearby_city_") + shape.name, shape.nearby);
  const HWND list = ChildOf(nearby, u"SysListView32");
  ASSERT_NE(list, nullptr);
  RECT inside{}, rows{}, work{};
  GetClientRect(nearby, &inside);
  MapWindowPoints(nearby, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  GetWindowRect(list, &rows);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(rows.left >= inside.left && rows.top >= inside.top && rows.right <= inside.right && rows.bottom <= inside.bottom)
      << "the list is not whole in the dialog";
  EXPECT_LE(rows.bottom, work.bottom) << "the list runs under the input panel or the soft keys";
  EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 3);
  EXPECT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  // It ends on a whole row, as Add City's lists do, with less than a row left under it.
  RECT rowsArea{};
  GetClientRect(list, &rowsArea);
  const int rowHeight = ListRowHeight(list), rowsHeight = rowsArea.bottom - rowsArea.top;
  ASSERT_GT(rowHeight, 0);
  EXPECT_EQ(rowsHeight % rowHeight, 0) << "the list's last row is cut (" << rowsHeight << " pixels of rows " << rowHeight
                                       << " high)";
  EXPECT_LT(std::min(inside.bottom, work.bottom) - rows.bottom, rowHeight + S(10)) << "a row's room is left under the list";
  EXPECT_GT(DarkPixels(nearbyShot, rows.left + S(2), rows.top + S(2), rows.right - S(2), rows.bottom - S(2)), S(20))
      << "no city names painted";
  ASSERT_TRUE(SoftKey(1));  // the nearby dialog's Cancel: back to the dialog
  ASSERT_TRUE(WaitGone(u"Choose Nearby City"));
  ASSERT_NE(FindWindowW(nullptr, u"Edit Custom City"), nullptr);
  ASSERT_TRUE(SoftKey(1));  // the dialog's Cancel
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CustomCityShapes,
                         ::testing::Values(Shape{240, 320, 96, "240x320", 2209465627817082551ull, 15924692184018245648ull}, Shape{480, 640, 192, "480x640", 8388480792822786938ull, 8454186400089505926ull},
                                           Shape{320, 240, 96, "320x240", 13977240693343706789ull, 9110556891339941179ull}, Shape{640, 480, 192, "640x480", 17895166367938165620ull, 17714317824222137565ull},
                                           Shape{240, 240, 96, "240x240", 11042497601612458769ull, 2991102512426737821ull}, Shape{480, 480, 192, "480x480", 13287954947350042281ull, 14248715820668044485ull},
                                           Shape{320, 320, 131, "320x320", 648357414189819635ull, 14304024085343770575ull}, Shape{480, 800, 192, "480x800", 2709634286910448745ull, 1810622895844897921ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

// The time zone's row at the eight shapes, with the input panel as the dialog leaves it (up,
// except on square screens): the closed drop list shows its entry "(GMT+04:30) Asia/Kabul" whole
// wherever the row is wide enough for it, measured in the dialog's font; and the row's label and
// drop list each show whole above the panel or not at all, as the dialog scrolls to its end.
using ZoneShape = DeviceShape;

class CustomCityZoneRow : public CustomCityScreenTest, public ::testing::WithParamInterface<ZoneShape> {
 protected:
  // The width the dialog's font (8 points, "Tahoma") gives a text.
  int TextWidth(const std::u16string& text) const {
    LOGFONTW font{};
    font.lfHeight = -((8 * dpi_ + 36) / 72);
    font.lfWeight = FW_NORMAL;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    HFONT made = CreateFontIndirectW(&font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(made);
    return extent.cx;
  }
  static RECT ClientOnScreen(HWND window) {
    RECT c{};
    GetClientRect(window, &c);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
  }
  // Whole inside the dialog's client area; or nothing of it shows (only the dialog's ground) and
  // the pen passes it by. True when whole.
  bool ExpectWholeOrOutOfSight(HWND dialog, HWND control, const Picture& shot, const char* what) {
    const RECT view = ClientOnScreen(dialog), r = OnScreen(control);
    if (r.top >= view.top && r.bottom <= view.bottom) return true;
    RECT shown{};
    if (!IntersectRect(&shown, &r, &view)) return false;
    EXPECT_EQ(PixelsOtherThan(shot, shown, CommonColour(shot, view)), 0) << what << " shows cut by the dialog's edge (rows " << r.top << ".." << r.bottom << ", view "
                        << view.top << ".." << view.bottom << ")";
    EXPECT_NE(WindowFromPoint(POINT{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2}), control)
        << "a tap reaches the cut " << what;
    return false;
  }
  bool TapLineDown(HWND dialog) {
    const RECT window = OnScreen(dialog);
    const int x = window.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    return Call("tap " + std::to_string(x) + " " + std::to_string(ClientOnScreen(dialog).bottom - S(4))) &&
           Call("idle 100 10000");
  }
};

TEST_P(CustomCityZoneRow, TheZoneShowsWholeAndItsRowIsWholeOrOutOfSight) {
  const ZoneShape& shape = GetParam();
  const HWND dialog = OpenCustomCity(shape.width, shape.height, shape.dpi);
  ASSERT_NE(dialog, nullptr);
  const bool square = shape.width == shape.height;
  ASSERT_TRUE(WaitUntil([&] { return square || screen_link::InputPanelUp(); })) << "the panel rises";
  ASSERT_TRUE(Call("idle 300 10000"));
  const HWND label = ChildOf(dialog, u"Static", 3), zone = ChildOf(dialog, u"ComboBox", 2);
  ASSERT_EQ(Text(label), u"Timezone:");
  const std::u16string entry = Text(zone);
  EXPECT_EQ(entry, u"(GMT+04:30) Asia/Kabul") << "the first country's zone";

  // The closed list's text runs from its frame to its arrow button.
  const int needed = TextWidth(entry) + S(5) + S(15);
  const RECT box = OnScreen(zone), labelRect = OnScreen(label), view = ClientOnScreen(dialog);
  const int row = view.right - S(5) - labelRect.left;
  if (needed <= row)
    EXPECT_GE(box.right - box.left, needed) << "\"" << std::string(entry.begin(), entry.end()) << "\" needs " << needed
                                            << " pixels; the box has " << box.right - box.left << " of the row's " << row;

  // Opened, its list keeps to the work area (above the panel, which would take the taps on
  // its lower rows), below the field or above it.
  if (box.top >= view.top && box.bottom <= view.bottom) {
    ASSERT_TRUE(TapAt(zone, -1, S(8)));
    HWND dropped = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dropped = FindWindowW(WC_LISTBOX, nullptr)) != nullptr && IsWindowVisible(dropped); }));
    RECT work{}, list{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dropped, &list);
    EXPECT_LE(list.bottom, work.bottom) << "the opened zone list runs over the panel";
    EXPECT_GE(list.top, work.top);
    ASSERT_TRUE(Call("key escape") && Call("idle 200 10000"));
  }

  // From the dialog's top to the end of its bar.
  bool zoneSeenWhole = false;
  const HWND name = ChildOf(dialog, u"Edit", 0);
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const Picture shot = Shot(std::string("add_city_custom_city_zone_") + shape.name + "_" + std::to_string(step));
    ExpectWholeOrOutOfSight(dialog, label, shot, "the Timezone label");
    zoneSeenWhole |= ExpectWholeOrOutOfSight(dialog, zone, shot, "the zone's drop list");
    if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL)) break;
    const int before = OnScreen(name).top;
    ASSERT_TRUE(TapLineDown(dialog));
    if (OnScreen(name).top == before) break;  // the bar's end
  }
  EXPECT_TRUE(zoneSeenWhole);
  ASSERT_TRUE(SoftKey(1));  // the dialog's Cancel
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CustomCityZoneRow,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
