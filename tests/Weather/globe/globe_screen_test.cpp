// The globe screen opened through the layout engine on a surface whose faces have colours of
// their own: what it paints, and its states under a fake clock and a scripted pen (tap and drag,
// zoom limits, the spin of a near-equator drag, a tour of three cities, the device lock).
#include "globe_screen_fixture.h"
#include "picture_support.h"

#include "config/client_config.h"
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "forecast/day_parts.h"
#include "sun_position.h"
#include "contrast_ratio.h"
#include "pixel565.h"

#include <win/kernel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace globe_test {
namespace {

using namespace qor::globe;
using layout_test::PixelAt;

// 240 x 320 at 96 dpi: the plugin is 240 x 300, the globe's radius 120 around (120, 150).
constexpr POINT kCentre{120, 150};

TEST_F(GlobeScreenTest, PaintsTheFaceUnderTheViewCentre) {
  ASSERT_NE(nullptr, Open());
  EXPECT_EQ(120, globe_->GetRadius());
  EXPECT_EQ(40, globe_->GetMinRadius());
  EXPECT_EQ(300, globe_->GetMaxRadius());
  const CBitmapBuffer& picture = PaintDialog();
  EXPECT_EQ(kStateIdle, globe_->GetState());
  EXPECT_TRUE(globe_->HasTimer());
  // Latitude 0, longitude 0 faces the viewer: the front face (2).
  EXPECT_EQ(kFaceColours[2], PixelAt(picture, kCentre.x, kCentre.y));
  // Straight up is the north face (5), left the west face (1).
  EXPECT_EQ(kFaceColours[5], PixelAt(picture, kCentre.x, kCentre.y - 110));
  EXPECT_EQ(kFaceColours[1], PixelAt(picture, kCentre.x - 110, kCentre.y));
  // Without a system hue the background is black; the halo lightens it just outside the rim.
  EXPECT_EQ(0u, PixelAt(picture, 2, 2));
  EXPECT_NE(0u, PixelAt(picture, kCentre.x, kCentre.y - 122));
  layout_test::SavePicture(picture, "globe_screen_faces");
  EXPECT_EQ(0x67e5aa002b1bf543ull, layout_test::PictureHash(picture));
}

// The halo reaches further out on a larger screen: a ring 14 pixels wide on a high-resolution
// screen, 9 on a 320 x 320 one and 7 on the others, lit out to where its fall-off (70 over the
// width, per pixel) leaves a trace in 16 bits.
TEST_F(GlobeScreenTest, TheHaloWidensWithTheScreenClass) {
  const struct {
    int width, height, dpi, litBeyondRim;
  } cases[] = {{480, 640, 192, 12}, {320, 320, 128, 7}, {240, 320, 96, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    globe_ = nullptr;
    // A globe of radius 50 around (70, 70) at 96 dpi, with room around it for the halo.
    const std::string layout = R"(<Layouts><General Skin="Globe"/><Layout Name="G"><Plugins>
      <Plugin Name="Globe" Class="Qor.LSP.Globe" BoundRect="0,0,200,200">
        <Rect Name="GlobeRect" X="20" Y="20" Width="100" Height="100"/></Plugin>
      </Plugins></Layout><Rules><Default><UseLayout Name="G"/></Default></Rules></Layouts>)";
    WriteGlobeSkin();
    XmlLayouts::SetDialogScriptFactory(new XmlLayouts::CDialogScriptFactoryImpl);  // read at this screen's scale
    ASSERT_NE(nullptr, OpenGlobeLayout(layout, c.width, c.height, c.dpi));
    ASSERT_EQ(50 * c.dpi / 96, globe_->GetRadius());
    const CBitmapBuffer& picture = PaintDialog();
    // Along the row through the centre, from the rim outwards.
    const int rim = globe_->View().fullCentreX - globe_->GetRadius(), row = globe_->View().fullCentreY;
    int lit = 0;
    for (int x = 0; x < rim; ++x) lit += PixelAt(picture, x, row) != 0;
    EXPECT_EQ(c.litBeyondRim, lit);
  }
}

TEST_F(GlobeScreenTest, AMissingSkinItemLeavesTheScreenWithoutAGlobe) {
  for (const char* item : {"map.dat", "CitySelect_m", "Planes"}) {
    SCOPED_TRACE(item);
    globe_ = nullptr;
    Open(240, 320, 96, {item});
    // The engine drops a plugin whose skin fails to load.
    EXPECT_EQ(nullptr, globe_);
    const CBitmapBuffer& picture = PaintDialog();
    EXPECT_NE(kFaceColours[2], PixelAt(picture, kCentre.x, kCentre.y));
  }
}

TEST_F(GlobeScreenTest, ASmallMoveIsATapAndALargerOneDrags) {
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  const GlobeVector before = GetViewCentre(globe_->View());
  // 2 pixels on a 240 x 320 screen: a tap (nothing under it), never a drag.
  Pen({120, 80}, {122, 82}, true);
  EXPECT_EQ(kStateIdle, globe_->GetState());
  EXPECT_EQ(before, GetViewCentre(globe_->View()));
  // 30 pixels away from the centre row: a drag that turns the globe, and no spin after it.
  EXPECT_TRUE(Pen({120, 80}, {150, 110}, false));
  EXPECT_EQ(kStateDragging, globe_->GetState());
  EXPECT_NE(before, GetViewCentre(globe_->View()));
  Pen({120, 80}, {150, 110}, true);
  EXPECT_EQ(kStateIdle, globe_->GetState());
  // A drag that stops sending for 500 ms ends by itself.
  Pen({120, 80}, {90, 60}, false);
  ASSERT_EQ(kStateDragging, globe_->GetState());
  Tick(9);
  EXPECT_EQ(kStateDragging, globe_->GetState());
  Tick(1);
  EXPECT_EQ(kStateIdle, globe_->GetState());
}

TEST_F(GlobeScreenTest, ANearEquatorDragSpinsFor151Ticks) {
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  int32_t latitude = 0, longitude = 0;
  Pen({100, 150}, {160, 152}, false);
  ASSERT_EQ(kStateDragging, globe_->GetState());
  Pen({100, 150}, {160, 152}, true);
  ASSERT_EQ(kStateSpinning, globe_->GetState());
  EXPECT_EQ(-kSpinSpeed, globe_->GetSpinSpeed());  // the pen moved right
  VectorToLatLon(GetViewCentre(globe_->View()), latitude, longitude);
  const int32_t startLatitude = latitude;
  int ticks = 0;
  while (globe_->GetState() == kStateSpinning && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(151, ticks);
  EXPECT_EQ(kStateIdle, globe_->GetState());
  // A turn about the vertical axis only: the latitude under the centre stays.
  VectorToLatLon(GetViewCentre(globe_->View()), latitude, longitude);
  EXPECT_NEAR(startLatitude, latitude, 40);
}

TEST_F(GlobeScreenTest, ZoomIsClampedToAThirdAndTwoAndAHalfTimes) {
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  // The zoom strip is the right 40 pixels; up enlarges by half the pen's travel.
  Pen({230, 150}, {230, 110}, false);
  EXPECT_EQ(140, globe_->GetRadius());
  EXPECT_NE(kStateDragging, globe_->GetState());
  Pen({230, 150}, {230, -900}, false);
  EXPECT_EQ(300, globe_->GetRadius());
  Pen({230, 150}, {230, 150}, true);
  Pen({231, 150}, {231, 1500}, false);
  EXPECT_EQ(40, globe_->GetRadius());
}

TEST_F(GlobeScreenTest, TheAnimationToursTheCitiesAndWraps) {
  cities_ = {City(1, u"Accra", 5.6, -0.2), City(2, u"Singapore", 1.3, 103.8), City(3, u"Chicago", 41.9, -87.6)};
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_ANIMATION;
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  std::vector<std::pair<int, int>> shown;  // (city, ms spent in state 4)
  int previous = globe_->GetState();
  DWORD shownSince = 0;
  for (int i = 0; i < 2000 && shown.size() < 4; ++i) {
    Tick();
    const int state = globe_->GetState();
    if (state == kStateShowingCity && previous != kStateShowingCity) {
      shownSince = now_;
      // Arrived: the city lies under the view's centre.
      const GlobeCity& city = cities_[globe_->GetCurrentCity()];
      const GlobeVector target = LatLonToVector(MinutesToAngle(city.latitude), MinutesToAngle(city.longitude));
      EXPECT_LT(MaxAbsComponent(Sub(target, GetViewCentre(globe_->View()))), 400);
    }
    if (previous == kStateShowingCity && state != kStateShowingCity)
      shown.emplace_back(globe_->GetCurrentCity() == 0 ? 2 : globe_->GetCurrentCity() - 1,
                         static_cast<int>(now_ - shownSince));
    previous = state;
  }
  ASSERT_EQ(4u, shown.size());
  EXPECT_EQ(0, shown[0].first);
  EXPECT_EQ(1, shown[1].first);
  EXPECT_EQ(2, shown[2].first);
  EXPECT_EQ(0, shown[3].first);
  for (const auto& [city, ms] : shown) EXPECT_EQ(2000, ms) << "city " << city;
}

TEST_F(GlobeScreenTest, TheDeviceLockPausesUntilTheScreenIsShownAgain) {
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  SetLock(1);
  Tick();
  EXPECT_EQ(kStatePaused, globe_->GetState());
  EXPECT_FALSE(globe_->HasTimer());
  SetLock(0);
  PaintDialog();  // the next paint brings the state from before the lock back
  EXPECT_EQ(kStateIdle, globe_->GetState());
  EXPECT_TRUE(globe_->HasTimer());
  // Hidden and shown again through the dialog's events.
  content_->SendEvent(DIALOG_EVENT_COVERED, 0, nullptr);
  EXPECT_EQ(kStatePaused, globe_->GetState());
  content_->SendEvent(DIALOG_EVENT_ACTIVE_AGAIN, 0, nullptr);
  EXPECT_EQ(kStateIdle, globe_->GetState());
}

// A forecast of one whole day, today in UTC: sky code 3, 12 to 21 degrees.
CComPtr<IWeatherData> TodaysForecast() {
  CComPtr<IWeatherData> data(new CWeatherData);
  auto* info = new CWeatherInfo;
  info->AddRef();
  SYSTEMTIME today;
  GetSystemTime(&today);
  today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
  info->SetDate(&today);
  info->SetHour(-1);
  info->SetValue(1, 3, 0);
  info->SetValue(2, 12, 1);
  info->SetValue(2, 21, 2);
  static_cast<CWeatherData*>(data.Get())->AddItem(info);
  info->Release();
  return data;
}

TEST_F(GlobeScreenTest, ATappedCityShowsItsMarkerBubbleAndCountry) {
  SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
  cities_ = {City(7, u"Lomé", 10, -20, kWestCountry, u"tg"), City(8, u"Far", 0, 180)};
  cities_[0].forecast = TodaysForecast();
  ASSERT_NE(nullptr, Open());
  const CBitmapBuffer& before = PaintDialog();
  // One marker: the city on the far side has none.
  ASSERT_EQ(1u, globe_->Scene().Markers().size());
  const GlobeMarker marker = globe_->Scene().Markers()[0];
  EXPECT_EQ(kMarkerColour, PixelAt(before, marker.x, marker.y));
  const WORD westTexel = static_cast<WORD>(PixelAt(before, kCentre.x - 30, kCentre.y + 30));
  EXPECT_EQ(kFaceColours[2], westTexel);
  // A tap through the engine, 4 pixels beside the marker.
  input_.Pen(WM_LBUTTONUP, marker.x + 4, marker.y + 4, input_.now + 40);
  manager_->OnPenDown(marker.x + 4, marker.y + 4, 0);
  EXPECT_TRUE(globe_->IsTouring());
  EXPECT_EQ(0, globe_->GetCurrentCity());
  Tick();  // the redraw the tap asked for
  const CBitmapBuffer& after = PaintDialog();
  layout_test::SavePicture(after, "globe_screen_bubble");
  EXPECT_EQ(kSelectedColour, PixelAt(after, marker.x, marker.y + 3));
  const RECT bubble = globe_->Scene().BubbleRect();
  EXPECT_EQ(0, globe_->Scene().BubbleCity());
  EXPECT_EQ(marker.x - 10, bubble.left);
  EXPECT_EQ(marker.y - 59, bubble.top);
  EXPECT_EQ(kBubbleColour, PixelAt(after, bubble.left + 2, bubble.bottom - 3));
  int white = 0;  // the name "Lomé, TG" in white on the bubble's first line
  for (int y = bubble.top + 2; y < bubble.top + 18; ++y)
    for (int x = bubble.left + 4; x < bubble.right - 4; ++x) white += PixelAt(after, x, y) == 0xFFFF;
  EXPECT_GT(white, 20);
  // The day's highest and lowest temperatures, right-aligned in their rectangles (40,20 and
  // 40,36, 30 x 14 inside the bubble).
  const auto whiteIn = [&](int x0, int y0) {
    int n = 0;
    for (int y = bubble.top + y0; y < bubble.top + y0 + 14; ++y)
      for (int x = bubble.left + x0; x < bubble.left + x0 + 30; ++x) n += PixelAt(after, x, y) == 0xFFFF;
    return n;
  };
  EXPECT_GE(whiteIn(40, 20), 8);
  EXPECT_GE(whiteIn(40, 36), 8);
  SetWeatherInfoMaker(nullptr);
  // The country of the city is reddened, the other one is not.
  EXPECT_EQ(HighlightTexel(kFaceColours[2]), PixelAt(after, kCentre.x - 30, kCentre.y + 30));
  EXPECT_EQ(kFaceColours[2], PixelAt(after, kCentre.x + 30, kCentre.y + 30));
}

// The followed city's country stays reddened when the next weather frame builds the globe's
// surface again from the planet image.
TEST_F(GlobeScreenTest, TheHighlightedCountryStaysWhenTheNextWeatherFrameComes) {
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
  // Two frames, each clouding the front face's right half (the east country) wholly.
  for (int i = 0; i < 2; ++i) {
    const auto frame = std::make_shared<CBitmapBuffer>();
    ASSERT_TRUE(frame->Create(6 * kFace, kFace, BB_FORMAT_8BPP));
    for (int y = 0; y < kFace; ++y)
      for (int x = 0; x < 6 * kFace; ++x) frame->Row(y)[x] = x >= 2 * kFace + kFace / 2 && x < 3 * kFace ? 255 : 0;
    layers_.frames.push_back(frame);
  }
  cities_ = {City(7, u"Lomé", 10, -20, kWestCountry, u"tg")};
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  ASSERT_EQ(1u, globe_->Scene().Markers().size());
  const GlobeMarker marker = globe_->Scene().Markers()[0];
  input_.Pen(WM_LBUTTONUP, marker.x + 4, marker.y + 4, input_.now + 40);
  manager_->OnPenDown(marker.x + 4, marker.y + 4, 0);
  ASSERT_TRUE(globe_->IsTouring());
  Tick();
  const CBitmapBuffer& highlighted = PaintDialog();
  ASSERT_EQ(HighlightTexel(kFaceColours[2]), PixelAt(highlighted, kCentre.x - 30, kCentre.y + 30));
  const size_t taken = layers_.next;
  Tick(6);  // 300 ms: a frame every 200 ms, drawn at the tick after; within the tapped city's dwell
  ASSERT_EQ(kStateIdle, globe_->GetState());
  ASSERT_GT(layers_.next, taken) << "no new frame was taken";
  const CBitmapBuffer& after = PaintDialog();
  layout_test::SavePicture(after, "globe_screen_highlight_next_frame");
  EXPECT_EQ(0xFFFF, PixelAt(after, kCentre.x + 30, kCentre.y + 30)) << "the new frame's cloud over the east";
  EXPECT_EQ(HighlightTexel(kFaceColours[2]), PixelAt(after, kCentre.x - 30, kCentre.y + 30)) << "the country lost its red";
}

// A frame is drawn when something on it changed: a tapped city stays highlighted while the
// globe stands in its dwell, its name's fade held at its start, and no frame is drawn for it;
// a frame drawn over the kept sphere is the frame drawn whole.
TEST_F(GlobeScreenTest, AStillHighlightedGlobeDrawsNoFrameUntilSomethingMoves) {
  cities_ = {City(7, u"Lomé", 10, -20, kWestCountry, u"tg")};
  ASSERT_NE(nullptr, Open());
  PaintDialog();
  Tick(80);  // the start-up fade over
  ASSERT_EQ(1u, globe_->Scene().Markers().size());
  const GlobeMarker marker = globe_->Scene().Markers()[0];
  input_.Pen(WM_LBUTTONUP, marker.x + 4, marker.y + 4, input_.now + 40);
  manager_->OnPenDown(marker.x + 4, marker.y + 4, 0);
  ASSERT_TRUE(globe_->IsTouring());
  Tick();  // the frame the tap asked for
  ASSERT_EQ(kStateIdle, globe_->GetState());
  const size_t drawn = globe_->FramesDrawn();
  const auto pixels = [&] {
    const CBitmapBuffer& frame = *globe_->Frame();
    return std::vector<BYTE>(frame.GetBits(), frame.GetBits() + static_cast<size_t>(frame.GetStride()) * frame.GetHeight());
  };
  const std::vector<BYTE> whole = pixels();
  Tick(15);  // most of the 1000 ms dwell of a tapped city
  EXPECT_EQ(kStateIdle, globe_->GetState());
  EXPECT_EQ(drawn, globe_->FramesDrawn()) << "nothing on the globe changed";
  globe_->Redraw();  // over the kept sphere, markers and halo
  EXPECT_TRUE(whole == pixels()) << "the kept base with the names over it is the frame drawn whole";
}

TEST_F(GlobeScreenTest, ABubbleNearTheEdgeStaysWhollyOnTheScreen) {
  // Cities whose marker lies close to the rim of the globe: the bubble (120 x 60, tip 10 px from
  // its left and at its bottom) would stick out to the right, above or to the left.
  struct Case {
    const char* where;
    double latitude, longitude;
  };
  const Case cases[] = {{"right", 5, 85}, {"top", 82, 0}, {"left", 5, -88}, {"top right", 60, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    globe_ = nullptr;
    cities_ = {City(7, u"Edge", c.latitude, c.longitude, 0, u"xx")};
    ASSERT_NE(nullptr, Open());
    // The zoom control that shows at the start has faded from the right edge.
    globe_->Scene().startupFade.Start(now_ - 4000);
    PaintDialog();
    ASSERT_EQ(1u, globe_->Scene().Markers().size());
    const GlobeMarker marker = globe_->Scene().Markers()[0];
    Pen({marker.x, marker.y}, {marker.x, marker.y}, true);
    ASSERT_TRUE(globe_->IsTouring());
    Tick();
    const CBitmapBuffer& picture = PaintDialog();
    ASSERT_EQ(0, globe_->Scene().BubbleCity());
    const RECT bubble = globe_->Scene().BubbleRect();
    layout_test::SavePicture(picture, std::string("globe_screen_bubble_") + c.where);
    EXPECT_EQ(120, bubble.right - bubble.left);
    EXPECT_EQ(60, bubble.bottom - bubble.top);
    EXPECT_GE(bubble.left, 0);
    EXPECT_GE(bubble.top, 0);
    EXPECT_LE(bubble.right, 240);
    EXPECT_LE(bubble.bottom, 300);
    // All four corners of the bubble's face are on the picture.
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.left + 1, bubble.top + 1));
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.right - 2, bubble.top + 1));
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.left + 1, bubble.bottom - 2));
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.right - 2, bubble.bottom - 2));
    // The name's white text lies inside it.
    int white = 0;
    for (int y = bubble.top + 2; y < bubble.top + 18; ++y)
      for (int x = bubble.left + 4; x < bubble.right - 4; ++x) white += PixelAt(picture, x, y) == 0xFFFF;
    EXPECT_GT(white, 20);
  }
}

