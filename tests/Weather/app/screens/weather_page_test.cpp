// The Weather page as its host drives it: which city it shows, how keys and flicks switch
// cities (and which transitions the host is asked for), what a service notice does, and which
// rows it lists.
#include "screens/weather_page_dialog.h"

#include "screen_test_support.h"

namespace {

using namespace XmlLayouts;
using namespace screens_test;

// Each test builds its page through Follow, and TearDown releases it. A test that builds a second
// page must first release the old one and set page_ to null.
class WeatherPageTest : public ScreenTest {
 protected:
  void TearDown() override {
    if (page_) page_->Release();
    ScreenTest::TearDown();
  }

  // The page first: with a host it reloads the favourites, and these have no service source.
  void Follow(int count) {
    // The count is the number of favourite cities the tests then see: Follow(3) gives indexes 0 to
    // 2, and Follow(0) gives none.
    page_ = new CWeatherPageDialog(manager_);
    page_->AddRef();
    ScreenTest::Follow(count);
  }

  // Delivers one event straight to the page, with the test's manager as its host. The record
  // carries the event's data, such as a DIALOG_DRAG for a pen stroke.
  HRESULT Event(int code, LPARAM parameter, void* record = nullptr) {
    DIALOG_OBJECT_INFO info;
    info.manager = manager_;
    return page_->OnEvent(&info, code, parameter, record);
  }

  CWeatherPageDialog* page_ = nullptr;
};

// With three favourites the index wraps around the count: -1 becomes 2, and 7 becomes 1 (7 mod 3).
// With no favourites, any index gives 0.
TEST_F(WeatherPageTest, TheCityIndexWrapsIntoTheFavourites) {
  Follow(3);
  page_->SetCurrentCity(-1);
  EXPECT_EQ(page_->GetCurrentCity(), 2);
  page_->SetCurrentCity(7);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  GetFavoritesList().RemoveAll();
  page_->SetCurrentCity(5);
  EXPECT_EQ(page_->GetCurrentCity(), 0);
}

TEST_F(WeatherPageTest, ArrowKeysSwitchCitiesWithAScrollButNotPastTheEnds) {
  Follow(2);
  // At city 0 a left key is still handled (S_OK), but it asks the host for nothing.
  EXPECT_EQ(Event(DIALOG_EVENT_KEY_DOWN, VK_LEFT), S_OK);
  EXPECT_TRUE(HostMessages().empty()) << "no city before the first";
  EXPECT_TRUE(manager_->opened.empty());

  EXPECT_EQ(Event(DIALOG_EVENT_KEY_DOWN, VK_RIGHT), S_OK);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  ASSERT_EQ(HostMessages().size(), 2u);
  EXPECT_EQ(HostMessages()[0], std::make_pair(UINT(WM_APP + 501), WPARAM(0)));
  EXPECT_EQ(HostMessages()[1], std::make_pair(UINT(WM_APP + 502), WPARAM(3)));
  EXPECT_EQ(manager_->opened, std::vector<std::u16string>{u"Weather:1"});

  HostMessages().clear();
  Event(DIALOG_EVENT_KEY_DOWN, VK_RIGHT);
  EXPECT_TRUE(HostMessages().empty()) << "no city after the last";
  Event(DIALOG_EVENT_KEY_DOWN, VK_LEFT);
  EXPECT_EQ(page_->GetCurrentCity(), 0);
  ASSERT_EQ(HostMessages().size(), 2u);
  // Going back left sends 4 in the second message, where going right sent 3.
  EXPECT_EQ(HostMessages()[1].second, WPARAM(4));
  EXPECT_NE(Event(DIALOG_EVENT_KEY_DOWN, VK_UP), S_OK) << "other keys go on to the list";
}

// A stroke counts only when its sideways distance passes a bound set by the screen size (more than
// 50 on 480 wide, 33 on 320, 25 on 240) and it is mostly sideways: (60, 60) fails where (60, 10)
// passes. A result of 3 is a leftward flick, 4 a rightward one and 0 none.
TEST_F(WeatherPageTest, FlicksNeedTwoCitiesAndAMostlySidewaysStroke) {
  const struct {
    int width, height, dx, dy, flick;
  } cases[] = {{480, 640, -51, 0, 3}, {480, 640, -50, 0, 0}, {480, 640, 60, 10, 4}, {480, 640, 60, 60, 0},
               {320, 320, 34, 0, 4},  {320, 320, 33, 0, 0},  {240, 320, -26, 5, 3}, {240, 320, 25, 0, 0}};
  for (const auto& c : cases) {
    qor::layout::ScreenFacts facts;
    facts.width = c.width, facts.height = c.height;
    qor::layout::SetScreenFacts(facts);
    EXPECT_EQ(CWeatherPageDialog::ClassifyFlick(c.dx, c.dy), c.flick) << c.width << " " << c.dx << "," << c.dy;
  }

  Follow(1);
  DIALOG_DRAG drag;
  // This stroke goes from x 300 to x 100 while y moves by 10. That is dx -200, well past the
  // bound, so once two cities exist it moves to the next one.
  drag.down = POINT{300, 100};
  drag.current = POINT{100, 110};
  drag.released = TRUE;
  EXPECT_NE(Event(DIALOG_EVENT_PEN_DRAG, 0, &drag), S_OK) << "one city: nothing to flick to";
  auto* second = new CFavoriteCity;
  second->id = 200;
  GetFavoritesList().Add(second);
  drag.released = FALSE;
  EXPECT_NE(Event(DIALOG_EVENT_PEN_DRAG, 0, &drag), S_OK) << "judged when the pen lifts";
  drag.released = TRUE;
  EXPECT_EQ(Event(DIALOG_EVENT_PEN_DRAG, 0, &drag), S_OK);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  EXPECT_TRUE(drag.cancelClick) << "the stroke is not also a tap";
}

TEST_F(WeatherPageTest, ServiceNoticesAndClosedScreensReloadThePage) {
  Follow(1);
  for (int command : {105, 109, 110}) {
    manager_->opened.clear();
    // Notices arrive with their code in the high word of the event, so 105 << 16 is notice 105.
    // Each of 105, 109 and 110 reloads the page, which shows as reopening Weather:1.
    EXPECT_EQ(Event(command << 16, 0), S_OK);
    EXPECT_EQ(manager_->opened, std::vector<std::u16string>{u"Weather:1"}) << command;
  }
  manager_->opened.clear();
  Event(103 << 16, 77);
  EXPECT_TRUE(manager_->opened.empty()) << "data of a request the city does not have";
}

TEST_F(WeatherPageTest, ListsTheHeaderEvenWithoutAForecast) {
  Follow(0);
  CItemCounter list;
  EXPECT_EQ(page_->FillList(&list, 0), S_OK);
  EXPECT_TRUE(list.items.empty()) << "no city: no rows";
  // The first page is released and page_ set to null before the second is built, so TearDown
  // releases only the second page.
  page_->Release();
  page_ = nullptr;
  Follow(1);
  EXPECT_EQ(page_->FillList(&list, 0), S_OK);
  EXPECT_EQ(list.items.size(), 1u) << "the header; no provider row without the logos cache";
}

TEST_F(WeatherPageTest, CloseCommandsEndTheProgramOutsideThePanel) {
  Follow(1);
  // Command 4 outside panel mode posts WM_QUIT to this thread's queue, which PeekMessageW reads
  // back.
  ASSERT_EQ(Event(DIALOG_EVENT_COMMAND, 4), S_OK);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_NE(Event(DIALOG_EVENT_COMMAND, 999), S_OK);
}

}  // namespace
