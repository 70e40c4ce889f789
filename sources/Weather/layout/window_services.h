// What the dialog runtime needs of the window system: invalidation and synchronous repaint,
// pen capture, waiting for input (or for any message) with a time limit, the input queue with
// message times, and the clock. One replaceable table, so that tests drive the runtime with
// scripted input under a fake clock.
#pragma once

#include <windows.h>

class CBitmapBuffer;

namespace XmlLayouts {

class IWindowServices {
 public:
  virtual void Invalidate(HWND window) = 0;
  virtual void Update(HWND window) = 0;  // repaint now when invalid
  virtual void SetCapture(HWND window) = 0;
  virtual void ReleaseCapture() = 0;
  virtual HWND GetCapture() = 0;
  // True when input arrived before the time limit.
  virtual bool WaitForInput(DWORD timeoutMs) = 0;
  // True when anything the thread handles is there before the time limit: input, a posted or
  // sent message, a window to paint, a timer come due.
  virtual bool WaitForMessage(DWORD timeoutMs) = 0;
  // The next queued message of the thread (removed with remove); false when none.
  virtual bool PeekInput(MSG& message, bool remove) = 0;
  // The first queued message from `first` to `last` (left in the queue), behind whatever else
  // waits before it; false when none.
  virtual bool FindInput(MSG& message, UINT first, UINT last) = 0;
  virtual void Dispatch(const MSG& message) = 0;
  virtual void PostQuit(int code) = 0;
  virtual DWORD Now() = 0;
  // The time of the message being handled (the pen-down's own time).
  virtual DWORD MessageTime() = 0;

 protected:
  ~IWindowServices() = default;
};

// The services in use; null restores the platform's.
IWindowServices& WindowServices();
void SetWindowServices(IWindowServices* services);

// Program-wide: a screen transition is being prepared or runs. Scrolling stands still meanwhile.
bool IsTransitionPending();
void SetTransitionPending(bool pending);

// A CBitmapBuffer over the bitmap selected into a DC (no ownership).
bool AttachPaintTarget(CBitmapBuffer& buffer, HDC dc);

}  // namespace XmlLayouts
