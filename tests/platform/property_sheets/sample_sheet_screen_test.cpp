// The sample sheet on a running screen, driven as a user would: it fills the screen below the
// task bar, a tap on a tab makes and shows that page, and the task bar's Done applies the pages
// that were shown and closes it.
#include "sample_sheet.h"
#include "screen_session.h"

#include <win/open_hook.h>
#include <win/property_sheet.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

constexpr COLORREF kDoneButtonFace = RGB(66, 109, 173);

class SampleSheet : public qor::test::ScreenSession {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    ASSERT_TRUE(StartScreen());
  }
  void TearDown() override {
    if (thread_.joinable()) {
      if (sheet_) PostMessageW(sheet_, WM_COMMAND, IDCANCEL, 0);
      thread_.join();
    }
    qor::ui::SetOpenedHook({});
    ScreenSession::TearDown();
  }

  // The sheet on a thread of its own, as a program's window thread; returns once it is shown.
  void Open(int start) {
    qor::ui::SetOpenedHook([this](const qor::ui::Opened& what) { sheet_ = what.window; });
    thread_ = std::thread([this, start] {
      result_ = sample_sheet::Run(nullptr, start, &heard_);
      ended_ = true;
    });
    ASSERT_TRUE(qor::test::WaitUntil([this] { return sheet_.load() != nullptr; }));
  }
  bool HeardLast(const std::string& line) {
    return qor::test::WaitUntil([&] {
      const Lines lines = heard_.Lines();
      return !lines.empty() && lines.back() == line;
    });
  }
  // The middle of a tab, on the screen.
  POINT TabMiddle(int index) {
    HWND tabs = PropSheet_GetTabControl(sheet_);
    RECT item{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tabs, &middle);
    return middle;
  }
  bool Ends() {
    qor::test::WaitUntil([this] { return ended_.load(); });
    if (ended_) thread_.join();
    return ended_;
  }

  std::thread thread_;
  std::atomic<HWND> sheet_{nullptr};
  std::atomic<bool> ended_{false};
  std::atomic<INT_PTR> result_{0};
  sample_sheet::Heard heard_;
};

TEST_F(SampleSheet, ATapOnATabMakesThatPageAndDoneAppliesOnlyThePagesShown) {
  Open(0);
  ASSERT_TRUE(HeardLast("setactive 0"));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const POINT third = TabMiddle(2);
  EXPECT_GT(third.y, (work.top + work.bottom) / 2) << "the tabs run along the bottom";

  // The first page, its tabs, and the task bar's Done button for the sheet.
  std::vector<uint8_t> png;
  qor::test::Picture first = ScreenWhen(396, 26, kDoneButtonFace, &png);
  Keep(png, "property_sheet_first_page.png");
  EXPECT_EQ(first.At(396, 26), kDoneButtonFace);
  EXPECT_EQ(first.At(240, 300), GetSysColor(COLOR_WINDOW)) << "the page's background";

  ASSERT_TRUE(Call("tap " + std::to_string(third.x) + " " + std::to_string(third.y)));
  ASSERT_TRUE(HeardLast("setactive 2"));
  EXPECT_EQ(heard_.Lines(), (Lines{"create 0", "setactive 0", "killactive 0", "create 2", "setactive 2"}));
  Call("idle 100 10000");
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "property_sheet_third_page.png");

  ASSERT_TRUE(Call("tap 440 26"));  // the task bar's Done
  ASSERT_TRUE(Ends());
  EXPECT_EQ(result_.load(), 1);
  const Lines lines = heard_.Lines();
  EXPECT_EQ(Lines(lines.begin() + 5, lines.end()), (Lines{"killactive 2", "apply 0", "apply 2"}));
}

TEST_F(SampleSheet, OpensOnTheStartPage) {
  Open(1);
  ASSERT_TRUE(HeardLast("setactive 1"));
  EXPECT_EQ(heard_.Lines(), (Lines{"create 1", "setactive 1"}));
  EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet_)), 1);
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(result_.load(), 0);
  EXPECT_EQ(heard_.Lines().back(), "reset 1");
}

}  // namespace
