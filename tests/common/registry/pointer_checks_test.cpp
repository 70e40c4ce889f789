#include <registry/pointer_checks.h>

#include "test_constants_library.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Three pages: read-only, read-write, inaccessible.
class GuardedPages : public ::testing::Test {
 public:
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

// The "Anonymous:" amount of the mapping that starts at `start`, in kB (-1 when not found): the
// pages of it that were written to (committed, or copied from its file).
long WrittenKb(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::ostringstream head;
  head << std::hex << reinterpret_cast<uintptr_t>(start) << '-';
  bool inside = false;
  while (std::getline(smaps, line)) {
    if (line.rfind(head.str(), 0) == 0) {
      inside = true;
    } else if (inside && line.rfind("Anonymous:", 0) == 0) {
      return std::stol(line.substr(10));
    }
  }
  return -1;
}

// A check only reads: checking memory for writing writes no byte of it, so no page of it is
// committed or copied, however large it is: untouched memory (where a write would commit a
// page) and a file mapped privately for writing (where a write would copy its page).
TEST(PointerChecks, ACheckForWritingWritesNoByte) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = 64u << 20;
  const int file = memfd_create("checked", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, static_cast<off_t>(size)), 0);
  struct Case {
    const char* what;
    int flags;
    int fd;
  };
  const Case cases[] = {{"untouched memory", MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1},
                        {"a file mapped privately", MAP_PRIVATE, file}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Between two inaccessible pages, so the mapping stays one of its own.
    auto* area = static_cast<char*>(mmap(nullptr, size + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    char* buffer = static_cast<char*>(mmap(area + page, size, PROT_READ | PROT_WRITE, c.flags | MAP_FIXED, c.fd, 0));
    ASSERT_EQ(buffer, area + page);
    ASSERT_EQ(WrittenKb(buffer), 0);
    EXPECT_TRUE(IsValidMemory(buffer, size, TRUE));
    EXPECT_TRUE(IsValidMemory(buffer + size / 2, 3 * page, TRUE));
    EXPECT_EQ(WrittenKb(buffer), 0) << "the check wrote into the caller's memory";
    munmap(area, size + 2 * page);
  }
  close(file);
}

// Makes the calling process's queries of one mapping fail as a kernel older than 6.11 fails them
// (the ioctl unknown); every other call goes through.
bool RefuseMappingQueries() {
  struct Query {
    uint64_t words[13];
  };
  static_assert(sizeof(Query) == 104);
  const uint32_t query = _IOWR('f', 17, Query);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, query, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOTTY),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The answers for the guarded pages and a file mapped whole whose second page is past the file's
// end now: a bit for each wrong one.
int WrongAnswers(const GuardedPages& pages, const char* mapped) {
  const size_t page = pages.page_;
  const bool answers[] = {
      IsValidMemory(pages.Writable(), page, TRUE) == TRUE,
      IsValidMemory(pages.ReadOnly(), 2 * page) == TRUE,
      IsValidMemory(pages.ReadOnly(), 1, TRUE) == FALSE,
      IsValidMemory(pages.Writable() + page - 1, 2) == FALSE,
      IsValidMemory(pages.NoAccess(), 1) == FALSE,
      IsValidMemory(mapped, page, TRUE) == TRUE,
      IsValidMemory(mapped, page + 1) == FALSE,
      IsValidString(reinterpret_cast<const char16_t*>(mapped + 2 * page - 2)) == FALSE,
  };
  int wrong = 0;
  for (size_t i = 0; i < std::size(answers); ++i) wrong |= answers[i] ? 0 : 1 << i;
  return wrong;
}

// Asked of the kernel, or, where it cannot be asked about one mapping (older than 6.11), of the
// list of mappings and of reads through the kernel: the same answers. A page to write must be
// writable, and a page of a file past the file's end is refused.
TEST_F(GuardedPages, AFilesPagesPastItsEndAreRefusedWhetherTheKernelIsAskedOrNot) {
  const int file = memfd_create("shortened", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, static_cast<off_t>(2 * page_)), 0);
  auto* mapped = static_cast<char*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0));
  ASSERT_NE(mapped, MAP_FAILED);
  ASSERT_EQ(ftruncate(file, static_cast<off_t>(page_)), 0);  // its second page is past the end now
  EXPECT_EQ(WrongAnswers(*this, mapped), 0) << "bit n: answer n of the list";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(RefuseMappingQueries() ? WrongAnswers(*this, mapped) : 255);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 255) << "the child could not refuse its queries";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "without the kernel's answers; bit n: answer n of the list";
  munmap(mapped, 2 * page_);
  close(file);
}

// A child of fork asks about its own memory, not about its parent's: memory it maps after the
// fork is valid in it, and memory its parent had is checked as the child has it.
TEST(PointerChecks, AForkedChildChecksItsOwnMemory) {
  const size_t size = 1u << 20;
  void* parents = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(parents, MAP_FAILED);
  ASSERT_TRUE(IsValidMemory(parents, size, TRUE));  // the parent has asked before the fork
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    void* own = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool ownValid = own != MAP_FAILED && IsValidMemory(own, size, TRUE);
    const bool protectedRefused = mprotect(parents, size, PROT_READ) == 0 && !IsValidMemory(parents, size, TRUE);
    _exit((ownValid ? 0 : 1) | (protectedRefused ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "memory the child mapped was refused";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "memory the child made read-only was taken for writable";
  EXPECT_TRUE(IsValidMemory(parents, size, TRUE)) << "the child's change showed in the parent";
  munmap(parents, size);
}

// A library's read-only constants are readable while it is loaded, never writable; once it is
// freed a pointer into it is refused, whatever was known of the library before.
TEST(PointerChecks, ALibrarysConstantsAreReadOnlyAndGoWithTheLibrary) {
  qor::test::ConstantsLibrary library;
  ASSERT_TRUE(library.Loaded());
  const char16_t* name = library.Name();
  const uint8_t* bytes = library.Bytes();
  ASSERT_TRUE(name && bytes);
  EXPECT_TRUE(IsValidString(name));
  EXPECT_TRUE(IsValidMemory(bytes, 64));
  EXPECT_FALSE(IsValidMemory(bytes, 64, TRUE));
  EXPECT_FALSE(IsValidMemory(name, 2, TRUE));
  ASSERT_TRUE(library.Free(name)) << "the library stayed mapped";
  EXPECT_FALSE(IsValidString(name));
  EXPECT_FALSE(IsValidMemory(bytes, 64));
  EXPECT_FALSE(IsValidMemory(bytes, 1, TRUE));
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
