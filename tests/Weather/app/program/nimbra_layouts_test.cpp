// The weather program's packed layouts, as staged with the program: on every screen shape, each
// menu entry and row that the keys may choose names the accent highlight, 40, 86, 153
// (SelectionColor 10049064, a COLORREF) at SelectionOpacity 255, instead of the layout engine's
// white wash, which white text reads on at only about 4:1.
#include "layout_entries.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

class NimbraLayoutsTest : public DeviceTest {
 protected:
  void SetUp() override {
    const fs::path folder = device_.HostPath("\\Program Files\\Qor Weather\\skins\\default");
    fs::create_directories(folder);
    fs::copy_file(BuildOutput("skins/default/layouts.dat"), folder / "layouts.dat");
  }
};

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST_F(NimbraLayoutsTest, EveryChoosableEntryIsHighlightedInTheAccent) {
  const struct {
    const char* name;
    int width, height, dpi;
  } shapes[] = {{"240x320", 240, 320, 96},  {"480x640", 480, 640, 192}, {"320x240", 320, 240, 96},
                {"640x480", 640, 480, 192}, {"240x240", 240, 240, 96},  {"480x480", 480, 480, 192},
                {"320x320 at 131 dpi", 320, 320, 131}, {"480x800", 480, 800, 192}};
  // The menus, the City screen's rows, the sources rows and the globe's two option panels.
  const char16_t* const documents[] = {u"WeatherMenu", u"CitiesMenu", u"CityMenu",       u"GlobeMenu",    u"WSMenu",
                                       u"DefaultWSMenu", u"City",     u"WeatherSources", u"GlobeOptions", u"SkyOptions"};
  for (const auto& shape : shapes) {
    for (const char16_t* document : documents) {
      SCOPED_TRACE(Narrow(document) + " on " + shape.name);
      std::vector<ChoosableEntry> entries;
      ASSERT_TRUE(ChoosableEntries(document, shape.width, shape.height, shape.dpi, &entries));
      EXPECT_FALSE(entries.empty());
      for (const ChoosableEntry& entry : entries) {
        EXPECT_EQ(entry.colour, 10049064) << Narrow(entry.name);
        EXPECT_EQ(entry.opacity, 255) << Narrow(entry.name);
      }
    }
  }
}

}  // namespace
}  // namespace qor::test
