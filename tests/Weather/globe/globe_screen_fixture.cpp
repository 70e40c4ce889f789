/*
 * Builds a small "Globe" skin in memory, writes it, opens a layout holding the Globe plugin
 * through the layout engine, and wires the plugin to the test's clock, city list and fake weather
 * layers. Pictures come from per-pixel lambdas, either RGB565 colours or grey levels, and map.dat
 * from a list of country ids. Open writes the skin first and then calls OpenGlobeLayout.
 * OpenGlobeLayout sets up the screen, input and layouts before it makes the manager. The
 * destructor undoes this registration so that the next test starts without it.
 */
#include "globe_screen_fixture.h"

#include "config/client_config.h"
#include "pixel565.h"

#include <win/registry.h>

#include <cmath>

namespace globe_test {

using qor::globe::GlobeCity;

// Face i of the "Planes" strip takes colour i, because the strip's lambda picks kFaceColours[x /
// kFace].
const WORD kFaceColours[6] = {0x001F, 0x07E0, 0x8410, 0x07FF, 0xF81F, 0x4208};

namespace {

using layout_test::SkinPicture;

// Fills rgba row by row with four bytes per pixel, so pixel (x, y) starts at byte 4 * (y * width +
// x). Each RGB565 value is expanded to 8-bit channels, and alpha is always 255.
SkinPicture FromPixels(int width, int height, const std::function<WORD(int, int)>& pixel) {
  SkinPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const WORD p = pixel(x, y);
      picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(qor::layout::ExpandRed(p)),
                                                static_cast<uint8_t>(qor::layout::ExpandGreen(p)),
                                                static_cast<uint8_t>(qor::layout::ExpandBlue(p)), 255});
    }
  return picture;
}

// Same layout as FromPixels, with the value copied into R, G and B. The masks use 255, and
// "grey:countries" uses small country numbers.
SkinPicture Grey(int width, int height, const std::function<uint8_t(int, int)>& value) {
  SkinPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t v = value(x, y);
      picture.rgba.insert(picture.rgba.end(), {v, v, v, 255});
    }
  return picture;
}

// Each id becomes four bytes, lowest first, kept in list order; for example 214 gives D6 00 00 00.
std::vector<uint8_t> MapDat(const std::vector<DWORD>& ids) {
  std::vector<uint8_t> bytes;
  for (DWORD id : ids)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(id >> shift));
  return bytes;
}

// The tests expect the bubble to be 120 x 60 with its tip at (10, 59), so its left is marker.x -
// 10 and its top is marker.y - 59.
const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<skin><item>
  <Bitmap Name="zoom_control" Image="Zoom.bmp" Mask="Zoom_m.bmp"/>
  <Point Name="BubbleEdge" X="10" Y="59"/>
  <Rect Name="BubbleRect" X="0" Y="0" Width="120" Height="60"/>
  <Rect Name="WeatherIconRect" X="4" Y="20" Width="32" Height="32"/>
  <Rect Name="CityNameRect" X="4" Y="2" Width="112" Height="16"/>
  <Rect Name="TempHiRect" X="40" Y="20" Width="30" Height="14"/>
  <Rect Name="TempLoRect" X="40" Y="36" Width="30" Height="14"/>
  <Rect Name="TimeRect" X="70" Y="20" Width="46" Height="14"/>
  <Rect Name="DateRect" X="70" Y="36" Width="46" Height="14"/>
  <Rect Name="TripLine1Rect" X="4" Y="20" Width="112" Height="14"/>
  <Rect Name="TripLine2Rect" X="4" Y="36" Width="112" Height="14"/>
  <Rect Name="GameCountryRect" X="40" Y="20" Width="76" Height="30"/>
  <Rect Name="GameFlagRect" X="4" Y="20" Width="32" Height="22"/>
  <Font Name="CityNameFont" Face="Tahoma" HeightPxl="12" Bold="Y"/>
  <Font Name="TempFont" Face="Tahoma" HeightPxl="11"/>
  <Font Name="TimeFont" Face="Tahoma" HeightPxl="11"/>
  <Font Name="DateFont" Face="Tahoma" HeightPxl="11"/>
  <String Name="WeatherSkin" Value="Weather"/>
