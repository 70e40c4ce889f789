// The service options program's sheet run in the test's process, as its window thread would,
// on a running device screen; the test acts on it through the screen's pen and keys.
#pragma once

#include "screen_session.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

class QuillonScreen : public ScreenSession {
 protected:
  void TearDown() override;

  void UseScreen(int width, int height, int dpi);
  // Starts the screen and runs the program's sheet until its first page is shown.
  void Start();
  // Starts the screen and runs `run` on the window thread until its first dialog is shown.
  void StartRunning(std::function<void()> run);
  // Waits for the sheet's run to end, taking what is posted to this thread's windows meanwhile.
  bool Ends();

  // A tap in the middle of the window, or at a point of its client area.
  bool Tap(HWND window);
  bool TapAt(HWND window, POINT client);
  bool Key(const std::string& names) { return Call("key " + names); }
  // Types text into whatever has the focus, a key a character (lower-case letters, digits and blanks).
  bool Type(const std::string& text);
  bool Idle() { return Call("idle 150 3000"); }
  // A tap on the tab of the sheet's page `index`; the page shown then.
  HWND TurnTo(int index);
  // A tap on a list view's row.
  bool TapRow(HWND list, int index);
  std::u16string RowText(HWND list, int index);
  int RowOf(HWND list, const std::u16string& text);

  // The dialog opened on the sheet's thread after the sheet itself and after `previous`, once it
  // is shown.
  HWND WaitDialog(HWND previous = nullptr);
  // A tap on the task bar's Done button of the window in front.
  bool TapDone();
  std::u16string TextOf(HWND window);
  // Waits for the message box shown on the sheet's thread, taps its button `answer` (IDOK,
  // IDYES, IDNO...) and gives the box's "<caption>|<text>".
  std::string AnswerBox(int answer);
  // Whether a message box opened since the last one answered.
  bool BoxOpened() const { return box_ != nullptr; }

  std::vector<uint8_t> ScreenPng();

  int width_ = 240, height_ = 320, dpi_ = 96;

  std::thread thread_;
  std::atomic<HWND> sheet_{nullptr};
  std::atomic<HWND> dialog_{nullptr};
  std::atomic<HWND> box_{nullptr};
  std::atomic<bool> ended_{false};
  HWND page_ = nullptr;
};

}  // namespace qor::test
