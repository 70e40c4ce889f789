// Pen scripts under a fake clock: a tap activates, a hold clicks with the pen down and activates
// at the pen-up, a drag scrolls the content and flings on, a second tap right after the first
// counts as no hit, and a quit message during tracking is handed on.
#include "dialog_fixture.h"
#include "scripted_input.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

using namespace XmlLayouts;
using layout_test::CScriptedInput;

std::string TallLayout() {
  std::string plugins;
  for (int i = 0; i < 10; ++i)
    plugins += "<Plugin Name='P" + std::to_string(i) + "' Class='Qor.LSP.Smart' ID='" + std::to_string(100 + i) +
               "' BoundRect='10," + std::to_string(10 + 100 * i) + ",200,90'/>";
  plugins += "<Plugin Name='Fixed' Class='Qor.LSP.Smart' ID='200' BoundRect='0,280,120,40'><Int Name='Position' Value='1'/></Plugin>";
  // a soft-key bar's button: an action plugin fixed to the window over the rows
  plugins += "<Plugin Name='Done' Class='Qor.LSP.Menu' ID='300' BoundRect='120,280,120,40'><Int Name='Position' Value='1'/></Plugin>";
  return "<Layouts><General Skin='Plain'><ScrollY Value='On'/></General><Layout Name='L'><Plugins>" + plugins +
         "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
}

class PenTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    SetWindowServices(&input_);
    WriteLayouts({{"Tall", TallLayout()}});
    WriteSkin("Plain", "<skin><item></item></skin>");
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

