// Trips on the globe: the legs of the trip list drawn as great circles, its entries' bubbles and
// the planner told of a tapped one, and trip mode, which flies to one city, shows its country and
// flag, then pauses and gives back the options it found.
#include "globe_screen_fixture.h"
#include "picture_support.h"

#include "config/client_config.h"

#include <gtest/gtest.h>

namespace globe_test {
namespace {

using namespace qor::globe;
using layout_test::PixelAt;

GlobeTripEntry Entry(DWORD id, const GlobeCity& city, const char16_t* line1 = u"", const char16_t* line2 = u"") {
  GlobeTripEntry entry;
  entry.id = id;
  entry.city = city;
  entry.line1 = line1;
  entry.line2 = line2;
  return entry;
}

GlobeVector VectorOf(const GlobeCity& city) {
  return LatLonToVector(MinutesToAngle(city.latitude), MinutesToAngle(city.longitude));
}

TEST(GlobeTripList, ALegIsTheGreatCircleBetweenItsCitiesInThirtyOnePoints) {
  CGlobeTripList trips;
  const GlobeCity dakar = City(1, u"Dakar", 14.7, -17.4), cairo = City(2, u"Cairo", 30.0, 31.2);
  trips.AddLeg(Entry(10, dakar), Entry(11, cairo));
  trips.AddLeg(Entry(12, cairo), Entry(13, cairo));  // a stay: nothing to draw
  trips.AddLeg(Entry(14, City(3, u"North", 90, 0)), Entry(15, City(4, u"South", -90, 0)));  // no single circle
  ASSERT_EQ(6, trips.Count());
  ASSERT_EQ(3, trips.LegCount());
  EXPECT_EQ(12u, trips.Entry(2)->id);
  EXPECT_EQ(nullptr, trips.Entry(6));
  EXPECT_EQ(nullptr, trips.LegPath(1));
  EXPECT_EQ(nullptr, trips.LegPath(2));
  EXPECT_EQ(nullptr, trips.LegPath(3));
  const GlobeTripPath* path = trips.LegPath(0);
  ASSERT_NE(nullptr, path);
  EXPECT_EQ(31u, path->size());
  EXPECT_EQ(VectorOf(dakar), path->front());
  EXPECT_EQ(VectorOf(cairo), path->back());
  // Every point lies on the sphere, in even steps along one plane through the centre.
  const GlobeVector normal = Normalize(Cross(path->front(), path->back()));
  int32_t previousStep = -1;
  for (size_t i = 0; i < path->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(32768, VectorLength((*path)[i]), 80);
    EXPECT_LT(std::abs(static_cast<int64_t>(Dot(normal, (*path)[i]))), 100 << 15);
    if (i == 0) continue;
    const int32_t step = MaxAbsComponent(Sub((*path)[i], (*path)[i - 1]));
    if (previousStep >= 0) {
      EXPECT_NEAR(previousStep, step, 120);
    }
    previousStep = step;
  }
  trips.Clear();
  EXPECT_EQ(0, trips.Count());
  EXPECT_EQ(0, trips.LegCount());
}

// A globe screen whose trip-entry hook records the entries the user taps.
class CRecordingGlobe : public CBaseGlobeScreenPlugin {
 public:
  int OnTripCitySelected(int id) override {
    selected.push_back(id);
    return id;
  }
  std::vector<int> selected;
};

class GlobeTripsTest : public GlobeScreenTest {
 protected:
  // The engine makes only the plugins it knows by name: "Globe" is made as the recording one.
  GlobeTripsTest() {
    XmlLayouts::RegisterPluginCreator(u"Globe", []() -> IDialogPlugin* { return new CRecordingGlobe; });
  }

  CRecordingGlobe* OpenRecording() {
    if (!Open()) return nullptr;
    globe_->SetTripList(&trips_);
    // The zoom control that shows at the start has faded from the right edge.
    globe_->Scene().startupFade.Start(now_ - 4000);
    return dynamic_cast<CRecordingGlobe*>(globe_);
  }
  void TapAt(POINT point) { Pen(point, point, true); }
  int WhiteIn(const CBitmapBuffer& picture, const RECT& bubble, const RECT& part) {
    int n = 0;
    for (int y = bubble.top + part.top; y < bubble.top + part.bottom; ++y)
      for (int x = bubble.left + part.left; x < bubble.left + part.right; ++x) n += PixelAt(picture, x, y) == 0xFFFF;
    return n;
  }

