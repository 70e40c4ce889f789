// A menu button that names a pop-up layout: its soft key opens the menu over the screen, standing
// on the button at the bar's end, with its first entry selected when a key opened it; an entry
// closes the menu before the screen's object hears the entry's command (so what the command opens
// lies over the screen, not over the menu), and a tap beside the menu, a soft key or Back closes it
// with no command.
#include "dialog_fixture.h"
#include "picture_support.h"
#include "scripted_input.h"

#include <cstdio>

namespace {

using namespace XmlLayouts;
using layout_test::CScriptedInput;

const char kScreen[] =
    "<Layouts><General Skin='Plain'/><Layout Name='L'><Plugins>"
    "<Plugin Name='MenuKey' Class='Qor.LSP.Menu' BoundRect='120,280,120,40'><String Name='Popup' Value='Pop'/>"
    "<Int Name='RightSoftKey' Value='1'/></Plugin>"
    "<Plugin Name='Send' Class='Qor.LSP.Menu' ID='5' BoundRect='0,280,120,40'><Int Name='LeftSoftKey' Value='1'/></Plugin>"
    "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
// Its layout puts it in the middle of the screen; opened by the right soft key's button it stands
// on the button at the bar's right end: First at 80,200-240,240, Second at 80,240-240,280.
const char kPopup[] =
    "<Layouts><General Skin='Plain'/><Layout Name='M'><Plugins>"
    "<Plugin Name='First' Class='Qor.LSP.Menu' ID='7' BoundRect='40,100,160,40'/>"
    "<Plugin Name='Second' Class='Qor.LSP.Menu' ID='8' BoundRect='40,140,160,40'/>"
    "</Plugins></Layout><Rules><Default><UseLayout Name='M'/></Default></Rules></Layouts>";
const POINT kFirst{160, 220}, kSecond{160, 260};

// The screen's object: each command it hears, with how many dialogs were open then.
class CScreenObject : public CDialogWithControls {
 public:
  explicit CScreenObject(CDialogManager* manager) : m_manager(manager) {}
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override {
    if (code == DIALOG_EVENT_COMMAND) commands.emplace_back(static_cast<int>(parameter), m_manager->Stack().Count());
    return CDialogWithControls::OnEvent(info, code, parameter, record);
  }
  std::vector<std::pair<int, int>> commands;

 private:
  CDialogManager* m_manager;
};

class PopupMenuTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    SetWindowServices(&input_);
    WriteSkin("Plain", "<skin><item></item></skin>");
    WriteLayouts({{"Screen", kScreen}, {"Pop", kPopup}});
    manager_ = MakeManager(240, 320);
    manager_->SetWindow(window_);
    screen_ = new CScreenObject(manager_.Get());
    ASSERT_TRUE(manager_->OpenDialog(u"Screen", DIALOG_PUSH_CLEAR, screen_.Get()));
  }
  void TearDown() override {
    manager_->SetWindow(nullptr);
    SetWindowServices(nullptr);
  }
  void OpenMenu() { SoftKey(SOFT_KEY_RIGHT); }
  // As the window hands a soft key on: its press as a key, then press and release at its release.
  void SoftKey(int key) {
    manager_->OnKey(key, false);
    manager_->OnSoftKey(key, 0);
    manager_->OnSoftKey(key, SOFT_KEY_UP_FLAG);
  }
  void Key(int key) {
    manager_->OnKey(key, false);
    manager_->OnKey(key, true);
  }
  void Tap(int x, int y) {
    input_.queue.clear();  // a pen-up that closed the menu goes to the window, not to the next tap
    input_.now += 1000;    // well after any earlier tap
    input_.Pen(WM_LBUTTONUP, x, y, input_.now + 50);
    manager_->OnPenDown(x, y, 0);
  }

  CScriptedInput input_;
  HWND window_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
  CRefPtr<CDialogManager> manager_;
  CComPtr<CScreenObject> screen_;
};

