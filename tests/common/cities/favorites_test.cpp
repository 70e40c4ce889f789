// Favourites and custom cities against a stand-in service: loading by "Order", usable sources,
// reordering, removal with a custom city of the same id, requests, pruning of stale source keys,
// the forecast a favourite hands out while the service's thread stores newer ones, and two
// processes sharing the list under its mutex.
#include "binding/weather_globals.h"
#include "cities/custom_cities.h"
#include "cities/favorites_list.h"
#include "data/WeatherData.h"
#include "fake_service.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "test_paths.h"

#include <win/registry.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace {

#define CITIES u"Software\\Qor Software House\\QOR Weather\\Cities"

class FavoritesTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AddSource(1, u"Built-in", 31);
    AddSource(3, NWS_SOURCE_NAME, 0);
  }
  // A favourite in the registry with one source.
  void StoreFavorite(DWORD id, LPCWSTR name, DWORD source, DWORD checked, DWORD request = 0) {
    CFavoriteCity city;
    city.id = id;
    city.Name = name;
    CVORegistry cities(HKEY_CURRENT_USER, CITIES, TRUE, TRUE);
    ASSERT_TRUE(city.Save(cities));
    WCHAR path[64];
    swprintf(path, 64, u"%u\\Sources\\%u", id, source);
    CVORegistry info(cities, path, TRUE, TRUE);
    info.SetDWORD(u"Checked", checked);
    info.SetDWORD(u"RequestID", request);
    info.SetString(u"CityCode", u"00042");
  }
  void SetOrder(const std::vector<BYTE>& bytes) {
    CVORegistry cities(HKEY_CURRENT_USER, CITIES, TRUE, TRUE);
    cities.SetBinary(u"Order", bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  std::vector<DWORD> Order() {
    CVORegistry cities(HKEY_CURRENT_USER, CITIES, FALSE, FALSE);
    DWORD size = 0;
    if (!cities.GetBinary(u"Order", nullptr, &size)) return {};
    std::vector<DWORD> ids(size / 4);
    cities.GetBinary(u"Order", ids.data(), &size);
    return ids;
  }
  std::vector<DWORD> ListIds() {
    std::vector<DWORD> ids;
    for (int i = 0; i < GetFavoritesList().GetCount(); ++i) ids.push_back(GetFavoritesList().GetAt(i)->id);
    return ids;
  }
  bool KeyExists(LPCWSTR path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(FavoritesTest, OrderValueDecidesWhatLoads) {
  StoreFavorite(11, u"One", 1, 1);
  StoreFavorite(22, u"Two", 1, 1);
  StoreFavorite(33, u"Three", 1, 1);
  const BYTE ids[] = {11, 0, 0, 0, 22, 0, 0, 0, 33, 0};
  struct Case {
    size_t bytes;
    std::vector<DWORD> loaded;
  };
  for (const Case& c : {Case{3, {}}, Case{10, {11, 22}}, Case{8, {11, 22}}, Case{4, {11}}}) {
    SetOrder(std::vector<BYTE>(ids, ids + c.bytes));
    GetFavoritesList().Load();
    EXPECT_EQ(ListIds(), c.loaded) << c.bytes << " bytes";
  }
  // A zero identifier is skipped; an unknown one gives an empty city without sources: dropped.
  SetOrder({0, 0, 0, 0, 33, 0, 0, 0, 99, 0, 0, 0});
  GetFavoritesList().Load();
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{33}));
}

TEST_F(FavoritesTest, OnlyCheckedSourcesTheServiceKnowsCount) {
  StoreFavorite(11, u"Unchecked", 1, 0);
  StoreFavorite(22, u"Unknown source", 7, 1);
  StoreFavorite(33, u"Usable", 3, 1, 55);
  SetOrder({11, 0, 0, 0, 22, 0, 0, 0, 33, 0, 0, 0});
  GetFavoritesList().Load();
  ASSERT_EQ(ListIds(), (std::vector<DWORD>{33}));
  CFavoriteCity* city = GetFavoritesList().GetAt(0);
  EXPECT_EQ(city->ChosenSource, 3u);
  EXPECT_EQ(city->FindSource(0)->RequestID, 55u);
  EXPECT_EQ(city->GetCityCode(3), CString(u"00042"));
  // The dropped favourites keep their keys.
  EXPECT_TRUE(KeyExists(CITIES u"\\11"));
}

// The city shows the forecast of its chosen source. A chosen source the city can no longer use
// (the user stopped using it, the service no longer has it, or its key went with it) gives way to
// the first usable one, so the city still shows a forecast; one that is usable stays chosen.
TEST_F(FavoritesTest, AChosenSourceTheCityCannotUseGivesWayToAUsableOne) {
  struct Source {
    DWORD id, checked, request;
  };
  struct Case {
    const char* what;
    DWORD chosen;
    std::vector<Source> sources;  // stored under the city's "Sources" key, in this order
    bool loaded;
    DWORD shown, request;  // the source and request the city's forecast comes from
  } cases[] = {
      {"usable: stays chosen", 3, {{1, 1, 51}, {3, 1, 53}}, true, 3, 53},
      {"unchecked", 3, {{1, 1, 51}, {3, 0, 53}}, true, 1, 51},
      {"unknown to the service", 7, {{7, 1, 57}, {3, 1, 53}}, true, 3, 53},
      {"its key is gone", 1, {{3, 1, 53}}, true, 3, 53},
      {"none chosen", 0, {{1, 0, 51}, {3, 1, 53}}, true, 3, 53},
      {"nothing usable", 3, {{1, 0, 51}, {3, 0, 53}}, false, 0, 0},
  };
  DWORD id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    StoreFavorite(id, u"Lyon", c.sources[0].id, c.sources[0].checked, c.sources[0].request);
    CVORegistry cities(HKEY_CURRENT_USER, CITIES, TRUE, TRUE);
    for (size_t i = 1; i < c.sources.size(); ++i) {
      WCHAR path[64];
      swprintf(path, 64, u"%u\\Sources\\%u", id, c.sources[i].id);
      CVORegistry source(cities, path, TRUE, TRUE);
      source.SetDWORD(u"Checked", c.sources[i].checked);
      source.SetDWORD(u"RequestID", c.sources[i].request);
      source.SetString(u"CityCode", u"00044");
    }
    WCHAR key[16];
    swprintf(key, 16, u"%u", id);
    CVORegistry(cities, key, TRUE, TRUE).SetDWORD(u"ChosenSource", c.chosen);

    CFavoriteCity city;
    EXPECT_EQ(city.Load(cities, id), c.loaded ? TRUE : FALSE);
    EXPECT_EQ(city.ChosenSource, c.shown);
    const SOURCE_INFO* shown = city.FindSource(0);
    EXPECT_EQ(shown ? shown->RequestID : 0u, c.request);
  }
}

