// The globe's dialog objects: the texts the globe screen's layout asks for (animation buttons,
// download progress, the layer's name), and the options dialog opened through the layout engine,
// where the three switches are written at once and the city list and layer only at closing.
#include "globe_dialogs.h"
#include "globe_screen_fixture.h"

#include "config/client_config.h"
#include "test_window.h"

#include <win/registry.h>

#include <gtest/gtest.h>

namespace globe_test {
namespace {

using namespace qor::globe;

std::u16string Text(IDialogDataSource& source, const char16_t* name, HRESULT expected = S_OK) {
  BSTR value = nullptr;
  EXPECT_EQ(expected, source.GetString(name, &value)) << layout_test::Narrow(name);
  const std::u16string text(value ? value : u"");
  SysFreeString(value);
  return text;
}

DWORD StoredSetting(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
  DWORD value = 0xFFFFFFFF, size = sizeof(value);
  RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

TEST_F(GlobeScreenTest, TheGlobeScreenAnswersItsLayoutsTexts) {
  const CComPtr<CGlobeDialog> dialog(new CGlobeDialog(42, &layers_));
  UINT start = 0;
  EXPECT_EQ(S_OK, dialog->Values().GetInt(u"StartupCityID", &start));
  EXPECT_EQ(42u, start);
  CClientConfig& config = GetClientConfig();
  config.m_dwGlobeOptions = 0;
  layers_.kind = 1;
  EXPECT_EQ(u"", Text(*dialog.Get(), u"NeedAnimationButtons"));
  EXPECT_EQ(u"", Text(*dialog.Get(), u"WeatherAnimation"));
  EXPECT_EQ(u"No", Text(*dialog.Get(), u"showsky"));  // names without case
  config.m_dwGlobeOptions = GLOBE_OPTION_SKY;
  EXPECT_EQ(u"Yes", Text(*dialog.Get(), u"NeedAnimationButtons"));
  EXPECT_EQ(u"Yes", Text(*dialog.Get(), u"WeatherAnimation"));
  EXPECT_EQ(u"Yes", Text(*dialog.Get(), u"ShowSky"));
  // Commands 301 and 300 stop and start the frames.
  EXPECT_EQ(S_OK, dialog->OnEvent(nullptr, DIALOG_EVENT_COMMAND, 301, nullptr));
  EXPECT_EQ(u"No", Text(*dialog.Get(), u"WeatherAnimation"));
  EXPECT_EQ(S_OK, dialog->OnEvent(nullptr, DIALOG_EVENT_COMMAND, 300, nullptr));
  EXPECT_EQ(u"Yes", Text(*dialog.Get(), u"WeatherAnimation"));
  layers_.busy = true;
  EXPECT_EQ(u"", Text(*dialog.Get(), u"WeatherAnimation"));
  EXPECT_EQ(u"Yes", Text(*dialog.Get(), u"WeatherLayerDownloading"));
  // Below 1024 announced bytes the size is not told yet.
  layers_.received = 512, layers_.total = 1023;
  EXPECT_EQ(u"Loading...", Text(*dialog.Get(), u"DownloadStatus"));
  layers_.total = 1024;
  EXPECT_EQ(u"0 of 1 KB", Text(*dialog.Get(), u"DownloadStatus"));
  layers_.received = 300 * 1024, layers_.total = 2048 * 1024 + 1000;
  EXPECT_EQ(u"300 of 2048 KB", Text(*dialog.Get(), u"DownloadStatus"));
  const char16_t* const names[4] = {u"Satellite Image", u"Sky Forecast", u"Temperature Forecast", u"Precipitation Forecast"};
  for (int kind = 0; kind < 4; ++kind) {
    layers_.kind = kind;
    EXPECT_EQ(names[kind], Text(*dialog.Get(), u"SkyLayerName"));
  }
  layers_.kind = 0;
  EXPECT_EQ(u"", Text(*dialog.Get(), u"NeedAnimationButtons"));  // the satellite image does not run
  Text(*dialog.Get(), u"NoSuchValue", S_FALSE);
  // Lifecycle events the base takes are reported as not handled, so the plugins see them too.
  EXPECT_EQ(S_FALSE, dialog->OnEvent(nullptr, DIALOG_EVENT_TOP, 0, nullptr));
}

TEST_F(GlobeScreenTest, LayerTimesSayHowLongAgo) {
  const CComPtr<CGlobeOptionsDialog> dialog(new CGlobeOptionsDialog(512, &layers_));
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME file;
  SystemTimeToFileTime(&now, &file);
  ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
  ticks.QuadPart -= 90ull * 60 * 10000000;  // an hour and a half ago
  file = FILETIME{ticks.LowPart, ticks.HighPart};
  FileTimeToSystemTime(&file, &layers_.layerTimes[1]);
  EXPECT_EQ(u"1 hour ago", Text(*dialog.Get(), u"WeatherLayerTime1"));
  EXPECT_EQ(u"Never Updated", Text(*dialog.Get(), u"WeatherLayerTime2"));
  Text(*dialog.Get(), u"WeatherLayerTime4", S_FALSE);
  Text(*dialog.Get(), u"WeatherLayerTime", S_FALSE);
  layers_.kind = 3;
  int kind = -1;
  EXPECT_EQ(S_OK, dialog->GetInt(u"WeatherLayerType", &kind));
  EXPECT_EQ(3, kind);
}

const char kOptionsLayout[] = R"(<Layouts><General Skin="Controls"/>
  <Layout Name="O"><Plugins>
    <Plugin Name="Night" Class="Qor.LSP.CheckBox" ID="0" BoundRect="0,0,100,16"><String Name="Text" Value="Night"/><String Name="Control" Value="Night"/></Plugin>
    <Plugin Name="Sky" Class="Qor.LSP.CheckBox" ID="1" BoundRect="0,20,100,16"><String Name="Text" Value="Sky"/><String Name="Control" Value="Sky"/></Plugin>
    <Plugin Name="Animation" Class="Qor.LSP.CheckBox" ID="2" BoundRect="0,40,100,16"><String Name="Text" Value="Tour"/><String Name="Control" Value="Animation"/></Plugin>
    <Plugin Name="Trip" Class="Qor.LSP.RadioButton" ID="50" BoundRect="0,60,100,16"><String Name="Text" Value="Trip"/><String Name="Control" Value="AnimeType"/><Int Name="Value" Value="2"/></Plugin>
    <Plugin Name="Rain" Class="Qor.LSP.RadioButton" ID="40" BoundRect="0,80,100,16"><String Name="Text" Value="Rain"/><String Name="Control" Value="WeatherLayer"/><Int Name="Value" Value="3"/></Plugin>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="O"/></Default></Rules></Layouts>)";

TEST_F(GlobeScreenTest, OptionsSwitchesAreWrittenAtOnceListAndLayerAtClosing) {
  const auto strip = layout_test::StackedPicture(8, {{255, 0, 0}, {0, 255, 0}});
  WriteSkin("Controls", "<skin><item/></skin>",
            {{"CheckBox", strip}, {"CheckBox_m", layout_test::SolidPicture(8, 16, 255, 255, 255)},
             {"RadioButton", strip}, {"RadioButton_m", layout_test::SolidPicture(8, 16, 255, 255, 255)}});
  WriteLayouts({{"GlobeOptions", kOptionsLayout}});
  XmlLayouts::SetWindowServices(&input_);
  CClientConfig& config = GetClientConfig();
  config.m_dwGlobeOptions = GLOBE_OPTION_SKY | GLOBE_OPTION_ANIMATION;
  config.m_dwGlobeCitiesOptions = 1;
  config.m_dwGlobeWeather = 0;
  manager_ = MakeManager(240, 320);
  manager_->SetWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321)));
  const CComPtr<CGlobeOptionsDialog> dialog(new CGlobeOptionsDialog(256, &layers_));
  ASSERT_TRUE(manager_->OpenDialog(u"GlobeOptions", DIALOG_PUSH_CLEAR, dialog.Get()));
  UINT value = 9;
  ASSERT_EQ(S_OK, dialog->Values().GetInt(u"Night", &value));
  EXPECT_EQ(0u, value);
  dialog->Values().GetInt(u"Sky", &value);
  EXPECT_EQ(1u, value);
  const auto tap = [&](int y) {
    input_.Pen(WM_LBUTTONUP, 20, y, input_.now + 30);
    manager_->OnPenDown(20, y, 0);
  };
  tap(8);  // Night: on, in the registry at once
  EXPECT_EQ(GLOBE_OPTION_NIGHT | GLOBE_OPTION_SKY | GLOBE_OPTION_ANIMATION, StoredSetting(u"Globe Options"));
  dialog->Values().GetInt(u"Night", &value);
  EXPECT_EQ(1u, value);
  tap(28);  // Sky: off
  EXPECT_EQ(GLOBE_OPTION_NIGHT | GLOBE_OPTION_ANIMATION, StoredSetting(u"Globe Options"));
  tap(68);  // the trip list and the rain layer: chosen, not yet written
  tap(88);
  dialog->Values().GetInt(u"WeatherLayer", &value);
  EXPECT_EQ(3u, value);
  EXPECT_NE(3u, StoredSetting(u"Globe Weather"));
  EXPECT_NE(2u, StoredSetting(u"Globe Cities Options"));
  // Commands 5000-5003 fetch the shown layer again.
  dialog->OnEvent(nullptr, DIALOG_EVENT_COMMAND, 5002, nullptr);
  EXPECT_EQ(1, layers_.forced);
  manager_->CloseDialog(TRUE);
  EXPECT_EQ(3u, StoredSetting(u"Globe Weather"));
  EXPECT_EQ(2u, StoredSetting(u"Globe Cities Options"));
  EXPECT_EQ(3u, config.m_dwGlobeWeather);
}