</item></skin>)";

// There is a single layout "G", and the default rule always picks it. The plugin fills 240 x 300
// of the screen.
const char kLayout[] = R"(<Layouts><General Skin="Globe"/>
  <Layout Name="G"><Plugins>
    <Plugin Name="Globe" Class="Qor.LSP.Globe" BoundRect="0,0,240,300"/>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="G"/></Default></Rules></Layouts>)";

const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));

}  // namespace

bool CFakeLayers::NextFrame(CBitmapBufferPtr& frame, SYSTEMTIME& time) {
  if (frames.empty()) return false;
  // Frames are handed out in a cycle, so with two frames next = 0, 1, 2 gives frames 0, 1, 0. next
  // is never reset, which lets tests compare it before and after to see that a frame was taken.
  frame = frames[next++ % frames.size()];
  time = frameTime;
  return true;
}

bool CFakeLayers::GetLayerTime(DWORD, int k, SYSTEMTIME& time) {
  // Kinds outside 0..3 and slots whose year is still zero (layerTimes starts zeroed) report no
  // time.
  if (k < 0 || k > 3 || layerTimes[k].wYear == 0) return false;
  time = layerTimes[k];
  return true;
}

GlobeCity City(DWORD id, const char16_t* name, double latitude, double longitude, DWORD country,
               const char16_t* shortCountry) {
  GlobeCity city;
  city.id = id;
  city.name = name;
  // Degrees become rounded minutes of arc, so 5.6 gives 336 and -0.2 gives -12.
  city.latitude = static_cast<LONG>(std::lround(latitude * 60));
  city.longitude = static_cast<LONG>(std::lround(longitude * 60));
  city.countryId = country;
  city.shortCountry = shortCountry;
  return city;
}

GlobeScreenTest::GlobeScreenTest() {
  qor::globe::RegisterGlobeScreen();
  CClientConfig& config = GetClientConfig();
  // Every test starts from the same options, which can be changed before Open.
  config.m_dwGlobeOptions = 0;
  config.m_dwGlobeCitiesOptions = 1;
  config.m_dwGlobeWeather = 0;
  config.m_dwGlobeAnimationDuration = 200;
}

GlobeScreenTest::~GlobeScreenTest() {
  // content_ is released before the manager closes its stack and lets go of the window. After
  // that, the window services and the "Globe" creator are unregistered.
  content_ = nullptr;
  if (manager_) {
    manager_->CloseToBottom(TRUE);
    manager_->SetWindow(nullptr);
  }
  manager_ = nullptr;
  XmlLayouts::SetWindowServices(nullptr);
  XmlLayouts::RegisterPluginCreator(u"Globe", nullptr);
}

qor::globe::CBaseGlobeScreenPlugin* GlobeScreenTest::Open(int width, int height, int dpi,
                                                          const std::vector<std::string>& leaveOut) {
  WriteGlobeSkin(leaveOut);
  return OpenGlobeLayout(kLayout, width, height, dpi);
}

