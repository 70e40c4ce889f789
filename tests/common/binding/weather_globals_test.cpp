// The binding to the service: "Nimbra" attached, and registered first only when the service
// does not know it, again after the library announces a reload; the source walk over
// identifiers with gaps, default sources, and the notice to the Today item.
#include "binding/weather_globals.h"
#include "cities/favorite_city.h"
#include "component/program_links.h"
#include "fake_service.h"
#include "registry/vo_registry.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

class BindingTest : public qor::test::FakeServiceTest {};

std::string Name(IWeatherSource* source) {
  std::string out;
  for (LPCWSTR c = source ? source->GetName() : u"(none)"; *c; ++c) out += static_cast<char>(*c);
  return out;
}

// The service keeps the names it was given: a known name is attached at once, one round trip;
// a name it does not know is registered, then attached.
TEST_F(BindingTest, AttachesAKnownNameAtOnceAndRegistersOnlyAnUnknownOne) {
  CWeatherGlobals& globals = GetWeatherGlobals();
  struct Case {
    bool forgotten;
    const char* sent;
  };
  const Case cases[] = {
      {false, "attach Nimbra\n"},
      {true, "attach Nimbra\nregister Nimbra QorWeather\nattach Nimbra\n"},
  };
  for (const Case& c : cases) {
    if (c.forgotten) {
      ASSERT_NE(globals.GetWeatherServer(), nullptr);
      globals.GetWeatherServer()->UnregisterClient(WEATHER_CLIENT_NAME);
      EXPECT_EQ(TakeLog(), "unregister Nimbra\n");
    }
    // The fixture loaded and attached already; the library announces it goes and comes back.
    globals.OnTransportMessage(nullptr, globals.GetComponentMessage(), 0, 0);
    EXPECT_EQ(TakeLog(), "detach\n");
    EXPECT_EQ(globals.GetModule(), nullptr);
    EXPECT_FALSE(globals.IsAttached());
    globals.OnTransportMessage(nullptr, globals.GetComponentMessage(), 1, 0);
    EXPECT_EQ(TakeLog(), c.sent) << (c.forgotten ? "forgotten" : "known");
    EXPECT_TRUE(globals.IsAttached());
  }
  // Attached already: nothing is sent again.
  EXPECT_EQ(globals.Load(), S_OK);
  EXPECT_EQ(TakeLog(), "");
}

// A service that never answers the attach: the program's end neither waits for it nor takes
// anything away from under the call still waiting in the library, and an answer that comes
// after the end changes nothing.
TEST_F(BindingTest, TheEndDoesNotWaitForAnAttachTheServiceDoesNotAnswer) {
  // The process's globals take this device's copy of the library, the one the program loads.
  GetWeatherGlobals().Unload();
  ASSERT_EQ(GetWeatherGlobals().Load(), S_OK);
  struct Program : CWeatherGlobals {};
  auto program = std::make_unique<Program>();
  ASSERT_EQ(program->GetModule(), GetWeatherGlobals().GetModule());
  TakeLog();
  HoldAttach(true);
  Program* bound = program.get();
  std::thread registration([bound] { bound->Load(); });
  WaitForHeldAttach();

  program->UnloadAtEnd();
  EXPECT_FALSE(program->IsAttached());
  EXPECT_EQ(program->GetWeatherServer(), nullptr) << "nothing is handed out once the program ends";
  EXPECT_EQ(program->Load(), E_ABORT) << "nor loaded or attached again";
  program.reset();

  HoldAttach(false);  // the service answers after all
  registration.join();
  EXPECT_EQ(TakeLog(), "attach Nimbra\n") << "nothing but the one attach was sent: no detach, no second attach";
}