TEST_F(PopupMenuTest, TheSoftKeyOpensTheMenuOverTheScreenWithoutACommand) {
  OpenMenu();
  EXPECT_EQ(2, manager_->Stack().Count());
  EXPECT_TRUE(manager_->Stack().IsOverlay());
  EXPECT_GE(manager_->Stack().Top()->FindEntry(u"Second"), 0);
  EXPECT_TRUE(screen_->commands.empty());
}

TEST_F(PopupMenuTest, AnEntryClosesTheMenuThenReachesTheScreen) {
  OpenMenu();
  Tap(kSecond.x, kSecond.y);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 1}}), screen_->commands);
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_FALSE(manager_->Stack().IsOverlay());
  // The screen's own buttons are the screen's again.
  SoftKey(SOFT_KEY_LEFT);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 1}, {5, 1}}), screen_->commands);
}

TEST_F(PopupMenuTest, ATapBesideTheMenuClosesItWithoutACommand) {
  OpenMenu();
  Tap(120, 150);  // where its layout put it
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_TRUE(screen_->commands.empty());
  OpenMenu();  // and it opens again
  Tap(kFirst.x, kFirst.y);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 1}}), screen_->commands);
}

// The key that opened the menu closes it, and so do the other soft key (the screen's button under
// the menu does not act) and Back, with or without an entry chosen by the arrows.
TEST_F(PopupMenuTest, ASoftKeyOrBackClosesTheMenuWithoutACommand) {
  const struct {
    const char* what;
    bool soft;
    int key;
    bool arrowFirst;
  } cases[] = {
      {"the right soft key again", true, SOFT_KEY_RIGHT, false},
      {"the right soft key's other number", true, SOFT_KEY_RIGHT_ALIAS, false},
      {"the left soft key", true, SOFT_KEY_LEFT, false},
      {"the left soft key with an entry chosen", true, SOFT_KEY_LEFT, true},
      {"Back", false, VK_ESCAPE, false},
      {"Back with an entry chosen", false, VK_ESCAPE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMenu();
    ASSERT_EQ(2, manager_->Stack().Count());
    if (c.arrowFirst) {
      Key(VK_DOWN);
      ASSERT_EQ(2, manager_->Stack().Count());
      ASSERT_GE(manager_->Stack().Top()->GetSelected(), 0);
    }
    if (c.soft) SoftKey(c.key);
    else Key(c.key);
    EXPECT_EQ(1, manager_->Stack().Count());
    EXPECT_FALSE(manager_->Stack().IsOverlay());
    EXPECT_TRUE(screen_->commands.empty());
  }
  // Afterwards the screen's keys are its own again: the menu opens, an entry is chosen by keys.
  OpenMenu();
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_EQ(1u, screen_->commands.size());
}

// Where the menu stands: on the button that opened it, its bottom on the button's top, at the
// bar's left end for the left soft key and at its right end for the right one (a button of neither
// key: the end nearer it); a soft key with no button on the screen has the window's bottom for its
// bar; a menu with no room above the button is kept inside the window. Its entries are hit where
// they stand.
TEST_F(PopupMenuTest, TheMenuStandsOnTheButtonAtTheBarsEnd) {
  const struct {
    const char* what;
    const char* button;  // bound rectangle and key of the button that opens the menu
    const char* key;
    bool bySoftKey;  // else a tap on the button
    SIZE window;
    RECT first;  // where the menu's first entry stands
  } cases[] = {
      {"the right soft key's button", "120,280,120,40", "RightSoftKey", true, {240, 320}, {80, 200, 240, 240}},
      {"the left soft key's button", "0,280,120,40", "LeftSoftKey", true, {240, 320}, {0, 200, 160, 240}},
      {"the right soft key's button, tapped", "120,280,120,40", "RightSoftKey", false, {240, 320}, {80, 200, 240, 240}},
      {"the left soft key's button, tapped", "0,280,120,40", "LeftSoftKey", false, {240, 320}, {0, 200, 160, 240}},
      {"the right soft key with no button shown", "0,0,0,0", "RightSoftKey", true, {240, 320}, {80, 240, 240, 280}},
      {"the left soft key with no button shown", "0,0,0,0", "LeftSoftKey", true, {240, 320}, {0, 240, 160, 280}},
      {"a landscape window's right button", "160,200,160,40", "RightSoftKey", true, {320, 240}, {160, 120, 320, 160}},
      {"a landscape window's left button", "0,200,160,40", "LeftSoftKey", true, {320, 240}, {0, 120, 160, 160}},
      {"a button of no key in the left half", "10,280,100,40", nullptr, false, {240, 320}, {10, 200, 170, 240}},
      {"a button of no key in the right half", "130,280,100,40", nullptr, false, {240, 320}, {70, 200, 230, 240}},
      {"a button with no room above it", "120,40,120,40", "RightSoftKey", true, {240, 320}, {80, 0, 240, 40}},
      {"a button narrower than the menu at the window's edge", "200,280,40,40", nullptr, false, {240, 320}, {80, 200, 240, 240}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Case" + std::to_string(n++);
    const std::string key = c.key ? std::string("<Int Name='") + c.key + "' Value='1'/>" : "";
    WriteLayouts({{"Screen", kScreen}, {"Pop", kPopup},
                  {name, std::string("<Layouts><General Skin='Plain'/><Layout Name='C'><Plugins>"
                                     "<Plugin Name='Key' Class='Qor.LSP.Menu' BoundRect='") +
                             c.button + "'><String Name='Popup' Value='Pop'/>" + key +
                             "</Plugin></Plugins></Layout><Rules><Default><UseLayout Name='C'/></Default></Rules></Layouts>"}});
    manager_ = MakeManager(c.window.cx, c.window.cy);
    manager_->SetWindow(window_);
    screen_ = new CScreenObject(manager_.Get());
    ASSERT_TRUE(manager_->OpenDialog(std::u16string(name.begin(), name.end()).c_str(), DIALOG_PUSH_CLEAR, screen_.Get()));
    if (c.bySoftKey) {
      SoftKey(std::string(c.key) == "LeftSoftKey" ? SOFT_KEY_LEFT : SOFT_KEY_RIGHT);
    } else {
      int x = 0, y = 0, width = 0, height = 0;
      ASSERT_EQ(4, std::sscanf(c.button, "%d,%d,%d,%d", &x, &y, &width, &height));
      Tap(x + width / 2, y + height / 2);
    }
    ASSERT_EQ(2, manager_->Stack().Count());
    const CRefPtr<CDialogContent> menu = manager_->Stack().Top();
    RECT first{};
    ASSERT_TRUE(menu->GetEntryRect(menu->FindEntry(u"First"), 0, 0, first));
    EXPECT_EQ(c.first.left, first.left);
    EXPECT_EQ(c.first.top, first.top);
    EXPECT_EQ(c.first.right, first.right);
    EXPECT_EQ(c.first.bottom, first.bottom);
    Tap((c.first.left + c.first.right) / 2, c.first.bottom + 20);  // the second entry, under it
    EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 1}}), screen_->commands);
  }
}

