// Answers a test scripts for message boxes, and the log of boxes shown. Both are files of the
// device's run folder, shared by its processes; a lock file keeps two processes from taking the
// same answer.
#include "message_box_answers.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/message_box.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qor::dialogs {
namespace {

std::filesystem::path AnswersFile() { return qor::device::RunFolder() / "msgbox-answers"; }
std::filesystem::path LogFile() { return qor::device::RunFolder() / "msgbox.log"; }

// Holds an exclusive lock on the run folder's message-box lock file while it lives.
class DeviceLock {
 public:
  DeviceLock() : m_fd(open((qor::device::RunFolder() / "msgbox.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0) flock(m_fd, LOCK_EX);
  }
  ~DeviceLock() {
    if (m_fd >= 0) close(m_fd);  // closing drops the lock
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  int m_fd;
};

std::vector<int> ReadAnswers() {
  std::vector<int> answers;
  std::ifstream in(AnswersFile());
  int answer;
  while (in >> answer) answers.push_back(answer);
  return answers;
}

void WriteAnswers(const std::vector<int>& answers) {
  std::ofstream out(AnswersFile(), std::ios::trunc);
  for (int answer : answers) out << answer << '\n';
}

}  // namespace

int DefaultAnswer(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},              // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},             // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > MB_RETRYCANCEL) kind = MB_OK;
  UINT button = (type & MB_DEFMASK) >> 8;
  if (button > 2) button = 0;
  return kButtons[kind][button];
}

namespace {

std::string OneLine(LPCWSTR text) {
  std::string line = text ? qor::device::ToUtf8(text) : std::string();
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  return line;
}

}  // namespace

std::optional<int> TakeScriptedAnswer() {
  DeviceLock lock;
  std::vector<int> answers = ReadAnswers();
  if (answers.empty()) return std::nullopt;
  int answer = answers.front();
  answers.erase(answers.begin());
  WriteAnswers(answers);
  return answer;
}

void LogMessageBox(LPCWSTR caption, LPCWSTR text, int answer) {
  {
    DeviceLock lock;
    std::ofstream(LogFile(), std::ios::app) << OneLine(caption) << '|' << OneLine(text) << '|' << answer << '\n';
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

void ScriptMessageBoxAnswers(const std::vector<int>& answers) {
  DeviceLock lock;
  std::vector<int> queued = ReadAnswers();
  queued.insert(queued.end(), answers.begin(), answers.end());
  WriteAnswers(queued);
}

std::vector<std::string> MessageBoxLog() {
  DeviceLock lock;
  std::vector<std::string> lines;
  std::ifstream in(LogFile());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace qor::ui
