// The timers manager: id numbering and reuse, callbacks, and timers dying with their objects.
#include "pump_until.h"
#include "temp_device.h"
#include "window/com_init.h"
#include "window/timers_manager.h"
#include "window/unique_window_class.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// From here on the process gets no random bytes from the system (getrandom fails with ENOSYS),
// so no GUID can be made.
bool DenyRandomBytes() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Ends a death test's child. The child runs the test's fixture again, so it has a device of its
// own, and _exit passes by the fixture's clean-up: the device (and its short socket folder, when
// the build lies deep) goes first.
[[noreturn]] void EndChild(const qor::test::TempDevice& device, int code, const char* why = nullptr) {
  if (why) std::fprintf(stderr, "%s\n", why);
  device.Remove();
  _exit(code);
}

class TimersManager : public qor::test::DeviceTest {};

class Counter : public ITimerCallback {
 public:
  std::vector<UINT> fired;
  void OnTimer(UINT id) override { fired.push_back(id); }
};

using qor::test::PumpUntil;

// The manager is one per process; each case makes its own so the numbering starts afresh.
TEST_F(TimersManager, IdsCountFromHundredOneAndOnlyTheNewestIsReissued) {
  CTimersManager manager;
  Counter cb;
  ASSERT_NE(manager.GetWindow(), nullptr);
  EXPECT_EQ(manager.SetTimer(1000, &cb), 101u);
  EXPECT_EQ(manager.SetTimer(1000, &cb), 102u);
  EXPECT_TRUE(manager.KillTimer(102));
  EXPECT_EQ(manager.SetTimer(1000, &cb), 102u) << "the newest id comes back";
  EXPECT_TRUE(manager.KillTimer(101));
  EXPECT_EQ(manager.SetTimer(1000, &cb), 103u) << "an older id does not";

  EXPECT_FALSE(manager.KillTimer(101)) << "already killed";
  EXPECT_FALSE(manager.KillTimer(0));
  EXPECT_EQ(manager.SetTimer(0, &cb), 0u);
  EXPECT_EQ(manager.SetTimer(100, nullptr), 0u);
  EXPECT_EQ(manager.SetTimer(1000, &cb), 104u) << "refused calls used no id";
  manager.KillTimers(&cb);
}

TEST_F(TimersManager, CallbacksFireUntilTheirObjectIsDestroyed) {
  CTimersManager& manager = GetTimersManager();
  ASSERT_EQ(CTimersManager::Existing(), &manager);
  Counter keeper;
  UINT kept = manager.SetTimer(15, &keeper);
  UINT first, second;
  {
    Counter doomed;
    first = manager.SetTimer(15, &doomed);
    second = manager.SetTimer(25, &doomed);
    EXPECT_TRUE(PumpUntil([&] { return !doomed.fired.empty(); }));
    for (UINT id : doomed.fired) EXPECT_TRUE(id == first || id == second);
  }
  // Its timers went with it: killing them again fails, and nothing calls the dead object.
  EXPECT_FALSE(manager.KillTimer(first));
  EXPECT_FALSE(manager.KillTimer(second));
  size_t before = keeper.fired.size();
  EXPECT_TRUE(PumpUntil([&] { return keeper.fired.size() > before; })) << "other timers go on";
  for (UINT id : keeper.fired) EXPECT_EQ(id, kept);
  manager.KillTimer(kept);
}

TEST_F(TimersManager, KillingAfterTheMessageWasTakenCallsNothing) {
  CTimersManager& manager = GetTimersManager();
  Counter cb;
  UINT id = manager.SetTimer(10, &cb);
  MSG msg{};
  qor::test::WaitUntil([&] { return PeekMessageW(&msg, manager.GetWindow(), WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE; });
  ASSERT_EQ(msg.wParam, id);
  manager.KillTimer(id);
  DispatchMessageW(&msg);
  EXPECT_TRUE(cb.fired.empty());
}

TEST_F(TimersManager, UniqueClassNamesCarryPrefixAndGuid) {
  CString guid = CreateGuidString();
  EXPECT_EQ(guid.GetLength(), 38);
  EXPECT_EQ(guid[0], u'{');
  EXPECT_NE(CreateGuidString(), guid);

  std::u16string name;
  {
    CUniqueWindowClass cls(u"QorTimer", DefWindowProcW, nullptr);
    name = cls.GetName();
    EXPECT_EQ(name.size(), 8u + 38u);
    EXPECT_EQ(name.substr(0, 8), u"QorTimer");
    WNDCLASSW wc;
    EXPECT_TRUE(GetClassInfoW(nullptr, name.c_str(), &wc));
    CUniqueWindowClass other(u"QorTimer", DefWindowProcW, nullptr);
    EXPECT_NE(std::u16string(other.GetName()), name);
  }
  WNDCLASSW wc;
  EXPECT_FALSE(GetClassInfoW(nullptr, name.c_str(), &wc)) << "unregistered with its object";
}

// With no GUID to be had the class takes the base name alone, registered and usable, and is
// unregistered with its object as usual.
TEST_F(TimersManager, WithoutAGuidTheClassIsNamedByItsBaseNameAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!DenyRandomBytes()) EndChild(device_, 1, "could not take the random bytes away");
        if (!CreateGuidString().IsEmpty()) EndChild(device_, 1, "a GUID was made without random bytes");
        {
          CUniqueWindowClass cls(u"QorTimer", DefWindowProcW, nullptr);
          if (std::u16string(cls.GetName()) != u"QorTimer") EndChild(device_, 1, "the class is not named QorTimer");
          WNDCLASSW wc;
          if (!GetClassInfoW(nullptr, u"QorTimer", &wc)) EndChild(device_, 1, "no class QorTimer is registered");
          HWND window = CreateWindowExW(0, cls.GetName(), u"", 0, -1, -1, 1, 1, nullptr, nullptr, nullptr, nullptr);
          if (!window) EndChild(device_, 1, "no window of the class could be made");
          DestroyWindow(window);
        }
        WNDCLASSW wc;
        if (GetClassInfoW(nullptr, u"QorTimer", &wc)) EndChild(device_, 1, "the class outlived its object");
        EndChild(device_, 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
