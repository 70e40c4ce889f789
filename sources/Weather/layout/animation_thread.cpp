#include "animation_thread.h"

#include "com/qor_exception.h"
#include "handset/per_device_value.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD kFrameStepMs = 20;
constexpr DWORD kFirstFrameMs = 40;

}  // namespace

DWORD GetAnimationSlowMotion() {
  static CPerDeviceValue<DWORD> cached;
  return cached.Get([](DWORD* factor) {
    DWORD value = 0, type = 0, size = sizeof(value);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Qor Software House\\Shared", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
      if (RegQueryValueExW(key, u"AnimationDelay", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
              ERROR_SUCCESS ||
          type != REG_DWORD) {
        value = 0;
      }
      RegCloseKey(key);
    }
    *factor = value == 0 ? 1 : value;
    return true;
  });
}

CAnimationThread::~CAnimationThread() { Stop(); }

void CAnimationThread::Start(Animation::CAnimationObject* object, int priority) {
  // held from here on, so an object handed over with no reference of its own is freed when the
  // start fails
  CRefPtr<Animation::CAnimationObject> held(object);
  Stop();
  if (!held) CQorException::ThrowCheckFailed();
  m_frames = 0;
  m_drawTime = 0;
  m_priority = priority;
  m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_stopEvent) CQorException::ThrowWin32Error(GetLastError());
  m_object = held;
  m_thread = CreateThread(nullptr, 0, &CAnimationThread::ThreadProc, this, 0, nullptr);
  if (!m_thread) {
    const DWORD error = GetLastError();
    CloseHandle(m_stopEvent);
    m_stopEvent = nullptr;
    m_object = nullptr;
    CQorException::ThrowWin32Error(error);
  }
}

void CAnimationThread::Stop() {
  if (!m_object) return;
  SetEvent(m_stopEvent);
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
  CloseHandle(m_stopEvent);
  m_thread = nullptr;
  m_stopEvent = nullptr;
  m_object = nullptr;
}

DWORD WINAPI CAnimationThread::ThreadProc(LPVOID self) {
  static_cast<CAnimationThread*>(self)->Run();
  return 0;
}

void CAnimationThread::Run() {
  Animation::CAnimationObject& object = *m_object;
  if (m_priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(GetCurrentThread(), m_priority);
  try {
    const DWORD duration = object.Prepare();
    const DWORD k = GetAnimationSlowMotion();
    const LONGLONG end = static_cast<LONGLONG>(k) * duration - kFrameStepMs;
    LONGLONG elapsed = kFirstFrameMs;
    DWORD wait = 0;
    while (elapsed <= end) {
      if (WaitForStop(m_stopEvent, wait)) {
        object.Finish(true);
        return;
      }
      const DWORD before = Now();
      object.DrawFrame(static_cast<DWORD>(elapsed / k));
      const DWORD drawing = Now() - before;
      m_drawTime = m_drawTime + drawing;
      InterlockedIncrement(&m_frames);
      wait = kFrameStepMs - std::min(drawing, kFrameStepMs);
      elapsed += drawing + wait;
    }
    // a stop that came while the last frame was drawn still counts as a stop
    object.Finish(WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0);
  } catch (const CQorException&) {
    // An animation that can't be drawn ends at once with its final picture shown, and the
    // owner hears that it ended as after a full run.
    object.Finish(WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0);
  } catch (const std::bad_alloc&) {
    object.Finish(WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0);
  }
}
