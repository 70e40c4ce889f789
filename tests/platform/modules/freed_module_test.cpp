// A module that pulls the system's libraries into a process which did not link them itself (the
// home-screen container loading the Today item, the service host loading a service library)
// leaves them behind when it is freed: the control classes they registered and the observers they
// left with the window manager keep working, as the device's own system libraries do.
#include "temp_device.h"
#include "test_paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class FreedModule : public qor::test::DeviceTest {};

TEST_F(FreedModule, ControlsMadeAfterTheTodayItemIsFreedWork) {
  fs::create_directories(device_.Root() / "Windows");
  fs::copy_file(qor::test::BuildOutput("Tessoly.dll"), device_.Root() / "Windows" / "Tessoly.dll");
  WNDCLASSW probe{};
  ASSERT_FALSE(GetClassInfoW(nullptr, u"Static", &probe)) << "this program must not bring the controls itself";

  HMODULE item = LoadLibraryW(u"Tessoly.dll");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Static", &probe)) << "the item brings the controls";
  ASSERT_TRUE(FreeLibrary(item));

  for (const char16_t* name : {u"Static", u"Button", u"Edit"}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)).c_str());
    // Creation runs the class's procedure and the creation observers; the text and the focus go
    // through the procedure again and through the focus observers.
    const HWND control = CreateWindowExW(0, name, u"made", WS_POPUP | WS_VISIBLE, 0, 0, 80, 20, nullptr, nullptr,
                                         nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(SetWindowTextW(control, u"changed"));
    WCHAR text[16] = {};
    GetWindowTextW(control, text, 16);
    EXPECT_EQ(std::u16string(text), u"changed");
    SetFocus(control);
    EXPECT_EQ(GetFocus(), control);
    EXPECT_TRUE(DestroyWindow(control));
  }
}

}  // namespace