// While the pen zooms, the zoom control (12 x 40, white) stands at the frame's right edge, centred
// on its height, and the city's bubble stays whole beside it: a bubble that would reach into the
// control's column (the city in the middle of the globe, or near its right rim) stands left of it,
// so that neither covers the other.
TEST_F(GlobeScreenTest, TheBubbleKeepsClearOfTheZoomControlsColumn) {
  struct Case {
    const char* where;
    double latitude, longitude;
  };
  const Case cases[] = {{"middle", 5, 0}, {"right of the middle", 5, 30}, {"right", 5, 85}};
  const RECT control{240 - 12, (300 - 40) / 2, 240, (300 + 40) / 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    globe_ = nullptr;
    cities_ = {City(7, u"Edge", c.latitude, c.longitude, 0, u"xx")};
    ASSERT_NE(nullptr, Open());
    PaintDialog();
    ASSERT_EQ(1u, globe_->Scene().Markers().size());
    const GlobeMarker marker = globe_->Scene().Markers()[0];
    Pen({marker.x, marker.y}, {marker.x, marker.y}, true);
    ASSERT_TRUE(globe_->IsTouring());
    // The pen in the zoom strip, drawn up a little: the globe grows by a few pixels.
    Pen({234, 160}, {234, 150}, false);
    Tick();
    const CBitmapBuffer& picture = PaintDialog();
    layout_test::SavePicture(picture, std::string("globe_screen_zooming_bubble_") + c.where);
    ASSERT_EQ(0, globe_->Scene().BubbleCity());
    const RECT bubble = globe_->Scene().BubbleRect();
    RECT both{};
    EXPECT_FALSE(IntersectRect(&both, &bubble, &control))
        << "the bubble (" << bubble.left << "," << bubble.top << ")-(" << bubble.right << "," << bubble.bottom
        << ") reaches into the zoom control's column";
    EXPECT_GE(bubble.left, 0);
    EXPECT_EQ(120, bubble.right - bubble.left);
    // Both whole on the picture: the control's white down its column, the bubble's face up to its
    // right edge.
    for (int y = control.top; y < control.bottom; y += 5) EXPECT_EQ(0xFFFF, PixelAt(picture, control.left + 1, y));
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.right - 2, bubble.top + 1));
    EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.right - 2, bubble.bottom - 2));
    Pen({234, 160}, {234, 150}, true);
  }
}

}  // namespace
}  // namespace globe_test

