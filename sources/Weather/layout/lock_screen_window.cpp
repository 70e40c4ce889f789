// The host window: creation, placement, painting and the message map.
#include "lock_screen_window.h"
#include "ISelectCity.h"
#include "window_services.h"

#include "com/qor_exception.h"
#include "handset/dialog_helpers.h"

#include <win/accelerators.h>
#include <win/class_messages.h>
#include <win/message_box.h>
#include <win/shell.h>

#include <cstdio>
#include <mutex>

namespace XmlLayouts {

namespace {

// The same name is looked up, registered, given to DeclareClassMessages and used for
// CreateWindowExW, so the pointer rule below covers exactly the windows made here.
const char16_t kClassName[] = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";

// Every read and write of LastError's text goes through this lock: RecordWindowException writes it
// and GetWindowGuardError copies it out.
std::mutex g_errorLock;
CString& LastError() {
  static CString text;
  return text;
}

// Marks the window busy while input is handled, restored also when an exception passes.
class CBusyFlag {
 public:
  // The old value is saved rather than assumed false, so a nested handler restores the outer busy
  // state instead of clearing it; the background timer skips closing dialogs while this is set.
  explicit CBusyFlag(bool& busy) : m_busy(busy), m_saved(busy) { m_busy = true; }
  ~CBusyFlag() { m_busy = m_saved; }
  CBusyFlag(const CBusyFlag&) = delete;
  CBusyFlag& operator=(const CBusyFlag&) = delete;

 private:
  bool& m_busy;
  bool m_saved;
};

}  // namespace

// Returns a copy made under the lock, so the caller's text cannot change after it is returned.
CString GetWindowGuardError() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  return LastError();
}

// Must run inside a catch handler: the bare throw rethrows the exception in flight, and with none
// in flight the language calls std::terminate. CQorException is tested before std::exception, and
// out-of-memory from either source gives the same text.
void RecordWindowException() {
  CString text;
  try {
    throw;
  } catch (const CQorException& error) {
    if (error.GetCode() == E_OUTOFMEMORY) {
      text = u"The system run out of memory";
    } else {
      // For example, a code of 0x80004005 becomes "Exception: 0x80004005".
      text.Format(u"Exception: 0x%08x", static_cast<unsigned>(error.GetCode()));
    }
  } catch (const std::bad_alloc&) {
    text = u"The system run out of memory";
  } catch (const std::exception& error) {
    text.Format(u"C++ exception: %hs", error.what());
  } catch (...) {
    text = u"Unknown exception";
  }
  // Anything longer keeps only its first 64 characters, so a long what() text is cut off.
  if (text.GetLength() > 64) text = text.Left(64);
  std::lock_guard<std::mutex> lock(g_errorLock);
  LastError() = text;
}

CLockScreenWindow::CLockScreenWindow() = default;

