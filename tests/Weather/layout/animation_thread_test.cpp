// The animation thread's loop under a clock of the test's own, and its start and stop.
#include "animation_thread.h"

#include "com/qor_exception.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// A thread whose clock moves only when it waits or when the object says that drawing took time.
class ScriptedClockThread : public CAnimationThread {
 public:
  // Stops the worker here, while the overridden Now and WaitForStop still belong to a whole
  // object; the base destructor would no longer reach them.
  ~ScriptedClockThread() override { Stop(); }
  // Atomic because the worker thread reads it and moves it, in WaitForStop and in DrawFrame, while
  // the test thread reads it too; frame times are measured from wherever it starts.
  std::atomic<DWORD> now{1000};

 protected:
  DWORD Now() override { return now; }
  // Never sleeps: it polls the stop event once and otherwise jumps the clock by the whole wait, so
  // a run of any length ends at once.
  bool WaitForStop(HANDLE stopEvent, DWORD ms) override {
    if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) return true;
    now += ms;
    return false;
  }
};

class RecordingObject : public Animation::CAnimationObject {
 public:
  RecordingObject(DWORD duration, std::atomic<DWORD>* clock, DWORD drawCost)
      : m_duration(duration), m_clock(clock), m_drawCost(drawCost) {
    // Manual-reset and unsignalled at first, so once set they stay set for every later wait on
    // them.
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    firstFrame = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~RecordingObject() override {
    CloseHandle(finished);
    CloseHandle(firstFrame);
  }
  // Runs on the animation thread, so it records the priority that Start gave that thread.
  DWORD Prepare() override {
    priority = GetThreadPriority(GetCurrentThread());
    return m_duration;
  }
  // Adding the draw cost to the shared clock makes each frame appear to take that long.
  void DrawFrame(DWORD elapsed) override {
    frames.push_back(elapsed);
    if (m_clock) *m_clock += m_drawCost;
    SetEvent(firstFrame);
  }
  void Finish(bool aborted) override {
    finishes.push_back(aborted);
    SetEvent(finished);
  }

  // Filled on the worker thread; the test reads them only after Finish has signalled or Stop has
  // returned.
  std::vector<DWORD> frames;
  std::vector<bool> finishes;
  int priority = -1;
  HANDLE finished;
  HANDLE firstFrame;

 private:
  DWORD m_duration;
  std::atomic<DWORD>* m_clock;
  DWORD m_drawCost;
};

class AnimationThreadTest : public qor::test::DeviceTest {
 protected:
  // Writes the slow-motion factor that the thread reads; a factor of 2 doubles the run and halves
  // the elapsed times the object sees.
  void SetDelay(DWORD factor) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Qor Software House\\Shared", 0, nullptr, 0, 0,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"AnimationDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&factor), sizeof(factor));
    RegCloseKey(key);
  }
  // Runs one object to its end on the scripted clock; the thread object stays for inspection.
  CRefPtr<RecordingObject> RunToEnd(DWORD duration, DWORD drawCost = 0) {
    CRefPtr<RecordingObject> object(new RecordingObject(duration, &thread_.now, drawCost));
    thread_.Start(object.Get(), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(WaitForSingleObject(object->finished, 10000), WAIT_OBJECT_0);
    thread_.Stop();
    return object;
  }
  ScriptedClockThread thread_;
};

// Includes last when a step lands on it: (40, 280, 20) gives 40, 60, ..., 280, which is 13 values.
std::vector<DWORD> Steps(DWORD first, DWORD last, DWORD step) {
  std::vector<DWORD> v;
  for (DWORD t = first; t <= last; t += step) v.push_back(t);
  return v;
}

// With 300 ms, no frame is drawn within 20 ms of the end: the next one, at 300, is not drawn.
TEST_F(AnimationThreadTest, FramesComeEvery20MsFrom40UntilTheLast20) {
  auto object = RunToEnd(300);
  EXPECT_EQ(object->frames, Steps(40, 280, 20));
  EXPECT_EQ(object->finishes, std::vector<bool>{false});
  EXPECT_EQ(thread_.GetFrameCount(), 13);
}

