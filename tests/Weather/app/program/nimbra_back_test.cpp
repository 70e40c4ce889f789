// Escape, the device's Back key, on every screen of the weather program with a way back: the
// City screen, a day's details, the weather sources, the globe and the options sheet each go
// back to the screen they were opened from; on the page itself it does nothing.
#include "layout_entries.h"
#include "nimbra_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/controls.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// A shown top-level dialog (a property sheet) of any program.
HWND ShownSheet() {
  for (HWND w = FindWindowW(WC_DIALOG, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    GetClassNameW(w, name, 32);
    if (std::u16string(name) == WC_DIALOG && IsWindowVisible(w) && !GetParent(w)) return w;
  }
  return nullptr;
}

using NimbraBackTest = NimbraDevice;

TEST_F(NimbraBackTest, EscapeGoesBackFromEveryScreenWithABackSoftKey) {
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  fs::copy_file(BuildOutput("Corvale.exe"), device_.HostPath("\\Program Files\\Qor Weather") / "Corvale.exe");
  const uint64_t page = Shot("back_1_page").Hash();
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot("back_2_page_still", page).Hash(), page) << "Back on the page itself does nothing";

  // The City screen.
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_NE(Shot("back_3_cities").Hash(), page);
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot("back_4_from_cities", page).Hash(), page);

  // A day's details, and the sources opened over them.
  ASSERT_TRUE(Call("tap 240 290"));
  const uint64_t details = Shot("back_5_details").Hash();
  EXPECT_NE(details, page);
  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_NE(Shot("back_6_sources").Hash(), details);
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot("back_7_from_sources", details).Hash(), details);
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot("back_8_from_details", page).Hash(), page);

  // The globe, from the page's menu.
  ASSERT_TRUE(Call("key softkey2"));
  const uint64_t menu = Shot("back_9_page_menu").Hash();
  ASSERT_TRUE(Call(TapEntry(u"WeatherMenu", u"Item1004", 480, 640, 192)));
  // The globe turns, so the screen is never quiet: wait until neither the page nor its menu shows.
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<uint8_t> png;
    Picture now;
    return Call("screen", nullptr, &png) && DecodePng(png, &now) && now.Hash() != page && now.Hash() != menu;
  }));
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot("back_9_from_globe", page).Hash(), page);

  // The options sheet, from the City screen's menu: a program of its own.
  ASSERT_TRUE(Call("key softkey1"));
  ASSERT_TRUE(Call("key softkey2"));
  Shot("back_10_cities_menu");
  ASSERT_TRUE(Call(TapEntry(u"CitiesMenu", u"Item1001", 480, 640, 192)));
  HWND sheet = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (sheet = ShownSheet()) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == sheet; }));
  ASSERT_TRUE(Call("key back"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet); })) << "the options sheet stayed";
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
