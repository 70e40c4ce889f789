// The start-up trace and the optional profiler's hooks.
#include "time/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Profiler, WithoutTheLibraryEveryHookIsSkipped) {
  PROFILER_API* api = GetProfiler();
  EXPECT_EQ(api->library, nullptr);
  EXPECT_EQ(api->BeginDuration, nullptr);
  EXPECT_EQ(api->Flush, nullptr);
  { CProfilerScope scope("CDialogManager::ProcessPaint"); }
  EXPECT_EQ(GetProfiler(), api);  // loaded once
}

// The trace is off unless the environment asks for it; the answer is read once per process, so
// this test asks before anything in this process traces.
TEST(TraceTick, RemembersTheTickOfEachMark) {
  ASSERT_EQ(setenv("QOR_STARTUP_TRACE", "1", 1), 0);
  ASSERT_TRUE(StartupTraceOn());
  g_programStartTick = g_previousTraceTick = GetTickCount() - 5;
  TraceTick(u"start-up");
  EXPECT_GE(g_previousTraceTick, g_programStartTick + 5);
}

}  // namespace
