#include "control_commands.h"

#include "done_button.h"
#include "key_names.h"
#include "typed_text.h"

#include <win/kernel.h>
#include <win/messages.h>
#include <win/screen_link.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace qor::screen {
namespace {

using screen_link::PenAction;

constexpr int kMostDragSteps = 1000;
constexpr int kMostWaitMs = 120000;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A whole number within limits, nothing else.
bool ParseInt(const std::string& text, long lowest, long highest, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || !end || *end != 0 || v < lowest || v > highest) return false;
  *value = v;
  return true;
}

// Coordinates a little outside the screen are allowed (a drag may leave it); far ones are not.
bool ParsePoint(const std::vector<std::string>& words, size_t at, POINT* p) {
  long x = 0, y = 0;
  if (words.size() < at + 2 || !ParseInt(words[at], -100000, 100000, &x) || !ParseInt(words[at + 1], -100000, 100000, &y))
    return false;
  *p = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  return true;
}

ControlReply Error(const std::string& text) { return ControlReply{false, text, {}}; }
ControlReply Ok(const std::string& text = {}) { return ControlReply{true, text, {}}; }

ControlReply Picture(std::vector<uint8_t> png, const char* missing) {
  if (png.empty()) return Error(missing);
  return ControlReply{true, {}, std::move(png)};
}

bool Pen(POINT p, PenAction action) { return DeliverScreenPen(p, action, GetTickCount()); }

}  // namespace

bool ControlCommands::InputHandled() {
  const uint64_t pending = screen_link::InputNotYetHandled();
  const auto now = std::chrono::steady_clock::now();
  if (pending != lastPending_) {
    lastPending_ = pending;
    pendingSince_ = now;
  }
  ignoredInput_ = std::min(ignoredInput_, pending);
  if (pending > ignoredInput_ && now - pendingSince_ >= std::chrono::seconds(3)) ignoredInput_ = pending;
  return pending <= ignoredInput_;
}

ControlReply ControlCommands::Idle(int quietMs, int mostMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mostMs);
  for (;;) {
    const uint64_t seen = screen_link::ScreenSequence();
    // Waited in short slices so that an ending program does not wait for a long quiet time.
    bool changed = false;
    const auto quietEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs);
    while (!changed && std::chrono::steady_clock::now() < quietEnd) {
      if (cancelled_) return Error("ending");
      // The quiet time may have ended since the loop looked: never a negative (endless) wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quietEnd - std::chrono::steady_clock::now());
      changed = screen_link::WaitForScreenChange(seen, static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 100)));
    }
    // Quiet is not idle while a window that is shown has not drawn yet: its program is still
    // making what it will show (a loaded machine can keep it from drawing for longer than the
    // quiet time asked for).
    if (!changed) {
      composer_->Refresh();
      if (InputHandled() && composer_->EveryWindowDrawn()) return Ok();
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return Error(changed ? "busy" : "busy: a program has input to handle or a shown window to draw");
    if (!changed) screen_link::WaitForScreenChange(seen, 50);
  }
}

