// The platform's window services.
#include "window_services.h"
#include "bitmap_buffer.h"

#include <atomic>

namespace XmlLayouts {

namespace {

// Forwards each service straight to the matching Win32 call on the calling thread.
class CPlatformWindowServices final : public IWindowServices {
 public:
  void Invalidate(HWND window) override { InvalidateRect(window, nullptr, FALSE); }
  void Update(HWND window) override { UpdateWindow(window); }
  void SetCapture(HWND window) override { ::SetCapture(window); }
  void ReleaseCapture() override { ::ReleaseCapture(); }
  HWND GetCapture() override { return ::GetCapture(); }
  // With no handles, WAIT_OBJECT_0 means queued messages woke the wait; QS_INPUT limits that to
  // input, while WaitForMessage below takes every kind.
  bool WaitForInput(DWORD timeoutMs) override {
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_INPUT) == WAIT_OBJECT_0;
  }
  bool WaitForMessage(DWORD timeoutMs) override {
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT) == WAIT_OBJECT_0;
  }
  bool PeekInput(MSG& message, bool remove) override {
    return PeekMessageW(&message, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE) != FALSE;
  }
  bool FindInput(MSG& message, UINT first, UINT last) override {
    return PeekMessageW(&message, nullptr, first, last, PM_NOREMOVE) != FALSE;
  }
  // TranslateMessage adds character messages for key presses before the message reaches its window
  // procedure.
  void Dispatch(const MSG& message) override {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  void PostQuit(int code) override { PostQuitMessage(code); }
  // GetTickCount milliseconds, which wrap after about 49.7 days; MessageTime below is on the same
  // clock.
  DWORD Now() override { return GetTickCount(); }
  DWORD MessageTime() override { return static_cast<DWORD>(GetMessageTime()); }
};

CPlatformWindowServices g_platformServices;
// Both globals are atomic, so reading and replacing them from different threads is not a data
// race.
std::atomic<IWindowServices*> g_services{&g_platformServices};
std::atomic<bool> g_transitionPending{false};

}  // namespace

IWindowServices& WindowServices() { return *g_services.load(); }
// The pointer is stored without ownership; a replacement must stay alive until it is replaced
// again.
void SetWindowServices(IWindowServices* services) { g_services = services ? services : &g_platformServices; }

bool IsTransitionPending() { return g_transitionPending; }
void SetTransitionPending(bool pending) { g_transitionPending = pending; }

bool AttachPaintTarget(CBitmapBuffer& buffer, HDC dc) {
  // A null DC fails without touching the buffer; otherwise the buffer is attached to the bitmap
  // currently selected into the DC.
  if (!dc) return false;
  return buffer.AttachSelected(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), dc);
}

}  // namespace XmlLayouts
