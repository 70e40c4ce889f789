// Moving the selection with the arrow keys over synthetic plugin grids: each direction, the
// wrap-around to the other side of the screen, ties, the named neighbours and the edge search
// when nothing is selected.
#include "dialog_fixture.h"

namespace {

using namespace XmlLayouts;

std::string Plugin(const std::string& name, int x, int y, int w, int h, const std::string& children = "") {
  return "<Plugin Name='" + name + "' Class='Qor.LSP.Smart' BoundRect='" + std::to_string(x) + "," +
         std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "'>" + children + "</Plugin>";
}

// Names are row and column: "00" top left, "22" bottom right.
std::string Grid() {
  std::string plugins;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      plugins += Plugin(std::to_string(row) + std::to_string(column), 10 + 80 * column, 10 + 80 * row, 60, 60);
  return layout_test::SingleLayout(plugins);
}

class NavigationTest : public layout_test::DialogTest {
 protected:
  void Open(const std::string& layout) {
    WriteLayouts({{"Nav", layout}});
    WriteSkin("Plain", "<skin><item></item></skin>");
    // a new layout file under the same name: start without the cached script and archive
    SetDialogScriptFactory(new CDialogScriptFactoryImpl);
    GetSkinFactory()->Clear();
    manager_ = MakeManager(240, 320);
    object_ = new layout_test::CRecordingDialog("N", nullptr);
    ASSERT_TRUE(manager_->OpenDialog(u"Nav", DIALOG_PUSH_CLEAR, object_.Get()));
    content_ = manager_->Stack().Top();
  }
  void Select(const char16_t* name) { ASSERT_EQ(S_OK, content_->GetSite()->SelectPlugin(name)); }
  std::string Selected() {
    const int index = content_->GetSelected();
    return index < 0 ? "-" : layout_test::Narrow(content_->GetEntry(index).name);
  }