CLockScreenWindow::~CLockScreenWindow() {
  // a transition this window had begun ends with it
  if (m_fromImage || m_animation.IsRunning()) SetTransitionPending(false);
  // The animation stops before the effect and the captured picture are released, since its thread
  // reads the pictures it was given.
  m_animation.Stop();
  m_effect = nullptr;
  m_fromImage.reset();
  if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
  if (m_hwnd && IsWindow(m_hwnd)) {
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
  // The manager is detached last, after the window is gone, so it keeps no handle to a destroyed
  // window.
  if (m_manager) m_manager->SetWindow(nullptr);
}

// The caller owns the returned manager's extra reference and must release it. The new manager only
// gets the window here if it already exists; otherwise OnCreate hands it over.
CDialogManager* CLockScreenWindow::SetDialogManager(CDialogManager* manager, IDialogObject* mainDialog) {
  CDialogManager* old = m_manager.Get();
  if (old) old->AddRef();  // handed back with its reference
  m_manager = manager;
  m_mainDialog = mainDialog;
  if (m_manager && m_hwnd) m_manager->SetWindow(m_hwnd);
  return old;
}

bool CLockScreenWindow::Create(LPCWSTR caption) {
  m_caption = caption ? caption : u"";
  WNDCLASSW wc{};
  wc.lpfnWndProc = &CWindowGuard<CLockScreenWindow>::WindowProc;
  wc.lpszClassName = kClassName;
  WNDCLASSW existing{};
  // Registration is skipped when the class already exists, so a second Create does not fail on
  // RegisterClassW; false only when the class is missing and cannot be registered.
  if (!GetClassInfoW(nullptr, kClassName, &existing) && !RegisterClassW(&wc)) return false;
  // A transition's rectangle points into the sender's memory: taken only from this process.
  static const CLASSMESSAGEKIND kPointerMessages[] = {{WM_HOST_TRANSITION_START, CMK_POINTER_UNLESS_ZERO}};
  // The count must match the table's entries.
  DeclareClassMessages(kClassName, kPointerMessages, 1);
  // A panel keeps the program's caption: it is what the task bar names while the panel shows.
  const HWND hwnd = CreateWindowExW(0, kClassName, static_cast<LPCWSTR>(m_caption), WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    nullptr, this);
  // m_hwnd is already set by then: WM_CREATE arrives inside CreateWindowExW, and its handler
  // stores the handle before OnCreate runs.
  return hwnd != nullptr;
}

// True only when the close was posted; the Escape and IDOK handlers then consume their message,
// otherwise it goes on to the manager as usual.
bool CLockScreenWindow::ClosePanelFromItsPage() {
  // Only the page itself: a screen or pop-up over it takes its own way back first.
  if (!m_panelMode || !m_manager || m_manager->Stack().Count() > 1) return false;
  const HWND host = FindWindowW(kPanelHostClass, nullptr);
  if (!host) return false;
  // The host closes its panel, and the panel closes the program, as when the host closes by itself.
  PostMessageW(host, WM_CLOSE, 0, 0);
  return true;
}

// Mode 1 takes the whole screen; any other mode takes the work area with its top replaced by 26
// pixels at 96 dpi, scaled and rounded to nearest. For example, at 192 dpi (192*26+48)/96 = 52,
// and without a screen DC 96 dpi gives 26.
void CLockScreenWindow::Place() {
  RECT target{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (m_screenMode != 1) {
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &target, 0)) throw CQorException(HRESULT_FROM_WIN32(GetLastError()));
    HDC screen = GetDC(nullptr);
    const int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    target.top = (dpiY * 26 + 48) / 96;
  }
  RECT current{};
  GetWindowRect(m_hwnd, &current);
  // MoveWindow causes a WM_SIZE, which calls Place again; the second pass finds the rectangle
  // equal and stops there.
  if (current.left != target.left || current.top != target.top || current.right != target.right ||
      current.bottom != target.bottom)
    MoveWindow(m_hwnd, target.left, target.top, target.right - target.left, target.bottom - target.top, FALSE);
  RECT client{};
  GetClientRect(m_hwnd, &client);
  // The manager is resized on every call, moved or not.
  if (m_manager) m_manager->Resize(client.right, client.bottom);
  InvalidateRect(m_hwnd, nullptr, FALSE);
}

// Only modes 0 and 1 change the shell's full-screen state; other values leave it alone.
void CLockScreenWindow::ApplyFullScreen() {
  DWORD flags = 0;
  if (m_screenMode == 0) flags = SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON;
  if (m_screenMode == 1) flags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;
  if (flags) SHFullScreen(m_hwnd, flags);
}

void CLockScreenWindow::LookAtCorner() {
  m_atCorner = WindowFromPoint(POINT{0, 0});
  m_cornerLookedAt = GetTickCount();
  m_cornerLooked = true;
}

