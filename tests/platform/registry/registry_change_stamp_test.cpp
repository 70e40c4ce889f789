// The registry's change stamp: it moves with every write of any process of the device and stays
// while nobody writes; it comes from the counts the device's processes share in memory, and
// stays right where those can't be trusted (a writer that died or is stopped in the middle of
// its count, a program that writes the database file without the registry's functions, a counter
// that can't be had) and when a process moves to another device.
#include "registry_child_process.h"
#include "registry_test_util.h"

#include <temp_device.h>
#include <win/device.h>
#include <win/run_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qor::test::Child;
using qor::test::CreateKey;
using qor::test::DwordBytes;
using qor::test::ReadValue;
using qor::test::ScopedKey;
using qor::test::SetDword;

// The counts as the device's processes share them: the run block that "run/registry-changes"
// names under the magic "QRC1", holding u64 begun at offset 0 and u64 done at offset 8.
class SharedCounts {
 public:
  SharedCounts() {
    fd_ = qor::device::OpenRunFile(qor::device::RunFolder() / "registry-changes", O_RDWR);
    if (fd_ >= 0) block_ = static_cast<char*>(qor::device::AttachRunBlock(fd_, 0x31435251));
  }
  ~SharedCounts() {
    qor::device::DetachRunBlock(block_);
    if (fd_ >= 0) close(fd_);
  }
  SharedCounts(const SharedCounts&) = delete;
  SharedCounts& operator=(const SharedCounts&) = delete;

  bool Attached() const { return block_ != nullptr; }
  std::atomic_ref<uint64_t> Begun() { return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(block_)); }
  std::atomic_ref<uint64_t> Done() { return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(block_ + 8)); }
  // What a writer holds from before its begun count to after its done count.
  bool HoldAsAWriter() { return flock(fd_, LOCK_SH | LOCK_NB) == 0; }
  void LetGo() { flock(fd_, LOCK_UN); }

 private:
  int fd_ = -1;
  char* block_ = nullptr;
};

DWORD ReadDword(HKEY key, const char16_t* name) {
  const auto v = ReadValue(key, name);
  return v.error == ERROR_SUCCESS && v.bytes.size() == 4 ? *reinterpret_cast<const DWORD*>(v.bytes.data()) : 0xDEADu;
}

void WriteInAnotherProcess(const std::string& prefix, int count) {
  Child writer({"write", prefix, std::to_string(count)});
  ASSERT_EQ(writer.Wait(), 0);
}

class ChangeStampTest : public qor::test::DeviceTest {};

// The stamp stays while nobody writes (reads and misses included), and moves with a write of
// this process, of another process, and with a key deleted by another.
TEST_F(ChangeStampTest, TheChangeStampMovesWithEveryWriteOfAnyProcessAndOnlyThen) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  const uint64_t start = qor::registry::ChangeStamp();
  ASSERT_NE(start, 0u);
  EXPECT_EQ(ReadValue(key.get(), u"Absent").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(qor::registry::ChangeStamp(), start) << "a read is no change";
  ASSERT_EQ(SetDword(key.get(), u"Mine", 1), ERROR_SUCCESS);
  const uint64_t afterMine = qor::registry::ChangeStamp();
  EXPECT_NE(afterMine, start) << "a write of this process";
  EXPECT_EQ(qor::registry::ChangeStamp(), afterMine);
  WriteInAnotherProcess("theirs", 1);
  const uint64_t afterTheirs = qor::registry::ChangeStamp();
  EXPECT_NE(afterTheirs, afterMine) << "a write of another process";
  ScopedKey(CreateKey(HKEY_CURRENT_USER, u"Test\\Gone\\Below"));
  const uint64_t beforeDelete = qor::registry::ChangeStamp();
  Child remover({"replace", "Gone"});
  ASSERT_EQ(remover.Wait(), 0);
  EXPECT_NE(qor::registry::ChangeStamp(), beforeDelete) << "a key deleted by another process";
}

