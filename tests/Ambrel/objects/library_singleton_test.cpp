// The holder behind the storage and source-manager exports.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "objects/LibrarySingleton.h"
#include "temp_device.h"

namespace {

// {0C0FFEE0-0000-4000-8000-000000000001}
constexpr IID IID_IProbe = {0x0C0FFEE0, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
// Adds no methods to IUnknown, so the probe exercises only the holder's reference handling.
struct IProbe : IUnknown {};

// The four counters are global because MakeProbe is passed to the holder as a plain function
// pointer and cannot capture test state.
std::atomic<int> g_built{0};
std::atomic<int> g_destroyed{0};
// g_failuresLeft counts how many builds return null before a real object is made.
std::atomic<int> g_failuresLeft{0};
// g_throwNext makes the next build throw once, because exchange resets it as it reads it.
std::atomic<bool> g_throwNext{false};

class CProbe : public CComRefCount<CComQueryInterface<IProbe, IID_IProbe>> {
 public:
  CProbe() { ++g_built; }
  ~CProbe() override { ++g_destroyed; }
};

// The throw check runs first, so a pending throw takes precedence over pending null results.
IProbe* MakeProbe() {
  if (g_throwNext.exchange(false)) throw std::bad_alloc();
  if (g_failuresLeft > 0) {
    --g_failuresLeft;
    return nullptr;
  }
  return new CProbe();
}

class LibrarySingleton : public qor::test::DeviceTest {
 protected:
  // The globals outlive each test, so every test starts from zero counters.
  void SetUp() override {
    g_built = 0;
    g_destroyed = 0;
    g_failuresLeft = 0;
    g_throwNext = false;
  }
};

TEST_F(LibrarySingleton, AFailedBuildIsRetriedAtTheNextRequest) {
  qor::ambrel::CLibrarySingleton<IProbe> holder(&MakeProbe);
  g_failuresLeft = 1;
  // A null build gives the caller null and must not be cached.
  EXPECT_EQ(holder.Get(), nullptr);
  g_throwNext = true;
  // The exception from the factory reaches the caller, and nothing is kept from the failed build.
  EXPECT_THROW(holder.Get(), std::bad_alloc);
  IProbe* probe = holder.Get();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(holder.Get(), probe);
  // Only the third request constructed a CProbe. The fourth returned the stored pointer, so
  // neither the null result nor the throw left anything cached.
  EXPECT_EQ(g_built, 1);
}

// The holder's reference is dropped when it goes (the library is unloaded).
TEST_F(LibrarySingleton, HolderKeepsOneReferenceUntilItGoes) {
  {
    qor::ambrel::CLibrarySingleton<IProbe> holder(&MakeProbe);
    IProbe* probe = holder.Get();
    ASSERT_NE(probe, nullptr);
    // AddRef answering 2 shows that the holder keeps exactly one reference and Get hands the
    // pointer out without adding another.
    EXPECT_EQ(probe->AddRef(), 2u);
    EXPECT_EQ(probe->Release(), 1u);
    EXPECT_EQ(g_destroyed, 0);
  }
  // Destroying the holder drops its reference to zero, which runs the destructor.
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(LibrarySingleton, ThreadsAskingFirstAtOnceShareOneObject) {
  qor::ambrel::CLibrarySingleton<IProbe> holder(&MakeProbe);
  constexpr int kThreads = 8;
  std::vector<IProbe*> seen(kThreads, nullptr);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      seen[t] = holder.Get();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  // One construction, and every thread received the same pointer.
  EXPECT_EQ(g_built, 1);
  for (IProbe* p : seen) EXPECT_EQ(p, seen.front());
}

}  // namespace
