/*
 * Runs a program's sheet on a thread of its own inside the test process while the test drives it
 * through the screen session's text commands passed to Call. The opened hook set in StartRunning
 * files each new window into the atomics: the first dialog becomes sheet_, later dialogs dialog_,
 * message boxes box_. The Wait and Answer helpers poll those atomics from the test thread. Ends or
 * TearDown joins the thread: Ends after the run returns by itself, TearDown after cancelling
 * whatever is still open.
 */
#include "quillon_screen.h"

#include "program/service_options_module.h"
#include "pump_until.h"

#include <win/list_view.h>
#include <win/open_hook.h>
#include <win/property_sheet.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

namespace qor::test {

void QuillonScreen::TearDown() {
  // Ends joins the thread, so after it returns true nothing is left here to cancel.
  if (thread_.joinable()) {
    // Whatever is still open on the sheet's thread is closed from the inside out.
    if (box_) PostMessageW(box_, WM_COMMAND, IDCANCEL, 0);
    if (dialog_) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    if (sheet_) PostMessageW(sheet_, WM_COMMAND, IDCANCEL, 0);
    thread_.join();
  }
  // Clearing the hook only after the join keeps windows opened later from writing into this
  // fixture.
  ui::SetOpenedHook({});
  ScreenSession::TearDown();
}

void QuillonScreen::UseScreen(int width, int height, int dpi) {
  ASSERT_TRUE(SetScreen(width, height, dpi));
  width_ = width;
  height_ = height;
  dpi_ = dpi;
}

void QuillonScreen::Start() {
  StartRunning([] { GetServiceOptionsModule().Run(); });
  page_ = PropSheet_GetCurrentPageHwnd(sheet_);
  ASSERT_NE(page_, nullptr) << "the sheet opens on its first page";
}

void QuillonScreen::StartRunning(std::function<void()> run) {
  ASSERT_TRUE(StartScreen());
  // Ends resets sheet_, so after it returns the next dialog opened is taken as a new sheet.
  ui::SetOpenedHook([this](const ui::Opened& what) {
    if (what.kind == ui::OpenedKind::MessageBox) box_ = what.window;
    else if (what.kind == ui::OpenedKind::Dialog && !sheet_) sheet_ = what.window;
    else if (what.kind == ui::OpenedKind::Dialog) dialog_ = what.window;
  });
  // ended_ is set only once run returns, and Ends waits on that flag.
  thread_ = std::thread([this, run = std::move(run)] {
    run();
    ended_ = true;
  });
  ASSERT_TRUE(WaitUntil([this] { return sheet_ != nullptr; }));
  Call("idle 300 3000");
}

bool QuillonScreen::Ends() {
  // PumpUntil keeps this thread's messages moving while it waits; on a time-out the thread is left
  // unjoined for TearDown.
  PumpUntil([this] { return ended_.load(); });
  if (!ended_) return false;
  thread_.join();
  sheet_ = nullptr;
  // Messages still posted to this thread's windows are dispatched before returning.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return true;
}

bool QuillonScreen::TapAt(HWND window, POINT client) {
  // The tap command takes screen coordinates, so the client point is converted first.
  ClientToScreen(window, &client);
  const bool tapped = Call("tap " + std::to_string(client.x) + " " + std::to_string(client.y));
  Idle();
  return tapped;
}

bool QuillonScreen::Tap(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // The middle of the client area: for a 200 by 40 client area the tap lands at 100, 20.
  return TapAt(window, POINT{client.right / 2, client.bottom / 2});
}

bool QuillonScreen::Type(const std::string& text) {
  for (char c : text) {
    // A blank is sent by its key name and other characters as themselves; typing stops at the
    // first key that fails.
    const std::string key = c == ' ' ? "space" : std::string(1, c);
    if (!Call("key " + key)) return false;
  }
  return Idle();
}

HWND QuillonScreen::TurnTo(int index) {
  HWND tabs = PropSheet_GetTabControl(sheet_);
  RECT item{};
  // The tab's rectangle is in the tab control's client coordinates, which is what TapAt expects.
  SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  TapAt(tabs, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  page_ = PropSheet_GetCurrentPageHwnd(sheet_);
  return page_;
}

bool QuillonScreen::TapRow(HWND list, int index) {
  RECT row{};
  // LVM_GETITEMRECT reads the rectangle kind from left; the tap is placed 10 pixels inside the
  // row's left edge.
  row.left = LVIR_BOUNDS;
  if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row))) return false;
  return TapAt(list, POINT{row.left + 10, (row.top + row.bottom) / 2});
}

std::u16string QuillonScreen::RowText(HWND list, int index) {
  // The text is cut to 299 characters; item is zeroed, so the row's main column is read.
  WCHAR text[300] = {};
  LVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 300;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

int QuillonScreen::RowOf(HWND list, const std::u16string& text) {
  for (int i = 0; i < ListView_GetItemCount(list); ++i)
    if (RowText(list, i) == text) return i;
  // The first row whose text matches wins, and -1 means none does.
  return -1;
}

HWND QuillonScreen::WaitDialog(HWND previous) {
  // The wait's result is not checked, so after a time-out this gives previous or null.
  WaitUntil([this, previous] { return dialog_ != nullptr && dialog_ != previous; });
  Call("idle 300 3000");
  return dialog_;
}

bool QuillonScreen::TapDone() {
  // The +48 rounds the scaling to the nearest pixel: at width 240 and dpi 96, x = 240 - 1968/96 =
  // 220 and y = 1296/96 = 13; at dpi 192, x = 200 and y = 26.
  const int x = width_ - (20 * dpi_ + 48) / 96, y = (13 * dpi_ + 48) / 96;
  const bool tapped = Call("tap " + std::to_string(x) + " " + std::to_string(y));
  Idle();
  return tapped;
}

std::u16string QuillonScreen::TextOf(HWND window) {
  WCHAR text[300] = {};
  GetWindowTextW(window, text, 300);
  return text;
}

std::string QuillonScreen::AnswerBox(int answer) {
  if (!WaitUntil([this] { return box_ != nullptr; })) return "no box";
  Idle();
  // Taking the box out of box_ makes BoxOpened and the next AnswerBox see only boxes opened later.
  const HWND box = box_.exchange(nullptr);
  if (!Tap(GetDlgItem(box, answer))) return "no button";
  WaitUntil([box] { return !IsWindow(box); });
  // The log's last line is this box: "<caption>|<text>|<answer>".
  const auto log = ui::MessageBoxLog();
  if (log.empty()) return "not logged";
  const std::string& line = log.back();
  // The trailing "|<answer>" field is cut off.
  return line.substr(0, line.rfind('|'));
}

std::vector<uint8_t> QuillonScreen::ScreenPng() {
  std::vector<uint8_t> png;
  // The screen is left to settle before it is captured.
  Call("idle 300 3000");
  Call("screen", nullptr, &png);
  return png;
}

}  // namespace qor::test
