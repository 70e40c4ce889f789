// The globe screen on the skins made at build time (the earth picture, the country image made
// from the countries' borders, our markers and bubble): the day side with the terminator, a
// followed city's marker, bubble and reddened country, and weather layers fetched by the
// program's weather-image cache from a local layer server.
#include "globe_dialogs.h"
#include "globe_screen_fixture.h"
#include "picture_support.h"
#include "test_paths.h"
#include "test_window.h"
#include "weather_layers.h"

#include "caches/current_weather_cache.h"
#include "caches/weather_planes_cache.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "pixel565.h"

#include <win/kernel.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace globe_test {
namespace {

using namespace qor::globe;
using layout_test::PixelAt;

const char kEarthLayout[] = R"(<Layouts><General Skin="Globe" MiddleSkin="GlobeMiddle" DoubleSkin="GlobeDouble"/>
  <Layout Name="G"><Plugins><Plugin Name="Globe" Class="Qor.LSP.Globe" BoundRect="0,0,240,320"/></Plugins></Layout>
  <Rules><Default><UseLayout Name="G"/></Default></Rules></Layouts>)";

// The country identifier the cities database gives a country name.
DWORD CountryId(const char16_t* name) {
  std::ifstream in(qor::test::BuildOutput() / "data" / "Weather.db", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CFastDB db;
  if (bytes.empty() || !db.Attach(bytes.data(), static_cast<DWORD>(bytes.size()), &GUID_CitiesDatabase)) return 0;
  for (DWORD i = 0; i < db.FastDbGetCount(CITYDB_TABLE_COUNTRIES); ++i) {
    const BYTE* record = db.FastDbGetRecord(CITYDB_TABLE_COUNTRIES, i);
    const LPCWSTR text = db.GetRecordString(record, COUNTRY_NAME);
    if (text && std::u16string(text) == name) return FdbRecordDword(record, COUNTRY_ID);
  }
  return 0;
}

int Brightness(WORD p) { return qor::layout::ExpandRed(p) + qor::layout::ExpandGreen(p) + qor::layout::ExpandBlue(p); }

// Pixels of a drawn frame as bright as cloud.
int CloudWhite(const CBitmapBuffer& frame) {
  int white = 0;
  for (int y = 0; y < frame.GetHeight(); ++y)
    for (int x = 0; x < frame.GetWidth(); ++x) white += Brightness(frame.Row16(y)[x]) > 600;
  return white;
}

// Hears the layers after the globe does, and notes what the globe had drawn by then.
class CDrawnAtArrival : public IGlobeLayerListener {
 public:
  explicit CDrawnAtArrival(const CBaseGlobeScreenPlugin* globe) : m_globe(globe) {}
  void OnLayerImageReady() override { whiteAtNews.push_back(m_globe->Frame() ? CloudWhite(*m_globe->Frame()) : -1); }
  std::vector<int> whiteAtNews;

 private:
  const CBaseGlobeScreenPlugin* m_globe;
};

class EarthScreenTest : public GlobeScreenTest {
 protected:
  EarthScreenTest() {
    const auto skins = device_.HostPath("\\Program Files\\Qor Weather\\skins\\default\\");
    std::filesystem::create_directories(skins);
    for (const char* name : {"Globe.dat", "GlobeMiddle.dat", "GlobeDouble.dat", "layouts.dat"})
      std::filesystem::copy_file(qor::test::BuildOutput() / "skins" / "default" / name, skins / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  ~EarthScreenTest() override { qor::kernel::UseRealSystemTime(); }
};

TEST_F(EarthScreenTest, DaySideTerminatorAndAFollowedCitysBubble) {
  const DWORD germany = CountryId(u"Germany");
  ASSERT_NE(0u, germany);
  SYSTEMTIME summer{2026, 6, 0, 21, 17, 0, 0, 0};
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(summer));
  cities_ = {City(1, u"Berlin", 52.52, 13.40, germany, u"de"), City(2, u"Nairobi", -1.29, 36.82, 0, u"ke")};
  ASSERT_NE(nullptr, OpenGlobeLayout(kEarthLayout, 480, 640, 192));
  EXPECT_EQ(240, globe_->GetRadius());
  SetViewLatLon(globe_->View(), MinutesToAngle(30 * 60), MinutesToAngle(15 * 60));
  POINT munich{}, eastern{};
  ASSERT_TRUE(ProjectToScreen(globe_->View(), MinutesToAngle(48 * 60 + 8), MinutesToAngle(11 * 60 + 35), munich));
  ASSERT_TRUE(ProjectToScreen(globe_->View(), MinutesToAngle(25 * 60), MinutesToAngle(75 * 60), eastern));
  const CBitmapBuffer& day = PaintDialog();
  const WORD munichByDay = static_cast<WORD>(PixelAt(day, munich.x, munich.y));
  const int easternByDay = Brightness(static_cast<WORD>(PixelAt(day, eastern.x, eastern.y)));
  layout_test::SavePicture(day, "globe_earth_day");

  // The night option: at 17:00 UTC in June the sun stands over the Caribbean, India is dark.
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_NIGHT;
  ASSERT_EQ(2u, globe_->Scene().Markers().size());
  const GlobeMarker berlin = globe_->Scene().Markers()[0];
  input_.Pen(WM_LBUTTONUP, berlin.x + 3, berlin.y + 2, input_.now + 40);
  manager_->OnPenDown(berlin.x + 3, berlin.y + 2, 0);
  ASSERT_TRUE(globe_->IsTouring());
  globe_->Redraw();
  const CBitmapBuffer& picture = PaintDialog();
  layout_test::SavePicture(picture, "globe_earth_night_bubble");
  EXPECT_LE(Brightness(static_cast<WORD>(PixelAt(picture, eastern.x, eastern.y))) * 8, easternByDay * 3 + 24);
  // Berlin's country is reddened: more red, half the green.
  const WORD munichNow = static_cast<WORD>(PixelAt(picture, munich.x, munich.y));
  EXPECT_GT(qor::layout::ExpandRed(munichNow), qor::layout::ExpandRed(munichByDay));
  EXPECT_LT(qor::layout::ExpandGreen(munichNow), qor::layout::ExpandGreen(munichByDay));
  // The selected marker below the bubble's tip, the bubble above it with the name in white.
  const RECT bubble = globe_->Scene().BubbleRect();
  EXPECT_EQ(0, globe_->Scene().BubbleCity());
  EXPECT_LT(bubble.top, berlin.y);
  int white = 0;
  for (int y = bubble.top; y < bubble.top + 36; ++y)
    for (int x = bubble.left; x < bubble.right; ++x) white += PixelAt(picture, x, y) == 0xFFFF;
  EXPECT_GT(white, 60);
  // Berlin lies near the right edge here: the bubble has slid left to stay whole on the screen.
  EXPECT_GE(bubble.left, 0);
  EXPECT_LE(bubble.right, 480);
  EXPECT_EQ(0xe1cfa50840362f0cull, layout_test::PictureHash(picture));
}

// A small country is reddened within its borders: Switzerland, followed through Zurich, seen
// close up; its neighbours' towns some 25 km and more from the border keep their colours (a texel
// of the 512-texel faces spans some 20 km).
TEST_F(EarthScreenTest, ASmallCountryIsReddenedWithinItsBorders) {
  const DWORD switzerland = CountryId(u"Switzerland");
  ASSERT_NE(0u, switzerland);
  SYSTEMTIME noon{2026, 6, 0, 21, 11, 0, 0, 0};
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(noon));
  cities_ = {City(1, u"Zurich", 47.37, 8.55, switzerland, u"ch")};
  ASSERT_NE(nullptr, OpenGlobeLayout(kEarthLayout, 480, 640, 192));
  SetViewLatLon(globe_->View(), MinutesToAngle(46 * 60 + 50), MinutesToAngle(8 * 60 + 15));
  SetRadius(globe_->View(), 2400);
  struct Place {
    const char* name;
    double latitude, longitude;
    bool inside;
  };
  const Place places[] = {
      {"Bern", 46.95, 7.45, true},           {"Lucerne", 47.05, 8.31, true},       {"Lugano", 46.01, 8.96, true},
      {"Sion", 46.23, 7.36, true},           {"Basel", 47.56, 7.59, true},         {"Schaffhausen", 47.70, 8.63, true},
      {"Milan", 45.46, 9.19, false},         {"Annecy", 45.90, 6.13, false},       {"Besancon", 47.24, 6.02, false},
      {"Innsbruck", 47.27, 11.39, false},    {"Bergamo", 45.70, 9.67, false},      {"Freiburg", 47.99, 7.85, false},
  };
  std::vector<POINT> at;
  for (const Place& place : places) {
    POINT point{};
    ASSERT_TRUE(ProjectToScreen(globe_->View(), MinutesToAngle(static_cast<int>(place.latitude * 60)),
                                MinutesToAngle(static_cast<int>(place.longitude * 60)), point))
        << place.name;
    at.push_back(point);
  }
  std::vector<WORD> before;
  const CBitmapBuffer& plain = PaintDialog();
  for (const POINT& point : at) before.push_back(static_cast<WORD>(PixelAt(plain, point.x, point.y)));
  layout_test::SavePicture(plain, "globe_switzerland_plain");

  ASSERT_EQ(1u, globe_->Scene().Markers().size());
  const GlobeMarker zurich = globe_->Scene().Markers()[0];
  input_.Pen(WM_LBUTTONUP, zurich.x, zurich.y, input_.now + 40);
  manager_->OnPenDown(zurich.x, zurich.y, 0);
  ASSERT_TRUE(globe_->IsTouring());
  globe_->Redraw();
  const CBitmapBuffer& highlighted = PaintDialog();
  layout_test::SavePicture(highlighted, "globe_switzerland_highlighted");
  // Places under the bubble (above the marker) show the bubble, not the country.
  const RECT bubble = globe_->Scene().BubbleRect();
  int inside = 0, outside = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i].x >= bubble.left && at[i].x < bubble.right && at[i].y >= bubble.top && at[i].y < bubble.bottom) continue;
    const WORD now = static_cast<WORD>(PixelAt(highlighted, at[i].x, at[i].y));
    if (places[i].inside) {
      ++inside;
      EXPECT_LT(qor::layout::ExpandGreen(now), qor::layout::ExpandGreen(before[i])) << places[i].name;
    } else {
      ++outside;
      EXPECT_EQ(now, before[i]) << places[i].name;
    }
  }
  EXPECT_GE(inside, 4);
  EXPECT_GE(outside, 3);
}