void GlobeScreenTest::WriteGlobeSkin(const std::vector<std::string>& leaveOut) {
  std::map<std::string, SkinPicture> pictures{
      {"Planes", FromPixels(6 * kFace, kFace, [](int x, int) { return kFaceColours[x / kFace]; })},
      {"City", FromPixels(9, 9, [](int, int) { return kMarkerColour; })},
      {"City_m", Grey(9, 9, [](int, int) { return 255; })},
      {"CitySelect", FromPixels(9, 9, [](int, int) { return kSelectedColour; })},
      {"CitySelect_m", Grey(9, 9, [](int, int) { return 255; })},
      {"CityInfoBubble", FromPixels(120, 60, [](int, int) { return kBubbleColour; })},
      {"CityInfoBubble_m", Grey(120, 60, [](int, int) { return 255; })},
      {"de", FromPixels(30, 20, [](int, int) { return kFlagColour; })},
      {"grey:de_m", Grey(30, 20, [](int, int) { return 255; })},
      {"DefaultFlag", FromPixels(30, 20, [](int, int) { return kDefaultFlagColour; })},
      {"Zoom", FromPixels(12, 40, [](int, int) { return 0xFFFF; })},
      {"Zoom_m", Grey(12, 40, [](int, int) { return 255; })},
      // Country 1 on the front face's left half, country 2 on its right half.
      {"grey:countries", Grey(6 * kFace, kFace, [](int x, int) -> uint8_t {
         // Zero everywhere except face 2. Within face 2, the left half is 1 and the right half is
         // 2; for example x = 130 gives 130 % 64 = 2, which is 1.
         return x / kFace != 2 ? 0 : (x % kFace < kFace / 2 ? 1 : 2);
       })},
  };
  std::map<std::string, std::vector<uint8_t>> files{{"map.dat", MapDat({kWestCountry, kEastCountry})}};
  // Each name is erased from both maps. A name that is missing from a map is ignored.
  for (const std::string& name : leaveOut) {
    pictures.erase(name);
    files.erase(name);
  }
  WriteSkin("Globe", kIndex, pictures, files);
}

qor::globe::CBaseGlobeScreenPlugin* GlobeScreenTest::OpenGlobeLayout(const std::string& layoutXml, int width, int height,
                                                                int dpi) {
  SetScreen(width, height, dpi);
  XmlLayouts::SetWindowServices(&input_);
  WriteLayouts({{"Globe", layoutXml}});
  // The skin factory's cache is cleared so that the newly written skin is loaded rather than an
  // earlier one.
  XmlLayouts::GetSkinFactory()->Clear();
  manager_ = MakeManager(width, height);
  manager_->SetWindow(kWindow);
  object_ = new layout_test::CRecordingDialog("G", &log_);
  // Each failed step returns null and leaves globe_ null, which the missing-item test relies on.
  if (!manager_->OpenDialog(u"Globe", DIALOG_PUSH_CLEAR, object_.Get())) return nullptr;
  content_ = manager_->Stack().Top();
  if (!content_) return nullptr;
  globe_ = PluginAs<qor::globe::CBaseGlobeScreenPlugin>(*content_, u"Globe");
  if (!globe_) return nullptr;
  // The clock reads now_ through this, so the plugin sees the time that Tick advances.
  globe_->SetClock([this] { return now_; });
  globe_->SetCities(std::make_unique<CListedCities>(&cities_));
  if (useFakeLayers_) globe_->SetLayers(&layers_);
  return globe_;
}

const CBitmapBuffer& GlobeScreenTest::PaintDialog() {
  // The returned reference is the manager's own image, so the next paint overwrites it.
  manager_->Invalidate(FALSE);
  EXPECT_TRUE(manager_->ProcessPaint());
  return *manager_->GetImage();
}

void GlobeScreenTest::Tick(int count, DWORD step) {
  for (int i = 0; i < count; ++i) {
    // now_ moves forward before each OnTimer, so Tick(10) at 50 ms steps presents 500 ms to the
    // plugin.
    now_ += step;
    globe_->OnTimer(0);
  }
}

bool GlobeScreenTest::Pen(POINT down, POINT current, bool released) {
  DIALOG_DRAG drag;
  drag.down = down;
  // previous equals down, so each call reports one move straight from down to current.
  drag.previous = down;
  drag.current = current;
  drag.released = released;
  return content_->SendEvent(DIALOG_EVENT_PEN_DRAG, 0, &drag);
}

void GlobeScreenTest::SetLock(DWORD value) {
  HKEY key = nullptr;
  // If the key cannot be created, the ASSERT returns from this void helper before the value is
  // written.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State", 0, nullptr, 0, 0, nullptr, &key, nullptr));
  RegSetValueExW(key, u"Lock", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

}  // namespace globe_test
