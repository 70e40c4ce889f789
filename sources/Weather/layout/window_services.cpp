// The platform's window services. Until the window system offers pen capture, invalidation and
// a wait for input, capture is kept here per process and the wait polls the queue.
#include "window_services.h"
#include "bitmap_buffer.h"

#include <atomic>

namespace XmlLayouts {

namespace {

class CPlatformWindowServices final : public IWindowServices {
 public:
  void Invalidate(HWND) override {}
  void Update(HWND) override {}
  void SetCapture(HWND window) override { m_capture = window; }
  void ReleaseCapture() override { m_capture = nullptr; }
  HWND GetCapture() override { return m_capture; }
  bool WaitForInput(DWORD timeoutMs) override {
    const DWORD start = GetTickCount();
    MSG message;
    for (;;) {
      if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return true;
      if (GetTickCount() - start >= timeoutMs) return false;
      Sleep(1);
    }
  }
  bool PeekInput(MSG& message, bool remove) override {
    return PeekMessageW(&message, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE) != FALSE;
  }
  void Dispatch(const MSG& message) override {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  void PostQuit(int code) override { PostQuitMessage(code); }
  DWORD Now() override { return GetTickCount(); }

 private:
  std::atomic<HWND> m_capture{nullptr};
};

CPlatformWindowServices g_platformServices;
std::atomic<IWindowServices*> g_services{&g_platformServices};
std::atomic<bool> g_transitionPending{false};

}  // namespace

IWindowServices& WindowServices() { return *g_services.load(); }
void SetWindowServices(IWindowServices* services) { g_services = services ? services : &g_platformServices; }

bool IsTransitionPending() { return g_transitionPending; }
void SetTransitionPending(bool pending) { g_transitionPending = pending; }

bool AttachPaintTarget(CBitmapBuffer& buffer, HDC dc) {
  if (!dc) return false;
  return buffer.AttachSelected(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), dc);
}

}  // namespace XmlLayouts
