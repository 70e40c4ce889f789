#include <registry/pointer_checks.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Three pages: read-only, read-write, inaccessible.
class GuardedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    base_ = static_cast<char*>(mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base_, MAP_FAILED);
    std::memset(base_, 'a', 2 * page_);
    ASSERT_EQ(mprotect(base_, page_, PROT_READ), 0);
    ASSERT_EQ(mprotect(base_ + 2 * page_, page_, PROT_NONE), 0);
  }
  void TearDown() override { munmap(base_, 3 * page_); }

  char* ReadOnly() const { return base_; }
  char* Writable() const { return base_ + page_; }
  char* NoAccess() const { return base_ + 2 * page_; }

  size_t page_ = 0;
  char* base_ = nullptr;
};

TEST_F(GuardedPages, IsValidMemoryChecksEveryByteOfTheRange) {
  EXPECT_FALSE(IsValidMemory(nullptr, 0));
  EXPECT_TRUE(IsValidMemory(Writable(), 0));
  EXPECT_TRUE(IsValidMemory(Writable(), page_, TRUE));
  EXPECT_TRUE(IsValidMemory(ReadOnly(), 2 * page_));  // readable across both pages
  EXPECT_FALSE(IsValidMemory(ReadOnly(), 2 * page_, TRUE));
  EXPECT_TRUE(IsValidMemory(ReadOnly(), page_));
  EXPECT_FALSE(IsValidMemory(ReadOnly(), 1, TRUE));
  EXPECT_FALSE(IsValidMemory(Writable() + page_ - 1, 2));  // last byte runs into the guard
  EXPECT_FALSE(IsValidMemory(NoAccess(), 1));
  EXPECT_FALSE(IsValidMemory(reinterpret_cast<void*>(~uintptr_t{0} - 2), 16));  // wraps around
}

// Each check asks afresh: a page that turned read-only or went since the last check is refused,
// and checking a page for writing leaves what it holds as it was.
TEST_F(GuardedPages, EveryCheckSeesTheMappingAsItIsNow) {
  ASSERT_TRUE(IsValidMemory(Writable(), 8, TRUE));
  EXPECT_EQ(Writable()[0], 'a') << "the check wrote into the page";
  ASSERT_EQ(mprotect(Writable(), page_, PROT_READ), 0);
  EXPECT_FALSE(IsValidMemory(Writable(), 8, TRUE));
  EXPECT_TRUE(IsValidMemory(Writable(), 8));
  ASSERT_EQ(mprotect(Writable(), page_, PROT_NONE), 0);
  EXPECT_FALSE(IsValidMemory(Writable(), 8));
  EXPECT_FALSE(IsValidString(reinterpret_cast<const char16_t*>(Writable())));
}

// The caller's own locals (where out-values live) and a string on its stack are valid.
TEST(PointerChecks, TheCallersStackIsReadableAndWritable) {
  DWORD value = 7;
  char16_t name[] = u"Schedule";
  EXPECT_TRUE(IsValidMemory(&value, sizeof value, TRUE));
  EXPECT_TRUE(IsValidString(name));
  EXPECT_EQ(value, 7u);
}

TEST_F(GuardedPages, IsValidStringStopsAtItsTerminatorOrItsLimit) {
  // A terminated string at the end of the readable pages is fine.
  auto* end = reinterpret_cast<char16_t*>(NoAccess()) - 3;
  end[0] = u'o';
  end[1] = u'k';
  end[2] = 0;
  EXPECT_TRUE(IsValidString(end));

  // Without a terminator it runs into the inaccessible page: refused, not read.
  auto* open = reinterpret_cast<char16_t*>(NoAccess()) - 2;
  open[0] = open[1] = u'x';
  EXPECT_FALSE(IsValidString(open));
  EXPECT_TRUE(IsValidString(open, 1));  // ...unless the limit ends the check in readable memory
  EXPECT_FALSE(IsValidString(open, 2));

  EXPECT_FALSE(IsValidString(nullptr));
  EXPECT_FALSE(IsValidString(reinterpret_cast<const char16_t*>(NoAccess())));
  EXPECT_TRUE(IsValidString(u""));
}

}  // namespace
