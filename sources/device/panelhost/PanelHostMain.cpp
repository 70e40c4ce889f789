// The device's panel host, "\Windows\PanelHost.exe": shows one panel library's panel full
// screen below the task bar and runs until SIGTERM, SIGINT, SIGHUP or its window closes.
//   PanelHost.exe <library device path> <panel name> [--settings]
// With --settings the panel's settings dialog opens once the panel is there. Started by another
// device program (CreateProcess hands over one command line), the words come in one argument,
// each quoted when it holds blanks.
#include "end_signals.h"
#include "message_loop.h"
#include "panel_host.h"

#include <windows.h>
#include <win/screen_link.h>
#include <win/device_paths.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The words of a command line: blanks separate them, double quotes keep blanks inside one.
std::vector<std::string> CommandLineWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t endSignals = qor::device::BlockEndSignals();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1) words = CommandLineWords(words[0]);
  if (words.size() < 2) {
    std::fprintf(stderr, "usage: PanelHost.exe <library> <panel name> [--settings]\n");
    return 2;
  }
  const CString library = CString(qor::device::FromUtf8(words[0]).c_str());
  const CString name = CString(qor::device::FromUtf8(words[1]).c_str());
  const bool settings = words.size() >= 3 && words[2] == "--settings";
  // One panel host on the device: a second start brings the running one to the front (which
  // shows its panel again) instead of holding a second host until the device stops.
  if (const HWND running = FindWindowW(CPanelHost::kWindowClass, nullptr)) {
    SetForegroundWindow(running);
    return 0;
  }
  const RECT area{0, qor::screen_link::TaskBarHeight(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  CPanelHost host;
  if (!host.Open(library, name, area)) {
    std::fprintf(stderr, "PanelHost: cannot show the panel of %s\n", words[0].c_str());
    return 1;
  }
  if (settings) host.ShowSettings();
  return qor::device::RunUntilClosed(endSignals, host.Window(), true);
}
