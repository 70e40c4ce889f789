// The worker thread that steps an animation in real time: it prepares the object, draws a frame
// at most every 20 ms with the clock advanced by the real drawing time, and finishes it, early
// (aborted) when stopped.
#pragma once

#include "base_ref_count.h"

#include <windows.h>

namespace Animation {

// What the animation thread steps. Counted: the thread holds one reference while it runs.
class CAnimationObject : public CBaseRefCount {
 public:
  // Creates what the frames need; returns the duration in ms.
  virtual DWORD Prepare() = 0;
  // Draws the frame for the elapsed time (0 to the duration).
  virtual void DrawFrame(DWORD elapsed) = 0;
  virtual void Finish(bool aborted) = 0;
};

}  // namespace Animation

class CAnimationThread {
 public:
  CAnimationThread() = default;
  CAnimationThread(const CAnimationThread&) = delete;
  CAnimationThread& operator=(const CAnimationThread&) = delete;
  virtual ~CAnimationThread();

  // Stops a running animation first, then runs this one on a new thread, holding a reference to
  // it (a new object with no reference yet may be passed straight in). Throws CQorException
  // 0x84000001 without an object, or the system's error when the thread or event can't be made.
  void Start(Animation::CAnimationObject* object, int priority);
  // Ends the animation (the object finishes as aborted unless it already ran to its end) and
  // waits for the thread. Nothing happens when none was started.
  void Stop();

  bool IsRunning() const { return m_object.Get() != nullptr; }
  // Frames drawn and their total drawing time (ms) by the last animation.
  LONG GetFrameCount() const { return m_frames; }
  DWORD GetTotalDrawTime() const { return m_drawTime; }

 protected:
  // The clock and the wait of the loop; tests put a clock of their own in place.
  virtual DWORD Now() { return GetTickCount(); }
  // True when the stop event was signalled within the wait.
  virtual bool WaitForStop(HANDLE stopEvent, DWORD ms) {
    return WaitForSingleObject(stopEvent, ms) == WAIT_OBJECT_0;
  }

 private:
  static DWORD WINAPI ThreadProc(LPVOID self);
  void Run();

  CRefPtr<Animation::CAnimationObject> m_object;
  int m_priority = THREAD_PRIORITY_NORMAL;
  HANDLE m_thread = nullptr;
  HANDLE m_stopEvent = nullptr;
  LONG volatile m_frames = 0;
  DWORD volatile m_drawTime = 0;
};

// The slow-motion factor of every animation: HKLM "\SOFTWARE\Qor Software House\Shared" value
// "AnimationDelay", read once per device; missing or 0 gives 1.
DWORD GetAnimationSlowMotion();
