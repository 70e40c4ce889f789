// The shell container's weather menu in this process, over the service library's own objects:
// the module makes the object for the menu "Weather" only; the object reads the current
// favourite's forecast as the service stored it and answers by day and day part.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "interfaces/IWeatherSourceManager.h"
#include "service_library.h"
#include "servicestore/forecast_values.h"
#include "streams/byte_storage.h"
#include "temp_device.h"
#include "test_paths.h"
#include "today_globals.h"
#include "wait_until.h"
#include "weather_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The request id the Berlin favourite is bound to; its stored forecast chunks are written under
// this id.
constexpr DWORD kBerlinRequest = 77;
// Value kinds given to SetValue. The test's expectations read kind 1 back as the condition and
// kind 2 as the temperature.
constexpr INT32 kSky = 1, kTemperature = 2;

class WeatherMenu : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    UseTodayClientIdentity();
    // An installed device has its program folder from the start; the settings object reads it
    // once per process, so every test's device carries it before any test makes that object.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    const WCHAR path[] = u"\\Program Files\\Qor Weather\\";
    RegSetValueExW(key, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
    RegCloseKey(key);
    SYSTEMTIME now{};
    now.wYear = 2026;
    now.wMonth = 6;
    now.wDay = 1;
    now.wHour = 9;
    now.wMinute = 41;
    // The frozen clock makes the first stored day the menu's day 0, so day indexes in the tests
    // count from it.
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(now));
    tessoly_test::LoadServiceLibrary(device_);
    sourceId_ = tessoly_test::AddSource(u"Pages", u"\\pages.tpl");
    ASSERT_NE(sourceId_, 0u);
    GetFavoritesList().Load();
    // MakeMenuModule returns 0 on success and fills module_, which TearDown releases.
    ASSERT_EQ(MakeMenuModule(&module_), 0);
  }
  // Release runs in the reverse order of acquisition: data, menu object, module, and only then the
  // library is unloaded.
  void TearDown() override {
    if (data_) data_->Release();
    if (menu_) menu_->Release();
    if (module_) module_->Release();
    GetWeatherGlobals().Unload();
  }
  // Adds a favourite bound to the fixture's source with the given request id. A request id of 0
  // leaves the city with no request.
  void Follow(DWORD id, LPCWSTR name, DWORD requestId) {
    auto* city = new CFavoriteCity;
    city->id = id;
    city->Name = name;
    ASSERT_TRUE(city->SetSource(sourceId_, TRUE, name));
    city->FindSource(sourceId_)->RequestID = requestId;
    city->ChosenSource = sourceId_;
    GetFavoritesList().Add(city);
  }
  // The units value is written again at every call. The index is not checked, so it may point past
  // the list on purpose.
  void SetCurrentCity(DWORD index) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, u"Current City Index", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&index), sizeof(index));
    const DWORD celsius = 0x110;
    RegSetValueExW(key, u"Units", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&celsius), sizeof(celsius));
    RegCloseKey(key);
  }
  // A stored forecast for the request: the night (3:00) and afternoon (15:00) of 1 and 2 June,
  // clear then rain, 8/21 and 10/17 degrees; with `hourly`, every hour of 3 to 9 June as well,
  // cloudy at 12 degrees, which makes it longer than one stored chunk.
  void StoreForecast(DWORD requestId, bool hourly = false) {
    // The AddRef here pairs with the Release after Save, so the test holds its own reference while
    // the items are added.
    auto* data = GetWeatherGlobals().CreateObjectAs<IWeatherData>(u"WeatherData");
    ASSERT_NE(data, nullptr);
    data->AddRef();
    data->SetRequestId(static_cast<INT32>(requestId));
    SYSTEMTIME fetched{};
    fetched.wYear = 2026;
    fetched.wMonth = 6;
    fetched.wDay = 1;
    fetched.wHour = 8;
    fetched.wMinute = 30;
    data->SetTime(&fetched);
    struct ITEM {
      int day, hour, sky, temperature;
    };
    std::vector<ITEM> items = {{1, 3, 9, 8}, {1, 15, 9, 21}, {2, 3, 5, 10}, {2, 15, 5, 17}};
    // With hourly, 7 days of 24 hours add 168 items to the 4 above.
    for (int day = 3; hourly && day <= 9; ++day)
      for (int hour = 0; hour < 24; ++hour) items.push_back({day, hour, 10, 12});
    for (const ITEM& item : items) {
      auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
      ASSERT_NE(info, nullptr);
      info->AddRef();
      SYSTEMTIME date{};
      date.wYear = 2026;
      date.wMonth = 6;
      date.wDay = static_cast<WORD>(item.day);
      info->SetDate(&date);
      info->SetHour(item.hour);
      info->SetUnits(0x110);
      info->SetValue(kSky, item.sky, 0);
      info->SetValue(kTemperature, item.temperature, 0);
      data->AddItem(info);
      info->Release();
    }
    CByteStorage stream;
    // The forecast is serialised into memory and then written in chunks, which is how the menu
    // object finds it stored.
    ASSERT_EQ(data->Save(&stream), S_OK);
    data->Release();
    if (hourly) {
      // More than 4096 bytes means more than one chunk, so reading day 8 later shows that the
      // chunks are joined again.
      ASSERT_GT(stream.GetSize(), 4096u);
    }
    WriteStored(requestId, stream.GetBuffer(), stream.GetSize());
  }
  // Writes raw bytes as the forecast for a request id, split into chunks. Bytes that are not a
  // forecast go the same way.
  void WriteStored(DWORD requestId, const BYTE* bytes, DWORD size) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    ASSERT_TRUE(qor::ambrel::WriteForecastChunks(key, requestId, bytes, size));
    RegCloseKey(key);
  }
  // Makes the menu object for "Weather" on first use and asks it for its data interface. Both stay
  // in members for the test and TearDown, and nullptr comes back when no object was made.
  IWeatherMenuData* Data() {
    if (!data_) {
      EXPECT_EQ(module_->CreateMenuObject(u"Weather", IID_IMenuObject, reinterpret_cast<void**>(&menu_)), 0);
      if (!menu_) return nullptr;
      EXPECT_EQ(menu_->GetDataInterface(IID_IWeatherMenuData, reinterpret_cast<void**>(&data_)), 0);
    }
    return data_;
  }

  DWORD sourceId_ = 0;
  IMenuModule* module_ = nullptr;
  IMenuObject* menu_ = nullptr;
  IWeatherMenuData* data_ = nullptr;
};