  CGlobeTripList trips_;
};

TEST_F(GlobeTripsTest, TheTripListDrawsItsLegsAndTellsThePlannerOfATappedEntry) {
  GetClientConfig().m_dwGlobeCitiesOptions = 2;
  const GlobeCity from = City(1, u"Bamako", 20, -30, 0, u"ml"), to = City(2, u"Nairobi", -10, 30, 0, u"ke");
  trips_.AddLeg(Entry(501, from, u"KL 590", u"Dep 10:40"), Entry(502, to, u"KL 590", u"Arr 19:05"));
  CRecordingGlobe* globe = OpenRecording();
  ASSERT_NE(nullptr, globe);
  const CBitmapBuffer& picture = PaintDialog();
  layout_test::SavePicture(picture, "globe_trip_list");
  ASSERT_EQ(2u, globe->Scene().Markers().size());
  // The leg's middle point, in the yellow of flight legs.
  const GlobeTripPath* path = trips_.LegPath(0);
  ASSERT_NE(nullptr, path);
  POINT middle{};
  int32_t latitude = 0, longitude = 0;
  VectorToLatLon((*path)[15], latitude, longitude);
  ASSERT_TRUE(ProjectToScreen(globe->View(), latitude, longitude, middle));
  int yellow = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) yellow += PixelAt(picture, middle.x + dx, middle.y + dy) == 0xFFE0;
  EXPECT_GE(yellow, 2);
  // Off the path the globe keeps its face colour.
  EXPECT_EQ(kFaceColours[2], PixelAt(picture, middle.x, middle.y - 20));