TEST_F(EarthScreenTest, WeatherLayersComeFromTheLayerServer) {
  weatherlayers::ServerOptions options;
  options.frames = 3;
  weatherlayers::CWeatherLayerServer server(options);
  ASSERT_TRUE(server.Start());
  {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, QOR_WEATHER_APP_KEY, 0, nullptr, 0, 0, nullptr, &key, nullptr));
    const std::string base = server.BaseUrl();
    const std::u16string url(base.begin(), base.end());
    RegSetValueExW(key, IMAGE_SERVER_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                   static_cast<DWORD>((url.size() + 1) * 2));
    RegCloseKey(key);
  }
  ForceConnectionAnswer();
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
  GetClientConfig().m_dwGlobeWeather = 0;
  useFakeLayers_ = false;
  ASSERT_NE(nullptr, OpenGlobeLayout(kEarthLayout, 240, 320, 96));
  PaintDialog();
  ASSERT_TRUE(globe_->Frame());
  const int bare = CloudWhite(*globe_->Frame());
  CDrawnAtArrival news(globe_);
  GetGlobeWeatherLayers().Advise(&news);
  // The globe's clock runs on its own timer here, as in the program.
  ASSERT_TRUE(qor::test::PumpUntil([&] { return globe_->Scene().HasLayerFrame() && news.whiteAtNews.size() == 2; },
                                   std::chrono::seconds(30)));
  GetGlobeWeatherLayers().Unadvise(&news);
  EXPECT_EQ(1, server.Served("/QorOrvandSkyTool/Xml/Clouds_256.xml"));
  EXPECT_EQ(1, server.Served("/frames/Clouds_256.zip"));
  // The index, then the archive: once the globe has heard of the archive it has drawn its first
  // frame, clouds over the bare globe, not waiting for its clock to take the frame and draw it.
  EXPECT_LT(news.whiteAtNews[0], bare + bare / 4 + 50);
  EXPECT_GT(news.whiteAtNews[1], bare * 2 + 500) << bare;
  globe_->Redraw();
  // The clouds whiten part of the surface; the frame's time is shown under the globe.
  const CBitmapBufferPtr surface = globe_->Scene().Surface();
  ASSERT_TRUE(surface);
  int whiter = 0, texels = surface->GetWidth() * surface->GetHeight();
  CBitmapBufferPtr planes;
  for (int y = 0; y < surface->GetHeight(); y += 4)
    for (int x = 0; x < surface->GetWidth(); x += 4) whiter += Brightness(surface->Row16(y)[x]) > 600;
  EXPECT_GT(whiter * 16, texels / 10);
  BSTR frameDate = nullptr;
  ASSERT_EQ(S_OK, object_->Values().GetString(u"FrameDate", &frameDate));
  const std::u16string dateText(frameDate ? frameDate : u"");
  SysFreeString(frameDate);
  EXPECT_NE(u"Satellite Image", dateText);
  EXPECT_FALSE(dateText.empty());
  layout_test::SavePicture(PaintDialog(), "globe_earth_clouds");

  // The temperature layer replaces the planet image with its own 16-bit frame.
  GetClientConfig().m_dwGlobeWeather = 2;
  content_->SendEvent(DIALOG_EVENT_WINDOW_ACTIVATED, 1, nullptr);
  ASSERT_TRUE(qor::test::PumpUntil([&] {
    Tick();
    return globe_->Scene().HasLayerFrame();
  }, std::chrono::seconds(30)));
  EXPECT_EQ(1, server.Served("/frames/Temperatures_256.zip"));
  globe_->Redraw();
  const CBitmapBufferPtr warm = globe_->Scene().Surface();
  ASSERT_TRUE(warm);
  // The equator's texels are warm colours, the poles' cold: red above blue at the front face's
  // middle, blue above red at the north face's middle.
  const WORD equator = warm->Row16(128)[2 * 256 + 128], pole = warm->Row16(128)[5 * 256 + 128];
  EXPECT_GT(qor::layout::ExpandRed(equator), qor::layout::ExpandBlue(equator));
  EXPECT_GT(qor::layout::ExpandBlue(pole), qor::layout::ExpandRed(pole));
  layout_test::SavePicture(PaintDialog(), "globe_earth_temperatures");

  // The map is of the earth: where the temperature is the same, land is drawn brighter than sea.
  // At 45 degrees north the temperature repeats every half turn of longitude, and each pair below
  // is land one way and sea the other; seen from above the pole, all of them are on the globe.
  SetViewLatLon(globe_->View(), MinutesToAngle(90 * 60), 0);
  globe_->Redraw();
  const CBitmapBuffer& map = PaintDialog();
  layout_test::SavePicture(map, "globe_earth_temperatures_north");
  const struct {
    const char* land;
    double landLongitude, seaLongitude;
  } pairs[] = {{"Transylvania", 25, -155}, {"the Po valley", 10, -170}, {"Manchuria", 128, -52}, {"the Kuban", 40, -140}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.land);
    POINT land{}, sea{};
    ASSERT_TRUE(ProjectToScreen(globe_->View(), MinutesToAngle(45 * 60), MinutesToAngle(pair.landLongitude * 60), land));
    ASSERT_TRUE(ProjectToScreen(globe_->View(), MinutesToAngle(45 * 60), MinutesToAngle(pair.seaLongitude * 60), sea));
    const WORD onLand = static_cast<WORD>(PixelAt(map, land.x, land.y)), onSea = static_cast<WORD>(PixelAt(map, sea.x, sea.y));
    EXPECT_GT(Brightness(onLand), Brightness(onSea) + 60) << std::hex << onLand << " " << onSea;
  }
}