// The Action key (Return) on the selected plugin activates it and keeps the selection where it
// was, so the next key moves on from there; a tap, by contrast, leaves nothing selected.
TEST_F(PenTest, TheActionKeyActivatesAndKeepsTheSelection) {
  ASSERT_EQ(S_OK, content_->GetSite()->SelectPlugin(u"P1"));
  manager_->OnKey(VK_RETURN, false);
  manager_->OnKey(VK_RETURN, true);
  EXPECT_EQ(std::vector<std::string>{"P1"}, object_->activated);
  EXPECT_EQ(content_->FindEntry(u"P1"), content_->GetSelected());
  manager_->OnKey(VK_DOWN, false);
  EXPECT_EQ(content_->FindEntry(u"P2"), content_->GetSelected()) << "the next key goes on from the activated plugin";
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

// The same for a bar button of any kind: the action plugin keeps its place and hit test under
// every scroll, and the row under it is not hit instead.
TEST_F(PenTest, AFixedActionPluginIsHitWhereItIsDrawnAfterAScroll) {
  for (const int scroll : {0, 176, 300, 1010 - 320}) {
    content_->SetScrollPos(POINT{0, scroll});
    object_->activated.clear();
    input_.Pen(WM_LBUTTONUP, 180, 300, input_.now + 50);
    manager_->OnPenDown(180, 300, 0);
    EXPECT_EQ(std::vector<std::string>{"Done"}, object_->activated) << "scrolled by " << scroll;
    input_.now += 1000;
  }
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

// While the pen stands still in a drag, a timer come due, a window to paint and a posted message
// are each handled at their own time, not held until the pen moves again; the drag goes on
// after them and its release still flings.
TEST_F(PenTest, MessagesWhileThePenStandsStillAreHandledAtTheirTime) {
  input_.Pen(WM_MOUSEMOVE, 100, 150, 1020);  // past the tap's reach: a drag
  input_.Post(WM_TIMER, 1300);
  input_.Post(WM_PAINT, 1500);
  input_.Post(WM_USER, 1700);
  input_.Pen(WM_MOUSEMOVE, 100, 120, 4000);
  input_.Pen(WM_LBUTTONUP, 100, 100, 4020);
  manager_->OnPenDown(100, 200, 0);
  EXPECT_EQ((std::vector<UINT>{WM_TIMER, WM_PAINT, WM_USER}), input_.dispatched);
  EXPECT_EQ((std::vector<DWORD>{1300, 1500, 1700}), input_.dispatchedAt);
  EXPECT_TRUE(object_->activated.empty());
  EXPECT_GT(content_->GetScrollPos().y, 10 + 100);  // 100 by the pen, more by the fling
  EXPECT_EQ(nullptr, input_.capture);
}

// Where the fling law puts the content t ms after a release at `velocity` (pen px/s, upwards
// negative) with deceleration 20, from `start`: start - (2v + dv) * (t + 40) / 2000.
int FlingAt(int start, int velocity, long long t) {
  t += 40;
  const long long speed = std::abs(velocity);
  const long long dv = std::min(speed, t * 20 / 100);
  const int direction = velocity > 0 ? 1 : -1;
  return start - direction * static_cast<int>((2 * speed - dv) * t / 2000);
}

DIALOG_DRAG Release(int velocityY) {
  DIALOG_DRAG drag;
  drag.down = drag.previous = drag.current = POINT{100, 100};
  drag.velocityY = velocityY;
  drag.released = TRUE;
  return drag;
}

// A fling runs on the clock: each frame stands where the law puts it at the time it is drawn,
// however quickly frames paint, and the content reaches the bottom after the 722 ms the law
// gives for 670 px at 1000 px/s, overshoots and comes back.
TEST_F(PenTest, AFlingMovesByTheClock) {
  struct Frame {
    DWORD time;
    int y;
  };
  std::vector<Frame> frames;
  input_.onUpdate = [&] { frames.push_back(Frame{input_.now, static_cast<int>(content_->GetScrollPos().y)}); };
  input_.now = 5000;
  DIALOG_DRAG release = Release(-1000);
  ASSERT_EQ(10, content_->GetScrollPos().y);
  content_->SendEvent(DIALOG_EVENT_PEN_DRAG, 0, &release);
  ASSERT_FALSE(frames.empty());
  size_t i = 0;
  for (; i < frames.size() && frames[i].y < 680; ++i)
    ASSERT_EQ(FlingAt(10, -1000, frames[i].time - 5000), frames[i].y) << "frame " << i << " at " << frames[i].time;
  ASSERT_LT(i, frames.size());
  EXPECT_GE(frames[i].time, 5000u + 722 - 40 - 1);
  EXPECT_LE(frames[i].time, 5000u + 722 - 40 + 2);
  int furthest = 0;
  for (const Frame& frame : frames) furthest = std::max(furthest, frame.y);
  EXPECT_GT(furthest, 680 + 40);  // past the bottom by the speed left there
  EXPECT_LE(furthest, 680 + 320 * 3 / 4);
  EXPECT_EQ(680, content_->GetScrollPos().y);
  EXPECT_EQ(680, frames.back().y);
  // out and back takes three times what going out took: well over the 900 ms of the whole law
  EXPECT_GT(frames.back().time - 5000, 900u);
}

// A tap stops a fling behind a posted message: the content stands where the law had it when
// the pen came down, and the overshoot never runs.
TEST_F(PenTest, ATapBehindAPostedMessageStopsAFling) {
  int repaints = 0;
  input_.onUpdate = [&] { ++repaints; };
  input_.now = 5000;
  input_.Post(WM_USER, 5100);
  input_.Pen(WM_LBUTTONDOWN, 100, 100, 5101);
  DIALOG_DRAG release = Release(-1000);
  content_->SendEvent(DIALOG_EVENT_PEN_DRAG, 0, &release);
  EXPECT_EQ(5101u, input_.now);
  EXPECT_EQ(FlingAt(10, -1000, 100), content_->GetScrollPos().y);  // its last frame, 1 ms before
  EXPECT_LE(repaints, 102);
  ASSERT_EQ(2u, input_.queue.size());  // both left for the window's loop
  EXPECT_EQ(static_cast<UINT>(WM_USER), input_.queue.front().message);
}

// The same rule for the second tap: a pen-down queued behind a posted message right after a tap
// still counts as no hit.
TEST_F(PenTest, ASecondTapBehindAPostedMessageIsNoHit) {
  input_.Pen(WM_LBUTTONUP, 20, 20, 1050);
  input_.Post(WM_USER, 1055);
  input_.Pen(WM_LBUTTONDOWN, 20, 20, 1060);
  manager_->OnPenDown(20, 20, 0);
  ASSERT_EQ(1u, object_->activated.size());
  input_.queue.clear();  // the host dispatches the posted message, then the pen-down
  input_.now = 1060;
  input_.Pen(WM_LBUTTONUP, 20, 20, 1100);
  manager_->OnPenDown(20, 20, 0);
  EXPECT_EQ(1u, object_->activated.size());
}

}  // namespace