namespace globe_test {
namespace {

// The cities' names while they show (a drag, a flight), on a small and a high-resolution screen:
// each whole on the frame, beside its marker and clear of it (the marker is painted as it was
// without names), none over another, so that names of cities close together stay readable; a
// city with no free place beside its marker shows no name.
TEST_F(GlobeScreenTest, CityNamesStayWholeOnTheFrameBesideTheirMarkersAndNeverStack) {
  struct Case {
    const char* where;
    std::vector<std::pair<double, double>> places;  // latitude, longitude
    size_t named;                                     // how many names find a place
  };
  const Case cases[] = {
      {"alone in the middle", {{10, 0}}, 1},
      {"at the right rim", {{5, 86}}, 1},
      {"at the top rim", {{84, 0}}, 1},
      {"at the left rim", {{-5, -86}}, 1},
      {"two close together", {{10, 0}, {10.5, 1}}, 2},
      {"five in one place", {{20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}}, 4},
      // At the rim the frame's edge pushes the places right of a marker onto the marker: the
      // names of three cities a few pixels apart find two places, on the left above and below.
      {"three close together at the right rim", {{5, 84}, {6, 85}, {4, 86}}, 2},
      {"two close together at the right rim", {{5, 84}, {6, 85}}, 2},
  };
  const struct {
    int width, height, dpi;
  } shapes[] = {{240, 320, 96}, {480, 640, 192}};
  for (const auto& shape : shapes)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << ", " << c.where);
      globe_ = nullptr;
      cities_.clear();
      for (size_t i = 0; i < c.places.size(); ++i)
        cities_.push_back(City(static_cast<DWORD>(10 + i), i % 2 ? u"Koenigsberg" : u"Lucerne", c.places[i].first,
                               c.places[i].second));
      ASSERT_NE(nullptr, Open(shape.width, shape.height, shape.dpi));
      globe_->Scene().startupFade.Start(now_ - 4000);
      globe_->Scene().labelFade.Start(now_ - 4000);  // over: no names
      const CBitmapBuffer& plain = PaintDialog();
      ASSERT_TRUE(globe_->Frame());
      const int width = globe_->Frame()->GetWidth(), height = globe_->Frame()->GetHeight();
      std::vector<DWORD> without;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) without.push_back(PixelAt(plain, x, y));
      ASSERT_TRUE(globe_->Scene().LabelRects().empty());
      ASSERT_EQ(c.places.size(), globe_->Scene().Markers().size());

