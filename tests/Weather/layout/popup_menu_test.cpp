// A menu button that names a pop-up layout: its soft key opens the menu over the screen, an entry
// closes the menu before the screen's object hears the entry's command (so what the command opens
// lies over the screen, not over the menu), and a tap beside the menu, a soft key or Back closes it
// with no command.
#include "dialog_fixture.h"
#include "scripted_input.h"

namespace {

using namespace XmlLayouts;
using layout_test::CScriptedInput;

const char kScreen[] =
    "<Layouts><General Skin='Plain'/><Layout Name='L'><Plugins>"
    "<Plugin Name='MenuKey' Class='Qor.LSP.Menu' BoundRect='120,280,120,40'><String Name='Popup' Value='Pop'/>"
    "<Int Name='RightSoftKey' Value='1'/></Plugin>"
    "<Plugin Name='Send' Class='Qor.LSP.Menu' ID='5' BoundRect='0,280,120,40'><Int Name='LeftSoftKey' Value='1'/></Plugin>"
    "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
const char kPopup[] =
    "<Layouts><General Skin='Plain'/><Layout Name='M'><Plugins>"
    "<Plugin Name='First' Class='Qor.LSP.Menu' ID='7' BoundRect='40,100,160,40'/>"
    "<Plugin Name='Second' Class='Qor.LSP.Menu' ID='8' BoundRect='40,140,160,40'/>"
    "</Plugins></Layout><Rules><Default><UseLayout Name='M'/></Default></Rules></Layouts>";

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
  Tap(120, 160);  // Second
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 1}}), screen_->commands);
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_FALSE(manager_->Stack().IsOverlay());
  // The screen's own buttons are the screen's again.
  SoftKey(SOFT_KEY_LEFT);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 1}, {5, 1}}), screen_->commands);
}

TEST_F(PopupMenuTest, ATapBesideTheMenuClosesItWithoutACommand) {
  OpenMenu();
  Tap(120, 30);
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_TRUE(screen_->commands.empty());
  OpenMenu();  // and it opens again
  Tap(120, 120);  // First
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

}  // namespace