// On the clock the run lasts 600 ms with frames at 40 to 580, which gives 28 halved times.
TEST_F(AnimationThreadTest, SlowMotionStretchesTheRunAndDividesTheTime) {
  SetDelay(2);
  auto object = RunToEnd(300);
  EXPECT_EQ(object->frames, Steps(20, 290, 10));  // elapsed 40..580 in steps of 20, halved
  EXPECT_EQ(object->finishes, std::vector<bool>{false});
}

TEST_F(AnimationThreadTest, ADelayOfZeroCountsAsOne) {
  SetDelay(0);
  EXPECT_EQ(RunToEnd(100)->frames, Steps(40, 80, 20));
}

// A 59 ms run would need a frame by 39, which is before the first at 40; a 60 ms run allows one at
// 40.
TEST_F(AnimationThreadTest, ShortAnimationsDrawNoFrameOrOne) {
  auto none = RunToEnd(59);
  EXPECT_TRUE(none->frames.empty());
  EXPECT_EQ(none->finishes, std::vector<bool>{false});
  EXPECT_EQ(RunToEnd(60)->frames, std::vector<DWORD>{40});
}

// A last frame of 180 follows from the 200 ms run ending 20 ms later.
TEST_F(AnimationThreadTest, SlowDrawingAdvancesTheClockByItsRealTime) {
  // 35 ms per frame: no wait, the clock moves by the drawing time alone
  auto object = RunToEnd(200, 35);
  EXPECT_EQ(object->frames, (std::vector<DWORD>{40, 75, 110, 145, 180}));
  EXPECT_EQ(thread_.GetTotalDrawTime(), 5u * 35u);
  // 5 ms per frame: the wait makes up the rest of the 20
  EXPECT_EQ(RunToEnd(120, 5)->frames, (std::vector<DWORD>{40, 60, 80, 100}));
}

// A 60 s run on the real clock is still going when Stop is called, and Stop runs Finish(true)
// before it returns.
TEST_F(AnimationThreadTest, StoppingARunningAnimationFinishesItAsAborted) {
  CAnimationThread thread;  // the real clock
  CRefPtr<RecordingObject> object(new RecordingObject(60000, nullptr, 0));
  thread.Start(object.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
  ASSERT_EQ(WaitForSingleObject(object->firstFrame, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(thread.IsRunning());
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(object->finishes, std::vector<bool>{true});
  EXPECT_EQ(object->priority, THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_EQ(object->GetRefCount(), 1);  // the thread let its reference go
  thread.Stop();                        // nothing left to stop
  EXPECT_EQ(object->finishes.size(), 1u);
}

// A second Start aborts the first object before it returns.
TEST_F(AnimationThreadTest, StartingAgainStopsThePreviousAnimation) {
  CAnimationThread thread;
  CRefPtr<RecordingObject> first(new RecordingObject(60000, nullptr, 0));
  CRefPtr<RecordingObject> second(new RecordingObject(60000, nullptr, 0));
  thread.Start(first.Get(), THREAD_PRIORITY_NORMAL);
  ASSERT_EQ(WaitForSingleObject(first->firstFrame, 10000), WAIT_OBJECT_0);
  thread.Start(second.Get(), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(first->finishes, std::vector<bool>{true});
  thread.Stop();
  EXPECT_EQ(second->finishes, std::vector<bool>{true});
}

// A null object throws before any thread is started.
TEST_F(AnimationThreadTest, StartWithoutAnObjectThrows) {
  CAnimationThread thread;
  try {
    thread.Start(nullptr, THREAD_PRIORITY_NORMAL);
    FAIL() << "no exception";
  } catch (const CQorException& e) {
    EXPECT_EQ(static_cast<DWORD>(e.GetCode()), 0x84000001u);
  }
  EXPECT_FALSE(thread.IsRunning());
}

}  // namespace