TEST_F(WeatherMenu, TheModuleMakesTheObjectForTheWeatherMenuOnly) {
  // Each spelling of the name yields the object, so the name is matched regardless of case.
  for (LPCWSTR name : {u"Weather", u"weather", u"WEATHER"}) {
    IMenuObject* object = nullptr;
    EXPECT_EQ(module_->CreateMenuObject(name, IID_IMenuObject, reinterpret_cast<void**>(&object)), 0);
    ASSERT_NE(object, nullptr);
    // Its two faces are one object.
    IWeatherMenuData* data = nullptr;
    // COM identity: each face hands out the other, and the pointer that comes back equals the
    // first.
    EXPECT_EQ(object->QueryInterface(IID_IWeatherMenuData, reinterpret_cast<void**>(&data)), S_OK);
    ASSERT_NE(data, nullptr);
    IMenuObject* back = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IMenuObject, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, object);
    // The pointer is set to a non-null value first, to show that a failed QueryInterface clears
    // it.
    void* unknown = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IMenuModule, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    // GetDataInterface answers 1 for an interface other than the data one, not E_NOINTERFACE.
    EXPECT_EQ(object->GetDataInterface(IID_IMenuObject, &unknown), 1);
    back->Release();
    data->Release();
    // A count of 0 means the references taken in this pass were the only ones, so each spelling
    // makes and frees its own object.
    EXPECT_EQ(object->Release(), 0u);
  }
  void* none = nullptr;
  // Any other name answers 1 and leaves the out pointer null.
  EXPECT_EQ(module_->CreateMenuObject(u"Weather2", IID_IMenuObject, &none), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(module_->CreateMenuObject(u"Weather", IID_IMenuModule, &none), E_NOINTERFACE) << "and the object is gone";
  // With a null argument, these shell requests give fixed results: 1, 0 and 0.
  EXPECT_EQ(module_->ShellRequest3(nullptr), 1);
  EXPECT_EQ(module_->ShellRequest4(nullptr), 0);
  EXPECT_EQ(module_->ShellRequest5(nullptr), 0);
}

