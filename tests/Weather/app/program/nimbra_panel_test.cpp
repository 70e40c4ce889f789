// The weather program shown as the device's panel (the panel host with the program's panel
// library, as Start > Panels starts it) at the eight screen shapes, kept as a picture of each: the
// program's page comes to the front filling the screen under the task bar, which names it and
// shows "ok"; a tap on "ok" at the right end of the bar, wherever that falls at the shape, ends
// the panel host and the program with it.
#include "nimbra_device.h"

#include "test_paths.h"
#include "wait_until.h"

#include <win/registry.h>
#include <win/screen_link.h>
#include <win/shell.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kProgramClass[] = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";  // the weather program's window

struct Shape {
  const char* name;
  int width, height, dpi;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class NimbraPanelShapes : public NimbraDevice, public ::testing::WithParamInterface<Shape> {
 protected:
  // The panel host and the program's panel library in \Windows, and the program's folder where
  // the library looks for the program.
  bool InstallPanel() {
    fs::copy_file(BuildOutput("PanelHost.exe"), device_.HostPath("\\Windows\\PanelHost.exe"));
    fs::copy_file(BuildOutput("Sendal.dll"), device_.HostPath("\\Windows\\Sendal.dll"));
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    const std::u16string folder = u"\\Program Files\\Qor Weather";
    const bool written = RegSetValueExW(key, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                        static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
  }
  // The window's task bar flags as the screen reads them.
  static DWORD TaskBarFlags(HWND window) {
    for (const auto& layer : screen_link::VisibleTopLevelWindows())
      if (reinterpret_cast<HWND>(static_cast<uintptr_t>(layer.hwnd)) == window) return layer.fullScreenFlags;
    return 0;
  }
};

TEST_P(NimbraPanelShapes, ThePageFillsTheScreenUnderTheBarAndOkClosesThePanel) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  ASSERT_TRUE(InstallPanel());
  const pid_t host = Spawn(device_.HostPath("\\Windows\\PanelHost.exe").string(), {"\\Windows\\Sendal.dll", "QOR Weather"});
  ASSERT_NE(host, 0);
  const HWND program = WaitForWindow();
  ASSERT_NE(program, nullptr) << "the panel did not start the program";
  ASSERT_TRUE(WaitUntil([&] { return screen_link::ForegroundWindow() == program; })) << "the program is not in front";
  const Picture shot = Shot(std::string("panel_") + std::to_string(shape.width) + "x" + std::to_string(shape.height));
  ASSERT_EQ(shot.width, shape.width);
  ASSERT_EQ(shot.height, shape.height);

  const int bar = screen_link::TaskBarHeight();
  RECT page{};
  ASSERT_TRUE(GetWindowRect(program, &page));
  EXPECT_EQ(page.left, 0);
  EXPECT_EQ(page.top, bar) << "the page does not begin under the task bar";
  EXPECT_EQ(page.right, shape.width);
  EXPECT_EQ(page.bottom, shape.height);
  WCHAR title[64] = {};
  GetWindowTextW(program, title, 64);
  EXPECT_EQ(std::u16string(title), u"QOR Weather") << "the task bar names nothing";
  EXPECT_NE(TaskBarFlags(program) & QOR_SHELL_DONEBUTTON, 0u) << "no \"ok\" in the task bar";
  // "ok" is painted at the bar's right end: its light letters on the button.
  int light = 0;
  for (int y = bar / 4; y < bar * 3 / 4; ++y)
    for (int x = shape.width - 2 * bar; x < shape.width; ++x)
      light += GetRValue(shot.At(x, y)) > 200 && GetGValue(shot.At(x, y)) > 200 && GetBValue(shot.At(x, y)) > 200;
  EXPECT_GT(light, bar / 2) << "no \"ok\" painted";

  ASSERT_TRUE(Call("tap " + std::to_string(shape.width - bar) + " " + std::to_string(bar / 2)));
  EXPECT_EQ(WaitExit(host), 0) << "\"ok\" left the panel host running";
  EXPECT_TRUE(WaitUntil([] { return FindWindowW(kProgramClass, nullptr) == nullptr; })) << "the panel's program stayed";
}

INSTANTIATE_TEST_SUITE_P(Shapes, NimbraPanelShapes,
                         ::testing::Values(Shape{"Qvga", 240, 320, 96}, Shape{"Vga", 480, 640, 192},
                                           Shape{"QvgaLandscape", 320, 240, 96}, Shape{"VgaLandscape", 640, 480, 192},
                                           Shape{"Square", 240, 240, 96}, Shape{"VgaSquare", 480, 480, 192},
                                           Shape{"SmallSquare", 320, 320, 131}, Shape{"Tall", 480, 800, 192}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
