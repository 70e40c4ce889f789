// The options sheet on a running device screen, in the test's process (its resources built into
// the test), with a stand-in weather program window and home-screen item window that note what
// they are posted; driven by taps and keys through the screen program.
#pragma once

#include "program/options_app.h"
#include "pump_until.h"
#include "screen_session.h"

#include <windows.h>
#include <win/open_hook.h>
#include <win/property_sheet.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

class OptionsScreen : public ScreenSession {
 protected:
  void SetUp() override;
  void TearDown() override;

  void UseScreen(int width, int height, int dpi);
  // Values under HKEY_CURRENT_USER "Software\Qor Software House\QOR Weather\Settings".
  static void PutSetting(const char16_t* name, DWORD value);
  static void PutSetting(const char16_t* name, const char16_t* text);
  static bool GetSetting(const char16_t* name, DWORD* value);
  static std::u16string GetTextSetting(const char16_t* name);

  // The sheet on its own thread (as the program's window thread) on page `page`, once shown.
  void Open(int page = -1);
  // Runs until the sheet's run has ended (saved and posted), taking the posts meanwhile.
  bool Ends();
  // What the stand-in windows were posted, in order: "today <msg> <w> <l>", "weather <msg> <w> <l>".
  const std::vector<std::string>& Posts() const { return posts_; }

  HWND Page() const;
  HWND PageControl(int id) const { return GetDlgItem(Page(), id); }
  bool TapAt(POINT p);
  bool TapWindow(HWND window);
  bool TapTab(int index);
  bool TapDone();
  bool Keys(const std::string& names);
  // Taps drop-down list `id` of the page, then its row `row`.
  bool Choose(int id, int row);
  // Waits for a visible top window of that class other than `besides`.
  HWND WaitForWindow(const char16_t* className, HWND besides = nullptr);
  static std::u16string Text(HWND window);
  // Pinned picture of the screen, kept as pictures/<name>.png.
  uint64_t ScreenHash(const std::string& name);

  // The option page object of a page window, and its menu bar.
  static HWND MenuBarOf(HWND page);
  // The text of the soft key of `window`'s bar that gives `command` ("" for none), and whether it
  // is enabled.
  static std::u16string SoftKeyText(HWND window, int command);
  static bool SoftKeyEnabled(HWND window, int command);
  // The next dialog or popup menu that opens after `count` of that kind opened.
  HWND WaitForOpened(ui::OpenedKind kind, size_t count);
  size_t OpenedCount(ui::OpenedKind kind);

  std::atomic<HWND> sheet_{nullptr};
  // The program's application object: its name is the caption of the program's message boxes.
  CQorOrvandOptionsApp app_;

 private:
  static LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::mutex openedLock_;
  std::vector<ui::Opened> opened_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  HWND today_ = nullptr;
  HWND weather_ = nullptr;
  static std::vector<std::string> posts_;
};

}  // namespace qor::test
