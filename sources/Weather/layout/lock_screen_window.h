// CLockScreenWindow: the one top-level window in which the program shows its layout dialogs. It
// owns the dialog manager, paints its image, turns window messages into manager input, runs
// screen transitions on its animation thread, shows error boxes, handles the command line a
// second start forwards, and switches tabs. CWindowGuard keeps exceptions inside the window
// procedure.
#pragma once

#include "IDialogObject.h"
#include "animation_thread.h"
#include "dial_lookup_hook.h"
#include "dialog_manager.h"
#include "transition_effect.h"

#include <win/accelerators.h>

#include <functional>

namespace XmlLayouts {

// Messages of the host window.
enum : UINT {
  WM_HOST_HIDE = 1023,
  WM_HOST_NOTIFY = 1031,
  WM_HOST_OPEN_MAIN = 1032,
  WM_HOST_SETTINGS_SAVED = 1130,
  WM_HOST_SIP_BUTTON = 1525,
  WM_HOST_TRANSITION_END = WM_APP + 500,
  WM_HOST_TRANSITION_CAPTURE = WM_APP + 501,
  WM_HOST_TRANSITION_START = WM_APP + 502,
  WM_HOST_SCREEN_MODE = WM_APP + 520,
  WM_HOST_TAB4 = WM_APP + 600,
  WM_HOST_TAB3 = WM_APP + 601,
  WM_HOST_TAB2 = WM_APP + 602,
  WM_HOST_ERROR_BOX = WM_APP + 603,
  WM_HOST_STRING_BOX = WM_APP + 604,
};

enum : UINT_PTR { TIMER_FOCUS_LOST = 29874, TIMER_BACKGROUND = 29875, TIMER_OPEN_MAIN = 29877, TIMER_CORNER_LOOK = 29878 };

// What the host window asks of the weather program. Every hook may be left empty.
struct LOCK_SCREEN_APP {
  std::function<int()> launchMode;                 // the start mode (forwarded lines act in 0, 4, 5, 7, 8)
  std::function<void()> addCity;                   // "AddCity"
  std::function<void()> panelMode;                 // "DozePanel": the program now shows as a panel
  std::function<void()> settingsSaved;             // reload settings and favourites, re-point caches
  std::function<int()> favouriteCount;
  std::function<int(int index)> favouriteCityId;
  std::function<bool(int& index, int& cityId)> defaultCity;  // the configured start city
  // The details dialog object for a favourite and city (a new object, no reference taken).
  std::function<IDialogObject*(int index, int cityId)> makeDetailsDialog;
  std::function<CString(UINT id)> localizedString;  // WM_APP+604
};

// The transition effects by kind: 0 sweep, 1 scroll, 2 rotate, 3 revolve, 4 flip.
CRefPtr<CTransitionEffect> CreateTransitionEffect(int kind, HWND window, CBitmapBufferPtr from, CBitmapBufferPtr to,
                                                  bool forward);

class CLockScreenWindow {
 public:
  CLockScreenWindow();
  virtual ~CLockScreenWindow();
  CLockScreenWindow(const CLockScreenWindow&) = delete;
  CLockScreenWindow& operator=(const CLockScreenWindow&) = delete;

  // Takes a reference on the new manager and hands back the old one (its reference with it).
  CDialogManager* SetDialogManager(CDialogManager* manager, IDialogObject* mainDialog);
  void SetApp(LOCK_SCREEN_APP app) { m_app = std::move(app); }
  // The start city of a "Select %u %d" line read before the window exists.
  void SetPendingSelect(int cityId, int detail) { m_pendingCity = cityId, m_pendingDetail = detail; }
  // A program started as a panel shows as one from its first frame (no caption in the task bar).
  void SetPanelMode(bool panel) { m_panelMode = panel; }

  // Registers the class and makes the window; false (GetLastError tells why) on failure.
  bool Create(LPCWSTR caption = u"QOR Weather");
  HWND GetHwnd() const { return m_hwnd; }
  CDialogManager* GetManager() const { return m_manager.Get(); }
  int GetScreenMode() const { return m_screenMode; }
  bool IsTransitionRunning() const { return m_animation.IsRunning(); }
  // The effect of the transition under way (null when none).
  const CTransitionEffect* GetTransitionEffect() const { return m_effect.Get(); }

  // The window's accelerator table (resource 202 of the program; null when it has none): the
  // message loop offers it each key message before dispatching it.
  HACCEL GetAccelerators() const { return m_accelerators; }

  // The message map: TRUE when the message was handled, with its result.
  virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  void Place();
  // In panel mode, on the page itself: asks the panel host to close (which closes the program);
  // false when there is no panel to close from here.
  bool ClosePanelFromItsPage();
  // The device's panel host's window class.
  static constexpr const char16_t* kPanelHostClass = u"QorPanelHost";
  void ApplyFullScreen();
  void OnPaint();
  void LookAtCorner();
  void OnCreate();
  bool OnCopyData(const COPYDATASTRUCT* data);
  void CaptureTransition();
  void StartTransition(int type, const RECT* rect);
  void EndTransition();
  bool ChooseTab(int tab);
  void ShowError(int code);
  void SendBehind();

  HWND m_hwnd = nullptr;
  CRefPtr<CDialogManager> m_manager;
  CComPtr<IDialogObject> m_mainDialog;
  LOCK_SCREEN_APP m_app;
  CBitmapBufferPtr m_fromImage;
  CRefPtr<CTransitionEffect> m_effect;
  CAnimationThread m_animation;
  int m_screenMode = 0;
  bool m_busy = false;
  bool m_fullScreenApplied = false;
  // Who held the screen's corner at the last look, and when: a paint looks again only after
  // kCornerLookMs (the lookup reads every window's record; an animation paints 20 times a second).
  static constexpr DWORD kCornerLookMs = 250;
  HWND m_atCorner = nullptr;
  DWORD m_cornerLookedAt = 0;
  bool m_cornerLooked = false;
  bool m_cornerTimer = false;  // a look is due once the interval has passed
  bool m_panelMode = false;
  // The soft key pressed while this window had the keys: only its release acts. A release whose
  // press closed a dialog over this window (the dialog's soft key) is not a press on this one.
  int m_softKeyDown = 0;
  CString m_caption;
  int m_pendingCity = -1;
  int m_pendingDetail = -1;
  HACCEL m_accelerators = nullptr;
  CDialLookupHook m_dialLookup;  // freed with the window object, after the window is gone
};

// The window's last error text, written by the guard (at most 64 characters).
CString GetWindowGuardError();

// The window procedure of T: the message map inside an exception guard.
template <class T>
class CWindowGuard : public T {
 public:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The guard's text for the exception in flight, stored as the last error text.
void RecordWindowException();

template <class T>
LRESULT CALLBACK CWindowGuard<T>::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  T* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self && message == WM_CREATE) {
    self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  try {
    if (self->ProcessWindowMessage(hwnd, message, wParam, lParam, result)) return result;
  } catch (...) {
    RecordWindowException();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace XmlLayouts
