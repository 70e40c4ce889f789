// The list view in a program of its own on the device screen, at 96 and 192 dpi: owner data
// asked only for the rows that show while keys and the pen move through 100,000 rows, and the
// picture it draws.
#include "screen_session.h"

#include "test_paths.h"

#include <win/system_info.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor::test {
namespace {

struct Screen {
  int width, height, dpi;
  uint64_t withHeader, withoutHeader;  // pinned pictures of the window
};

class ListViewOnScreen : public ScreenSession, public ::testing::WithParamInterface<Screen> {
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

  // Starts the program and waits until its rows are drawn.
  HWND StartList(const std::string& name, bool header) {
    std::vector<std::string> args{"list", name};
    if (!header) args.push_back("noheader");
    if (!Spawn("control_demo", args)) return nullptr;
    const std::u16string title(name.begin(), name.end());
    HWND top = nullptr;
    if (!WaitUntil([&] { return (top = FindWindowW(u"ControlDemo", title.c_str())) != nullptr; }) ||
        !WaitForNote(name, "ask 0"))
      return nullptr;
    return GetWindow(top, GW_CHILD);
  }

  // The rows asked for since the last call.
  std::vector<int> NewlyAsked(const std::string& name) {
    std::vector<int> rows;
    const std::vector<std::string> notes = Notes(name);
    for (size_t i = seen_; i < notes.size(); ++i)
      if (notes[i].rfind("ask ", 0) == 0) rows.push_back(std::stoi(notes[i].substr(4)));
    seen_ = notes.size();
    return rows;
  }