TEST_F(WeatherMenu, ReadsTheCurrentFavouritesStoredForecastByDayAndPart) {
  Follow(2950159, u"Berlin", kBerlinRequest);
  StoreForecast(kBerlinRequest, true);
  SetCurrentCity(0);
  IWeatherMenuData* data = Data();
  ASSERT_NE(data, nullptr);
  BSTR name = nullptr;
  EXPECT_EQ(data->GetName(&name), 0);
  EXPECT_EQ(std::u16string(name), u"Berlin");
  SysFreeString(name);
  // HasForecast answers 1 until a forecast is loaded and 0 after, the same as the other methods' 0
  // for success.
  EXPECT_EQ(data->HasForecast(), 1) << "nothing loaded yet";
  EXPECT_EQ(data->GetDayCondition(0, nullptr), E_FAIL);
  ASSERT_EQ(data->LoadForecast(), 0);
  EXPECT_EQ(data->HasForecast(), 0);

  INT32 condition = -1, night = -1, day = -1;
  // Day 0 is the frozen day: condition 9, night 8 from the 3:00 item and day 21 from the 15:00
  // item.
  EXPECT_EQ(data->GetDayCondition(0, &condition), 0);
  EXPECT_EQ(condition, 9);
  EXPECT_EQ(data->GetDayTemperatures(0, &night, &day), 0);
  EXPECT_EQ(night, 8);
  EXPECT_EQ(day, 21);
  EXPECT_EQ(data->GetDayCondition(1, &condition), 0);
  EXPECT_EQ(condition, 5);
  // Day 8 counts from the first day to the last hourly day, whose items are cloudy (10) and lie
  // only in the later chunks.
  EXPECT_EQ(data->GetDayCondition(8, &condition), 0) << "from the forecast's later chunks";
  EXPECT_EQ(condition, 10);
  // Day parts: 0 night (0-5 h), 2 afternoon (12-17 h).
  EXPECT_EQ(data->GetDayPartTemperatures(1, 0, &night, &day), 0);
  // The night part of day 1 holds only the 3:00 item, 10 degrees.
  EXPECT_EQ(night, 10);
  EXPECT_EQ(day, 10) << "one value stands for both";
  EXPECT_EQ(data->GetDayPartCondition(1, 2, &condition), 0);
  EXPECT_EQ(condition, 5);
  // An in-range part with no items answers 1. A day past the forecast (10) or a part past the last
  // one (4) answers E_FAIL.
  EXPECT_EQ(data->GetDayPartCondition(1, 1, &condition), 1) << "the morning holds nothing";
  EXPECT_EQ(data->GetDayCondition(10, &condition), E_FAIL);
  EXPECT_EQ(data->GetDayTemperatures(10, &night, &day), E_FAIL);
  EXPECT_EQ(data->GetDayPartCondition(0, 4, &condition), E_FAIL);
  EXPECT_EQ(data->GetDayPartTemperatures(0, 4, &night, &day), E_FAIL);

  SYSTEMTIME fetched{};
  // The time comes from SetTime's fetched time, 8:30, not from the frozen clock's 9:41.
  EXPECT_EQ(data->GetForecastTime(&fetched), 0);
  EXPECT_EQ(fetched.wHour, 8);
  EXPECT_EQ(fetched.wMinute, 30);
  EXPECT_EQ(data->GetForecastTime(nullptr), E_FAIL);

  // The menu's own line: today's condition, day and night temperatures as VT_INT (22).
  const struct {
    INT32 type, value;
  } values[] = {{0, 9}, {1, 21}, {2, 8}};
  // Types 0, 1 and 2 are today's condition, day temperature and night temperature: 9, 21 and 8.
  for (const auto& expected : values) {
    VARIANT value{};
    EXPECT_EQ(menu_->GetValue(expected.type, &value), 0) << expected.type;
    EXPECT_EQ(value.vt, 22);
    EXPECT_EQ(value.intVal, expected.value) << expected.type;
  }
  VARIANT other{};
  // Any type past 2 answers 1.
  EXPECT_EQ(menu_->GetValue(3, &other), 1);
}