TEST_F(FavoritesTest, ReorderingSavesTheOrder) {
  for (DWORD id : {1u, 2u, 3u, 4u}) StoreFavorite(id, u"City", 1, 1);
  SetOrder({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
  CFavoritesList& list = GetFavoritesList();
  list.Load();
  list.MoveToTop(3);
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{4, 1, 2, 3}));
  list.MoveUp(2);
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{4, 2, 1, 3}));
  list.MoveDown(0);
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{2, 4, 1, 3}));
  list.MoveDown(3);  // the last stays last
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{2, 4, 1, 3}));
  EXPECT_EQ(Order(), (std::vector<DWORD>{2, 4, 1, 3}));
  SetOrder({9, 0, 0, 0});
  list.MoveUp(0);
  list.MoveDown(3);
  EXPECT_EQ(Order(), (std::vector<DWORD>{9}));  // nothing moved, nothing saved
}

TEST_F(FavoritesTest, RemovingKeepsTheKeyOfACustomCityWithTheSameId) {
  StoreFavorite(1000000003, u"Custom and favourite", 1, 1);
  StoreFavorite(42, u"Plain", 1, 1);
  SetOrder({0x03, 0xCA, 0x9A, 0x3B, 42, 0, 0, 0});
  CFavoritesList& list = GetFavoritesList();
  list.Load();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(GetCustomCitiesList().GetCount(), 1);
  list.RemoveById(1000000003);
  EXPECT_TRUE(KeyExists(CITIES u"\\1000000003"));
  list.Remove(0);
  EXPECT_FALSE(KeyExists(CITIES u"\\42"));
  EXPECT_TRUE(Order().empty());
  CVORegistry cities(HKEY_CURRENT_USER, CITIES, FALSE, FALSE);
  DWORD size = 0;
  EXPECT_FALSE(cities.GetBinary(u"Order", nullptr, &size));
}