// A key opens the menu with its first entry selected and painted so (one key chooses it); the pen
// opens it with none (a key then only selects).
TEST_F(PopupMenuTest, AKeyOpensTheMenuOnItsFirstEntryThePenOnNone) {
  const auto brightness = [&](POINT p) {
    EXPECT_TRUE(manager_->ProcessPaint());
    return layout_test::PixelAt(*manager_->GetImage(), p.x, p.y);
  };
  OpenMenu();
  const CRefPtr<CDialogContent> byKey = manager_->Stack().Top();
  EXPECT_EQ(byKey->FindEntry(u"First"), byKey->GetSelected());
  EXPECT_NE(brightness(kFirst), brightness(kSecond)) << "the first entry highlighted";
  Key(VK_RETURN);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 1}}), screen_->commands);

  Tap(180, 300);  // the button
  ASSERT_EQ(2, manager_->Stack().Count());
  const CRefPtr<CDialogContent> byPen = manager_->Stack().Top();
  EXPECT_LT(byPen->GetSelected(), 0);
  EXPECT_EQ(brightness(kFirst), brightness(kSecond)) << "nothing highlighted";
  Key(VK_DOWN);
  EXPECT_EQ(byPen->FindEntry(u"First"), byPen->GetSelected());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 1}}), screen_->commands);
}

