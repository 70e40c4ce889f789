// The Weather page as its host drives it: which city it shows, how keys and flicks switch
// cities (and which transitions the host is asked for), what a service notice does, and which
// rows it lists.
#include "screens/weather_page_dialog.h"

#include "cities/favorites_list.h"
#include "data/WeatherInfo.h"
#include "screen_facts.h"
#include "screens/screen_services.h"
#include "temp_device.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace XmlLayouts;

std::vector<std::pair<UINT, WPARAM>> g_hostMessages;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 501 || message == WM_APP + 502) {
    g_hostMessages.emplace_back(message, wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog manager as far as the page uses it: opened dialogs are noted, the host window is a
// plain window that notes the transition messages.
class CRecordingManager : public CComRefCount<CComQueryInterface<IDialogManager, IID_IDialogManager>> {
 public:
  explicit CRecordingManager(HWND host) : m_host(host) {}
  STDMETHOD(OpenDialog)(LPCWSTR name, int mode, IDialogObject*) override {
    opened.push_back(std::u16string(name) + u":" + static_cast<char16_t>(u'0' + mode));
    return S_OK;
  }
  STDMETHOD(CloseDialog)() override { return S_OK; }
  STDMETHOD(GetWindow)(HWND* window) override {
    *window = m_host;
    return m_host ? S_OK : E_FAIL;
  }
  STDMETHOD(Invalidate)(BOOL) override { return S_OK; }
  STDMETHOD(InvalidatePlugin)(IDialogPlugin*, BOOL, const RECT*) override { return S_OK; }
  STDMETHOD(Refresh)() override { return S_OK; }
  STDMETHOD(SetDoneButton)(int) override { return S_OK; }
  std::vector<std::u16string> opened;

 private:
  HWND m_host;
};

class CItemCounter : public IListItemSink {
 public:
  ~CItemCounter() { ClearItems(); }
  void AddItem(CListItem* item) override {
    item->AddRef();
    items.push_back(item);
  }
  void ClearItems() override {
    for (CListItem* item : items) item->Release();
    items.clear();
  }
  std::vector<CListItem*> items;
};

class WeatherPageTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"WeatherPageTestHost";
    RegisterClassW(&wc);
    host_ = CreateWindowW(u"WeatherPageTestHost", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    manager_ = new CRecordingManager(host_);
    manager_->AddRef();
    g_hostMessages.clear();
    GetFavoritesList().RemoveAll();
    qor::layout::ScreenFacts facts;
    facts.width = 480, facts.height = 640, facts.dpiX = facts.dpiY = 192;
    qor::layout::SetScreenFacts(facts);
  }
  void TearDown() override {
    if (page_) page_->Release();
    manager_->Release();
    DestroyWindow(host_);
    GetFavoritesList().RemoveAll();
    qor::layout::ResetScreenFacts();
    SetWeatherInfoMaker(nullptr);
  }

  // The page first: with a host it reloads the favourites, and these have no service source.
  void Follow(int count) {
    page_ = new CWeatherPageDialog(manager_);
    page_->AddRef();
    for (int i = 0; i < count; ++i) {
      auto* city = new CFavoriteCity;
      city->id = 100 + static_cast<DWORD>(i);
      city->Name = u"City";
      GetFavoritesList().Add(city);
    }
  }

  HRESULT Event(int code, LPARAM parameter, void* record = nullptr) {
    DIALOG_OBJECT_INFO info;
    info.manager = manager_;
    return page_->OnEvent(&info, code, parameter, record);
  }

  HWND host_ = nullptr;
  CRecordingManager* manager_ = nullptr;
  CWeatherPageDialog* page_ = nullptr;
};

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
  EXPECT_EQ(Event(DIALOG_EVENT_KEY_DOWN, VK_LEFT), S_OK);
  EXPECT_TRUE(g_hostMessages.empty()) << "no city before the first";
  EXPECT_TRUE(manager_->opened.empty());

  EXPECT_EQ(Event(DIALOG_EVENT_KEY_DOWN, VK_RIGHT), S_OK);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  ASSERT_EQ(g_hostMessages.size(), 2u);
  EXPECT_EQ(g_hostMessages[0], std::make_pair(UINT(WM_APP + 501), WPARAM(0)));
  EXPECT_EQ(g_hostMessages[1], std::make_pair(UINT(WM_APP + 502), WPARAM(3)));
  EXPECT_EQ(manager_->opened, std::vector<std::u16string>{u"Weather:1"});

  g_hostMessages.clear();
  Event(DIALOG_EVENT_KEY_DOWN, VK_RIGHT);
  EXPECT_TRUE(g_hostMessages.empty()) << "no city after the last";
  Event(DIALOG_EVENT_KEY_DOWN, VK_LEFT);
  EXPECT_EQ(page_->GetCurrentCity(), 0);
  ASSERT_EQ(g_hostMessages.size(), 2u);
  EXPECT_EQ(g_hostMessages[1].second, WPARAM(4));
  EXPECT_NE(Event(DIALOG_EVENT_KEY_DOWN, VK_UP), S_OK) << "other keys go on to the list";
}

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
  page_->Release();
  page_ = nullptr;
  Follow(1);
  EXPECT_EQ(page_->FillList(&list, 0), S_OK);
  EXPECT_EQ(list.items.size(), 1u) << "the header; no provider row without the logos cache";
}

TEST_F(WeatherPageTest, CloseCommandsEndTheProgramOutsideThePanel) {
  Follow(1);
  ASSERT_EQ(Event(DIALOG_EVENT_COMMAND, 4), S_OK);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_NE(Event(DIALOG_EVENT_COMMAND, 999), S_OK);
}

}  // namespace