TEST_F(FavoritesTest, RequestsStopAtTheFirstRefusal) {
  CFavoriteCity city;
  city.id = 5;
  city.Name = u"Berlin";
  ASSERT_TRUE(city.SetSource(1, TRUE, u"  00005\r\n"));
  ASSERT_TRUE(city.SetSource(3, FALSE, u"52.5|13.4"));
  EXPECT_FALSE(city.SetSource(7, TRUE, u"x"));
  EXPECT_EQ(city.GetCityCode(1), CString(u"00005"));
  city.FindSource(3)->RequestID = 77;
  TakeLog();
  ASSERT_TRUE(city.SendRequests());
  EXPECT_EQ(TakeLog(), "add 1 00005\nremove 77\n");
  EXPECT_EQ(city.FindSource(1)->RequestID, 100u);
  EXPECT_EQ(city.FindSource(3)->RequestID, 77u);
  EXPECT_TRUE(KeyExists(CITIES u"\\5\\Sources\\1"));
  EXPECT_EQ(CVORegistry(HKEY_CURRENT_USER, CITIES u"\\5\\Sources\\3", FALSE, FALSE).GetDWORD(u"Checked", 9), 0u);

  CFavoriteCity refused;
  refused.id = 6;
  ASSERT_TRUE(refused.SetSource(1, TRUE, u"00006"));
  RefuseRequestsFrom(1);
  EXPECT_FALSE(refused.SendRequests());
  EXPECT_FALSE(KeyExists(CITIES u"\\6"));
}

// A code of blanks is no code: the source is not used, nothing is asked of the service for it, and
// no key is stored for it (a source asked for with "" would fetch nothing, for ever).
TEST_F(FavoritesTest, ABlankCityCodeIsNotACodeInUse) {
  for (const char16_t* blank : {u"", u" ", u"  \t", u"\r\n", u" \t\r\n "}) {
    CFavoriteCity city;
    city.id = 5;
    city.Name = u"Berlin";
    ASSERT_TRUE(city.SetSource(1, TRUE, blank));
    EXPECT_FALSE(city.IsSourceChecked(1));
    EXPECT_TRUE(city.GetCityCode(1).IsEmpty());
    TakeLog();
    ASSERT_TRUE(city.SendRequests());
    EXPECT_EQ(TakeLog(), "") << "a request was sent for a blank code";
    EXPECT_FALSE(KeyExists(CITIES u"\\5\\Sources\\1")) << "a blank code was stored";
  }
}

TEST_F(FavoritesTest, SavePrunesSourceKeysTheServiceDoesNotKnow) {
  StoreFavorite(8, u"Bonn", 1, 1);
  CVORegistry cities(HKEY_CURRENT_USER, CITIES, TRUE, TRUE);
  for (LPCWSTR stale : {u"8\\Sources\\9", u"8\\Sources\\abc"}) CVORegistry(cities, stale, TRUE, TRUE).SetDWORD(u"Checked", 1);
  CFavoriteCity city;
  ASSERT_TRUE(city.Load(cities, 8));
  ASSERT_TRUE(city.Save(cities));
  EXPECT_TRUE(KeyExists(CITIES u"\\8\\Sources\\1"));
  EXPECT_FALSE(KeyExists(CITIES u"\\8\\Sources\\9"));
  EXPECT_FALSE(KeyExists(CITIES u"\\8\\Sources\\abc"));
}

TEST_F(FavoritesTest, LabelsAndDefaultSources) {
  CFavoriteCity city;
  city.Name = u"Munich";
  city.SetLabel(u"Munich");
  EXPECT_TRUE(city.Label.IsEmpty());
  city.SetLabel(u"Home");
  EXPECT_EQ(city.GetDisplayName(), CString(u"Home"));
  city.id = 6;
  city.ShortCountry = u"DE";
  ASSERT_TRUE(SetDefaultSource(&city));
  EXPECT_EQ(city.ChosenSource, 1u);
  EXPECT_EQ(city.GetCityCode(0), CString(u"00006"));
  CFavoriteCity american;
  american.id = 3;
  american.ShortCountry = u"us";
  american.Latitude = 3000;
  american.Longitude = -4500;
  ASSERT_TRUE(SetDefaultSource(&american));
  EXPECT_EQ(american.ChosenSource, 3u);
  EXPECT_EQ(american.GetCityCode(0), CString(u"50.000|-75.000"));
}

