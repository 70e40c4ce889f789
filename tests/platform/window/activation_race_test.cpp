// Two programs that bring their windows to the front at the same moment: whichever comes last is
// both on top of the stacking and the window in front (the one keys go to and the task bar
// names), never one program's window on top with the other's in front.
#include "child_process.h"
#include "temp_device.h"
#include "test_paths.h"
#include "test_window.h"
#include "window_manager_protocol.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <sys/shm.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using qor::test::ChildProcess;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }

struct Program {
  std::unique_ptr<ChildProcess> process;
  HWND window = nullptr;

  // Reads the program's lines up to the next one that starts with `prefix`.
  bool Said(const std::string& prefix, std::string* line = nullptr) {
    for (;;) {
      std::string next = process->ReadLine();
      if (next.empty()) return false;
      if (next.rfind(prefix, 0) == 0) {
        if (line) *line = next;
        return true;
      }
    }
  }
};

class ActivationRace : public qor::test::DeviceTest {
 protected:
  // A window_manager_child over most of the screen, so that the two overlap.
  static Program Start(int x, const char* rgb) {
    Program program;
    program.process = std::make_unique<ChildProcess>(qor::test::BuildOutput("window_manager_child").string(),
                                                     std::vector<std::string>{std::to_string(x), "60", "300", "300", rgb});
    std::string ready;
    if (program.Said("ready ", &ready))
      program.window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(ready.substr(6))));
    return program;
  }
};

TEST_F(ActivationRace, TheLaterOfTwoSimultaneousActivationsIsBothOnTopAndInFront) {
  Program a = Start(0, "FF0000");
  Program b = Start(100, "0000FF");
  ASSERT_TRUE(a.window && b.window);

  constexpr int kRounds = 1000;
  int disagreed = 0;
  std::string firstDisagreement;
  for (int round = 0; round < kRounds; ++round) {
    // Both requests are on their way before either program can act on its own: the two
    // programs' steps to the front run side by side.
    Program& first = round % 2 ? a : b;
    Program& second = round % 2 ? b : a;
    ASSERT_TRUE(PostMessageW(first.window, qor::test::wm::kForward, 0, 0));
    ASSERT_TRUE(PostMessageW(second.window, qor::test::wm::kForward, 0, 0));
    ASSERT_TRUE(first.Said("forward")) << "round " << round;
    ASSERT_TRUE(second.Said("forward")) << "round " << round;

    // Both programs are done: what the screen composes and what it names must agree.
    const auto layers = qor::screen_link::VisibleTopLevelWindows();
    ASSERT_FALSE(layers.empty());
    const uint32_t top = layers.back().hwnd;
    const uint32_t front = Value(qor::screen_link::ForegroundWindow());
    ASSERT_TRUE(front == Value(a.window) || front == Value(b.window)) << "round " << round << ": front " << front;
    EXPECT_EQ(Value(GetForegroundWindow()), front);
    if (top != front) {
      if (disagreed++ == 0)
        firstDisagreement = "round " + std::to_string(round) + ": on top " + std::to_string(top) + ", in front " +
                            std::to_string(front);
    }
  }
  EXPECT_EQ(disagreed, 0) << "of " << kRounds << " rounds; first: " << firstDisagreement;
}

// Any process of the device can write over the block of shared memory that "run/window-counters"
// names: a front word of its making (a window that is none, a place in the order of stamps far
// from any real one) keeps no window from the front, and names no window.
class ScribbledFront : public qor::test::DeviceTest {
 protected:
  // The block as any process of the device can attach it: "run/window-counters" holds a u32
  // magic and the i32 segment id; in the block, the count of top stamps given out is the u64 at
  // byte 8 and the front word the u64 at byte 128 (the window in its low half, the low 32 bits
  // of the place in that count of the stamp it came to the front with in its high half).
  unsigned char* Attach() {
    std::ifstream in(device_.Root() / "run" / "window-counters", std::ios::binary);
    const std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.size() < 8) return nullptr;
    int32_t segment = -1;
    std::memcpy(&segment, name.data() + 4, 4);
    void* block = shmat(segment, nullptr, 0);
    if (block == reinterpret_cast<void*>(-1)) return nullptr;
    block_ = static_cast<unsigned char*>(block);
    return block_;
  }
  void TearDown() override {
    if (block_) shmdt(block_);
  }
  unsigned char* block_ = nullptr;
};

TEST_F(ScribbledFront, AFrontWordOfAnotherProcessesMakingKeepsNoWindowFromTheFront) {
  qor::test::TestWindow first(u"ScribbledFront", {}, WS_POPUP | WS_VISIBLE);
  qor::test::TestWindow second(u"ScribbledFront", {}, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(first.hwnd() && second.hwnd());
  unsigned char* block = Attach();
  ASSERT_NE(block, nullptr);

  struct Case {
    const char* what;
    bool realHolder;  // the other window, or a handle that is no window
    int64_t ahead;    // of the stamps given out so far
  };
  const Case cases[] = {
      {"no window, a million stamps ahead", false, int64_t{1} << 20},
      {"no window, half the order ahead", false, (int64_t{1} << 31) - 1},
      {"the other window, half the order ahead", true, int64_t{1} << 31},
      {"the other window, a million stamps ahead", true, int64_t{1} << 20},
      {"no window, one stamp behind", false, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    HWND coming = i % 2 ? first.hwnd() : second.hwnd();
    HWND other = i % 2 ? second.hwnd() : first.hwnd();
    uint64_t given = 0;
    std::memcpy(&given, block + 8, 8);
    const uint32_t holder = c.realHolder ? Value(other) : 0x7FFFFFFEu;
    const uint64_t word = (uint64_t{static_cast<uint32_t>(given + c.ahead)} << 32) | holder;
    std::memcpy(block + 128, &word, 8);
    if (!c.realHolder) {
      EXPECT_EQ(GetForegroundWindow(), nullptr) << c.what;
    }

    EXPECT_TRUE(SetForegroundWindow(coming)) << c.what;
    EXPECT_EQ(GetForegroundWindow(), coming) << c.what;
    const auto layers = qor::screen_link::VisibleTopLevelWindows();
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers.back().hwnd, Value(coming)) << c.what;
  }
}

}  // namespace