      globe_->Scene().labelFade.Start(now_);  // the names at their full strength
      globe_->Redraw();
      const CBitmapBuffer& named = PaintDialog();
      layout_test::SavePicture(named, "globe_screen_names_" + std::to_string(shape.width) + "_" + c.where);
      const std::vector<RECT>& rects = globe_->Scene().LabelRects();
      const std::vector<int>& owners = globe_->Scene().LabelCities();
      EXPECT_EQ(c.named, rects.size());
      ASSERT_EQ(rects.size(), owners.size());
      for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, width);
        EXPECT_LE(r.bottom, height);
        for (size_t j = 0; j < i; ++j) {
          RECT overlap;
          EXPECT_FALSE(IntersectRect(&overlap, &r, &rects[j])) << "names " << j << " and " << i << " overlap";
        }
        // Painted there: the name's box differs from the frame without names at its four sides.
        int changed = 0;
        for (int x = r.left; x < r.right; ++x) changed += PixelAt(named, x, r.top) != without[r.top * width + x];
        EXPECT_GT(changed, (r.right - r.left) / 2);
        // Its own marker: 9 x 9 pixels centred on the city's point, painted as without names and
        // outside the name's box, which stands within 3 pixels of it.
        const GlobeMarker* own = nullptr;
        for (const GlobeMarker& m : globe_->Scene().Markers())
          if (m.city == owners[i]) own = &m;
        ASSERT_NE(nullptr, own);
        const RECT box{own->x - 4, own->y - 4, own->x + 5, own->y + 5};
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &r, &box)) << "name " << i << " over its marker";
        int covered = 0;
        for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, height); ++y)
          for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, width); ++x)
            covered += PixelAt(named, x, y) != without[y * width + x];
        EXPECT_EQ(0, covered) << "name " << i << " painted over its marker";
        const LONG apartX = std::max<LONG>({0, r.left - box.right, box.left - r.right});
        const LONG apartY = std::max<LONG>({0, r.top - box.bottom, box.top - r.bottom});
        EXPECT_LE(apartX, 3) << "name " << i << " away from its marker";
        EXPECT_LE(apartY, 3) << "name " << i << " away from its marker";
      }
    }
}

}  // namespace
}  // namespace globe_test

