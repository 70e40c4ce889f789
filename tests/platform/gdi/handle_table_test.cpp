// The GDI handle table used by several threads at once: threads keep the handles they looked up
// lately, and a handle deleted by one thread must be gone for every other thread that learns of
// the deletion, while creating, deleting and looking up from many threads never mixes objects up.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// One kind of object: made with a value it can be told by, read back through its handle, deleted.
struct Kind {
  std::string name;
  std::function<HANDLE(int value)> make;
  std::function<bool(HANDLE, int* value)> read;  // false when the handle names nothing
  std::function<BOOL(HANDLE)> remove;
};

std::vector<Kind> Kinds() {
  return {
      {"brush", [](int v) -> HANDLE { return CreateSolidBrush(static_cast<COLORREF>(v)); },
       [](HANDLE h, int* v) {
         LOGBRUSH b{};
         if (GetObjectW(h, sizeof b, &b) != sizeof b) return false;
         *v = static_cast<int>(b.lbColor);
         return true;
       },
       [](HANDLE h) { return DeleteObject(h); }},
      {"pen", [](int v) -> HANDLE { return CreatePen(PS_SOLID, 1, static_cast<COLORREF>(v)); },
       [](HANDLE h, int* v) {
         LOGPEN p{};
         if (GetObjectW(h, sizeof p, &p) != sizeof p) return false;
         *v = static_cast<int>(p.lopnColor);
         return true;
       },
       [](HANDLE h) { return DeleteObject(h); }},
      {"font",
       [](int v) -> HANDLE {
         LOGFONTW f{};
         f.lfHeight = v;
         return CreateFontIndirectW(&f);
       },
       [](HANDLE h, int* v) {
         LOGFONTW f{};
         if (GetObjectW(h, sizeof f, &f) != sizeof f) return false;
         *v = f.lfHeight;
         return true;
       },
       [](HANDLE h) { return DeleteObject(h); }},
      {"memory DC",
       [](int v) -> HANDLE {
         HDC dc = CreateCompatibleDC(nullptr);
         SetTextColor(dc, static_cast<COLORREF>(v));
         return dc;
       },
       [](HANDLE h, int* v) {
         const COLORREF c = GetTextColor(static_cast<HDC>(h));
         if (c == CLR_INVALID) return false;
         *v = static_cast<int>(c);
         return true;
       },
       [](HANDLE h) { return DeleteDC(static_cast<HDC>(h)); }},
  };
}

// A thread that used a handle (so keeps it) finds it gone once another thread deleted it, and
// the other way round.
TEST(HandleTable, AHandleDeletedByOneThreadIsGoneForAnotherThatUsedIt) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    for (bool workerDeletes : {false, true}) {
      HANDLE h = kind.make(0x123456);
      ASSERT_NE(h, nullptr);
      std::atomic<int> step{0};
      int seenBefore = 0, seenAfter = 0;
      bool readBefore = false, readAfter = true;
      std::thread worker([&] {
        readBefore = kind.read(h, &seenBefore);
        step = 1;
        step.notify_all();
        step.wait(1);
        if (workerDeletes) {
          kind.remove(h);
        } else {
          readAfter = kind.read(h, &seenAfter);
        }
        step = 3;
        step.notify_all();
      });
      step.wait(0);
      int mine = 0;
      EXPECT_TRUE(kind.read(h, &mine)) << "looked up here too before the deletion";
      if (!workerDeletes) {
        EXPECT_TRUE(kind.remove(h));
      }
      step = 2;
      step.notify_all();
      step.wait(2);
      if (workerDeletes) readAfter = kind.read(h, &seenAfter);
      worker.join();
      EXPECT_TRUE(readBefore);
      EXPECT_EQ(seenBefore, 0x123456);
      EXPECT_FALSE(readAfter) << (workerDeletes ? "deleted by the worker" : "deleted by the main thread");
      EXPECT_FALSE(kind.remove(h)) << "deleted once only";
    }
  }
}

// Threads create objects, read any object another thread made, and delete them at random. Every
// read gives the value the object was made with or nothing, every handle is deleted exactly once,
// and afterwards no thread finds any of them.
TEST(HandleTable, ManyThreadsCreatingReadingAndDeletingNeverMixObjectsUp) {
  constexpr int kThreads = 8, kRounds = 1500;
  struct Made {
    HANDLE handle;
    int value;
    size_t kind;
    std::atomic<int> deletes{0};
  };
  const std::vector<Kind> kinds = Kinds();
  std::mutex madeLock;
  std::vector<std::unique_ptr<Made>> made;
  std::atomic<int> wrongValues{0}, failedMakes{0};
  std::barrier allDone(kThreads), allChecked(kThreads);
  std::atomic<int> stillFound{0};
  auto work = [&](int thread) {
    std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1u);
    for (int round = 0; round < kRounds; ++round) {
      const int value = ((thread + 1) << 16) | round;  // unique, and a valid colour and font height
      const size_t kind = static_cast<size_t>(random() % kinds.size());
      HANDLE h = kinds[kind].make(value);
      if (!h) {
        ++failedMakes;
        continue;
      }
      int read = 0;
      if (!kinds[kind].read(h, &read) || read != value) ++wrongValues;
      Made* other = nullptr;
      {
        std::lock_guard<std::mutex> guard(madeLock);
        made.push_back(std::make_unique<Made>(h, value, kind));
        other = made[random() % made.size()].get();
      }
      if (kinds[other->kind].read(other->handle, &read) && read != other->value) ++wrongValues;
      if (random() % 2 && kinds[other->kind].remove(other->handle)) ++other->deletes;
    }
    allDone.arrive_and_wait();
    // Each thread deletes a share of what is left, then every thread looks for all of them.
    for (size_t i = static_cast<size_t>(thread); i < made.size(); i += kThreads)
      if (kinds[made[i]->kind].remove(made[i]->handle)) ++made[i]->deletes;
    allChecked.arrive_and_wait();
    for (const auto& m : made) {
      int read = 0;
      if (kinds[m->kind].read(m->handle, &read)) ++stillFound;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (auto& t : threads) t.join();

  EXPECT_EQ(failedMakes.load(), 0);
  EXPECT_EQ(wrongValues.load(), 0);
  EXPECT_EQ(stillFound.load(), 0);
  ASSERT_EQ(made.size(), static_cast<size_t>(kThreads * kRounds));
  for (const auto& m : made) EXPECT_EQ(m->deletes.load(), 1) << "each handle is deleted exactly once";
}

}  // namespace