// A pop-up with a button of its own on a soft key keeps that key: the button acts, and the
// pop-up stays until the button's command closes it.
TEST_F(PopupMenuTest, APopupsOwnSoftKeyButtonActsInsteadOfClosingIt) {
  const char popupWithButton[] =
      "<Layouts><General Skin='Plain'/><Layout Name='B'><Plugins>"
      "<Plugin Name='First' Class='Qor.LSP.Menu' ID='7' BoundRect='40,100,160,40'/>"
      "<Plugin Name='Apply' Class='Qor.LSP.Menu' ID='9' BoundRect='0,280,120,40'><Int Name='LeftSoftKey' Value='1'/></Plugin>"
      "</Plugins></Layout><Rules><Default><UseLayout Name='B'/></Default></Rules></Layouts>";
  WriteLayouts({{"Screen", kScreen}, {"Pop", kPopup}, {"Buttoned", popupWithButton}});
  CComPtr<CScreenObject> popupObject(new CScreenObject(manager_.Get()));
  ASSERT_TRUE(manager_->OpenDialog(u"Buttoned", DIALOG_PUSH_OVERLAY, popupObject.Get()));
  SoftKey(SOFT_KEY_LEFT);
  EXPECT_EQ(2, manager_->Stack().Count());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{9, 2}}), popupObject->commands);
  EXPECT_TRUE(screen_->commands.empty());
  SoftKey(SOFT_KEY_RIGHT);  // no button of the pop-up's on this one
  EXPECT_EQ(1, manager_->Stack().Count());
}

// A row whose click by a key opens its menu over the screen (the click itself not taken, as a
// city's row does): the menu stays open, with its first entry selected, and the keys move in it;
// the pen on the same row opens it with none.
TEST_F(PopupMenuTest, AMenuARowsKeyOpensStaysOnItsFirstEntry) {
  class CRowScreen : public CDialogWithControls {
   public:
    explicit CRowScreen(CDialogManager* manager) : m_manager(manager) {}
    STDMETHOD(OnClick)(const DIALOG_OBJECT_INFO*, const POINT*, BOOL*, int) override {
      m_manager->OpenDialog(u"Pop", DIALOG_PUSH_OVERLAY, this);
      return S_FALSE;
    }

   private:
    CDialogManager* m_manager;
  };
  WriteLayouts({{"Screen", kScreen},
                {"Pop", kPopup},
                {"Rows", "<Layouts><General Skin='Plain'/><Layout Name='R'><Plugins>"
                         "<Plugin Name='Row' Class='Qor.LSP.Smart' ID='3' BoundRect='0,0,240,40'/>"
                         "</Plugins></Layout><Rules><Default><UseLayout Name='R'/></Default></Rules></Layouts>"}});
  CComPtr<CRowScreen> rows(new CRowScreen(manager_.Get()));
  ASSERT_TRUE(manager_->OpenDialog(u"Rows", DIALOG_PUSH_CLEAR, rows.Get()));
  const CRefPtr<CDialogContent> screen = manager_->Stack().Top();
  ASSERT_EQ(S_OK, screen->GetSite()->SelectPlugin(u"Row"));
  Key(VK_RETURN);
  ASSERT_EQ(2, manager_->Stack().Count()) << "the menu stays open";
  EXPECT_TRUE(manager_->Stack().IsOverlay());
  const CRefPtr<CDialogContent> menu = manager_->Stack().Top();
  EXPECT_EQ(menu->FindEntry(u"First"), menu->GetSelected());
  Key(VK_DOWN);
  EXPECT_EQ(menu->FindEntry(u"Second"), menu->GetSelected());
  Key(VK_ESCAPE);
  ASSERT_EQ(1, manager_->Stack().Count());

  Tap(120, 20);  // the row, by the pen
  ASSERT_EQ(2, manager_->Stack().Count());
  EXPECT_LT(manager_->Stack().Top()->GetSelected(), 0);
}

}  // namespace