ControlReply ControlCommands::Run(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return Error("empty command");
  const std::string& command = w[0];
  if (command == "text") {
    // Everything after the one space that ends the word, blanks included.
    const size_t start = line.find("text") + 5;
    std::u16string text;
    if (start > line.size() || !Utf16FromUtf8(line.substr(start), &text) || text.empty())
      return Error("usage: text <UTF-8 text>");
    return TypeCharacters(text, GetTickCount()) ? Ok() : Error("no window takes keys");
  }
  if (command == "screen") return Picture(composer_->ScreenPng(), "can't encode the screen");
  if (command == "window") {
    long hwnd = 0;
    if (w.size() != 2 || !ParseInt(w[1], 1, 0xFFFFFFFFL, &hwnd)) return Error("usage: window <hwnd>");
    return Picture(composer_->WindowPng(static_cast<uint32_t>(hwnd)), "no such visible window");
  }
  if (command == "size") {
    const ScreenGeometry& g = composer_->Geometry();
    return Ok(std::to_string(g.width) + " " + std::to_string(g.height));
  }
  if (command == "tap") {
    POINT p;
    if (w.size() != 3 || !ParsePoint(w, 1, &p)) return Error("usage: tap <x> <y>");
    if (!Pen(p, PenAction::Down)) return Error("no window under the pen");
    Pen(p, PenAction::Up);
    return Ok();
  }
  if (command == "drag") {
    POINT from, to;
    long steps = 8;
    if ((w.size() != 5 && w.size() != 6) || !ParsePoint(w, 1, &from) || !ParsePoint(w, 3, &to) ||
        (w.size() == 6 && !ParseInt(w[5], 1, kMostDragSteps, &steps)))
      return Error("usage: drag <x1> <y1> <x2> <y2> [steps]");
    if (!Pen(from, PenAction::Down)) return Error("no window under the pen");
    for (long i = 1; i <= steps; ++i)
      Pen(POINT{static_cast<LONG>(from.x + (to.x - from.x) * i / steps),
                static_cast<LONG>(from.y + (to.y - from.y) * i / steps)},
          PenAction::Move);
    Pen(to, PenAction::Up);
    return Ok();
  }
  if (command == "pen") {
    POINT p;
    if (w.size() != 4 || !ParsePoint(w, 2, &p)) return Error("usage: pen down|move|up <x> <y>");
    PenAction action;
    if (w[1] == "down") action = PenAction::Down;
    else if (w[1] == "move") action = PenAction::Move;
    else if (w[1] == "up") action = PenAction::Up;
    else return Error("usage: pen down|move|up <x> <y>");
    return Pen(p, action) ? Ok() : Error("no window takes the pen");
  }
  if (command == "wheel") {
    POINT p;
    long notches = 0;
    if (w.size() != 4 || !ParsePoint(w, 1, &p) || !ParseInt(w[3], -100, 100, &notches))
      return Error("usage: wheel <x> <y> <notches>");
    return screen_link::DeliverWheel(p, static_cast<int>(notches) * WHEEL_DELTA, GetTickCount()) ? Ok()
                                                                                                : Error("no window under the wheel");
  }
  if (command == "key" || command == "keydown" || command == "keyup") {
    if (w.size() < 2 || (command != "key" && w.size() != 2)) return Error("usage: " + command + " <name>...");
    std::vector<unsigned> keys;
    for (size_t i = 1; i < w.size(); ++i) {
      const unsigned vk = VirtualKeyByName(w[i]);
      if (vk == 0) return Error("unknown key " + w[i]);
      keys.push_back(vk);
    }
    for (unsigned vk : keys) {
      // A key pressed and released is taken when its press is: the press may close the window
      // that took it (a soft key's Done) before the release is routed, and that release then
      // finds no window, as on the device.
      bool taken = true;
      if (command != "keyup") taken = screen_link::DeliverKey(vk, true, GetTickCount());
      if (command != "keydown") {
        const bool releaseTaken = screen_link::DeliverKey(vk, false, GetTickCount());
        if (command == "keyup") taken = releaseTaken;
      }
      if (!taken) return Error("no window takes keys");
    }
    return Ok();
  }
  if (command == "help") {
    if (w.size() != 1) return Error("usage: help");
    return screen_link::DeliverHelp(GetTickCount()) ? Ok() : Error("no window takes help");
  }
  if (command == "idle") {
    long quiet = 0, most = 10000;
    if (w.size() < 2 || w.size() > 3 || !ParseInt(w[1], 0, kMostWaitMs, &quiet) ||
        (w.size() == 3 && !ParseInt(w[2], 0, kMostWaitMs, &most)))
      return Error("usage: idle <quiet ms> [<most ms>]");
    return Idle(static_cast<int>(quiet), static_cast<int>(most));
  }
  return Error("unknown command " + command);
}

}  // namespace qor::screen
