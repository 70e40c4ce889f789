// The host window's transitions, tabs, error boxes and the command line a second start forwards.
#include "ISelectCity.h"
#include "lock_screen_window.h"
#include "transition_3d.h"
#include "transition_flat.h"
#include "window_services.h"

#include "com/qor_exception.h"
#include "localizer/localizer.h"
#include "receiver/download_messages.h"

#include <win/message_box.h>
#include <win/shell.h>

#include <cstdio>

namespace XmlLayouts {

CRefPtr<CTransitionEffect> CreateTransitionEffect(int kind, HWND window, CBitmapBufferPtr from, CBitmapBufferPtr to,
                                                  bool forward) {
  const int direction = forward ? 1 : 0;
  switch (kind) {
    case 0: return new CTransitionEffect_Sweep(window, from, to, 300, direction);
    case 1: return new CTransitionEffect_Scroll(window, from, to, 300, direction);
    case 2: return new CTransitionEffect_Rotate(window, from, to, 400, direction, 300);
    case 3: return new CTransitionEffect_Revolve(window, from, to, 400, direction, 300);
    case 4: return new CTransitionEffect_Flip(window, from, to, 300, direction, 240);
    default: return {};
  }
}

void CLockScreenWindow::ShowError(int code) {
  const int index = ErrorCodeToMessageIndex(code);
  if (index < 1 || index > 14) return;
  MessageBoxW(m_hwnd, LocalizeText(DownloadMessageText(index)), u"QOR Weather", MB_ICONHAND);
}

void CLockScreenWindow::CaptureTransition() {
  if (!m_manager) return;
  SetTransitionPending(true);
  m_manager->Invalidate(TRUE);
  if (m_manager->IsDirty() || !m_manager->GetImage()) m_manager->ProcessPaint();
  m_fromImage = m_manager->TakeImage();
}

void CLockScreenWindow::StartTransition(int type, const RECT* rect) {
  // Every way out of here but a running animation ends the transition at once: the captured
  // picture goes and scrolling moves again (also when a picture can't be painted or an effect
  // can't be made, and when that throws).
  class CAbandonUnlessStarted {
   public:
    explicit CAbandonUnlessStarted(CLockScreenWindow& window) : m_window(window) {}
    ~CAbandonUnlessStarted() {
      if (m_window.m_animation.IsRunning()) return;
      m_window.m_fromImage.reset();
      SetTransitionPending(false);
    }
    CAbandonUnlessStarted(const CAbandonUnlessStarted&) = delete;
    CAbandonUnlessStarted& operator=(const CAbandonUnlessStarted&) = delete;

   private:
    CLockScreenWindow& m_window;
  };
  const CAbandonUnlessStarted abandon(*this);
  if (!m_fromImage || !m_manager) return;
  m_animation.Stop();
  if (!m_manager->ProcessPaint()) return;
  // the effect keeps the picture to itself: the manager paints its next one into a new image
  // while the animation thread reads this one
  const CBitmapBufferPtr to = m_manager->TakeImage();
  CRefPtr<CTransitionEffect> effect;
  switch (type) {
    case 0:
    case 1: effect = CreateTransitionEffect(2, m_hwnd, m_fromImage, to, type == 0); break;
    case 2: effect = new CTransitionEffect_Emerge(m_hwnd, m_fromImage, to, 200); break;
    case 3:
    case 4: effect = CreateTransitionEffect(1, m_hwnd, m_fromImage, to, type == 3); break;
    case 5:
    case 6:
      if (!rect) CQorException::ThrowCheckFailed();
      effect = new CTransitionEffect_Cube(m_hwnd, m_fromImage, to, 320, *rect, type == 5);
      break;
    case 7:
    case 8:
      if (!rect) CQorException::ThrowCheckFailed();
      effect = new CTransitionEffect_Chest(m_hwnd, m_fromImage, to, 320, *rect, type == 7);
      break;
    default: break;
  }
  m_fromImage.reset();
  if (!effect) return;
  m_effect = effect;
  m_animation.Start(effect.Get(), THREAD_PRIORITY_HIGHEST);
}

void CLockScreenWindow::EndTransition() {
  SetTransitionPending(false);
  m_animation.Stop();
  m_fromImage.reset();
  m_effect = nullptr;
  if (m_manager) m_manager->Invalidate(TRUE);
  InvalidateRect(m_hwnd, nullptr, FALSE);
  UpdateWindow(m_hwnd);
}

bool CLockScreenWindow::ChooseTab(int tab) {
  if (!m_manager) return false;
  m_manager->CloseToBottom(FALSE);
  const CRefPtr<CDialogContent> top = m_manager->Stack().Top();
  if (!top) return false;
  char16_t name[16];
  swprintf(name, 16, u"Tab%d", tab);
  const int index = top->FindEntry(name);
  if (index < 0) return false;
  top->GetEntry(index).plugin->OnActivate(nullptr);
  return true;
}

void CLockScreenWindow::SendBehind() {
  if (!IsWindowVisible(m_hwnd)) return;
  for (HWND next = GetWindow(m_hwnd, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
    if (!IsWindowVisible(next)) continue;
    // every window of the shell's program stays where it is, the desktop among them
    char16_t module[MAX_PATH] = {};
    if (GetWindowModuleFileNameW(next, module, MAX_PATH) && _wcsicmp(module, u"\\windows\\shell32.exe") == 0) continue;
    char16_t className[64] = {};
    GetClassNameW(next, className, 64);
    if (wcscmp(className, u"DesktopExplorerWindow") == 0) continue;
    SetForegroundWindow(next);
    break;
  }
  SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool CLockScreenWindow::OnCopyData(const COPYDATASTRUCT* data) {
  const int mode = m_app.launchMode ? m_app.launchMode() : 0;
  const bool acts = mode == 0 || mode == 4 || mode == 5 || mode == 7 || mode == 8;
  // the text is the sender's bytes: only whole characters, and only up to a terminator
  CString line;
  if (data && data->lpData && data->cbData >= sizeof(char16_t)) {
    const auto* text = static_cast<const char16_t*>(data->lpData);
    const size_t count = data->cbData / sizeof(char16_t);
    size_t length = 0;
    while (length < count && text[length] != 0) ++length;
    line = CString(text, static_cast<int>(length));
  }
  if (!acts || line.IsEmpty()) {
    SetForegroundWindow(m_hwnd);
    return true;
  }
  CComPtr<ISelectCity> select;
  if (m_mainDialog) m_mainDialog->QueryService(IID_ISelectCity, select.OutVoid());
  unsigned cityId = 0;
  int detail = 0;
  if (line == u"AddCity") {
    if (m_app.addCity) m_app.addCity();
  } else if (line == u"DozePanel") {
    // Told again while one of its dialogs is open (the panel host passes each change of the
    // screen on, such as the input panel going up for the dialog's field): the dialog keeps the
    // front, and what the program shows under it stays.
    if (m_panelMode && !IsWindowEnabled(m_hwnd)) return true;
    // The panel shows the configured city, and the page's panel behaviour follows from now on.
    m_panelMode = true;
    if (m_app.panelMode) m_app.panelMode();
    int index = -1, id = -1;
    if (select && m_app.defaultCity && m_app.defaultCity(index, id)) select->Select(index, id);
    if (m_manager) m_manager->Refresh();
    // Named in the task bar with its "ok", which (like Back on its page) closes the panel.
    SetWindowTextW(m_hwnd, m_caption);
    SHDoneButton(m_hwnd, SHDB_SHOW);
    SetForegroundWindow(m_hwnd);
  } else if (swscanf(line, u"Select %u %d", &cityId, &detail) == 2) {
    m_pendingCity = static_cast<int>(cityId);
    m_pendingDetail = detail;
    if (select && m_app.favouriteCount && m_app.favouriteCityId) {
      for (int i = 0; i < m_app.favouriteCount(); ++i) {
        if (m_app.favouriteCityId(i) == static_cast<int>(cityId)) select->Select(i, static_cast<int>(cityId));
      }
      if (m_manager) m_manager->Refresh();
    }
    SetForegroundWindow(m_hwnd);
  } else if (line == u"DefaultCity") {
    int index = -1, id = -1;
    if (select && m_app.defaultCity && m_app.defaultCity(index, id)) select->Select(index, id);
    if (m_manager) m_manager->Refresh();
    SetForegroundWindow(m_hwnd);
  } else {
    SendBehind();
  }
  return true;
}

}  // namespace XmlLayouts