  // A tap on the arrival's marker shows its entry: name, country and the two lines.
  const GlobeMarker arrival = globe->Scene().Markers()[1];
  TapAt({arrival.x, arrival.y});
  EXPECT_EQ(1, globe->GetCurrentCity());
  Tick();
  const CBitmapBuffer& shown = PaintDialog();
  layout_test::SavePicture(shown, "globe_trip_entry_bubble");
  ASSERT_EQ(1, globe->Scene().BubbleCity());
  const RECT bubble = globe->Scene().BubbleRect();
  EXPECT_GT(WhiteIn(shown, bubble, RECT{4, 2, 116, 18}), 20);   // "Nairobi, KE"
  EXPECT_GT(WhiteIn(shown, bubble, RECT{4, 20, 116, 34}), 10);  // "KL 590"
  EXPECT_GT(WhiteIn(shown, bubble, RECT{4, 36, 116, 50}), 10);  // "Arr 19:05"
  EXPECT_TRUE(globe->selected.empty());
  // A tap on the bubble hands the entry's own number to the planner.
  TapAt({bubble.left + 60, bubble.top + 30});
  EXPECT_EQ(std::vector<int>{502}, globe->selected);
}

TEST_F(GlobeTripsTest, TripModeFliesToItsCityShowsCountryAndFlagThenGivesBackTheOptions) {
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_NIGHT | GLOBE_OPTION_SKY;
  cities_ = {City(1, u"Accra", 5.6, -0.2), City(2, u"Cairo", 30, 31.2)};
  CRecordingGlobe* globe = OpenRecording();
  ASSERT_NE(nullptr, globe);
  PaintDialog();
  const size_t layerSelections = layers_.selected.size();
  GlobeCity berlin = City(9, u"Berlin", 20, 25, 0, u"de");
  berlin.country = u"Germany";
  globe->EnterTripMode(Entry(77, berlin));
  EXPECT_TRUE(globe->InTripMode());
  EXPECT_EQ(kStateIdle, globe->GetState());
  // The trip's city is the only one; the pen and the commands are not heard meanwhile.
  EXPECT_FALSE(Pen({120, 80}, {160, 120}, false));
  EXPECT_FALSE(content_->SendEvent(DIALOG_EVENT_COMMAND, 5002, nullptr));
  EXPECT_EQ(kStateIdle, globe->GetState());

  // Half a second idle, then levelling and the flight; it arrives with the city under the centre.
  int ticks = 0;
  while (globe->GetState() != kStateShowingCity && ticks < 200) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(kStateShowingCity, globe->GetState());
  EXPECT_GE(ticks * 50, 500);
  EXPECT_LT(MaxAbsComponent(Sub(VectorOf(berlin), GetViewCentre(globe->View()))), 400);
  globe->Redraw();
  const CBitmapBuffer& picture = PaintDialog();
  layout_test::SavePicture(picture, "globe_trip_mode");
  ASSERT_EQ(1u, globe->Scene().Markers().size());
  ASSERT_EQ(0, globe->Scene().BubbleCity());
  // Neither the weather layer nor the night: the Sky and Night options rest during the trip.
  EXPECT_FALSE(globe->View().night);
  EXPECT_EQ(layerSelections, layers_.selected.size());
  const RECT bubble = globe->Scene().BubbleRect();
  EXPECT_GT(WhiteIn(picture, bubble, RECT{4, 2, 116, 18}), 20);   // "Berlin"
  EXPECT_GT(WhiteIn(picture, bubble, RECT{40, 20, 116, 50}), 20);  // "Germany"
  // The 30 x 20 flag fitted whole into the 32 x 22 rectangle at 4, 20.
  EXPECT_EQ(kFlagColour, PixelAt(picture, bubble.left + 20, bubble.top + 31));
  EXPECT_EQ(kFlagColour, PixelAt(picture, bubble.left + 5, bubble.top + 22));
  EXPECT_EQ(kBubbleColour, PixelAt(picture, bubble.left + 20, bubble.top + 45));

  // Two seconds on the city, then the pause with the options as they were.
  GetClientConfig().m_dwGlobeOptions = 0;  // as a planner that switched them off would leave them
  Tick(39);
  EXPECT_EQ(kStateShowingCity, globe->GetState());
  Tick(1);
  EXPECT_FALSE(globe->InTripMode());
  EXPECT_EQ(kStatePaused, globe->GetState());
  EXPECT_FALSE(globe->HasTimer());
  EXPECT_EQ(static_cast<DWORD>(GLOBE_OPTION_NIGHT | GLOBE_OPTION_SKY), GetClientConfig().m_dwGlobeOptions);
  EXPECT_EQ(120, globe->GetRadius());
  // Shown again, the favourites are back.
  content_->SendEvent(DIALOG_EVENT_ACTIVE_AGAIN, 0, nullptr);
  EXPECT_EQ(kStateIdle, globe->GetState());
  globe->Redraw();
  EXPECT_EQ(2u, globe->Scene().Markers().size());
}

// A country without a flag picture of its own, or a city without a country, shows the skin's
// default flag; a country with its own shows that one.
TEST_F(GlobeTripsTest, ACountryWithoutAFlagShowsTheDefaultOne) {
  const struct {
    const char16_t* country;
    WORD colour;
  } cases[] = {{u"zz", kDefaultFlagColour}, {u"", kDefaultFlagColour}, {u"de", kFlagColour}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country, c.country + std::char_traits<char16_t>::length(c.country)));
    globe_ = nullptr;
    CRecordingGlobe* globe = OpenRecording();
    ASSERT_NE(nullptr, globe);
    PaintDialog();
    globe->EnterTripMode(Entry(77, City(9, u"Somewhere", 20, 25, 0, c.country)));
    for (int ticks = 0; globe->GetState() != kStateShowingCity && ticks < 200; ++ticks) Tick();
    ASSERT_EQ(kStateShowingCity, globe->GetState());
    globe->Redraw();
    const CBitmapBuffer& picture = PaintDialog();
    const RECT bubble = globe->Scene().BubbleRect();
    // The 30 x 20 flag fitted whole into the 32 x 22 rectangle at 4, 20.
    EXPECT_EQ(c.colour, PixelAt(picture, bubble.left + 20, bubble.top + 31));
  }
}

TEST_F(GlobeTripsTest, ATapEndsTripModeAtOnceAndTheZoomFromBeforeComesBack) {
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_NIGHT;
  CRecordingGlobe* globe = OpenRecording();
  ASSERT_NE(nullptr, globe);
  PaintDialog();
  // Zoomed in before the trip.
  Pen({230, 150}, {230, 110}, false);
  Pen({230, 150}, {230, 110}, true);
  ASSERT_EQ(140, globe->GetRadius());
  globe->EnterTripMode(Entry(5, City(3, u"Quito", 0, -78)));
  Tick(3);
  ASSERT_TRUE(globe->InTripMode());
  GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
  EXPECT_EQ(S_OK, globe->OnActivate(nullptr) == S_FALSE ? S_OK : E_FAIL);  // no point: nothing happens
  POINT anywhere{30, 30};
  EXPECT_EQ(S_OK, globe->OnActivate(&anywhere));
  EXPECT_FALSE(globe->InTripMode());
  EXPECT_EQ(kStatePaused, globe->GetState());
  EXPECT_EQ(static_cast<DWORD>(GLOBE_OPTION_NIGHT), GetClientConfig().m_dwGlobeOptions);
  // The layout is read again, and the globe keeps the zoom it had before the trip.
  EXPECT_EQ(140, globe->GetRadius());
  EXPECT_TRUE(globe->selected.empty());
}

}  // namespace
}  // namespace globe_test