TEST_F(FavoritesTest, CustomCitiesNumberingAndOrder) {
  CVORegistry cities(HKEY_CURRENT_USER, CITIES, TRUE, TRUE);
  for (auto [id, name] : {std::pair{1000000007u, u"zeta"}, {1000000003u, u"Alpha"}, {999999999u, u"not custom"}}) {
    CQorCity city;
    city.id = id;
    city.Name = name;
    ASSERT_TRUE(city.Save(cities));
  }
  CVORegistry(cities, u"12a", TRUE, TRUE).SetDWORD(u"OnMap", 0);
  CCustomCitiesList& custom = GetCustomCitiesList();
  custom.Load();
  ASSERT_EQ(custom.GetCount(), 2);
  EXPECT_EQ(custom.GetAt(0)->Name, CString(u"Alpha"));
  std::unique_ptr<CQorCity> created(custom.CreateCity());
  EXPECT_EQ(created->id, 1000000008u);
  created->Name = u"Beta";
  ASSERT_TRUE(custom.Add(created.release()));
  EXPECT_EQ(custom.GetAt(2)->Name, CString(u"Beta"));  // appended, not sorted
  custom.Load();
  EXPECT_EQ(custom.GetAt(1)->Name, CString(u"Beta"));
  EXPECT_EQ(custom.GetHighestId(), 1000000008u);
  custom.Remove(1);
  EXPECT_FALSE(KeyExists(CITIES u"\\1000000008"));
}

// Another process adds a favourite while this one holds the list's mutex: it must wait, and
// its favourite is there once the mutex is free.
// References held on a forecast, counted without changing them.
ULONG References(IWeatherData* data) {
  data->AddRef();
  return data->Release();
}

// A favourite with source 1 whose service request is 7.
void FollowRequest(CFavoriteCity& city) {
  city.id = 5;
  city.ChosenSource = 1;
  ASSERT_TRUE(city.SetSource(1, TRUE, u"00005"));
  city.FindSource(1)->RequestID = 7;
}

CComPtr<IWeatherData> Forecast(INT32 request, INT32 status) {
  CComPtr<IWeatherData> data(new CWeatherData);
  data->SetRequestId(request);
  data->SetStatus(status);
  return data;
}

// The screen keeps the forecast it took while the service's thread stores a newer one, which
// releases the older one from the storage.
TEST_F(FavoritesTest, AForecastTakenOutlivesItsReplacementInTheStorage) {
  CFavoriteCity city;
  FollowRequest(city);
  CWeatherClient* client = GetWeatherGlobals().GetClient();
  ASSERT_NE(nullptr, client);
  const CComPtr<IWeatherData> first = Forecast(7, 3), newer = Forecast(7, 6);
  client->OnWeatherData(first.Get());
  const CComPtr<IWeatherData> taken = city.GetWeatherData(0);
  ASSERT_EQ(first.Get(), taken.Get());
  client->OnWeatherData(newer.Get());
  EXPECT_EQ(2u, References(first.Get()));  // this test's and the screen's
  EXPECT_EQ(3, taken->GetStatus());
  EXPECT_EQ(newer.Get(), city.GetWeatherData(0).Get());
  EXPECT_EQ(nullptr, city.GetWeatherData(2).Get());
  ResetService();
}

// The service's thread stores forecast after forecast while the window thread reads them.
TEST_F(FavoritesTest, ForecastsStoredOnAnotherThreadAreReadSafely) {
  CFavoriteCity city;
  FollowRequest(city);
  CWeatherClient* client = GetWeatherGlobals().GetClient();
  ASSERT_NE(nullptr, client);
  client->OnWeatherData(Forecast(7, 3).Get());
  std::atomic<bool> done{false};
  std::thread service([&] {
    for (int i = 0; i < 2000; ++i) client->OnWeatherData(Forecast(7, 3 + i % 2).Get());
    done = true;
  });
  int read = 0;
  while (!done || read == 0) {
    const CComPtr<IWeatherData> data = city.GetWeatherData(0);
    ASSERT_TRUE(data);
    const INT32 status = data->GetStatus();
    EXPECT_TRUE(status == 3 || status == 4) << status;
    ++read;
  }
  service.join();
  ResetService();
}

TEST_F(FavoritesTest, TwoProcessesShareTheListUnderItsMutex) {
  StoreFavorite(11, u"Mine", 1, 1);
  SetOrder({11, 0, 0, 0});
  pid_t child = -1;
  {
    CMutexLock lock(FAVORITES_LIST_MUTEX);
    const std::string program = qor::test::BuildOutput("favorites_child").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Order(), (std::vector<DWORD>{11}));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the other process did not wait for the mutex";
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  GetFavoritesList().Load();
  EXPECT_EQ(ListIds(), (std::vector<DWORD>{11, 22}));
}

}  // namespace
