// Several processes on one registry: writes seen at once by the others, none lost, and none
// of the committed ones lost when a writer is killed.
#include "registry_child_process.h"
#include "registry_test_util.h"

#include <temp_device.h>
#include <test_paths.h>
#include <win/device_paths.h>

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using qor::test::Child;
using qor::test::CreateKey;
using qor::test::DwordBytes;
using qor::test::ReadValue;
using qor::test::ScopedKey;
using qor::test::SetDword;

class RegistryProcessTest : public qor::test::DeviceTest {};

// The device's folder and its registry (favourite cities, server settings, the service's proxy
// strings) are the device user's alone. A root staged readable by everyone and registry files an
// older build left readable are made private by the next program that opens the registry.
TEST_F(RegistryProcessTest, TheDeviceFolderAndTheRegistryFilesAreTheUsersAlone) {
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));  // this process keeps the files in use
  ASSERT_EQ(SetDword(key.get(), u"Kept", 1), ERROR_SUCCESS);
  const auto root = device_.Root();
  const std::vector<std::string> files = {"registry.db", "registry.db-wal", "registry.db-shm"};
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  for (const std::string& name : files) ASSERT_EQ(chmod((root / name).c_str(), 0644), 0) << name;

  Child other({"write", "p", "1"});
  ASSERT_EQ(other.Wait(), 0);
  auto mode = [](const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000u;
  };
  EXPECT_EQ(mode(root), 0700u);
  for (const std::string& name : files) EXPECT_EQ(mode(root / name), 0600u) << name;
}

TEST_F(RegistryProcessTest, EachProcessSeesTheOthersWritesAtOnce) {
  // The two processes take turns on one value: each waits until the other's last write shows,
  // then answers it. Neither could move on if a write reached the other only later.
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  ASSERT_EQ(SetDword(key.get(), u"Turn", 0), ERROR_SUCCESS);
  const DWORD rounds = 300;
  Child other({"pingpong", "1", std::to_string(rounds)});

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  DWORD turn = 0;
  while (turn < rounds && std::chrono::steady_clock::now() < deadline) {
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueEx(key.get(), u"turn", nullptr, nullptr, reinterpret_cast<BYTE*>(&turn), &size),
              ERROR_SUCCESS);
    if (turn < rounds && turn % 2 == 0) {
      ASSERT_EQ(SetDword(key.get(), u"TURN", turn + 1), ERROR_SUCCESS);
    }
  }
  EXPECT_EQ(turn, rounds);
  EXPECT_EQ(other.Wait(), 0);
}

TEST_F(RegistryProcessTest, ReadsThatFindNothingStillSeeLaterWritesOfOthers) {
  // Each of these reads ends early on a miss; none may leave this process looking at the
  // registry as it was, nor unable to write.
  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  ScopedKey(CreateKey(HKEY_CURRENT_USER, u"Test\\Sub"));
  const std::vector<std::pair<const char*, std::function<LONG()>>> misses = {
      {"open", [&] { ScopedKey k; return RegOpenKeyEx(key.get(), u"Missing\\Deeper", 0, KEY_READ, k.out()); }},
      {"open below", [&] { ScopedKey k; return RegOpenKeyEx(key.get(), u"Sub\\Missing", 0, KEY_READ, k.out()); }},
      {"query", [&] { return ReadValue(key.get(), u"Absent").error; }},
      {"enum key", [&] {
         char16_t name[MAX_PATH];
         DWORD cch = MAX_PATH;
         return RegEnumKeyEx(key.get(), 5, name, &cch, nullptr, nullptr, nullptr, nullptr);
       }},
      {"enum value", [&] {
         char16_t name[MAX_PATH];
         DWORD cch = MAX_PATH;
         return RegEnumValue(key.get(), 500, name, &cch, nullptr, nullptr, nullptr, nullptr);
       }},
  };
  int round = 0;
  for (const auto& [what, miss] : misses) {
    EXPECT_NE(miss(), ERROR_SUCCESS) << what;
    const std::string prefix = "R" + std::to_string(round++) + "_";
    Child writer({"write", prefix, "1"});
    ASSERT_EQ(writer.Wait(), 0) << what;
    EXPECT_EQ(ReadValue(key.get(), qor::device::FromUtf8(prefix + "0").c_str()).bytes, DwordBytes(0)) << what;
    EXPECT_EQ(SetDword(key.get(), u"Own", round), ERROR_SUCCESS) << what;
  }
}

TEST_F(RegistryProcessTest, APathOpenedBeforeReachesTheKeyAnotherProcessPutInItsPlace) {
  const char16_t* const path = u"Test\\A\\B\\C";
  auto openAndReadMark = [&](DWORD* mark) {
    ScopedKey key;
    const LONG err = RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, key.out());
    if (err != ERROR_SUCCESS) return err;
    DWORD size = 4;
    return RegQueryValueEx(key.get(), u"Mark", nullptr, nullptr, reinterpret_cast<BYTE*>(mark), &size);
  };
  {
    ScopedKey key(CreateKey(HKEY_CURRENT_USER, path));
    ASSERT_EQ(SetDword(key.get(), u"Mark", 1), ERROR_SUCCESS);
  }
  DWORD mark = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(openAndReadMark(&mark), ERROR_SUCCESS);
  EXPECT_EQ(mark, 1u);
  ScopedKey heldOpen;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, heldOpen.out()), ERROR_SUCCESS);

  // Gone: the path leads nowhere, and an old handle reaches nothing.
  Child remover({"replace", "A"});
  ASSERT_EQ(remover.Wait(), 0);
  EXPECT_EQ(openAndReadMark(&mark), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadValue(heldOpen.get(), u"Mark").error, ERROR_KEY_DELETED);

  // Made again by the other process: the path leads to the new key.
  Child maker({"replace", "A", "A\\B\\C", "2"});
  ASSERT_EQ(maker.Wait(), 0);
  ASSERT_EQ(openAndReadMark(&mark), ERROR_SUCCESS);
  EXPECT_EQ(mark, 2u);

  // Replaced while this process still remembers the path: the same.
  Child replacer({"replace", "A", "a\\b\\c", "3"});
  ASSERT_EQ(replacer.Wait(), 0);
  ASSERT_EQ(openAndReadMark(&mark), ERROR_SUCCESS);
  EXPECT_EQ(mark, 3u);
  EXPECT_EQ(ReadValue(heldOpen.get(), u"Mark").error, ERROR_KEY_DELETED);
}

