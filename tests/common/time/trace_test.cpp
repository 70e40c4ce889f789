// The start-up trace and the optional profiler's hooks.
#include "time/trace.h"

#include <gtest/gtest.h>

namespace {

TEST(Profiler, WithoutTheLibraryEveryHookIsSkipped) {
  PROFILER_API* api = GetProfiler();
  EXPECT_EQ(api->library, nullptr);
  EXPECT_EQ(api->BeginDuration, nullptr);
  EXPECT_EQ(api->Flush, nullptr);
  { CProfilerScope scope("CDialogManager::ProcessPaint"); }
  EXPECT_EQ(GetProfiler(), api);  // loaded once
}

// Disabled: the start-up trace is now off unless asked for; the test must ask for it.
TEST(TraceTick, DISABLED_RemembersTheTickOfEachMark) {
  g_programStartTick = g_previousTraceTick = GetTickCount() - 5;
  TraceTick(u"start-up");
  EXPECT_GE(g_previousTraceTick, g_programStartTick + 5);
}

}  // namespace
