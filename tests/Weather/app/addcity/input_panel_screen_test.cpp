// A pen user types a city's name on the input panel's keyboard, drawn by the screen program in
// the panel the By Name page raises: the taps arrive at the page's edit as characters and the
// page finds the city.
#include "add_city_screen.h"

#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "input_panel_keyboard.h"

#include <win/controls.h>
#include <win/list_view.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <functional>

namespace qor::test {
namespace {

using Keyboard = screen::InputPanelKeyboard;

class InputPanelScreenTest : public AddCityScreen {
 protected:
  // Taps the key of the layer that `which` picks, where the screen draws it.
  bool TapKey(Keyboard::Layer layer, const std::function<bool(const Keyboard::Key&)>& which) {
    const auto panel = screen::InputPanelRect(width_, height_);
    if (!panel) return false;
    const SIZE size{panel->right - panel->left, panel->bottom - panel->top};
    for (const Keyboard::Key& key : Keyboard::Layout(layer, size)) {
      if (!which(key)) continue;
      const int x = panel->left + (key.rect.left + key.rect.right) / 2, y = panel->top + (key.rect.top + key.rect.bottom) / 2;
      return Call("tap " + std::to_string(x) + " " + std::to_string(y)) && Call("idle 100 10000");
    }
    return false;
  }
  static std::function<bool(const Keyboard::Key&)> Letter(char16_t c) {
    return [c](const Keyboard::Key& k) { return k.kind == Keyboard::Kind::Character && k.character == c; };
  }
  static std::function<bool(const Keyboard::Key&)> Kind(Keyboard::Kind kind, Keyboard::Layer to = Keyboard::Layer::Letters) {
    return [kind, to](const Keyboard::Key& k) { return k.kind == kind && (kind != Keyboard::Kind::ToLayer || k.layer == to); };
  }
};

TEST_F(InputPanelScreenTest, ZurichTypedOnThePanelsKeysIsFound) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD zurich = CityId(u"Z\u00FCrich", u"CH");
  ASSERT_NE(zurich, 0u);
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(screen_link::InputPanelUp());
  using L = Keyboard::Layer;
  ASSERT_TRUE(TapKey(L::Letters, Kind(Keyboard::Kind::Shift)));
  ASSERT_TRUE(TapKey(L::Letters, Letter(u'z')));
  ASSERT_TRUE(TapKey(L::Letters, Kind(Keyboard::Kind::ToLayer, L::Accents)));
  ASSERT_TRUE(TapKey(L::Accents, Letter(u'\u00FC')));
  ASSERT_TRUE(TapKey(L::Accents, Kind(Keyboard::Kind::ToLayer, L::Letters)));
  for (char16_t c : std::u16string(u"rich")) ASSERT_TRUE(TapKey(L::Letters, Letter(c)));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "input_panel_by_name_zurich.png");
  EXPECT_EQ(Text(edit), u"Z\u00FCrich");
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  ASSERT_GT(rows, 0) << "no city found for the typed name";
  const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"Z\u00FCrich"};
  DWORD first = 0;
  const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
  EXPECT_GE(PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, zurich, first, count), 0);
  SoftKey(1);  // cancel
}

}  // namespace
}  // namespace qor::test