TEST_F(WeatherMenu, NoRequestOrABadStoredForecastGivesNoTable) {
  // Berlin has no request, while Tokyo's request 91 has seven bytes stored that are not a
  // forecast.
  Follow(2950159, u"Berlin", 0);
  Follow(1850147, u"Tokyo", 91);
  const BYTE garbage[] = {1, 2, 3, 4, 5, 6, 7};
  WriteStored(91, garbage, sizeof(garbage));
  for (DWORD index : {0u, 1u}) {
    SetCurrentCity(index);
    // Each pass moves the clock past two seconds, so the same data object reads the favourites and
    // the new index again.
    qor::kernel::AdvanceTickCount(2001);
    IWeatherMenuData* data = Data();
    ASSERT_NE(data, nullptr);
    // Both cases, no request and unreadable bytes, answer 1 and leave no table, so day lookups
    // fail and GetValue answers 1.
    EXPECT_EQ(data->LoadForecast(), 1) << index;
    EXPECT_EQ(data->HasForecast(), 1) << index;
    INT32 condition = 0;
    EXPECT_EQ(data->GetDayCondition(0, &condition), E_FAIL) << index;
    SYSTEMTIME time{};
    EXPECT_EQ(data->GetForecastTime(&time), 1) << index;
    VARIANT value{};
    EXPECT_EQ(menu_->GetValue(0, &value), 1) << index;
  }
}

TEST_F(WeatherMenu, FavouritesAreReadAgainOnlyAfterTwoSeconds) {
  Follow(2950159, u"Berlin", kBerlinRequest);
  Follow(1850147, u"Tokyo", 91);
  SetCurrentCity(0);
  IWeatherMenuData* data = Data();
  ASSERT_NE(data, nullptr);
  auto name = [&] {
    BSTR text = nullptr;
    const HRESULT result = data->GetName(&text);
    // On failure the name becomes "(n)", with n the result as one digit; that covers the 1
    // expected here.
    std::u16string out = result == 0 && text ? std::u16string(text) : u"(" + std::u16string(1, u'0' + result) + u")";
    SysFreeString(text);
    return out;
  };
  // Past the window, so the first call reads the favourites.
  qor::kernel::AdvanceTickCount(2001);
  EXPECT_EQ(name(), u"Berlin");
  SetCurrentCity(1);
  // The 1000 ms plus the 1001 ms below come to 2001 ms since the last reading, just past the two
  // seconds.
  qor::kernel::AdvanceTickCount(1000);
  EXPECT_EQ(name(), u"Berlin") << "within two seconds of the last reading";
  qor::kernel::AdvanceTickCount(1001);
  EXPECT_EQ(name(), u"Tokyo");
  // Index 2 lies past the two favourites.
  SetCurrentCity(2);
  qor::kernel::AdvanceTickCount(2001);
  EXPECT_EQ(name(), u"(1)") << "past the list: no favourite";
  // Refresh fails when no favourite is current, yet GetName with a null pointer still answers 0.
  EXPECT_EQ(data->Refresh(), E_FAIL);
  EXPECT_EQ(data->GetName(nullptr), 0);
}

// The favourites are read again every two seconds; the service library is bound once. When the
// service says it unloads (its installer replacing it, say), the process lets the library go
// and takes it again only when the service says it is back: a reading of the favourites does not.
TEST_F(WeatherMenu, ReadingTheFavouritesAgainDoesNotBindTheServiceAgain) {
  Follow(2950159, u"Berlin", kBerlinRequest);
  SetCurrentCity(0);
  IWeatherMenuData* data = Data();
  ASSERT_NE(data, nullptr);
  BSTR text = nullptr;
  qor::kernel::AdvanceTickCount(2001);
  ASSERT_EQ(data->GetName(&text), 0);
  SysFreeString(text);
  ASSERT_NE(GetWeatherGlobals().GetModule(), nullptr);
  // Unload stands for the service's notice that it is unloading.
  GetWeatherGlobals().Unload();  // the service's "unloading" notice
  // Two readings, each past the two-second window, so both really read the favourites again.
  for (int reading = 0; reading < 2; ++reading) {
    qor::kernel::AdvanceTickCount(2001);
    text = nullptr;
    data->GetName(&text);  // reads the favourites again
    SysFreeString(text);
    EXPECT_EQ(GetWeatherGlobals().GetModule(), nullptr) << "reading " << reading << " loaded the library again";
    EXPECT_FALSE(GetWeatherGlobals().IsAttached());
  }
}

