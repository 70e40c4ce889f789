// The weather program's city-name and "Weather" plugins paint inside a profiler scope named after
// them, begun before anything else and ended on every way out, when the optional profiler
// library is on the device. The library is loaded once per process, at the first scope, so this
// test has a program of its own: every test stages the stand-in before its first paint.
#include "screens/city_name_plugin.h"
#include "screens/lock_screen_plugin.h"

#include "cities/favorites_list.h"
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "dialog_fixture.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"
#include "test_paths.h"
#include "time/trace.h"

#include <win/kernel.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProfiledPaintTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    fs::create_directories(device_.Root() / "Windows");
    fs::copy_file(qor::test::BuildOutput("ProfilerStandIn.dll"), device_.Root() / "Windows" / "qorprofiler.dll");
    const auto skin = device_.HostPath("\\Program Files\\Qor Weather\\skins\\default\\Weather.dat");
    fs::create_directories(skin.parent_path());
    fs::copy_file(qor::test::BuildOutput("skins/default/Weather.dat"), skin, fs::copy_options::overwrite_existing);
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    RegisterScreens(true);
    forecast_ = new CWeatherData;
    forecast_->AddRef();
    ScreenServices().forecast = [this](CFavoriteCity*) { return static_cast<IWeatherData*>(forecast_); };
    GetFavoritesList().RemoveAll();
    auto* city = new CFavoriteCity;
    city->id = 100;
    city->Name = u"Oslo";
    GetFavoritesList().Add(city);
    ASSERT_NE(GetProfiler()->library, nullptr) << "the stand-in was not loaded as qorprofiler.dll";
    Log();  // what loading it or an earlier test left
  }
  void TearDown() override {
    content_ = nullptr;
    layoutManager_ = nullptr;
    GetFavoritesList().RemoveAll();
    ScreenServices().forecast = nullptr;
    forecast_->Release();
    RegisterScreens(false);
    SetWeatherInfoMaker(nullptr);
  }
  // The lines the stand-in kept since the last call.
  static std::vector<std::string> Log() {
    using TakeLog = size_t (*)(char*, size_t);
    const auto take = reinterpret_cast<TakeLog>(GetProcAddress(GetProfiler()->library, "ProfilerStandInTakeLog"));
    if (!take) return {"(no ProfilerStandInTakeLog)"};
    std::string text(64 * 1024, '\0');
    text.resize(std::min(take(text.data(), text.size()), text.size() - 1));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // One layout holding the plugin of that class for the favourite at `index`, painted once.
  void Paint(const std::string& pluginClass, int index) {
    const std::string plugin = "<Plugin Name='P' Class='Qor.LSP." + pluginClass + "' BoundRect='0,0,200,40'><Int Name='Index' Value='" +
                               std::to_string(index) + "'/></Plugin>";
    content_ = OpenLayout(
        layout_test::SingleLayout(plugin, "<General Skin='Weather'><DefaultFont Face='Tahoma' HeightPxl='13' Color='FFFFFF'/></General>"),
        nullptr);
    ASSERT_TRUE(content_);
    Log();  // opening the layout is not painting
    ASSERT_TRUE(layoutManager_->ProcessPaint());
  }

  CWeatherData* forecast_ = nullptr;
  CRefPtr<XmlLayouts::CDialogContent> content_;
};

TEST_F(ProfiledPaintTest, EachPaintOfTheCityNameAndWeatherPluginsIsOneScope) {
  const struct {
    const char* pluginClass;
    const char* scope;
    int index;
    const char* what;
  } cases[] = {
      {"CityName", "CCityNamePlugin::Paint", 0, "the favourite's name drawn"},
      {"CityName", "CCityNamePlugin::Paint", 5, "no favourite there: nothing drawn, the scope still closed"},
      {"Weather", "CWeatherLockScreenPlugin::Paint", 0, "the favourite's days drawn"},
      {"Weather", "CWeatherLockScreenPlugin::Paint", 5, "no favourite there: nothing drawn, the scope still closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pluginClass) + ": " + c.what);
    Paint(c.pluginClass, c.index);
    // Only the plugin's own lines: the engine may open scopes of its own around them.
    std::vector<std::string> own;
    for (const std::string& line : Log())
      if (line.find(c.scope) != std::string::npos) own.push_back(line);
    EXPECT_EQ(own, (std::vector<std::string>{std::string("begin ") + c.scope, std::string("end ") + c.scope}));
  }
}

}  // namespace