  CRefPtr<CDialogManager> manager_;
  CComPtr<layout_test::CRecordingDialog> object_;
  CRefPtr<CDialogContent> content_;
};

TEST_F(NavigationTest, ArrowKeysOnAGrid) {
  Open(Grid());
  const struct {
    const char16_t* from;
    int key;
    const char* to;
  } cases[] = {
      {u"11", KEY_RIGHT, "12"}, {u"11", KEY_LEFT, "10"}, {u"11", KEY_UP, "01"}, {u"11", KEY_DOWN, "21"},
      {u"00", KEY_RIGHT, "01"}, {u"22", KEY_UP, "12"},
      // past the edge the search starts again from the other side of the screen
      {u"12", KEY_RIGHT, "10"}, {u"21", KEY_DOWN, "01"}, {u"00", KEY_LEFT, "02"}, {u"02", KEY_UP, "22"},
  };
  for (const auto& c : cases) {
    Select(c.from);
    BOOL handled = FALSE;
    content_->OnKey(c.key, &handled, false);
    EXPECT_TRUE(handled) << layout_test::Narrow(c.from) << " key " << c.key;
    EXPECT_EQ(c.to, Selected()) << layout_test::Narrow(c.from) << " key " << c.key;
  }
}

// Only candidates within 45 degrees of the key's direction count: a nearer one off to the side
// loses to a farther one straight ahead, and a near one inside the cone wins.
TEST_F(NavigationTest, OnlyCandidatesWithinTheKeysConeCount) {
  const std::string start = Plugin("S", 100, 140, 40, 40);  // centre 120,160
  const struct {
    int key;
    std::string side, ahead, near;  // off the cone, straight ahead, inside the cone
  } cases[] = {
      {KEY_RIGHT, Plugin("N", 150, 40, 20, 20), Plugin("F", 200, 150, 20, 20), Plugin("D", 150, 170, 20, 20)},
      {KEY_LEFT, Plugin("N", 70, 40, 20, 20), Plugin("F", 20, 150, 20, 20), Plugin("D", 70, 130, 20, 20)},
      {KEY_DOWN, Plugin("N", 20, 190, 20, 20), Plugin("F", 110, 260, 20, 20), Plugin("D", 140, 190, 20, 20)},
      {KEY_UP, Plugin("N", 20, 110, 20, 20), Plugin("F", 110, 30, 20, 20), Plugin("D", 90, 110, 20, 20)},
  };
  for (const auto& c : cases) {
    for (const bool withNear : {false, true}) {
      Open(layout_test::SingleLayout(start + c.side + c.ahead + (withNear ? c.near : std::string())));
      Select(u"S");
      BOOL handled = FALSE;
      content_->OnKey(c.key, &handled, false);
      EXPECT_TRUE(handled);
      EXPECT_EQ(withNear ? "D" : "F", Selected()) << "key " << c.key;
    }
  }
}

// The cone is 45 degrees each side of the key's direction, from the middle of the selected
// square: a point 50.5 pixels ahead and 51.5 aside (45.6 degrees) is out, one 49.5 aside (44.4
// degrees) is in. Each candidate is 2 x 2 pixels, so its one sample point is its top left corner;
// the one straight ahead is farther, and wins only when the near one is out of the cone.
TEST_F(NavigationTest, TheConeIsFortyFiveDegreesEachSide) {
  const std::string start = Plugin("S", 100, 140, 40, 40);  // its middle is 119.5, 159.5
  const struct {
    int key;
    POINT outside, inside, ahead;
  } cases[] = {
      {KEY_RIGHT, {170, 211}, {170, 209}, {220, 159}},
      {KEY_LEFT, {69, 108}, {69, 110}, {19, 159}},
      {KEY_DOWN, {171, 210}, {169, 210}, {119, 290}},
      {KEY_UP, {68, 109}, {70, 109}, {119, 29}},
  };
  const auto at = [](const char* name, POINT p) { return Plugin(name, p.x, p.y, 2, 2); };
  for (const auto& c : cases) {
    for (const bool inside : {false, true}) {
      Open(layout_test::SingleLayout(start + at("A", c.ahead) + at("C", inside ? c.inside : c.outside)));
      Select(u"S");
      BOOL handled = FALSE;
      content_->OnKey(c.key, &handled, true);
      EXPECT_TRUE(handled);
      EXPECT_EQ(inside ? "C" : "A", Selected()) << "key " << c.key << (inside ? ", 44.4 degrees" : ", 45.6 degrees");
    }
  }
}

TEST_F(NavigationTest, NoWrapStopsAtTheEdge) {
  Open(Grid());
  Select(u"12");
  BOOL handled = TRUE;
  content_->OnKey(KEY_RIGHT, &handled, true);
  EXPECT_FALSE(handled);
  EXPECT_EQ("-", Selected());
}

// Two candidates at the same distance below: the later one in the list wins.
TEST_F(NavigationTest, TiesGoToTheLaterPlugin) {
  for (const bool rightLast : {true, false}) {
    const std::string left = Plugin("L", 62, 100, 40, 40), right = Plugin("R", 140, 100, 40, 40);
    Open(layout_test::SingleLayout(Plugin("T", 100, 10, 40, 40) + (rightLast ? left + right : right + left)));
    Select(u"T");
    BOOL handled = FALSE;
    content_->OnKey(KEY_DOWN, &handled, false);
    EXPECT_EQ(rightLast ? "R" : "L", Selected());
  }
}

// A named neighbour is taken over the directional search, the layout's first plugin too (from
// C, B lies nearer upwards than A); an empty name refuses the key.
TEST_F(NavigationTest, NamedNeighboursAndAnEmptyOneThatRefuses) {
  Open(layout_test::SingleLayout(Plugin("A", 10, 10, 40, 40, "<String Name='Down' Value='C'/><String Name='Right' Value=''/>") +
              Plugin("B", 60, 10, 40, 40) + Plugin("C", 200, 250, 30, 30, "<String Name='Up' Value='A'/>")));
  Select(u"A");
  BOOL handled = FALSE;
  content_->OnKey(KEY_DOWN, &handled, false);
  EXPECT_TRUE(handled);
  EXPECT_EQ("C", Selected());
  content_->OnKey(KEY_UP, &handled, false);
  EXPECT_TRUE(handled);
  EXPECT_EQ("A", Selected());
  content_->OnKey(KEY_RIGHT, &handled, false);
  EXPECT_FALSE(handled);
  EXPECT_EQ("-", Selected());
}

TEST_F(NavigationTest, WithoutASelectionTheManagerSearchesFromTheEdge) {
  Open(Grid());
  const struct {
    int key;
    const char* expected;
  } cases[] = {{KEY_DOWN, "00"}, {KEY_UP, "22"}, {KEY_RIGHT, "00"}, {KEY_LEFT, "22"}};
  for (const auto& c : cases) {
    content_->ClearSelection();
    manager_->OnKey(c.key, false);
    EXPECT_EQ(c.expected, Selected()) << c.key;
  }
}

TEST_F(NavigationTest, EdgeFlagsComeFirst) {
  Open(layout_test::SingleLayout(Plugin("A", 10, 10, 40, 40) + Plugin("B", 100, 200, 40, 40, "<Int Name='IsTop' Value='1'/>")));
  manager_->OnKey(KEY_DOWN, false);
  EXPECT_EQ("B", Selected());
}

TEST_F(NavigationTest, AContentWithoutPluginsTakesNoKey) {
  Open("<Layouts><Layout Name='L'/><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>");
  BOOL handled = TRUE;
  content_->OnKey(KEY_DOWN, &handled, false);
  EXPECT_FALSE(handled);
  EXPECT_FALSE(content_->SelectEdgePlugin(KEY_DOWN));
}

// Bounds: the union of the plugins without a DialogRect; a DialogRect sets them and later
// growth only adds to it.
TEST_F(NavigationTest, ContentBounds) {
  Open(Grid());
  EXPECT_EQ(10, content_->GetBounds().left);
  EXPECT_EQ(230, content_->GetBounds().right);
  EXPECT_EQ(230, content_->GetBounds().bottom);
  Open(layout_test::SingleLayout(Plugin("A", 10, 10, 40, 40, "<DialogRect X='0' Y='0' Width='240' Height='500'/>") +
              Plugin("G", 0, 0, 10, 10, "<Point Name='ExtraSize' X='0' Y='30'/>") + Plugin("B", 10, 600, 40, 40)));
  EXPECT_EQ(530, content_->GetBounds().bottom);
  // the plugin after the growing one moved down with it
  RECT rect;
  ASSERT_TRUE(content_->GetEntryRect(2, 0, 0, rect));
  EXPECT_EQ(630, rect.top);
}

// A plugin fixed to the window after one that grows (a soft-key bar after a page's list) keeps its
// place in the window: at the window's foot before and after a scroll, where a tap finds it.
TEST_F(NavigationTest, APluginFixedToTheWindowIgnoresTheGrowthBeforeIt) {
  Open(layout_test::SingleLayout(Plugin("List", 0, 0, 240, 10, "<Point Name='ExtraSize' X='0' Y='600'/>") +
                                 "<Plugin Name='Bar' Class='Qor.LSP.Smart' ID='7' BoundRect='0,280,240,40'>"
                                 "<Int Name='Position' Value='1'/></Plugin>" +
                                 Plugin("After", 0, 20, 240, 40)));
  object_->ownSelection = true;
  EXPECT_EQ(660, content_->GetBounds().bottom);  // the plugin after the list moved with it
  RECT rect;
  ASSERT_TRUE(content_->GetEntryRect(1, 0, 0, rect));
  EXPECT_EQ(280, rect.top);
  EXPECT_EQ(320, rect.bottom);
  for (const int scroll : {0, 200}) {
    content_->SetScrollPos(POINT{0, scroll});
    BOOL handled = FALSE;
    EXPECT_TRUE(content_->HitTest(20, 300, &handled)) << "scrolled to " << scroll;
    EXPECT_EQ("Bar", Selected()) << "scrolled to " << scroll;
  }
}

// The bounds are what scrolling can bring into view: a plugin fixed to the window (a sky larger
// than the screen, a bar at its foot) or hidden by its condition adds nothing, whatever its kind.
TEST_F(NavigationTest, BoundsCountOnlyShownPluginsThatMoveWithTheContent) {
  const std::string fixed = "<Int Name='Position' Value='1'/>";
  const std::string hidden = "<String Name='IntCondition' Value='Count>0'/>";
  Open(layout_test::SingleLayout(
      "<Plugin Name='Sky' Class='Qor.LSP.Rect' BoundRect='0,0,480,320'>" + fixed + "</Plugin>" + Plugin("Row", 10, 30, 200, 30) +
      Plugin("Hidden", 10, 400, 200, 30, hidden) +
      "<Plugin Name='HiddenLine' Class='Qor.LSP.Rect' BoundRect='6,600,200,1'>" + hidden + "</Plugin>" +
      "<Plugin Name='Bar' Class='Qor.LSP.Rect' BoundRect='0,270,240,24'>" + fixed + "</Plugin>" +
      "<Plugin Name='Button' Class='Qor.LSP.Menu' BoundRect='0,700,120,24'>" + fixed + "</Plugin>",
      "<General Skin='Plain'/>"));
  EXPECT_EQ(10, content_->GetBounds().left);
  EXPECT_EQ(30, content_->GetBounds().top);
  EXPECT_EQ(210, content_->GetBounds().right);
  EXPECT_EQ(60, content_->GetBounds().bottom);
  // shown, the conditional rows count again at the next layout
  object_->ints["Count"] = 1;
  manager_->Refresh();
  EXPECT_EQ(601, content_->GetBounds().bottom);
}

// A plugin hidden by its condition is not chosen by a tap or a key even when its dialog object
// makes every plugin with an ID selectable (the City screen's rows past the last favourite).
TEST_F(NavigationTest, AHiddenPluginIsNeverChosen) {
  Open(layout_test::SingleLayout(
      "<Plugin Name='Hidden' Class='Qor.LSP.Smart' ID='5' BoundRect='10,10,100,40'><String Name='IntCondition' Value='Count>0'/></Plugin>"
      "<Plugin Name='Shown' Class='Qor.LSP.Smart' ID='6' BoundRect='10,100,100,40'/>"));
  object_->ownSelection = true;  // the object's default: every plugin with an ID is selectable
  BOOL handled = FALSE;
  EXPECT_FALSE(content_->HitTest(20, 20, &handled));
  EXPECT_TRUE(content_->HitTest(20, 110, &handled));
  EXPECT_EQ("Shown", Selected());
  content_->OnKey(KEY_UP, &handled, false);
  EXPECT_NE("Hidden", Selected());
  object_->ints["Count"] = 1;
  manager_->Refresh();
  EXPECT_TRUE(content_->HitTest(20, 20, &handled));
  EXPECT_EQ("Hidden", Selected());
}

// A dialog that becomes shorter clamps its scroll position to the new range: scrolled to the
// foot of ten rows, it keeps its one remaining row in the window instead of drawing it above.
TEST_F(NavigationTest, ADialogThatBecomesShorterClampsItsScroll) {
  std::string rows;
  for (int i = 0; i < 10; ++i)
    rows += Plugin("R" + std::to_string(i), 10, 10 + 100 * i, 200, 90,
                   "<String Name='IntCondition' Value='Count>" + std::to_string(i) + "'/>");
  Open(layout_test::SingleLayout(rows));
  object_->ints["Count"] = 10;
  manager_->Refresh();
  content_->SetScrollPos(POINT{0, 1000});
  EXPECT_EQ(1000 - 320, content_->GetScrollPos().y);
  object_->ints["Count"] = 1;
  manager_->Refresh();
  EXPECT_EQ(100, content_->GetBounds().bottom);
  // the one row (10..100) shows whole in the 320-high window
  EXPECT_LE(content_->GetScrollPos().y, 10);
  EXPECT_GE(content_->GetScrollPos().y, 100 - 320);
  // a dialog that fits from the start stays where it was put
  object_->ints["Count"] = 2;
  manager_->Refresh();
  EXPECT_EQ(10, content_->GetScrollPos().y);
  content_->SetScrollPos(POINT{0, 0});
  EXPECT_EQ(0, content_->GetScrollPos().y);
}

}  // namespace
