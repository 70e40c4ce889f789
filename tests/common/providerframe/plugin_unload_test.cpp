// Every provider plug-in built on the frame, loaded, asked for its logo and a forecast through the
// real receiver, then unloaded: no thread of the plug-in stays behind, and the items it made
// (the service library's) outlive it.
#include "plugin_device.h"
#include "warm_window.h"

#include <win/gdi.h>

#include <fstream>
#include <ostream>
#include <sstream>

namespace {

struct PluginCase {
  const char* library;
  const char16_t* hostValue;  // the plug-in's setting for its server
  const char* queryPath;
  const char* contentType;
  const char* dwmlFixture;  // the answer from tests/fixtures/dwml, or
  const char* answer;       // the answer itself
  const char16_t* location;
  int items;
};

// Lets gtest show a failing case by its library name rather than by the struct's raw bytes.
void PrintTo(const PluginCase& plugin, std::ostream* out) { *out << plugin.library; }

std::string DwmlFixture(const char* name) {
  std::ifstream in(qor::test::SourceRoot() / "tests" / "fixtures" / "dwml" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PluginUnloadTest : public plugin_test::PluginDeviceTest, public ::testing::WithParamInterface<PluginCase> {
 protected:
  // Runs before each case's body: the server path is set up and the plug-in installed with its
  // host setting, so `LoadProvider` and the fetch below find both in place.
  void SetUp() override {
    ServeAnswers(GetParam().queryPath, GetParam().contentType);
    Install(GetParam().library, GetParam().hostValue);
  }
};

TEST_P(PluginUnloadTest, UnloadedAfterAFetchLeavesNoThreadBehind) {
  const PluginCase& plugin = GetParam();
  // The warm-up starts the process's first-window threads now, so that they are already in
  // `before` and not taken for the plug-in's.
  ASSERT_TRUE(plugin_test::WarmUpWindows());
  Answer(plugin.dwmlFixture ? DwmlFixture(plugin.dwmlFixture) : plugin.answer);
  // Threads of devices from earlier tests that end during this one would lower the count under
  // `before` and hide a thread left behind.
  ASSERT_TRUE(plugin_test::WaitForEarlierDevicesThreadsToEnd(60000)) << plugin_test::ThreadNames();
  const size_t before = plugin_test::ThreadCount();
  IWeatherProvider* provider = LoadProvider();
  ASSERT_NE(provider, nullptr);
  // This reference is kept across both calls and dropped just before `UnloadPlugin`.
  provider->AddRef();
  HBITMAP logo = nullptr, mask = nullptr;
  ASSERT_EQ(provider->GetLogo(&logo, &mask), S_OK);
  // The caller owns the bitmaps `GetLogo` hands out, so both are deleted here.
  DeleteObject(logo);
  DeleteObject(mask);
  IWeatherData* data = NewData();
  ASSERT_EQ(provider->GetWeather(plugin.location, 0, data), S_OK);
  EXPECT_EQ(data->GetStatus(), 3);
  EXPECT_GT(plugin_test::ThreadCount(), before) << "the plug-in's receiver client runs";
  provider->Release();
  UnloadPlugin();
  EXPECT_TRUE(plugin_test::WaitForThreadCount(before, 60000))
      << plugin_test::ThreadCount() << " threads, " << before << " before: " << plugin_test::ThreadNames();
  // The data object is read only after the library is unloaded. For example, Drisken's fixture
  // must still give 36 items, and Maroval's single answer line gives 1.
  EXPECT_EQ(data->GetCount(), plugin.items);
  data->Release();
}

INSTANTIATE_TEST_SUITE_P(
    ProviderPlugins, PluginUnloadTest,
    ::testing::Values(
        PluginCase{"Drisken.dll", u"NdfdHost", "/forecasts/xml/SOAP_server/ndfdXMLclient.php", "text/xml",
                   "01-emxsys-NDFDTimeSeriesExample.xml", nullptr, u"41.5|-80.25", 36},
        PluginCase{"Maroval.dll", u"MeteonovaHost", "/cgi-bin/showfrc.exe", "text/plain", nullptr,
                   "Y=2008,M=3,D=14,H=15,C=70,PRT=1,PRC=2,P=1013,T=-25,WF=4,WD=180,R=80\n", u"55.75|37.6", 1}),
    [](const ::testing::TestParamInfo<PluginCase>& info) {
      // Names each case after its library up to the first dot, e.g. "Drisken.dll" gives "Drisken".
      std::string name = info.param.library;
      return name.substr(0, name.find('.'));
    });

}  // namespace
