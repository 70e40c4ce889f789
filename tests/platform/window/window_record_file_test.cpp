// A window's record file in the device's window table (run/windows/<handle>): its owner rewrites
// it in place, in the file it made when the window was created, and a reader never takes a record
// met half rewritten for the window.
#include "device_state.h"
#include "window_record_files.h"

#include <temp_device.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qor::window::ReadWindowRecordFile;
using qor::window::WindowRecord;
using qor::window::WriteWindowRecordFile;

class WindowRecordFile : public qor::test::DeviceTest {
 protected:
  // The table as a device that ran a window has it: the record files are written into it.
  void SetUp() override { ASSERT_TRUE(fs::is_directory(qor::window::MakeWindowTableFolder())); }
  static HWND MakeWindow(int x) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RecordFileTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"RecordFileTest", u"Record", WS_POPUP | WS_VISIBLE, x, 10, 100, 50, nullptr, nullptr,
                           nullptr, nullptr);
  }
  static uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)); }
  static fs::path RecordFile(uint32_t hwnd) { return qor::window::WindowRecordPath(hwnd); }

  // A record of this process, as its owner would write it, whose title says where it stands.
  static WindowRecord Record(uint32_t hwnd, int32_t left, const std::u16string& title) {
    WindowRecord r;
    r.hwnd = hwnd;
    r.pid = getpid();
    r.processStart = qor::window::OwnProcessStartTime();
    r.left = left;
    r.top = 1;
    r.right = left + 100;
    r.bottom = 51;
    r.className = u"RecordFileTest";
    r.title = title;
    return r;
  }
};

// Moves, shows and hides, a new title: each is written into the record file the window was
// created with, and the table folder holds nothing else (no file written beside and renamed).
TEST_F(WindowRecordFile, ChangesAreWrittenIntoTheFileTheWindowWasCreatedWith) {
  const HWND hwnd = MakeWindow(0);
  ASSERT_TRUE(hwnd);
  struct stat created {};
  ASSERT_EQ(stat(RecordFile(Value(hwnd)).c_str(), &created), 0);
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 30, 40, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  ShowWindow(hwnd, SW_HIDE);
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(SetWindowTextW(hwnd, u"A much longer title than the one it had"));
  ASSERT_TRUE(SetWindowTextW(hwnd, u"Short"));

  struct stat now {};
  ASSERT_EQ(stat(RecordFile(Value(hwnd)).c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, created.st_ino) << "the record was replaced by another file";
  const auto record = ReadWindowRecordFile(Value(hwnd));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, u"Short");
  EXPECT_EQ(record->left, 30);
  EXPECT_EQ(record->top, 40);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(RecordFile(Value(hwnd)).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{RecordFile(Value(hwnd)).filename().string()});
  DestroyWindow(hwnd);
}

// A reader that keeps a record locked (stopped, or hostile) costs the owner's change no more than
// a moment, and not the change: the record is then written beside and renamed, and reads as
// changed.
TEST_F(WindowRecordFile, ARecordKeptLockedByAReaderIsStillWritten) {
  const HWND hwnd = MakeWindow(0);
  ASSERT_TRUE(hwnd);
  const int held = open(RecordFile(Value(hwnd)).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 20, 10, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "the owner waited for the reader";
  const auto record = ReadWindowRecordFile(Value(hwnd));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->left, 20);
  close(held);
  DestroyWindow(hwnd);
}

// While the owner rewrites a record as fast as it can, longer and shorter by turns, every read
// finds the window, and finds it whole: its title names the place it stands at.
TEST_F(WindowRecordFile, AReaderNeverTakesARecordMetHalfRewritten) {
  const uint32_t hwnd = 0x7f000001;
  ASSERT_TRUE(WriteWindowRecordFile(Record(hwnd, 0, u"0")));
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    for (int32_t i = 1; !stop.load(); ++i) {
      // Every other title is long enough that the record spans two pages.
      std::u16string title = std::u16string(i % 2 ? 3000 : 1, u'x') + std::u16string(1, u'0' + i % 10);
      WriteWindowRecordFile(Record(hwnd, i % 10, title));
    }
  });
  int missing = 0, torn = 0;
  for (int read = 0; read < 100000; ++read) {
    const auto record = ReadWindowRecordFile(hwnd);
    if (!record) {
      ++missing;
      continue;
    }
    const bool whole = record->right - record->left == 100 && !record->title.empty() &&
                       record->title.back() == u'0' + record->left &&
                       (record->title.size() == 1 || record->title.size() == 2 || record->title.size() == 3001);
    if (!whole) ++torn;
  }
  stop = true;
  owner.join();
  EXPECT_EQ(missing, 0) << "reads that found no window";
  EXPECT_EQ(torn, 0) << "reads that took a record half rewritten";
}

// A record whose owner died in the middle of a rewrite stays damaged for good: a look at it finds
// no window and takes the record away, as it does a whole one of a dead process.
TEST_F(WindowRecordFile, ADamagedRecordOfAProcessThatEndedIsTakenAway) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  const uint64_t start = qor::window::ProcessStartTime(ended);
  int status = 0;
  ASSERT_EQ(waitpid(ended, &status, 0), ended);
  struct Case {
    const char* what;
    pid_t pid;
    uint64_t start;
    bool stays;
  } const cases[] = {
      {"an ended process", ended, start, false},
      {"this process", getpid(), qor::window::OwnProcessStartTime(), true},
  };
  uint32_t hwnd = 0x7f000100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRecord r = Record(++hwnd, 7, u"Damaged");
    r.pid = c.pid;
    r.processStart = c.start;
    ASSERT_TRUE(WriteWindowRecordFile(r));
    const fs::path file = RecordFile(hwnd);
    {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(-2, std::ios::end);
      f.put('?');
    }
    EXPECT_FALSE(ReadWindowRecordFile(hwnd)) << "a damaged record taken for a window";
    EXPECT_EQ(fs::exists(file), c.stays);
  }
}

}  // namespace
