#include "screen_session.h"

#include "test_paths.h"

#include <win/controls.h>
#include <win/kernel.h>
#include <win/system_info.h>

#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace qor::test {

COLORREF Picture::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

uint64_t Picture::Hash() const {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : rgb) h = (h ^ b) * 1099511628211ull;
  return h;
}

bool DecodePng(const std::vector<uint8_t>& png, Picture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  return true;
}

pid_t ScreenSession::Spawn(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string path = BuildOutput(program).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  children_.push_back(pid);
  return pid;
}

void ScreenSession::SetUp() {
  // A fixed clock, so the task bar shows the same time in every run.
  SYSTEMTIME noon{};
  noon.wYear = 2026;
  noon.wMonth = 6;
  noon.wDay = 1;
  noon.wHour = 9;
  noon.wMinute = 41;
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(noon));
}

bool ScreenSession::SetScreen(int width, int height, int dpi) {
  auto settings = device_settings::Current();
  settings.screenWidth = width;
  settings.screenHeight = height;
  settings.dpiX = settings.dpiY = dpi;
  return device_settings::Write(settings);
}

bool ScreenSession::StartScreen() {
  if (!Spawn("screen", {"--headless"})) return false;
  std::string error;
  const bool connected = client_.Connect(screen::ControlSocketPath(), 10000, &error);
  EXPECT_TRUE(connected) << error;
  // A caret that stays shown in every program of the device, so a picture of a focused edit
  // field does not depend on the moment it is taken. Set once the device runs: a device staged
  // before the screen starts makes its shared state anew.
  EXPECT_TRUE(SetCaretBlinkTime(INFINITE));
  return connected;
}

void ScreenSession::TearDown() {
  // Named before the signal: a process that does not end is then known by its program.
  std::map<pid_t, std::string> names;
  for (pid_t pid : children_) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, names[pid]);
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) kill(*it, SIGTERM);
  for (pid_t pid : children_) {
    // A generous limit: a sanitizer build on a loaded machine takes seconds to end a program.
    const bool ended = WaitUntil([pid] {
      const pid_t done = waitpid(pid, nullptr, WNOHANG);
      return done == pid || (done < 0 && errno == ECHILD);  // or the test already waited for it
    });
    if (!ended) {
      ADD_FAILURE() << "process " << pid << " (" << names[pid] << ") did not end on SIGTERM";
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
}

HWND ScreenSession::StartWindow(const std::string& name, RECT rect, uint32_t colour, const RECT* child,
                                uint32_t childColour) {
  auto hex = [](uint32_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", c & 0xFFFFFF);
    return std::string(text);
  };
  std::vector<std::string> args{name, std::to_string(rect.left), std::to_string(rect.top),
                                std::to_string(rect.right - rect.left), std::to_string(rect.bottom - rect.top),
                                hex(colour)};
  if (child) {
    for (LONG v : {child->left, child->top, child->right - child->left, child->bottom - child->top})
      args.push_back(std::to_string(v));
    args.push_back(hex(childColour));
  }
  if (!Spawn("screen_test_window", args)) return nullptr;
  const std::u16string title(name.begin(), name.end());
  const std::u16string className = u"ScreenTest_" + title;
  HWND window = nullptr;
  // Started once the program says so: its window shows (and paints its background) before the
  // program brings it to the front, which a window started next must not find still to come.
  WaitUntil([&] {
    window = FindWindowW(className.c_str(), title.c_str());
    return window != nullptr && std::filesystem::exists(device_.Root() / (name + ".started"));
  });
  return window;
}

void ScreenSession::Keep(const std::vector<uint8_t>& png, const std::string& name) {
  const auto folder = PictureFolder();
  std::filesystem::create_directories(folder);
  // Written beside and renamed over: tests of several processes keep pictures at once, and a
  // picture of the same name is replaced whole, never read half written.
  const auto part = folder / (name + "." + std::to_string(getpid()) + ".part");
  if (!std::ofstream(part, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size())) return;
  std::error_code error;
  std::filesystem::rename(part, folder / name, error);
  if (error) std::filesystem::remove(part, error);
}

bool ScreenSession::Call(const std::string& command, std::string* reply, std::vector<uint8_t>* png) {
  std::string text;
  const bool ok = client_.Call(command, &text, png);
  if (reply) *reply = text;
  if (!ok) ADD_FAILURE() << command << ": " << text;
  return ok;
}

Picture ScreenSession::Screen() {
  Picture picture;
  std::vector<uint8_t> png;
  if (Call("idle 150 10000") && Call("screen", nullptr, &png)) {
    EXPECT_TRUE(DecodePng(png, &picture));
  }
  return picture;
}

Picture ScreenSession::Shot(const std::string& name) {
  Picture picture;
  std::vector<uint8_t> png;
  if (Call("idle 300 10000") && Call("screen", nullptr, &png) && DecodePng(png, &picture)) Keep(png, name + ".png");
  return picture;
}

Picture ScreenSession::ScreenWhen(int x, int y, COLORREF expected, std::vector<uint8_t>* png) {
  Picture picture;
  std::vector<uint8_t> bytes;
  bool failed = false;
  WaitUntil(
      [&] {
        failed = !Call("idle 50 10000") || !Call("screen", nullptr, &bytes) || !DecodePng(bytes, &picture);
        return failed || (x < picture.width && y < picture.height && picture.At(x, y) == expected);
      },
      20s, 20ms);
  if (png) *png = std::move(bytes);
  return picture;
}

std::vector<std::string> ScreenSession::Notes(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(device_.Root() / (name + ".input"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool ScreenSession::WaitForNote(const std::string& name, const std::string& line) {
  return WaitUntil([&] {
    const std::vector<std::string> notes = Notes(name);
    return std::find(notes.begin(), notes.end(), line) != notes.end();
  });
}

}  // namespace qor::test