void CLockScreenWindow::OnPaint() {
  // The corner is looked at no more than once per kCornerLookMs. Otherwise one timer is armed, and
  // m_cornerTimer stops a second one being set while it is pending.
  if (!m_cornerLooked || GetTickCount() - m_cornerLookedAt >= kCornerLookMs) {
    LookAtCorner();
  } else if (!m_cornerTimer) {
    // Looked a moment ago: look again once the interval has passed, whether or not it paints.
    m_cornerTimer = SetTimer(m_hwnd, TIMER_CORNER_LOOK, kCornerLookMs, nullptr) != 0;
  }
  const HWND atCorner = m_atCorner;
  // While this window owns the corner, the flag is reset so full screen is applied again once
  // another window covers it. That paint returns before BeginPaint; the region stays invalid, so
  // Windows sends WM_PAINT again.
  if (atCorner == m_hwnd) {
    m_fullScreenApplied = false;
  } else if (!m_fullScreenApplied) {
    m_fullScreenApplied = true;
    ApplyFullScreen();
    InvalidateRect(m_hwnd, nullptr, FALSE);  // painted at the next WM_PAINT
    return;
  }
  if (GetForegroundWindow() == m_hwnd && m_dialLookup.RegisterAtPaint(m_hwnd)) {
    // The lookup key is this window's from now on; the next paint draws.
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return;
  }
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_hwnd, &paint);
  // While an animation runs, BeginPaint and EndPaint validate the region without drawing. The
  // fallback fills the client black with red text (COLORREF 0x0000FF) when there is no manager or
  // PaintTo fails.
  if (dc && !m_animation.IsRunning()) {
    if (!m_manager || !m_manager->PaintTo(dc, POINT{0, 0}, &paint.rcPaint)) {
      RECT client{};
      GetClientRect(m_hwnd, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      SetTextColor(dc, 0x0000FF);
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, u"Lumeno: Out of memory", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  EndPaint(m_hwnd, &paint);
}

// The manager gets the window before Place, so Place's Resize reaches a manager bound to it. The
// main dialog opens only on an empty stack.
void CLockScreenWindow::OnCreate() {
  SetWindowTextW(m_hwnd, m_caption);
  if (m_panelMode) SHDoneButton(m_hwnd, SHDB_SHOW);
  if (m_manager) m_manager->SetWindow(m_hwnd);
  Place();
  if (!m_manager) return;
  m_dialLookup.Load();
  if (!m_accelerators) m_accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
  if (m_manager->Stack().Count() == 0) m_manager->OpenDialog(u"Weather", DIALOG_PUSH_CLEAR, m_mainDialog.Get());
  // A city requested before creation opens its details over the main dialog with the selector's
  // current index, or -1 without a selector. The request is cleared even when the factory returns
  // nothing.
  if (m_pendingCity != -1 && m_app.makeDetailsDialog) {
    int index = -1;
    CComPtr<ISelectCity> select;
    if (m_mainDialog && m_mainDialog->QueryService(IID_ISelectCity, select.OutVoid()) == S_OK && select)
      index = select->GetCurrentIndex();
    if (IDialogObject* details = m_app.makeDetailsDialog(index, m_pendingCity)) {
      const CComPtr<IDialogObject> held(details);
      m_manager->OpenDialog(u"WeatherDetails", DIALOG_PUSH_COVER, details);
    }
    m_pendingCity = -1;
  }
}

BOOL CLockScreenWindow::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  // An unhandled WM_INITMENUPOPUP reaches the switch and falls to default, which returns FALSE.
  if ((message == WM_HELP || message == WM_INITMENUPOPUP) && m_manager) {
    if (m_manager->OnMessage(message, wParam, lParam)) {
      result = 1;
      return TRUE;
    }
    if (message == WM_HELP) {
      ShowHelp(u"Main_Contents");
      return TRUE;
    }
  }
  switch (message) {
    case WM_CREATE:
      m_hwnd = hwnd;
      OnCreate();
      return TRUE;
    case WM_DESTROY:
      KillTimer(hwnd, TIMER_BACKGROUND);
      KillTimer(hwnd, TIMER_CORNER_LOOK);
      if (GetCapture() == hwnd) ReleaseCapture();
      m_dialLookup.Unregister();
      if (m_manager) m_manager->SetWindow(nullptr);
      return TRUE;
    case WM_SIZE:
      Place();
      if (m_manager) m_manager->Invalidate(FALSE);
      return TRUE;
    case WM_ACTIVATE:
      // Deactivating arms a 100 ms background timer; activating kills it, so a quick return keeps
      // the dialog stack and the painted image.
      if (LOWORD(wParam) != WA_INACTIVE) {
        KillTimer(hwnd, TIMER_BACKGROUND);
        m_dialLookup.RegisterAtActivation(hwnd);
        ShowWindow(hwnd, SW_SHOW);
        Place();
        if (m_manager) m_manager->OnActivate(true);
      } else {
        SetTimer(hwnd, TIMER_BACKGROUND, 100, nullptr);
      }
      // Posted for both cases, but its handler acts only when the low word is nonzero, so
      // WA_INACTIVE (0) does nothing.
      PostMessageW(hwnd, WM_HOST_SIP_BUTTON, wParam, lParam);
      return TRUE;
    case WM_KILLFOCUS:
      m_softKeyDown = 0;
      SetTimer(hwnd, TIMER_FOCUS_LOST, 150, nullptr);
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_CLOSE:
      // Close ends the message loop; the window itself is destroyed by the destructor.
      PostQuitMessage(0);
      return TRUE;
    case WM_ERASEBKGND:
      // Reporting the background as erased stops Windows filling it before the full-window paint.
      result = 1;
      return TRUE;
    case WM_SETTINGCHANGE:
      if (m_manager) m_manager->Refresh();
      Place();
      return TRUE;
    case WM_COPYDATA:
      result = OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (!m_manager) return TRUE;
      const CBusyFlag busy(m_busy);
      // Only key-down codes go through the lookup's translation; key-up uses the raw code.
      const int key = message == WM_KEYDOWN ? m_dialLookup.TranslateKeyDown(static_cast<int>(wParam))
                                            : static_cast<int>(wParam);
      const bool softKey = key == SOFT_KEY_LEFT || key == SOFT_KEY_RIGHT || key == SOFT_KEY_LEFT_ALIAS || key == SOFT_KEY_RIGHT_ALIAS;
      if (message == WM_KEYDOWN) {
        if (softKey) m_softKeyDown = key;
        if (key == VK_ESCAPE && ClosePanelFromItsPage()) return TRUE;  // Back on the panel's page
        m_manager->OnKey(key, false);
      } else if (softKey) {
        // A soft key acts on release, and only if its own press was seen since focus was last
        // lost. For example, LEFT down, then WM_KILLFOCUS clearing m_softKeyDown, then LEFT up is
        // ignored. Each accepted release sends a press and a release.
        if (m_softKeyDown != key) return TRUE;
        m_softKeyDown = 0;
        m_manager->OnSoftKey(key, 0);
        m_manager->OnSoftKey(key, SOFT_KEY_UP_FLAG);
      } else {
        m_manager->OnKey(key, true);
      }
      return TRUE;
    }
    case WM_CHAR:
      if (m_manager) {
        const CBusyFlag busy(m_busy);
        m_manager->OnCharacter(static_cast<WCHAR>(wParam));
      }
      return TRUE;
    case WM_COMMAND:
      // The task bar's "ok" on the panel's own page closes the panel.
      if (LOWORD(wParam) == IDOK && lParam == 0 && ClosePanelFromItsPage()) return TRUE;
      // An IDOK the manager does not handle closes the top dialog.
      if (m_manager && !m_manager->OnCommand(LOWORD(wParam), lParam) && LOWORD(wParam) == IDOK)
        m_manager->CloseDialog(FALSE);
      return TRUE;
    case WM_TIMER:
      if (wParam == TIMER_BACKGROUND) {
        KillTimer(hwnd, TIMER_BACKGROUND);
        // A minimised or busy window keeps its dialogs; the timer has already been killed, so
        // nothing retries.
        if (!IsIconic(hwnd) && !m_busy && m_manager) {
          m_manager->OnActivate(false);
          m_manager->CloseToBottom(FALSE);
          m_manager->DropImage();
        }
      } else if (wParam == TIMER_OPEN_MAIN) {
        KillTimer(hwnd, TIMER_OPEN_MAIN);
        PostMessageW(hwnd, WM_HOST_OPEN_MAIN, 0, 0);
      } else if (wParam == TIMER_FOCUS_LOST) {
        KillTimer(hwnd, TIMER_FOCUS_LOST);
      } else if (wParam == TIMER_CORNER_LOOK) {
        KillTimer(hwnd, TIMER_CORNER_LOOK);
        m_cornerTimer = false;
        LookAtCorner();
        // When another window holds the corner and full screen is not applied, the invalidated
        // paint applies it.
        if (m_atCorner == hwnd) m_fullScreenApplied = false;
        else if (!m_fullScreenApplied) InvalidateRect(hwnd, nullptr, FALSE);  // the paint applies it
      }
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (!m_manager) return TRUE;
      const CBusyFlag busy(m_busy);
      // The casts to short keep coordinates left or above the client negative: a low word of
      // 0xFFF6 becomes -10.
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (message == WM_LBUTTONDOWN) {
        m_manager->OnPenDown(x, y, 0);
      } else {
        if (GetCapture() == hwnd) ReleaseCapture();
        m_manager->OnPenUp(x, y);
      }
      return TRUE;
    }
    case WM_HOTKEY:
      if (m_manager) m_manager->OnSoftKey(static_cast<int>(wParam), static_cast<int>(lParam));
      return TRUE;
    case WM_HOST_HIDE:
      if (GetForegroundWindow() != hwnd) ShowWindow(hwnd, SW_HIDE);
      return TRUE;
    case WM_HOST_NOTIFY:
      return TRUE;  // the two system notifications it stands for have no counterpart here
    case WM_HOST_OPEN_MAIN:
      if (m_manager) m_manager->OpenDialog(u"Weather", DIALOG_PUSH_CLEAR, m_mainDialog.Get());
      return TRUE;
    case WM_HOST_SETTINGS_SAVED:
      if (m_app.settingsSaved) m_app.settingsSaved();
      if (m_manager) m_manager->Refresh();
      return TRUE;
    case WM_HOST_SIP_BUTTON:
      if (LOWORD(wParam) != 0) {
        SetWindowTextW(hwnd, m_caption);
        SHFullScreen(hwnd, SHFS_HIDESIPBUTTON);
      }
      return TRUE;
    case WM_HOST_TRANSITION_END:
      EndTransition();
      return TRUE;
    case WM_HOST_TRANSITION_CAPTURE:
      CaptureTransition();
      return TRUE;
    case WM_HOST_TRANSITION_START:
      StartTransition(static_cast<int>(wParam), reinterpret_cast<const RECT*>(lParam));
      return TRUE;
    case WM_HOST_SCREEN_MODE:
      m_screenMode = static_cast<int>(wParam);
      ApplyFullScreen();
      Place();
      return TRUE;
    case WM_HOST_TAB4:
    case WM_HOST_TAB3:
    case WM_HOST_TAB2:
      // The tab number is 4 minus the message's distance from WM_HOST_TAB4. The result is 1 when a
      // matching tab entry was activated.
      result = ChooseTab(4 - static_cast<int>(message - WM_HOST_TAB4));
      return TRUE;
    case WM_HOST_ERROR_BOX:
      ShowError(static_cast<int>(wParam));
      return TRUE;
    case WM_HOST_STRING_BOX:
      // A zero string id shows no box.
      if (wParam != 0 && m_app.localizedString)
        MessageBoxW(hwnd, m_app.localizedString(static_cast<UINT>(wParam)), u"QOR Weather", MB_ICONHAND);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace XmlLayouts