// A value set to what it holds already (type and bytes; the name in any case) is no write: the
// registry's files stay byte for byte as they were, no count moves, and the stamp stays. The same
// bytes under another type, or other bytes, are written.
TEST_F(ChangeStampTest, AValueSetToWhatItHoldsIsNoWrite) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  const std::u16string text = u"Berlin";
  const auto* textBytes = reinterpret_cast<const BYTE*>(text.c_str());
  const DWORD textSize = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  ASSERT_EQ(RegSetValueEx(key.get(), u"City", 0, REG_SZ, textBytes, textSize), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key.get(), u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key.get(), u"Units", 1), ERROR_SUCCESS);
  SharedCounts counts;
  ASSERT_TRUE(counts.Attached());
  auto files = [this] {
    std::string bytes;
    for (const char* name : {"registry.db", "registry.db-wal"}) {
      std::ifstream in(device_.Root() / name, std::ios::binary);
      bytes += std::string(std::istreambuf_iterator<char>(in), {}) + '|';
    }
    return bytes;
  };

  const DWORD one = 1, two = 2;
  struct Case {
    const char* what;
    const char16_t* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
    bool written;
  } const cases[] = {
      {"the same text", u"City", REG_SZ, textBytes, textSize, false},
      {"the same text, the name in other case", u"CITY", REG_SZ, textBytes, textSize, false},
      {"the same empty value", u"Empty", REG_BINARY, nullptr, 0, false},
      {"the same number", u"Units", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4, false},
      {"the same text as another type", u"City", REG_EXPAND_SZ, textBytes, textSize, true},
      {"the text one character shorter", u"City", REG_EXPAND_SZ, textBytes, textSize - 2, true},
      {"another number", u"Units", REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4, true},
      {"a number where nothing was", u"New", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = files();
    const uint64_t done = counts.Done().load();
    const uint64_t stamp = qor::registry::ChangeStamp();
    ASSERT_EQ(RegSetValueEx(key.get(), c.name, 0, c.type, c.data, c.size), ERROR_SUCCESS);
    EXPECT_EQ(files() != before, c.written) << "the registry's files";
    EXPECT_EQ(counts.Done().load(), done + (c.written ? 1 : 0));
    EXPECT_EQ(qor::registry::ChangeStamp() != stamp, c.written);
    const auto stored = ReadValue(key.get(), c.name);
    EXPECT_EQ(stored.type, c.type);
    EXPECT_EQ(stored.bytes, std::vector<BYTE>(c.data, c.data + c.size));
  }
  // A rewrite keeps the name as it was first written.
  WCHAR name[16] = {};
  DWORD length = 16;
  ASSERT_EQ(RegEnumValue(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"City");
}

// Each committed write of any process moves the shared done count by one, after its begun count:
// once the writers are done the two agree, on the number of writes more.
TEST_F(ChangeStampTest, EveryWriteOfEveryProcessIsCountedInTheSharedBlock) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  qor::registry::ChangeStamp();
  SharedCounts counts;
  ASSERT_TRUE(counts.Attached());
  const uint64_t before = counts.Done().load();
  ASSERT_EQ(counts.Begun().load(), before);
  ASSERT_EQ(SetDword(key.get(), u"Mine", 1), ERROR_SUCCESS);
  Child a({"write", "A", "20"});
  Child b({"write", "B", "20"});
  ASSERT_EQ(a.Wait(), 0);
  ASSERT_EQ(b.Wait(), 0);
  EXPECT_EQ(counts.Done().load(), before + 41);
  EXPECT_EQ(counts.Begun().load(), before + 41);
  // Reads and misses count nothing, in this process or another.
  Child reader({"read", "A3"}, true);
  EXPECT_EQ(reader.NextNumber(), 3);
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(ReadValue(key.get(), u"Absent").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(counts.Done().load(), before + 41);
}

// A writer that died between its commit and its done count leaves begun one ahead for good: the
// stamp must still move (its write is in the database), and the counts are set to agree again,
// above anything a reader saw, once no writer is inside its count.
TEST_F(ChangeStampTest, AWriteWhoseProcessDiedBeforeItsDoneCountStillMovesTheStamp) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  ASSERT_EQ(SetDword(key.get(), u"Value", 1), ERROR_SUCCESS);
  const uint64_t seen = qor::registry::ChangeStamp();
  EXPECT_EQ(ReadDword(key.get(), u"Value"), 1u);
  SharedCounts counts;
  ASSERT_TRUE(counts.Attached());
  const uint64_t done = counts.Done().load();

  // The dead writer's part: begun counted, the value committed, done never counted.
  counts.Begun().fetch_add(1);
  Child foreign({"foreign", "Value", "2"});
  ASSERT_EQ(foreign.Wait(), 0);

  const uint64_t after = qor::registry::ChangeStamp();
  EXPECT_NE(after, seen);
  EXPECT_EQ(ReadDword(key.get(), u"Value"), 2u);
  EXPECT_EQ(counts.Begun().load(), counts.Done().load()) << "agree again";
  EXPECT_GT(counts.Done().load(), done + 1) << "above every count a reader could have seen";
  EXPECT_EQ(qor::registry::ChangeStamp(), after) << "and stay while nobody writes";
}

