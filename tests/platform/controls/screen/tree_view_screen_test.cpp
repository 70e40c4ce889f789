// The tree view in a program of its own on the device screen, at 96 and 192 dpi: branches
// opened and closed by keys and taps, with what the parent heard, and the picture it draws.
#include "screen_session.h"

#include "test_paths.h"

#include <win/system_info.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qor::test {
namespace {

struct TreeScreen {
  int width, height, dpi;
  uint64_t picture;  // pinned picture of the window after the walk below
};

class TreeViewOnScreen : public ScreenSession, public ::testing::WithParamInterface<TreeScreen> {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    device_settings::Settings settings;
    settings.screenWidth = GetParam().width;
    settings.screenHeight = GetParam().height;
    settings.dpiX = settings.dpiY = GetParam().dpi;
    ASSERT_TRUE(device_settings::Write(settings));
    ASSERT_TRUE(StartScreen());
  }

  // The notes since the last call.
  std::vector<std::string> Heard() {
    Call("idle 100 10000");
    const std::vector<std::string> notes = Notes("T");
    std::vector<std::string> fresh(notes.begin() + std::min(seen_, notes.size()), notes.end());
    seen_ = notes.size();
    return fresh;
  }

  // Where the program says a label lies on the screen: its middle, and the middle of the space
  // left of it where the expand button is drawn.
  bool Label(HWND top, const std::string& text, POINT* middle, POINT* button) {
    Heard();
    PostMessageW(top, WM_APP + 1, 0, 0);
    if (!WaitForNote("T", "rects done")) return false;
    for (const std::string& line : Heard()) {
      if (line.rfind("rect " + text + " ", 0) != 0) continue;
      std::istringstream numbers(line.substr(6 + text.size()));
      int left = 0, topEdge = 0, right = 0, bottom = 0;
      numbers >> left >> topEdge >> right >> bottom;
      *middle = POINT{(left + right) / 2, (topEdge + bottom) / 2};
      *button = POINT{left - (GetParam().dpi * 8 / 96) - 2, (topEdge + bottom) / 2};
      return true;
    }
    return false;
  }

  size_t seen_ = 0;
};

TEST_P(TreeViewOnScreen, KeysAndTapsOpenAndCloseBranchesAndTheParentHearsEachStep) {
  ASSERT_TRUE(Spawn("control_demo", {"tree", "T"}));
  HWND top = nullptr;
  WaitUntil([&] { return (top = FindWindowW(u"ControlDemo", u"T")) != nullptr; });
  ASSERT_TRUE(top);
  ASSERT_TRUE(WaitForNote("T", "selected \\ 0"));
  Heard();

  // Down to "Program Files", open it with the right key, step in, back out and close it.
  ASSERT_TRUE(Call("key down right down left left"));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"selected Program Files 2", "expanding Program Files 2",
                                                "expanded Program Files 2", "selected Qor Weather 2",
                                                "selected Program Files 2", "expanding Program Files 1",
                                                "expanded Program Files 1"}));

  // A tap on the button beside "Windows" opens it without selecting it.
  POINT label{}, button{};
  ASSERT_TRUE(Label(top, "Windows", &label, &button));
  ASSERT_TRUE(Call("tap " + std::to_string(button.x) + " " + std::to_string(button.y)));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"expanding Windows 2", "expanded Windows 2"}));

  // "My Documents" is filled as it first opens, by a double tap on its label.
  ASSERT_TRUE(Label(top, "My Documents", &label, &button));
  const std::string tap = "tap " + std::to_string(label.x) + " " + std::to_string(label.y);
  ASSERT_TRUE(Call(tap));
  ASSERT_TRUE(Call(tap));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"selected My Documents 1", "dblclk My Documents",
                                                "expanding My Documents 2", "expanded My Documents 2"}));
  ASSERT_TRUE(Call("key down"));
  ASSERT_TRUE(Call("key return"));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"selected Notes 2", "return Notes"}));

  Call("idle 150 10000");
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("window " + std::to_string(reinterpret_cast<uintptr_t>(top)), nullptr, &png));
  const std::string file = "tree_view_" + std::to_string(GetParam().dpi) + ".png";
  const auto folder = PictureFolder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  Picture picture;
  ASSERT_TRUE(DecodePng(png, &picture));
  EXPECT_EQ(picture.Hash(), GetParam().picture) << "picture changed: see pictures/" << file;
}

INSTANTIATE_TEST_SUITE_P(Dpi, TreeViewOnScreen,
                         ::testing::Values(TreeScreen{240, 320, 96, 14696892357903953038ull},
                                           TreeScreen{480, 640, 192, 10022636773635255385ull}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

}  // namespace
}  // namespace qor::test