TEST_F(EarthScreenTest, TheProgramsGlobeLayoutShowsTheFramesTime) {
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
  layers_.kind = 1;
  const auto frame = std::make_shared<CBitmapBuffer>();
  ASSERT_TRUE(frame->Create(6 * 512, 512, BB_FORMAT_8BPP));
  layers_.frames = {frame};
  SetScreen(480, 640, 192);
  XmlLayouts::SetWindowServices(&input_);
  XmlLayouts::GetSkinFactory()->Clear();
  RegisterGlobeScreens(true);
  manager_ = MakeManager(480, 588);
  const CComPtr<CGlobeDialog> dialog(new CGlobeDialog(0, &layers_));
  ASSERT_TRUE(manager_->OpenDialog(u"Globe", DIALOG_PUSH_CLEAR, dialog.Get()));
  content_ = manager_->Stack().Top();
  globe_ = PluginAs<CBaseGlobeScreenPlugin>(*content_, u"Globe");
  ASSERT_NE(nullptr, globe_);
  globe_->SetClock([this] { return now_; });
  globe_->SetLayers(&layers_);
  PaintDialog();
  Tick(2);
  ASSERT_TRUE(globe_->Scene().HasLayerFrame());
  // The frame's time under the globe, in white, also after the globe asked for its redraw.
  Tick();
  ASSERT_TRUE(manager_->ProcessPaint());
  const CBitmapBuffer& picture = *manager_->GetImage();
  int white = 0;
  for (int y = 552; y < 584; ++y)
    for (int x = 12; x < 468; ++x) white += PixelAt(picture, x, y) == 0xFFFF;
  EXPECT_GT(white, 40);
  BSTR text = nullptr;
  ASSERT_EQ(S_OK, dialog->Values().GetString(u"FrameDate", &text));
  EXPECT_EQ(u"Sun, Dec 13, 2026 6:00 AM", std::u16string(text));
  SysFreeString(text);
  layout_test::SavePicture(picture, "globe_program_layout");
  RegisterGlobeScreens(false);
}

}  // namespace
}  // namespace globe_test