// While a writer is inside its count (here: stopped there) the counts disagree and the stamp
// comes from the database: it still stays while nobody writes and moves with each write. Once the
// writer is through, the counts are trusted again, and the change back reads as a change.
TEST_F(ChangeStampTest, WhileAWriterIsInsideItsCountTheStampStillFollowsTheWrites) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  qor::registry::ChangeStamp();
  SharedCounts counts;
  ASSERT_TRUE(counts.Attached());
  ASSERT_TRUE(counts.HoldAsAWriter());
  counts.Begun().fetch_add(1);

  const uint64_t during = qor::registry::ChangeStamp();
  EXPECT_EQ(qor::registry::ChangeStamp(), during);
  WriteInAnotherProcess("theirs", 1);
  const uint64_t afterTheirs = qor::registry::ChangeStamp();
  EXPECT_NE(afterTheirs, during) << "a write of another process";
  ASSERT_EQ(SetDword(key.get(), u"Mine", 1), ERROR_SUCCESS);
  const uint64_t afterMine = qor::registry::ChangeStamp();
  EXPECT_NE(afterMine, afterTheirs) << "a write of this process";
  EXPECT_NE(counts.Begun().load(), counts.Done().load()) << "nobody wrote the stopped writer off";

  counts.Done().fetch_add(1);
  counts.LetGo();
  const uint64_t through = qor::registry::ChangeStamp();
  EXPECT_NE(through, afterMine);
  EXPECT_EQ(qor::registry::ChangeStamp(), through);
}

// A program that writes the database file with SQLite alone moves no count; its write is still
// found within 64 asks, and then reads as written.
TEST_F(ChangeStampTest, AWriteThatMovedNoCountIsFoundWithinSixtyFourAsks) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  ASSERT_EQ(SetDword(key.get(), u"Value", 1), ERROR_SUCCESS);
  const uint64_t seen = qor::registry::ChangeStamp();
  EXPECT_EQ(ReadDword(key.get(), u"Value"), 1u);
  Child foreign({"foreign", "Value", "7"});
  ASSERT_EQ(foreign.Wait(), 0);
  uint64_t now = seen;
  for (int asks = 0; now == seen && asks < 64; ++asks) now = qor::registry::ChangeStamp();
  EXPECT_NE(now, seen) << "not found within 64 asks";
  EXPECT_EQ(ReadDword(key.get(), u"Value"), 7u);
}

// A run file that is no regular file of the user (put there by a careless or hostile program)
// gives no counter; the stamp then comes from the database and is as right as ever.
TEST_F(ChangeStampTest, WithoutACounterTheStampStillFollowsEveryWrite) {
  struct Case {
    const char* what;
    bool (*put)(const std::filesystem::path& file, const std::filesystem::path& elsewhere);
  } const cases[] = {
      {"a pipe", [](const auto& f, const auto&) { return mkfifo(f.c_str(), 0600) == 0; }},
      {"a link", [](const auto& f, const auto& e) {
         close(open(e.c_str(), O_CREAT | O_WRONLY, 0600));
         return symlink(e.c_str(), f.c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::test::TempDevice device;
    ASSERT_TRUE(c.put(qor::device::RunFolder() / "registry-changes", device.Root() / "elsewhere"));
    ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
    const uint64_t start = qor::registry::ChangeStamp();
    ASSERT_NE(start, 0u);
    EXPECT_EQ(qor::registry::ChangeStamp(), start);
    WriteInAnotherProcess("theirs", 1);
    const uint64_t afterTheirs = qor::registry::ChangeStamp();
    EXPECT_NE(afterTheirs, start);
    ASSERT_EQ(SetDword(key.get(), u"Mine", 1), ERROR_SUCCESS);
    EXPECT_NE(qor::registry::ChangeStamp(), afterTheirs);
    SharedCounts counts;
    EXPECT_FALSE(counts.Attached());
  }
}

// Two fresh devices visited in turn by one process: their counts may well agree, their stamps
// never do, and each moves with the writes made on its own device.
TEST_F(ChangeStampTest, AProcessThatMovesToAnotherDeviceGetsThatDevicesOwnStamps) {
  const std::filesystem::path first = device_.Root();
  ScopedKey(CreateKey(HKEY_CURRENT_USER, u"Test"));
  const uint64_t onFirst = qor::registry::ChangeStamp();
  qor::test::TempDevice second;
  ScopedKey(CreateKey(HKEY_CURRENT_USER, u"Test"));
  const uint64_t onSecond = qor::registry::ChangeStamp();
  EXPECT_NE(onSecond, onFirst);
  WriteInAnotherProcess("second", 1);
  const uint64_t secondWritten = qor::registry::ChangeStamp();
  EXPECT_NE(secondWritten, onSecond);

  qor::device::SetRoot(first);
  const uint64_t backOnFirst = qor::registry::ChangeStamp();
  EXPECT_NE(backOnFirst, secondWritten);
  EXPECT_NE(backOnFirst, onFirst) << "a stamp of before the moves may be stale";
  EXPECT_EQ(qor::registry::ChangeStamp(), backOnFirst);
  WriteInAnotherProcess("first", 1);
  EXPECT_NE(qor::registry::ChangeStamp(), backOnFirst);
}

}  // namespace