  Picture WindowPicture(HWND window, const std::string& file) {
    Call("idle 150 10000");
    std::vector<uint8_t> png;
    Picture picture;
    if (Call("window " + std::to_string(reinterpret_cast<uintptr_t>(window)), nullptr, &png)) {
      EXPECT_TRUE(DecodePng(png, &picture));
      const auto folder = PictureFolder();
      std::filesystem::create_directories(folder);
      std::ofstream(folder / file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    return picture;
  }

  size_t seen_ = 0;
};

std::string Suffix(const Screen& s) { return std::to_string(s.dpi); }

TEST_P(ListViewOnScreen, KeysAndPenMoveThroughOwnerDataAskingOnlyForRowsThatShow) {
  HWND list = StartList("L", true);
  ASSERT_TRUE(list);
  const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(page, 5);
  Call("idle 100 10000");
  std::vector<int> asked = NewlyAsked("L");
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(*std::max_element(asked.begin(), asked.end()), page);

  Picture first = WindowPicture(GetParent(list), "list_view_" + Suffix(GetParam()) + ".png");
  EXPECT_EQ(first.Hash(), GetParam().withHeader) << "picture changed: see pictures/list_view_" << Suffix(GetParam()) << ".png";

  // Down a row, two pages (0x22 is the page-down key), then to the end and back home.
  for (const char* keys : {"down", "0x22", "0x22", "end", "home"}) {
    ASSERT_TRUE(Call(std::string("key ") + keys));
    Call("idle 100 10000");
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    EXPECT_GE(selected, top) << keys;
    EXPECT_LT(selected, top + page) << keys;
    asked = NewlyAsked("L");
    ASSERT_FALSE(asked.empty()) << keys;
    EXPECT_GE(*std::min_element(asked.begin(), asked.end()), top) << keys;
    EXPECT_LE(*std::max_element(asked.begin(), asked.end()), top + page) << keys;
    if (std::string(keys) == "end") {
      EXPECT_EQ(selected, 99999);
      EXPECT_EQ(top, 100000 - page);
    }
  }
  EXPECT_TRUE(WaitForNote("L", "key 36"));  // the parent heard the home key first

  // The thumb of the list's own scroll bar dragged to the bottom: the last page, past the 65,535
  // rows a scroll request's 16 bits could name.
  RECT bar{};
  GetWindowRect(list, &bar);
  const int barX = bar.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int thumbY = bar.top + GetSystemMetrics(SM_CYVSCROLL) + 2;
  ASSERT_TRUE(Call("drag " + std::to_string(barX) + " " + std::to_string(thumbY) + " " + std::to_string(barX) + " " +
                   std::to_string(bar.bottom + 20) + " 5"));
  Call("idle 100 10000");
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 100000 - page);
  // The pages the thumb passed on its way were drawn, and nothing between them.
  asked = NewlyAsked("L");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(*std::max_element(asked.begin(), asked.end()), 99999);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  EXPECT_LE(asked.size(), 6u * (page + 1));
  ASSERT_TRUE(Call("key home"));
  Call("idle 100 10000");
  NewlyAsked("L");

  // A tap halfway down selects the row there and tells the parent.
  RECT window{};
  GetWindowRect(list, &window);
  ASSERT_TRUE(Call("tap 20 " + std::to_string((window.top + window.bottom) / 2)));
  Call("idle 100 10000");
  const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  EXPECT_TRUE(WaitForNote("L", "click " + std::to_string(selected)));
  EXPECT_GT(selected, page / 3);
  EXPECT_LT(selected, page - page / 3);
}

TEST_P(ListViewOnScreen, WithoutAHeaderTheRowsStartAtTheTop) {
  HWND list = StartList("N", false);
  ASSERT_TRUE(list);
  ASSERT_TRUE(Call("key down down"));
  Picture picture = WindowPicture(GetParent(list), "list_view_noheader_" + Suffix(GetParam()) + ".png");
  EXPECT_EQ(picture.Hash(), GetParam().withoutHeader) << "picture changed: see pictures/list_view_noheader_"
                                                       << Suffix(GetParam()) << ".png";
  // The first key selects the first row, the second the next one: it is drawn in the highlight
  // colour across the whole row (up to the scroll bar), from the very top of the window.
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  const int rowHeight = picture.height / static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  const int x = picture.width - GetSystemMetrics(SM_CXVSCROLL) - 5;
  const COLORREF highlight = picture.At(x, rowHeight + rowHeight / 2);
  EXPECT_NE(highlight, picture.At(x, rowHeight / 2));
  EXPECT_NE(highlight, picture.At(x, 2 * rowHeight + rowHeight / 2));
}

TEST_P(ListViewOnScreen, AHeldRowAsksTheParentWhichMayShowItsMenu) {
  HWND list = StartList("H", false);
  ASSERT_TRUE(list);
  Call("idle 100 10000");
  // The list's rows start at its top and fill it: a row's middle lies within it whatever the
  // rounding of the row height.
  RECT window{};
  GetWindowRect(list, &window);
  const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(page, 6);
  // Holds the pen on a row for a second, then lifts it.
  auto hold = [&](int row) {
    const int y = window.top + static_cast<int>((row + 0.5) * (window.bottom - window.top) / (page + 0.5));
    const std::string at = std::to_string(window.left + 20) + " " + std::to_string(y);
    EXPECT_TRUE(Call("pen down " + at));
    EXPECT_TRUE(WaitForNote("H", "hold " + std::to_string(row)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Call("pen up " + at));
    Call("idle 100 10000");
  };
  auto heardSince = [&](size_t from) {
    const std::vector<std::string> notes = Notes("H");
    std::vector<std::string> heard;
    for (size_t i = from; i < notes.size(); ++i)
      if (notes[i].rfind("ask ", 0) != 0) heard.push_back(notes[i]);
    return heard;
  };
  // Row 1 has a menu: the hold shows it, and lifting the pen is no tap.
  size_t from = Notes("H").size();
  hold(1);
  EXPECT_TRUE(WaitForNote("H", "menu 1"));
  EXPECT_EQ(heardSince(from), (std::vector<std::string>{"hold 1", "menu 1"}));
  // Row 5 has none: the parent refuses, and the pen goes on as a tap.
  from = Notes("H").size();
  hold(5);
  EXPECT_TRUE(WaitForNote("H", "click 5"));
  EXPECT_EQ(heardSince(from), (std::vector<std::string>{"hold 5", "click 5"}));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ListViewOnScreen,
                         ::testing::Values(Screen{240, 320, 96, 3023211114479421153ull, 16336163260810334362ull},
                                           Screen{480, 640, 192, 16157761425872865785ull, 17247730708816565442ull}),
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

}  // namespace
}  // namespace qor::test
