// Pen scripts under a fake clock: a tap activates, a hold clicks with the pen down and activates
// at the pen-up, a drag scrolls the content and flings on, a second tap right after the first
// counts as no hit, and a quit message during tracking is handed on.
#include "dialog_fixture.h"
#include "scripted_input.h"

#include <deque>

namespace {

using namespace XmlLayouts;
using layout_test::CScriptedInput;

std::string TallLayout() {
  std::string plugins;
  for (int i = 0; i < 10; ++i)
    plugins += "<Plugin Name='P" + std::to_string(i) + "' Class='Qor.LSP.Smart' ID='" + std::to_string(100 + i) +
               "' BoundRect='10," + std::to_string(10 + 100 * i) + ",200,90'/>";
  plugins += "<Plugin Name='Fixed' Class='Qor.LSP.Smart' ID='200' BoundRect='0,280,240,40'><Int Name='Position' Value='1'/></Plugin>";
  return "<Layouts><General><ScrollY Value='On'/></General><Layout Name='L'><Plugins>" + plugins +
         "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
}

class PenTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    SetWindowServices(&input_);
    WriteLayouts({{"Tall", TallLayout()}});
    manager_ = MakeManager(240, 320);
    manager_->SetWindow(window_);
    object_ = new layout_test::CRecordingDialog("T", nullptr);
    ASSERT_TRUE(manager_->OpenDialog(u"Tall", DIALOG_PUSH_CLEAR, object_.Get()));
    content_ = manager_->Stack().Top();
  }
  void TearDown() override {
    manager_->SetWindow(nullptr);
    SetWindowServices(nullptr);
  }

  CScriptedInput input_;
  HWND window_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
  CRefPtr<CDialogManager> manager_;
  CComPtr<layout_test::CRecordingDialog> object_;
  CRefPtr<CDialogContent> content_;
};

TEST_F(PenTest, ATapActivatesThePluginUnderThePen) {
  const int scroll = content_->GetScrollPos().y;  // the content's top: 10
  input_.Pen(WM_LBUTTONUP, 22, 25, 1050);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(std::vector<std::string>{"P0"}, object_->activated);
  EXPECT_EQ(-1, content_->GetSelected());  // a tap leaves nothing selected
  EXPECT_EQ(nullptr, input_.capture);
  EXPECT_EQ(scroll, content_->GetScrollPos().y);
}

// Down and up queued together and handled late: the up's time is before the clock, and still a tap.
TEST_F(PenTest, AnUpOlderThanTheClockIsStillATap) {
  input_.Pen(WM_LBUTTONUP, 20, 20, 990);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(std::vector<std::string>{"P0"}, object_->activated);
  EXPECT_EQ(nullptr, input_.capture);
}

TEST_F(PenTest, AHoldClicksWithThePenDownAndActivatesAtThePenUp) {
  manager_->OnPenDown(20, 120, 0);  // nothing follows within 400 ms
  EXPECT_TRUE(object_->activated.empty());
  EXPECT_EQ(window_, input_.capture);
  EXPECT_EQ(1, content_->GetSelected());
  manager_->OnPenUp(20, 120);
  EXPECT_EQ(std::vector<std::string>{"P1"}, object_->activated);
  EXPECT_EQ(nullptr, input_.capture);
  // a pen-up outside the plugin after a hold does not activate it
  object_->activated.clear();
  manager_->OnPenDown(20, 120, 0);
  manager_->OnPenUp(230, 310);
  EXPECT_TRUE(object_->activated.empty());
}

TEST_F(PenTest, ADragScrollsAndTheReleaseFlingsOn) {
  input_.Pen(WM_MOUSEMOVE, 100, 180, 1020);
  input_.Pen(WM_MOUSEMOVE, 100, 150, 1040);
  input_.Pen(WM_MOUSEMOVE, 100, 100, 1060);
  input_.Pen(WM_LBUTTONUP, 100, 100, 1080);
  manager_->OnPenDown(100, 200, 0);
  EXPECT_TRUE(object_->activated.empty());  // the drag took the click
  const int scrolled = content_->GetScrollPos().y;
  EXPECT_GT(scrolled, 100);  // 100 by the pen, more by the fling
  EXPECT_LE(scrolled, 1000 - 320);
  EXPECT_EQ(nullptr, input_.capture);
}

TEST_F(PenTest, AFlingStopsAtTheBottomAndComesBackFromTheOvershoot) {
  input_.Pen(WM_MOUSEMOVE, 100, 250, 1010);
  input_.Pen(WM_MOUSEMOVE, 100, 50, 1020);
  input_.Pen(WM_LBUTTONUP, 100, 0, 1030);
  manager_->OnPenDown(100, 300, 0);
  EXPECT_EQ(1000 - 320, content_->GetScrollPos().y);
}

TEST_F(PenTest, ASecondTapRightAfterATapIsNoHit) {
  input_.Pen(WM_LBUTTONUP, 20, 20, 1050);
  input_.Pen(WM_LBUTTONDOWN, 20, 20, 1060);  // queued within 25 ms of the release
  manager_->OnPenDown(20, 20, 0);
  ASSERT_EQ(1u, object_->activated.size());
  MSG down;
  ASSERT_TRUE(input_.PeekInput(down, true));  // the host would dispatch it now
  input_.Pen(WM_LBUTTONUP, 20, 20, 1100);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(1u, object_->activated.size());  // the second tap clicked nothing
}

// A plugin fixed to the window is hit where it is drawn, however far the content scrolled.
TEST_F(PenTest, AFixedPluginIsHitWhereItIsDrawn) {
  content_->SetScrollPos(POINT{0, 300});
  input_.Pen(WM_LBUTTONUP, 100, 300, 1050);
  manager_->OnPenDown(100, 300, 0);
  EXPECT_EQ(std::vector<std::string>{"Fixed"}, object_->activated);
}

TEST_F(PenTest, AQuitDuringTrackingIsPostedAgain) {
  MSG quit{};
  quit.message = WM_QUIT;
  quit.wParam = 7;
  quit.time = 1010;
  input_.queue.push_back(quit);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(7, input_.quitCode);
  EXPECT_EQ(nullptr, input_.capture);
  EXPECT_TRUE(object_->activated.empty());
}

TEST_F(PenTest, OtherMessagesAreDispatchedWhileTracking) {
  MSG timer{};
  timer.message = WM_TIMER;
  timer.time = 1010;
  input_.queue.push_back(timer);
  input_.Pen(WM_LBUTTONUP, 20, 20, 1050);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(std::vector<UINT>{WM_TIMER}, input_.dispatched);
  EXPECT_EQ(1u, object_->activated.size());
}

}  // namespace