// The options layouts the globe's menu opens; each names itself through its one plugin.
std::string OptionsLayout(const char* mark) {
  return std::string(R"(<Layouts><General Skin="Controls"/><Layout Name="O"><Plugins><Plugin Name=")") + mark +
         R"(" Class="Qor.LSP.CheckBox" ID="0" BoundRect="0,0,100,16"><String Name="Text" Value="Night"/><String Name="Control" Value="Night"/></Plugin></Plugins></Layout><Rules><Default><UseLayout Name="O"/></Default></Rules></Layouts>)";
}

TEST_F(GlobeScreenTest, Commands5001And5005OpenTheOptionsOverThePausedGlobe) {
  struct Case {
    int command;
    const char16_t* mark;  // the plugin only that layout has
  };
  const Case cases[] = {{5001, u"GlobeOptionsMark"}, {5005, u"SkyOptionsMark"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> hostMessages;
    qor::test::TestWindow host(u"GlobeHostTest", [&](HWND, UINT message, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (message >= 0x8000 && message < 0xC000) hostMessages.emplace_back(message, w, l);
      return std::nullopt;
    });
    ASSERT_NE(nullptr, host.hwnd());
    GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_NIGHT;
    ASSERT_NE(nullptr, Open());
    PaintDialog();
    ASSERT_EQ(kStateIdle, globe_->GetState());
    const auto strip = layout_test::StackedPicture(8, {{255, 0, 0}, {0, 255, 0}});
    WriteSkin("Controls", "<skin><item/></skin>",
              {{"CheckBox", strip}, {"CheckBox_m", layout_test::SolidPicture(8, 16, 255, 255, 255)}});
    WriteLayouts({{"GlobeOptions", OptionsLayout("GlobeOptionsMark")}, {"SkyOptions", OptionsLayout("SkyOptionsMark")}});
    XmlLayouts::GetSkinFactory()->Clear();
    manager_->SetWindow(host.hwnd());

    EXPECT_TRUE(content_->SendEvent(DIALOG_EVENT_COMMAND, c.command, nullptr));
    // The globe rests while its options are open.
    EXPECT_EQ(kStatePaused, globe_->GetState());
    EXPECT_FALSE(globe_->HasTimer());
    // The host is told to keep the screen as it was (WM_APP + 501, 0, 0) before the options
    // open, and to run its transition of kind 2 (WM_APP + 502, 2, 0) after.
    const std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected{{0x81F5u, 0, 0}, {0x81F6u, 2, 0}};
    EXPECT_EQ(expected, hostMessages);
    // The options dialog lies over the globe, with the options read into its switches.
    const CRefPtr<XmlLayouts::CDialogContent> top = manager_->Stack().Top();
    ASSERT_TRUE(top);
    EXPECT_NE(content_.Get(), top.Get());
    EXPECT_GE(top->FindEntry(c.mark), 0);
    auto* options = dynamic_cast<CGlobeOptionsDialog*>(top->GetDialogObject());
    ASSERT_NE(nullptr, options);
    UINT night = 0;
    EXPECT_EQ(S_OK, options->Values().GetInt(u"Night", &night));
    EXPECT_EQ(1u, night);
    // Closed, the globe runs again.
    manager_->CloseDialog(TRUE);
    EXPECT_EQ(content_.Get(), manager_->Stack().Top().Get());
    EXPECT_EQ(kStateIdle, globe_->GetState());
    EXPECT_TRUE(globe_->HasTimer());
    manager_->SetWindow(nullptr);
  }
}

}  // namespace
}  // namespace globe_test
