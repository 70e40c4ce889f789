// The sample dialog on a running screen, driven by the screen program's input as a user would:
// Tab order, arrows in the radio group, Enter and Esc, its owner disabled while it runs.
#include "near_colour.h"
#include "sample_dialog.h"
#include "sample_owner.h"
#include "screen_session.h"
#include "test_paths.h"

#include <win/open_hook.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace sample_dialog;

class SampleDialog : public qor::test::ScreenSession {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    ASSERT_TRUE(StartScreen());
  }
  void TearDown() override {
    if (thread_.joinable()) {
      if (dialog_) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
      thread_.join();
    }
    qor::ui::SetOpenedHook({});
    ScreenSession::TearDown();
  }

  // The owner and the dialog on a thread of their own, as a program's window thread; returns
  // once the dialog is shown.
  void Open() {
    qor::ui::SetOpenedHook([this](const qor::ui::Opened& what) {
      owner_ = what.owner;
      dialog_ = what.window;
    });
    thread_ = std::thread([this] {
      HWND owner = MakeOwner();
      sample_dialog::Run(owner, &result_);
      ownerEnabledAfter_ = IsWindowEnabled(owner) != FALSE;
      DestroyWindow(owner);
      ended_ = true;
    });
    ASSERT_TRUE(qor::test::WaitUntil([this] { return dialog_.load() != nullptr; }));
  }

  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  HWND Focus() { return reinterpret_cast<HWND>(SendMessageW(dialog_, kAskFocus, 0, 0)); }
  // Keys go through the screen's queue; the dialog's thread takes them in its own time.
  bool FocusBecomes(HWND expected) {
    return qor::test::WaitUntil([&] { return Focus() == expected; });
  }
  bool Ends() {
    qor::test::WaitUntil([this] { return ended_.load(); });
    if (ended_) thread_.join();
    return ended_;
  }

  std::thread thread_;
  std::atomic<HWND> owner_{nullptr};
  std::atomic<HWND> dialog_{nullptr};
  std::atomic<bool> ended_{false};
  bool ownerEnabledAfter_ = false;
  Result result_;
};

TEST_F(SampleDialog, KeysWalkTheTabOrderAndTheRadioGroupThenEnterAccepts) {
  Open();
  EXPECT_FALSE(IsWindowEnabled(owner_));
  ASSERT_TRUE(FocusBecomes(Item(kCity)));
  const int order[] = {kCode, kMetric, kToday, kSource, IDOK, IDCANCEL, kCity};
  for (int id : order) {
    Call("key tab");
    EXPECT_TRUE(FocusBecomes(Item(id))) << id;
  }
  // Shift+Tab goes back (the shift is let go once the dialog has seen the tab: the dialog reads
  // the key's state as it is when it takes the tab).
  Call("keydown 16");
  Call("key tab");
  EXPECT_TRUE(FocusBecomes(Item(IDCANCEL)));
  Call("keyup 16");
  // Into the radio group; the arrows move and choose within it and go round.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kMetric)), TRUE);
  Call("key down");
  EXPECT_TRUE(FocusBecomes(Item(kImperial)));
  Call("key down");
  EXPECT_TRUE(FocusBecomes(Item(kMetric)));
  Call("key up");
  EXPECT_TRUE(FocusBecomes(Item(kImperial)));
  EXPECT_EQ(SendMessageW(Item(kImperial), BM_GETCHECK, 0, 0), BST_CHECKED);
  Call("key return");  // the default button
  ASSERT_TRUE(Ends());
  EXPECT_EQ(result_.ended, IDOK);
  EXPECT_EQ(result_.source, 0);
  EXPECT_TRUE(ownerEnabledAfter_);
}

TEST_F(SampleDialog, EscapeCancelsAndTheOwnerComesBack) {
  Open();
  // The dialog in front of its owner, at both sizes of the device's screen the picture is kept.
  std::vector<uint8_t> png;
  qor::test::Picture screen = ScreenWhen(240, 320, GetSysColor(COLOR_WINDOW), &png);
  auto keep = qor::test::PictureFolder() / "sample_dialog_480x640.png";
  std::filesystem::create_directories(keep.parent_path());
  std::ofstream(keep, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  EXPECT_TRUE(NearColour(screen.At(240, 320), GetSysColor(COLOR_WINDOW)));  // the dialog in the middle
  EXPECT_TRUE(NearColour(screen.At(4, 600), kOwnerColour));                   // the owner around it
  Call("key escape");
  ASSERT_TRUE(Ends());
  EXPECT_EQ(result_.ended, IDCANCEL);
  EXPECT_TRUE(ownerEnabledAfter_);
}

}  // namespace
