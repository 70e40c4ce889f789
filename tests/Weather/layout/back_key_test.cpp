// Escape, the device's Back key, on a screen opened over another: the screen hears it first as a
// key (event 17 with key 27); only when nothing there takes it does it go Back, which presses the
// screen's left soft key (events 11 and 12), and closes the screen when it has no left soft key at
// all. A left soft key that is there but does nothing keeps the screen open.
#include "dialog_fixture.h"

#include <utility>
#include <vector>

namespace {

using namespace XmlLayouts;

std::string Screen(const std::string& leftKey) {
  return "<Layouts><General Skin='Plain'/><Layout Name='L'><Plugins>"
         "<Plugin Name='Body' Class='Qor.LSP.Smart' BoundRect='0,0,240,280'/>" +
         leftKey + "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
}

// The screen's object: every event it hears as (code, parameter); it takes the keys it is told to.
class CScreenObject : public CDialogWithControls {
 public:
  explicit CScreenObject(int takesKey = 0) : m_takesKey(takesKey) {}
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override {
    heard.emplace_back(code, static_cast<int>(parameter));
    CDialogWithControls::OnEvent(info, code, parameter, record);
    return code == 17 && m_takesKey != 0 && parameter == m_takesKey ? S_OK : S_FALSE;
  }
  bool Heard(int code, int parameter) const {
    for (const auto& [c, p] : heard)
      if (c == code && p == parameter) return true;
    return false;
  }
  std::vector<std::pair<int, int>> heard;

 private:
  int m_takesKey;
};

class BackKeyTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    WriteSkin("Plain", "<skin><item></item></skin>");
    WriteLayouts({{"Below", Screen("")},
                  // a button bound to the left soft key that sends command 5
                  {"WithBack", Screen("<Plugin Name='Left' Class='Qor.LSP.Menu' ID='5' BoundRect='0,280,120,40'>"
                                      "<Int Name='LeftSoftKey' Value='1'/></Plugin>")},
                  // the left soft key bound to a plain plugin: the key is the screen's and does
                  // nothing, on purpose
                  {"InertLeft", Screen("<Plugin Name='Left' Class='Qor.LSP.Generic' BoundRect='0,280,120,40'>"
                                       "<Int Name='LeftSoftKey' Value='1'/></Plugin>")},
                  {"NoLeft", Screen("")}});
    manager_ = MakeManager(240, 320);
    below_ = new CScreenObject;
    ASSERT_TRUE(manager_->OpenDialog(u"Below", DIALOG_PUSH_CLEAR, below_.Get()));
  }
  // The screen over the first one.
  void OpenOver(LPCWSTR layout, CScreenObject* object) {
    ASSERT_TRUE(manager_->OpenDialog(layout, DIALOG_PUSH_COVER, object));
    ASSERT_EQ(2, manager_->Stack().Count());
    object->heard.clear();
    below_->heard.clear();
  }
  void Escape() {
    manager_->OnKey(VK_ESCAPE, false);
    manager_->OnKey(VK_ESCAPE, true);
  }

  CRefPtr<CDialogManager> manager_;
  CComPtr<CScreenObject> below_;
};

TEST_F(BackKeyTest, AScreenThatTakesEscapeGetsItAndIsNotSentBack) {
  CComPtr<CScreenObject> screen(new CScreenObject(VK_ESCAPE));
  OpenOver(u"WithBack", screen.Get());
  Escape();
  EXPECT_TRUE(screen->Heard(17, VK_ESCAPE)) << "the key down, as event 17";
  EXPECT_TRUE(screen->Heard(18, VK_ESCAPE)) << "the key up, as event 18";
  EXPECT_FALSE(screen->Heard(22, 5)) << "its Back button was pressed as well";
  EXPECT_FALSE(screen->Heard(11, 0));
  EXPECT_EQ(2, manager_->Stack().Count());
}

// What an Escape that the screen does not take does: its left soft key is pressed and released,
// and the screen goes only when it has no left soft key.
TEST_F(BackKeyTest, AnEscapeNobodyTakesGoesBack) {
  const struct {
    const char* what;
    LPCWSTR layout;
    bool command;   // the Back button's command 5 reached the screen
    int remaining;  // dialogs open afterwards
  } cases[] = {
      {"a Back button bound to the left soft key", u"WithBack", true, 2},
      {"a left soft key that does nothing on purpose", u"InertLeft", false, 2},
      {"no left soft key at all", u"NoLeft", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CComPtr<CScreenObject> screen(new CScreenObject);
    OpenOver(c.layout, screen.Get());
    Escape();
    EXPECT_TRUE(screen->Heard(17, VK_ESCAPE)) << "the screen hears the key first";
    EXPECT_TRUE(screen->Heard(11, 0)) << "the left soft key pressed";
    EXPECT_TRUE(screen->Heard(12, 0)) << "and released";
    EXPECT_EQ(c.command, screen->Heard(22, 5));
    EXPECT_EQ(c.remaining, manager_->Stack().Count());
    EXPECT_FALSE(below_->Heard(17, VK_ESCAPE)) << "the screen below heard the key";
    EXPECT_FALSE(below_->Heard(18, VK_ESCAPE)) << "the screen below heard the release of a key pressed above it";
    // A screen that stays (its left key inert, or its Back a command) hears the key's release.
    EXPECT_EQ(c.remaining == 2, screen->Heard(18, VK_ESCAPE)) << "the release went to the wrong screen";
    if (manager_->Stack().Count() == 2) {
      ASSERT_TRUE(manager_->CloseDialog(FALSE));
    }
  }
}

// On the first screen, with nowhere to go back to, Escape is only a key.
TEST_F(BackKeyTest, EscapeOnTheFirstScreenIsOnlyAKey) {
  below_->heard.clear();
  Escape();
  EXPECT_TRUE(below_->Heard(17, VK_ESCAPE));
  EXPECT_FALSE(below_->Heard(11, 0));
  EXPECT_EQ(1, manager_->Stack().Count());
}

}  // namespace
