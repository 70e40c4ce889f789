// Answers a test scripts for message boxes, and the log of boxes shown. Both are files of the
// device's run folder, shared by its processes; a lock file keeps two processes from taking the
// same answer. Each is taken only as a regular file of the device's user, opened without
// following a link or waiting, and read only up to a size no script or log comes near: a link,
// a FIFO, someone else's file or a damaged one is refused, said on the debug output, and left
// as it is.
//
// "run/msgbox-answers": one decimal answer a line ("7\n"), taken from the top. Only on a device
// staged for tests: the tests' device sets QOR_TEST_DEVICE to its root in the environment its
// programs inherit, which no device `make run` starts has, and which no other process can give
// a program that is running. Elsewhere the file is left alone and no box reads it.
// "run/msgbox.log": one line a box, "<caption>|<text>|<answer>\n", in UTF-8.
#include "message_box_answers.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/message_box.h>
#include <win/run_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace qor::dialogs {
namespace {

constexpr size_t kMostAnswersBytes = 64 * 1024;
constexpr size_t kMostLogBytes = 4 * 1024 * 1024;
constexpr unsigned kLockWaitMs = 2000;

std::filesystem::path AnswersFile() { return qor::device::RunFolder() / "msgbox-answers"; }
std::filesystem::path LogFile() { return qor::device::RunFolder() / "msgbox.log"; }

void Complain(const std::string& what) {
  OutputDebugStringW(qor::device::FromUtf8("message box: " + what + "\n").c_str());
}

// Holds an exclusive lock on the run folder's message-box lock file while it lives; Held() is
// false when the file is not one to trust or another process kept it locked too long.
class DeviceLock {
 public:
  DeviceLock() : m_fd(qor::device::OpenRunFile(qor::device::RunFolder() / "msgbox.lock", O_RDWR | O_CREAT)) {
    m_held = m_fd >= 0 && qor::device::LockRunFile(m_fd, LOCK_EX, kLockWaitMs);
    if (!m_held) Complain("run/msgbox.lock could not be locked");
  }
  ~DeviceLock() {
    if (m_fd >= 0) close(m_fd);  // closing drops the lock
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  bool Held() const { return m_held; }

 private:
  int m_fd;
  bool m_held = false;
};

// The queued answers; none (and false) when the file is there but not one to read.
bool ReadAnswers(std::vector<int>* answers) {
  answers->clear();
  std::string bytes;
  if (!qor::device::ReadRunFile(AnswersFile(), kMostAnswersBytes, &bytes)) {
    if (errno == ENOENT) return true;
    Complain("run/msgbox-answers refused: not a regular file of this user, or longer than " +
             std::to_string(kMostAnswersBytes) + " bytes");
    return false;
  }
  const char* at = bytes.data();
  const char* end = at + bytes.size();
  for (int line = 1; at < end; ++line) {
    const char* stop = at;
    while (stop < end && *stop != '\n') ++stop;
    const char* first = at;
    const char* last = stop;
    while (first < last && (*first == ' ' || *first == '\t' || *first == '\r')) ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\r')) --last;
    if (first < last) {
      int answer = 0;
      auto [next, error] = std::from_chars(first, last, answer);
      if (error != std::errc() || next != last) {
        Complain("run/msgbox-answers refused: line " + std::to_string(line) + " is not a number");
        answers->clear();
        return false;
      }
      answers->push_back(answer);
    }
    at = stop < end ? stop + 1 : end;
  }
  return true;
}

bool WriteAnswers(const std::vector<int>& answers) {
  std::string text;
  for (int answer : answers) text += std::to_string(answer) + '\n';
  if (qor::device::ReplaceRunFile(AnswersFile(), text.data(), text.size())) return true;
  Complain("run/msgbox-answers could not be written");
  return false;
}

// Whether this process works on a device staged for tests: QOR_TEST_DEVICE names the very folder
// of its device (however the path to it is spelt).
bool StagedForTests() {
  const char* staged = std::getenv("QOR_TEST_DEVICE");
  struct stat named {}, root {};
  return staged && *staged && stat(staged, &named) == 0 && stat(qor::device::Root().c_str(), &root) == 0 &&
         named.st_dev == root.st_dev && named.st_ino == root.st_ino;
}

// The buttons of each box style, in order (a missing third repeats the last).
const int kButtons[][3] = {
    {IDOK, IDOK, IDOK},              // MB_OK
    {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
    {IDYES, IDNO, IDNO},             // MB_YESNO
    {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
};

const int* ButtonsOf(UINT type) {
  UINT kind = type & MB_TYPEMASK;
  if (kind > MB_RETRYCANCEL) kind = MB_OK;
  return kButtons[kind];
}

}  // namespace

int DefaultAnswer(UINT type) {
  UINT button = (type & MB_DEFMASK) >> 8;
  if (button > 2) button = 0;
  return ButtonsOf(type)[button];
}

namespace {

std::string OneLine(LPCWSTR text) {
  std::string line = text ? qor::device::ToUtf8(text) : std::string();
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  return line;
}

}  // namespace

std::optional<int> TakeScriptedAnswer(UINT type) {
  if (!StagedForTests()) return std::nullopt;
  DeviceLock lock;
  std::vector<int> answers;
  if (!lock.Held() || !ReadAnswers(&answers) || answers.empty()) return std::nullopt;
  const int answer = answers.front();
  answers.erase(answers.begin());
  // An answer is given only once it is off the queue.
  if (!WriteAnswers(answers)) return std::nullopt;
  const int* buttons = ButtonsOf(type);
  if (std::find(buttons, buttons + 3, answer) == buttons + 3) {
    Complain("run/msgbox-answers: " + std::to_string(answer) + " is none of the box's buttons; dropped");
    return std::nullopt;
  }
  return answer;
}

void LogMessageBox(LPCWSTR caption, LPCWSTR text, int answer) {
  const std::string line = OneLine(caption) + '|' + OneLine(text) + '|' + std::to_string(answer) + '\n';
  {
    DeviceLock lock;
    const int fd = qor::device::OpenRunFile(LogFile(), O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      Complain("run/msgbox.log refused: not a regular file of this user, or not writable");
    if (fd >= 0) close(fd);
  }
  std::string note = "message box: " + OneLine(caption) + ": " + OneLine(text) + " -> " + std::to_string(answer) + "\n";
  OutputDebugStringW(qor::device::FromUtf8(note).c_str());
}

}  // namespace qor::dialogs

namespace qor::ui {

using qor::dialogs::DeviceLock;
using qor::dialogs::ReadAnswers;
using qor::dialogs::WriteAnswers;
using qor::dialogs::LogFile;
using qor::dialogs::Complain;
using qor::dialogs::kMostLogBytes;

void ScriptMessageBoxAnswers(const std::vector<int>& answers) {
  DeviceLock lock;
  std::vector<int> queued;
  // A damaged queue is left as it is for whoever looks into it; nothing is added to it.
  if (!lock.Held() || !ReadAnswers(&queued)) return;
  queued.insert(queued.end(), answers.begin(), answers.end());
  WriteAnswers(queued);
}

std::vector<std::string> MessageBoxLog() {
  DeviceLock lock;
  std::vector<std::string> lines;
  std::string bytes;
  if (!qor::device::ReadRunFile(LogFile(), kMostLogBytes, &bytes)) {
    if (errno != ENOENT)
      Complain("run/msgbox.log refused: not a regular file of this user, or longer than " +
               std::to_string(kMostLogBytes) + " bytes");
    return lines;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    size_t stop = bytes.find('\n', at);
    if (stop == std::string::npos) stop = bytes.size();
    lines.push_back(bytes.substr(at, stop - at));
    at = stop + 1;
  }
  return lines;
}

}  // namespace qor::ui