TEST_F(BindingTest, SourceWalkCountsFoundSourcesNotIdentifiers) {
  AddSource(1, u"Built-in", 31);
  AddSource(3, u"Alpha", 4);
  AddSource(7, u"US National Weather Service", 0);
  struct Case {
    INT32 type;
    LPCWSTR name;
    const char* found;
  };
  const Case cases[] = {
      {31, nullptr, "Built-in"},
      {0, nullptr, "US National Weather Service"},
      {-1, u"us national weather service", "US National Weather Service"},
      {4, u"", "Alpha"},
      {32, nullptr, "(none)"},
      {63, u"", "(none)"},
      {-1, u"", "(none)"},
      {5, u"nobody", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(FindSourceByTypeOrName(c.type, c.name)), c.found) << c.type;
}

TEST_F(BindingTest, DefaultSourceByCountry) {
  AddSource(1, u"Built-in", 31);
  AddSource(2, NWS_SOURCE_NAME, 0);
  CFavoriteCity german;
  german.id = 123;
  german.ShortCountry = u"DE";
  ASSERT_TRUE(SetDefaultSource(&german));
  EXPECT_EQ(german.ChosenSource, 1u);
  EXPECT_EQ(german.GetCityCode(1), CString(u"00123"));
  EXPECT_TRUE(german.IsSourceChecked(1));
  CFavoriteCity american;
  american.id = 9;
  american.ShortCountry = u"Us";
  american.Latitude = 2443;
  american.Longitude = -4440;
  ASSERT_TRUE(SetDefaultSource(&american));
  EXPECT_EQ(american.ChosenSource, 2u);
  EXPECT_EQ(american.GetCityCode(0), CString(u"40.717|-74.000"));
  // No code for the source's location type: the city gets no source.
  ResetService();
  AddSource(1, u"Built-in", 6);
  CFavoriteCity unserved;
  unserved.id = 5;
  unserved.ShortCountry = u"FR";
  EXPECT_FALSE(SetDefaultSource(&unserved));
  EXPECT_EQ(unserved.ChosenSource, 0u);
  CFavoriteCity noSource;
  noSource.ShortCountry = u"US";
  EXPECT_FALSE(SetDefaultSource(&noSource));
}

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(BindingTest, TellsTheTodayItemAndStampsArrivals) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Quiet;
  wc.lpszClassName = u"BindingTestToday";
  RegisterClassW(&wc);
  HWND today = CreateWindowExW(0, u"BindingTestToday", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(today, nullptr);
  NotifyToday();  // no window recorded: nothing happens
  CVORegistry(HKEY_LOCAL_MACHINE, QOR_SHARED_WEATHER_KEY, TRUE, TRUE)
      .SetDWORD(u"WTodayHWND", static_cast<DWORD>(reinterpret_cast<uintptr_t>(today)));
  NotifyToday();
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, today, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessageW(&msg, today, 0, 0, PM_REMOVE));
  DestroyWindow(today);

  SetWeatherDataStamp(0);
  ASSERT_NE(GetWeatherGlobals().GetClient(), nullptr);
  GetWeatherGlobals().GetClient()->OnWeatherData(nullptr);
  EXPECT_NE(GetWeatherDataStamp(), 0u);

  // Saved settings move the stamp on from whatever it held, data that arrived in the same tick
  // and a save just before included: a lock-screen plugin that stored the old stamp rebuilds.
  for (int save = 0; save < 3; ++save) {
    const DWORD before = GetWeatherDataStamp();
    NoteSettingsSaved();
    EXPECT_NE(GetWeatherDataStamp(), before) << "save " << save;
    const DWORD now = GetTickCount(), stamp = GetWeatherDataStamp();
    EXPECT_LE(std::abs(static_cast<int32_t>(now - stamp)), 1000) << "the stamp is not the time of the save";
  }
  SetWeatherDataStamp(GetTickCount() + 5000);  // a stamp ahead of the clock is left behind too
  const DWORD ahead = GetWeatherDataStamp();
  NoteSettingsSaved();
  EXPECT_NE(GetWeatherDataStamp(), ahead);
}

}  // namespace