namespace globe_test {
namespace {

// With the night on, the sun stands where it stood at the time of the picture shown: the
// weather frame's time while the sky shows one, the clock's without the sky. The two are 12 hours
// apart here, so the sun would stand on the other side of the earth.
TEST_F(GlobeScreenTest, TheNightFollowsTheWeatherFramesTimeUnderTheSky) {
  const SYSTEMTIME clock{2026, 12, 0, 13, 18, 0, 0, 0};
  layers_.frameTime = SYSTEMTIME{2026, 12, 0, 13, 6, 0, 0, 0};
  const auto frame = std::make_shared<CBitmapBuffer>();
  ASSERT_TRUE(frame->Create(6 * kFace, kFace, BB_FORMAT_8BPP));
  for (int y = 0; y < kFace; ++y)
    for (int x = 0; x < 6 * kFace; ++x) frame->Row(y)[x] = 0;
  layers_.frames.push_back(frame);
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(clock));
  const struct {
    DWORD options;
    const char* what;
    SYSTEMTIME sunAt;
  } cases[] = {
      {GLOBE_OPTION_NIGHT | GLOBE_OPTION_SKY, "the sky shown: the frame's time", layers_.frameTime},
      {GLOBE_OPTION_NIGHT, "no sky: the clock", clock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    globe_ = nullptr;
    GetClientConfig().m_dwGlobeOptions = c.options;
    ASSERT_NE(nullptr, Open());
    PaintDialog();
    Tick(6);  // a frame every 200 ms, drawn at the tick after
    globe_->Redraw();
    PaintDialog();
    if (c.options & GLOBE_OPTION_SKY) {
      ASSERT_TRUE(globe_->Scene().HasLayerFrame()) << "no weather frame was taken";
    }
    ASSERT_TRUE(globe_->View().night);
    EXPECT_EQ(GetSubsolarPoint(c.sunAt), globe_->View().sun);
  }
  qor::kernel::UseRealSystemTime();
}

// The highlighted city's name (with the sky, where it is a name and not a bubble) is placed
// before the others' and drawn over them: among cities close together no other name takes its
// place, and its box shows as it does when it is the only city there.
TEST_F(GlobeScreenTest, TheHighlightedCitysNameIsNeverUnderAnother) {
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
  const std::vector<GlobeCity> close = {City(7, u"Lucerne", 20, 20), City(8, u"Koenigsberg", 20.4, 20.6),
                                        City(9, u"Koenigsberg", 19.7, 20.2), City(10, u"Lucerne", 20.2, 19.5),
                                        City(11, u"Koenigsberg", 20.6, 20.1)};
  // The first city highlighted by a tap, the names at their full strength: the picture of its
  // name's box, and where it stands.
  const auto highlightFirst = [&](std::vector<GlobeCity> cities, RECT* box, std::vector<DWORD>* pixels) {
    globe_ = nullptr;
    cities_ = std::move(cities);
    ASSERT_NE(nullptr, Open());
    PaintDialog();
    Tick(80);  // the start-up fade over
    ASSERT_FALSE(globe_->Scene().Markers().empty());
    const GlobeMarker marker = globe_->Scene().Markers()[0];
    ASSERT_EQ(0, marker.city);
    input_.Pen(WM_LBUTTONUP, marker.x, marker.y, input_.now + 40);
    manager_->OnPenDown(marker.x, marker.y, 0);
    ASSERT_TRUE(globe_->IsTouring());
    globe_->Scene().labelFade.Start(now_);
    globe_->Redraw();
    const CBitmapBuffer& picture = PaintDialog();
    const std::vector<int>& owners = globe_->Scene().LabelCities();
    const auto own = std::find(owners.begin(), owners.end(), 0);
    ASSERT_NE(own, owners.end()) << "the highlighted city has no name";
    *box = globe_->Scene().LabelRects()[own - owners.begin()];
    for (int y = box->top; y < box->bottom; ++y)
      for (int x = box->left; x < box->right; ++x) pixels->push_back(PixelAt(picture, x, y));
  };
  RECT alone{}, among{};
  std::vector<DWORD> alonePixels, amongPixels;
  ASSERT_NO_FATAL_FAILURE(highlightFirst({close[0]}, &alone, &alonePixels));
  ASSERT_NO_FATAL_FAILURE(highlightFirst(close, &among, &amongPixels));
  layout_test::SavePicture(PaintDialog(), "globe_screen_highlighted_name_among_others");
  ASSERT_GT(globe_->Scene().LabelRects().size(), 1u) << "no other name to stand in its way";
  EXPECT_TRUE(alone.left == among.left && alone.top == among.top && alone.right == among.right && alone.bottom == among.bottom)
      << "the other names moved the highlighted one";
  for (size_t i = 0; i < globe_->Scene().LabelRects().size(); ++i) {
    if (globe_->Scene().LabelCities()[i] == 0) continue;
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &globe_->Scene().LabelRects()[i], &among)) << "name " << i << " over the highlighted one";
  }
  EXPECT_EQ(alonePixels, amongPixels) << "the highlighted name is covered";
}

}  // namespace
}  // namespace globe_test

