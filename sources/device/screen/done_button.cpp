#include "done_button.h"

#include "input_panel_keyboard.h"
#include "start_menu_message.h"

#include <win/full_screen.h>
#include <win/message_box.h>
#include <win/shell.h>
#include <win/system_info.h>

#include <mutex>

namespace qor::screen {
namespace {

struct Front {
  HWND hwnd = nullptr;
  DoneKind kind = DoneKind::None;
  bool startIcon = true;
  bool taskBar = true;  // the strip shows the task bar (the window in front did not hide it)
};

Front FrontWindow() {
  Front front;
  front.hwnd = screen_link::ForegroundWindow();
  for (const auto& layer : screen_link::VisibleTopLevelWindows())
    if (reinterpret_cast<HWND>(static_cast<uintptr_t>(layer.hwnd)) == front.hwnd) {
      front.kind = DoneKindOf(layer.fullScreenFlags);
      front.startIcon = (layer.fullScreenFlags & (SHFS_HIDESTARTICON | SHFS_HIDETASKBAR)) == 0;
      front.taskBar = (layer.fullScreenFlags & SHFS_HIDETASKBAR) == 0;
    }
  return front;
}

// The shell opens its Start menu when asked; without a shell the tap does nothing.
void OpenStartMenu() {
  static const UINT message = RegisterWindowMessageW(QOR_START_MENU_MESSAGE);
  if (HWND desktop = FindWindowW(u"DesktopExplorerWindow", nullptr)) PostMessageW(desktop, message, 0, 0);
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::mutex pressLock;
HWND pressedFor = nullptr;  // the window whose button the pen went down on
bool startPressed = false;  // the pen went down on the start icon
bool stripPressed = false;  // the pen went down elsewhere on the task bar

}  // namespace

DoneKind DoneKindOf(DWORD flags) {
  if (flags & SHFS_HIDETASKBAR) return DoneKind::None;
  if (flags & QOR_SHELL_CANCELBUTTON) return DoneKind::Cancel;
  if (flags & QOR_SHELL_DONEBUTTON) return DoneKind::Ok;
  return DoneKind::None;
}

RECT DoneButtonRect(int screenWidth, int taskBarHeight) {
  return RECT{screenWidth - 2 * taskBarHeight, 0, screenWidth, taskBarHeight};
}

RECT StartIconRect(int taskBarHeight) { return RECT{0, 0, 2 * taskBarHeight, taskBarHeight}; }

bool DeliverScreenPen(POINT point, screen_link::PenAction action, DWORD time) {
  std::unique_lock<std::mutex> guard(pressLock);
  const RECT button = DoneButtonRect(qor::device_settings::Current().screenWidth, screen_link::TaskBarHeight());
  const RECT start = StartIconRect(screen_link::TaskBarHeight());
  if (action == screen_link::PenAction::Down && Inside(button, point)) {
    Front front = FrontWindow();
    if (front.kind != DoneKind::None) {
      pressedFor = front.hwnd;
      return true;
    }
  }
  if (action == screen_link::PenAction::Down && Inside(start, point) && FrontWindow().startIcon) {
    startPressed = true;
    return true;
  }
  // The rest of the task bar (the title, the clock, the Done button's place when there is none)
  // takes the pen and does nothing with it: the desktop under the strip would otherwise take the
  // tap and bring the home screen over the program in front.
  const RECT strip{0, 0, qor::device_settings::Current().screenWidth, screen_link::TaskBarHeight()};
  if (action == screen_link::PenAction::Down && Inside(strip, point) && FrontWindow().taskBar) {
    stripPressed = true;
    return true;
  }
  if (stripPressed) {
    if (action == screen_link::PenAction::Up) stripPressed = false;
    return true;
  }
  if (startPressed) {
    if (action != screen_link::PenAction::Up) return true;
    startPressed = false;
    guard.unlock();
    if (Inside(start, point)) OpenStartMenu();
    return true;
  }
  if (pressedFor) {
    if (action != screen_link::PenAction::Up) return true;
    HWND target = pressedFor;
    pressedFor = nullptr;
    guard.unlock();
    Front front = FrontWindow();
    if (Inside(button, point) && front.hwnd == target && front.kind != DoneKind::None)
      PostMessageW(target, WM_COMMAND, front.kind == DoneKind::Cancel ? IDCANCEL : IDOK, 0);
    return true;
  }
  guard.unlock();
  // The input panel's keyboard takes the pen that goes down on it, until it is lifted.
  const auto& settings = qor::device_settings::Current();
  if (const std::optional<RECT> panel = InputPanelRect(settings.screenWidth, settings.screenHeight)) {
    const POINT local{point.x - panel->left, point.y - panel->top};
    const SIZE size{panel->right - panel->left, panel->bottom - panel->top};
    if (ScreenKeyboard().Pen(local, size, action, time)) return true;
  }
  return screen_link::DeliverPen(point, action, time);
}

}  // namespace qor::screen
