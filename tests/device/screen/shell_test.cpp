// The shell as the device has it: "\Windows\shell32.exe" owning the desktop window of class
// "DesktopExplorerWindow", drawn under the programs' windows.
#include "screen_session.h"

#include "test_paths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace qor::test {
namespace {

// The desktop's colour, the palette's menu ground RGB 32, 48, 80, as the 16-bit screen holds it.
constexpr COLORREF kDesktop = RGB(33, 48, 82);

class Shell : public ScreenSession {
 protected:
  pid_t StartShell() {
    std::filesystem::create_directories(device_.Root() / "Windows");
    if (!std::filesystem::exists(device_.Root() / "Windows/shell32.exe"))
      std::filesystem::copy_file(BuildOutput("shell32.exe"), device_.Root() / "Windows/shell32.exe");
    return Spawn((device_.Root() / "Windows/shell32.exe").string(), {});  // an absolute path stays as it is
  }
  HWND WaitForDesktop() {
    HWND desktop = nullptr;
    WaitUntil([&] { return (desktop = FindWindowW(u"DesktopExplorerWindow", nullptr)) != nullptr; });
    return desktop;
  }
};

TEST_F(Shell, OwnsTheDesktopWindowUnderThePrograms) {
  ASSERT_TRUE(StartScreen());
  const pid_t shell = StartShell();
  ASSERT_NE(shell, 0);
  HWND desktop = WaitForDesktop();
  ASSERT_TRUE(desktop);
  DWORD pid = 0;
  GetWindowThreadProcessId(desktop, &pid);
  EXPECT_EQ(static_cast<pid_t>(pid), shell);
  EXPECT_EQ(std::filesystem::canonical("/proc/" + std::to_string(shell) + "/exe"),
            std::filesystem::canonical(device_.Root() / "Windows/shell32.exe"));

  Picture p = ScreenWhen(240, 300, kDesktop);
  EXPECT_EQ(p.At(240, 300), kDesktop);
  EXPECT_EQ(p.At(5, 639), kDesktop);

  HWND a = StartWindow("A", RECT{40, 200, 440, 500}, 0xFF0000);
  ASSERT_TRUE(a);
  p = ScreenWhen(240, 300, RGB(255, 0, 0));
  EXPECT_EQ(p.At(240, 300), RGB(255, 0, 0));
  EXPECT_EQ(p.At(20, 300), kDesktop);
  PostMessageW(a, WM_CLOSE, 0, 0);
  EXPECT_EQ(ScreenWhen(240, 300, kDesktop).At(240, 300), kDesktop) << "the desktop shows again where the window was";

  // One desktop a device: a second shell leaves at once.
  const pid_t second = StartShell();
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(FindWindowW(u"DesktopExplorerWindow", nullptr), desktop);
}

}  // namespace
}  // namespace qor::test