namespace globe_test {
namespace {

COLORREF Colour565(uint32_t p) {
  const WORD w = static_cast<WORD>(p);
  return RGB(qor::layout::ExpandRed(w), qor::layout::ExpandGreen(w), qor::layout::ExpandBlue(w));
}

// The cities' names while the pen drags the globe (drawn at the strength of a drag) keep their
// white letters readable on their box, over any ground the globe has under them: the letters'
// white against the box's colour at least 4.5 to 1, over the grey, green, cyan and dark faces.
TEST_F(GlobeScreenTest, ACitysNameWhileDraggingIsReadableOverAnyGround) {
  const struct {
    const char* ground;
    const char* picture;
    double latitude, longitude;
  } cases[] = {
      {"the grey front face", "grey", 10, 0}, {"the green west face", "green", 10, -70},
      {"the cyan east face", "cyan", 10, 60}, {"the dark north face", "dark", 65, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ground);
    globe_ = nullptr;
    cities_ = {City(7, u"Lucerne", c.latitude, c.longitude)};
    ASSERT_NE(nullptr, Open());
    PaintDialog();
    ASSERT_TRUE(Pen({120, 80}, {150, 80}, false)) << "a drag";
    ASSERT_EQ(kStateDragging, globe_->GetState());
    globe_->Redraw();
    const CBitmapBuffer& picture = PaintDialog();
    layout_test::SavePicture(picture, std::string("globe_screen_name_dragging_") + c.picture);
    ASSERT_EQ(1u, globe_->Scene().LabelRects().size()) << "no name while dragging";
    const RECT r = globe_->Scene().LabelRects()[0];
    // Inside the box's border: its ground is the colour most of it has, its letters the lightest.
    std::map<uint32_t, int> counts;
    COLORREF letters = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x) {
        const uint32_t p = PixelAt(picture, x, y);
        ++counts[p];
        if (qor::test::Luminance(Colour565(p)) > qor::test::Luminance(letters)) letters = Colour565(p);
      }
    ASSERT_FALSE(counts.empty());
    const COLORREF box =
        Colour565(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first);
    EXPECT_GE(qor::test::Contrast(letters, box), 4.5) << std::hex << "letters " << letters << " on " << box;
  }
}

}  // namespace
}  // namespace globe_test