TEST_F(RegistryProcessTest, ConcurrentWritersToOneKeyLoseNoWrite) {
  const int count = 400;
  Child a({"write", "A", std::to_string(count)});
  Child b({"write", "B", std::to_string(count)});
  {
    ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(SetDword(key.get(), (u"P" + qor::device::FromUtf8(std::to_string(i))).c_str(), i), ERROR_SUCCESS);
  }
  ASSERT_EQ(a.Wait(), 0);
  ASSERT_EQ(b.Wait(), 0);

  ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 3u * count);
  for (const char* prefix : {"A", "B", "P"}) {
    for (int i = 0; i < count; ++i) {
      const std::u16string name = qor::device::FromUtf8(prefix + std::to_string(i));
      ASSERT_EQ(ReadValue(key.get(), name.c_str()).bytes, DwordBytes(i)) << prefix << i;
    }
  }
}

TEST_F(RegistryProcessTest, AWriterKilledMidStreamLeavesEveryCommittedValue) {
  // Killed at a different point of its stream each round; each time the database must be
  // whole and hold everything the writer reported as written.
  for (long killAfter : {37L, 120L, 301L}) {
    SCOPED_TRACE(killAfter);
    qor::test::TempDevice device;
    long reported = -1;
    {
      Child writer({"stream"}, true);
      for (long n; (n = writer.NextNumber()) >= 0;) {
        reported = n;
        if (n >= killAfter) break;
      }
      writer.Kill();
      EXPECT_EQ(writer.Wait(), -SIGKILL);
    }
    ASSERT_GE(reported, killAfter);

    ScopedKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Test", 0, 0, key.out()), ERROR_SUCCESS);
    DWORD last = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key.get(), u"Last", nullptr, nullptr, reinterpret_cast<BYTE*>(&last), &size),
              ERROR_SUCCESS);
    EXPECT_GE(static_cast<long>(last), reported);
    std::vector<BYTE> block(4096);
    for (long i = 0; i <= reported; ++i) {
      for (size_t b = 0; b < block.size(); ++b) block[b] = static_cast<BYTE>(i * 31 + b);
      auto v = ReadValue(key.get(), qor::device::FromUtf8("v" + std::to_string(i)).c_str());
      ASSERT_EQ(v.error, ERROR_SUCCESS) << i;
      ASSERT_EQ(v.bytes, block) << i;
    }
    // The file itself is sound, as another connection sees it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((device.Root() / "registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    // And the registry takes new writes from a new process.
    Child after({"write", "after", "3"});
    EXPECT_EQ(after.Wait(), 0);
    EXPECT_EQ(ReadValue(key.get(), u"after2").bytes, DwordBytes(2));
  }
}

TEST_F(RegistryProcessTest, AWriterStoppedMidWriteDelaysNeitherReadersNorANewProcess) {
  {
    ScopedKey key(CreateKey(HKEY_CURRENT_USER, u"Test"));
    ASSERT_EQ(SetDword(key.get(), u"Before", 5), ERROR_SUCCESS);
  }
  Child holder({"hold"}, true);
  ASSERT_EQ(holder.NextNumber(), 1);
  ASSERT_TRUE(holder.WaitStopped());

  // A process started now opens the registry and reads it at once.
  const auto started = std::chrono::steady_clock::now();
  Child reader({"read", "Before"}, true);
  EXPECT_EQ(reader.NextNumber(), 5);
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  // A write waits for the stopped writer and goes through once it has finished.
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Test", 0, 0, key.out()), ERROR_SUCCESS);
  std::thread resume([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.Signal(SIGCONT);
  });
  EXPECT_EQ(SetDword(key.get(), u"After", 6), ERROR_SUCCESS);
  resume.join();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(ReadValue(key.get(), u"After").bytes, DwordBytes(6));
}

TEST_F(RegistryProcessTest, TheLogStaysSmallWhileReadersNeverPause) {
  // Readers that always have a read open keep a plain checkpoint from ever finishing.
  Child reader1({"readloop"});
  Child reader2({"readloop"});
  Child writer({"stream"}, true);
  const std::filesystem::path log = device_.Root() / "registry.db-wal";
  std::uintmax_t largest = 0;
  for (long n; (n = writer.NextNumber()) >= 0 && n < 10000;) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(log, ec);
    if (!ec) largest = std::max(largest, size);
  }
  writer.Kill();
  // 10000 values of 4 KiB (some 40 MiB) went through it; the log never held more than a part of
  // that. On a busy machine a reader caught in the middle of a read holds the log back for as
  // long as it waits for a processor, and each forced copy that found one waits longer at the
  // next step: the log stays within a few steps of 2 MiB.
  EXPECT_LT(largest, 16u << 20);
}

}  // namespace