// One probe program is copied under both program names, and each launch adds a line with its
// command line to launches.txt in the device root.
TEST_F(WeatherMenu, OpenStartsTheProgramOnTheDefaultCityOrToAddOne) {
  const std::filesystem::path program = device_.HostPath("\\Program Files\\Qor Weather");
  std::filesystem::create_directories(program);
  std::filesystem::copy_file(qor::test::BuildOutput("today_launch_probe"), program / "Nimbra.exe");
  std::filesystem::copy_file(qor::test::BuildOutput("today_launch_probe"), program / "Corvale.exe");
  Follow(2950159, u"Berlin", kBerlinRequest);
  SetCurrentCity(0);
  IWeatherMenuData* data = Data();
  ASSERT_NE(data, nullptr);
  qor::kernel::AdvanceTickCount(2001);
  // With index 0 a valid favourite, Open starts the program on the default city. Index 5 is past
  // the list, so it starts the program to add a city, and Options starts the other program with no
  // argument.
  EXPECT_EQ(data->Open(), 0);
  SetCurrentCity(5);
  qor::kernel::AdvanceTickCount(2001);
  EXPECT_EQ(data->Open(), 0);
  EXPECT_EQ(data->Options(), 0);
  std::vector<std::string> lines;
  // The launched programs write on their own schedule, so the test waits for three lines and sorts
  // them, because the order of writing is not fixed.
  qor::test::WaitUntil([&] {
    lines.clear();
    std::ifstream in(device_.Root() / "launches.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines.size() >= 3;
  });
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Corvale.exe", "Nimbra.exe AddCity", "Nimbra.exe DefaultCity"}));
}

// The shell container's window in this process, keeping what it was asked to show.
std::vector<std::vector<BYTE>> g_shown;
// The dwData of the last WM_COPYDATA received.
ULONG_PTR g_shownKind = 0;

// Each payload is copied out while the message is handled, since WM_COPYDATA's data is valid only
// during the call. Returning 1 reports the message as handled.
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    g_shownKind = data->dwData;
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    g_shown.emplace_back(bytes, bytes + data->cbData);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WeatherMenu, ShowOnTodayScreenAsksTheShellContainerForTheItem) {
  IWeatherMenuData* data = Data();
  ASSERT_NE(data, nullptr);
  // Before the class is registered no container is found, and the call still answers 0.
  EXPECT_EQ(menu_->ShowOnTodayScreen(), 0) << "no container: nothing happens";
  WNDCLASSW wc{};
  wc.lpfnWndProc = ContainerProc;
  wc.lpszClassName = u"QorLintara.TodayContainer";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // Below another window: found depth first.
  HWND outer = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // The container is a child of another popup rather than a top-level window, so it is found only
  // by searching child windows.
  HWND container = CreateWindowExW(0, u"QorLintara.TodayContainer", u"", WS_CHILD, 0, 0, 10, 10, outer, nullptr, nullptr,
                                   nullptr);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(menu_->ShowOnTodayScreen(), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shownKind, 4327u);
  const std::u16string expected = u"\"QOR Weather\"";
  // The quoted name is 13 characters; with its terminator that is 14 UTF-16 units, or 28 bytes.
  ASSERT_EQ(g_shown[0].size(), (expected.size() + 1) * 2) << "with its terminator";
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(g_shown[0].data())), expected);
  DestroyWindow(outer);
  // The class is unregistered so that later tests in the process begin with no container.
  UnregisterClassW(u"QorLintara.TodayContainer", nullptr);
}

}  // namespace
