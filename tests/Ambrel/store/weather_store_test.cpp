// The service's store: clients, groups, requests and their pairs, forecasts, and the registry
// layout it keeps them in.
#include <gtest/gtest.h>

#include "forecast_helpers.h"
#include "registry_view.h"
#include "servicestore/forecast_values.h"
#include "store/WeatherStore.h"
#include "temp_device.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using qor::test::Date;
using qor::test::KeyView;
using qor::test::MakeItem;
using qor::test::NewData;
using qor::test::Ref;
using Ids = std::vector<UINT32>;

// AddRequest treats two records with the same source and code as one request:
// RequestsAreSharedInsideAGroup gets the same id back for them, and a new id when only the source
// differs.
REQUEST_REC Request(UINT32 source, LPCWSTR code) {
  REQUEST_REC r;
  r.sourceId = source;
  r.cityCode = code;
  return r;
}

// Sorted so that the result can be compared with an Ids list without depending on the order in
// which the store hands out its ids.
Ids ClientRequests(CWeatherStore& store, UINT32 client) {
  Ids ids;
  store.GetClientRequests(client, ids);
  std::sort(ids.begin(), ids.end());
  return ids;
}

Ids RequestClients(CWeatherStore& store, UINT32 request) {
  Ids ids;
  store.GetRequestClients(request, ids);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Each pair becomes one item on that day of March 2026 at hour 12, with the temperature as kind 2,
// variant 0. So {{10, 5}, {11, 6}} gives two items, and a later forecast with day 11 replaces the
// second when merged.
Ref<CWeatherData> Forecast(INT32 requestId, INT32 status, std::initializer_list<std::pair<WORD, INT32>> days) {
  auto data = NewData();
  data->SetRequestId(requestId);
  data->SetStatus(status);
  for (const auto& [day, temperature] : days)
    data->AddItem(MakeItem(Date(2026, 3, day), 12, 0, {{2, temperature, 0}}).get());
  return data;
}

// Every test starts on a fixed day, 10 March 2026. The March days that Forecast is given are
// chosen from that day on.
class WeatherStoreTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override { qor::test::FreezeDay(2026, 3, 10); }
  // The store is built empty together with the fixture and reads nothing by itself. Tests that
  // need registry contents write keys first and then call Load, as LoadSkipsEntriesWithoutIds
  // does.
  CWeatherStore store_;
};

TEST_F(WeatherStoreTest, RegisteringAKnownNameKeepsItsIdAndReplacesItsGroup) {
  EXPECT_EQ(store_.RegisterClient(u"Nimbra", u""), 1u);
  EXPECT_EQ(store_.RegisterClient(u"Tessoly", u"weather"), 2u);
  // Registering a known name gives back its old id 1 and takes the new group, which the registry
  // shows below.
  EXPECT_EQ(store_.RegisterClient(u"Nimbra", u"weather"), 1u);
  EXPECT_EQ(store_.FindClient(u"Nimbra"), 1u);
  // Names compare exactly, so a difference in case alone makes an unknown client.
  EXPECT_EQ(store_.FindClient(u"nimbra"), 0u) << "names compare exactly";
  EXPECT_EQ(store_.FindClient(u""), 0u);
  EXPECT_EQ(store_.FindClient(nullptr), 0u);

  KeyView nimbra(u"Clients\\Nimbra");
  EXPECT_EQ(nimbra.Dword(u"ID"), 1u);
  EXPECT_EQ(nimbra.String(u"Group"), u"weather");

  // An empty name, a null name and a name with a backslash are all refused with 0. The next lines
  // show that they left no key and used up no id: Corvale still gets 3.
  EXPECT_EQ(store_.RegisterClient(u"", u"x"), 0u);
  EXPECT_EQ(store_.RegisterClient(nullptr, u"x"), 0u);
  EXPECT_EQ(store_.RegisterClient(u"a\\b", u""), 0u) << "a backslash would make a key path";
  EXPECT_EQ(KeyView(u"Clients").Subkeys(), (std::vector<std::u16string>{u"Nimbra", u"Tessoly"}));
  EXPECT_EQ(store_.RegisterClient(u"Corvale", nullptr), 3u);
}

TEST_F(WeatherStoreTest, RequestsAreSharedInsideAGroup) {
  const UINT32 a = store_.RegisterClient(u"A", u"g");
  const UINT32 b = store_.RegisterClient(u"B", u"g");
  const UINT32 loner = store_.RegisterClient(u"C", u"");
  // A is in group g, so the request gets pairs for both A and B at once.
  const UINT32 r = store_.AddRequest(a, Request(1, u"52.520|13.405"));
  ASSERT_NE(r, 0u);
  EXPECT_EQ(RequestClients(store_, r), (Ids{a, b}));
  EXPECT_EQ(store_.AddRequest(b, Request(1, u"52.520|13.405")), r) << "same source and code";
  EXPECT_EQ(RequestClients(store_, r), (Ids{a, b})) << "no second pair";
  EXPECT_EQ(store_.AddRequest(loner, Request(1, u"52.520|13.405")), r);
  EXPECT_EQ(RequestClients(store_, r), (Ids{a, b, loner}));
  const UINT32 other = store_.AddRequest(loner, Request(2, u"52.520|13.405"));
  // Request ids are handed out in sequence, so the second request made is r + 1.
  EXPECT_EQ(other, r + 1) << "another source is another request";

  // A stored forecast for r shows below when removing pairs keeps the request and when it drops
  // it.
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 3, {{10, 5}}).get());
  ASSERT_NE(store_.GetForecast(r), nullptr);

  // Either member of the group removes the group's pairs; the loner still holds the request.
  store_.RemoveRequest(b, r);
  EXPECT_EQ(RequestClients(store_, r), (Ids{loner}));
  EXPECT_NE(store_.GetForecast(r), nullptr);
  // The loner held the last pair of r. Removing it takes away the request, its forecast in memory
  // and its values under Forecasts.
  store_.RemoveRequest(loner, r);
  REQUEST_REC gone;
  EXPECT_FALSE(store_.GetRequest(r, gone)) << "no pair left: the request goes";
  EXPECT_EQ(store_.GetForecast(r), nullptr);
  EXPECT_TRUE(KeyView(u"Forecasts").Values().empty()) << "and its forecast values";
  // The key name is built from one digit, which is enough here because r is 1, giving
  // "Requests\\1".
  EXPECT_FALSE(KeyView(u"Requests\\" + std::u16string(1, u'0' + r)).Exists());
  // Request `other` (source 2) is still held by the loner. Source 1 lost its only request, and
  // source 0 was never used.
  EXPECT_TRUE(store_.IsSourceInUse(2));
  EXPECT_FALSE(store_.IsSourceInUse(1));
  EXPECT_FALSE(store_.IsSourceInUse(0));
}

TEST_F(WeatherStoreTest, RequestsNeedARegisteredClient) {
  // No client is registered, so neither 0 nor 7 names one; both adds fail with 0 and write
  // nothing.
  EXPECT_EQ(store_.AddRequest(0, Request(1, u"x")), 0u);
  EXPECT_EQ(store_.AddRequest(7, Request(1, u"x")), 0u);
  EXPECT_FALSE(KeyView(u"Requests").Exists()) << "nothing stored";
  Ids all;
  store_.GetAllRequests(all);
  EXPECT_TRUE(all.empty());
  EXPECT_TRUE(ClientRequests(store_, 0).empty());
}

// The layout below the component key after a client registers, adds two requests, removes one
// and a second client of its group joins.
TEST_F(WeatherStoreTest, RegistryLayoutAfterASequenceOfChanges) {
  const UINT32 nimbra = store_.RegisterClient(u"Nimbra", u"Weather");
  // Traced: nimbra is 1, berlin 1 and oslo 2. Removing berlin drops request 1 together with its
  // only pair, and Tessoly's add finds the existing request 2.
  const UINT32 berlin = store_.AddRequest(nimbra, Request(1, u"52.520|13.405"));
  const UINT32 oslo = store_.AddRequest(nimbra, Request(3, u"NOXX0029"));
  store_.RemoveRequest(nimbra, berlin);
  const UINT32 tessoly = store_.RegisterClient(u"Tessoly", u"Weather");
  const UINT32 again = store_.AddRequest(tessoly, Request(3, u"NOXX0029"));
  ASSERT_EQ(again, oslo);

  EXPECT_EQ(KeyView(u"Clients").Subkeys(), (std::vector<std::u16string>{u"Nimbra", u"Tessoly"}));
  EXPECT_EQ(KeyView(u"Clients\\Tessoly").Dword(u"ID"), tessoly);
  EXPECT_EQ(KeyView(u"Clients\\Tessoly").String(u"Group"), u"Weather");

  // Id 1 is not reused after its request went, so only key 2 is left.
  EXPECT_EQ(KeyView(u"Requests").Subkeys(), (std::vector<std::u16string>{u"2"}));
  KeyView request(u"Requests\\2");
  EXPECT_EQ(request.Dword(u"source"), 3u);
  EXPECT_EQ(request.String(u"code"), u"NOXX0029");

  // Nimbra's pair of request 2, then the one Tessoly's add gave it.
  EXPECT_EQ(KeyView(u"RequestClients").Subkeys(), (std::vector<std::u16string>{u"0", u"1"}));
  // Pair indexes count from 0 over the pairs that are left. Berlin's pair was 0, so after it went,
  // oslo's pair moved from 1 to 0.
  EXPECT_EQ(KeyView(u"RequestClients\\0").Dword(u"RequestID"), oslo);
  EXPECT_EQ(KeyView(u"RequestClients\\0").Dword(u"ClientID"), nimbra);
  EXPECT_EQ(KeyView(u"RequestClients\\1").Dword(u"RequestID"), oslo);
  EXPECT_EQ(KeyView(u"RequestClients\\1").Dword(u"ClientID"), tessoly);
}

// A save brings the two trees to what memory holds and writes nothing else: the key of a
// request or pair that did not change is left as it is (a value put there by hand survives),
// while the layout stays one key per request by id and one per pair by index from 0.
TEST_F(WeatherStoreTest, ASaveLeavesWhatDidNotChangeAlone) {
  const UINT32 nimbra = store_.RegisterClient(u"Nimbra", u"");
  const UINT32 tessoly = store_.RegisterClient(u"Tessoly", u"");
  const UINT32 berlin = store_.AddRequest(nimbra, Request(1, u"berlin"));
  const UINT32 oslo = store_.AddRequest(nimbra, Request(1, u"oslo"));
  const UINT32 lima = store_.AddRequest(tessoly, Request(2, u"lima"));
  ASSERT_EQ((std::vector<UINT32>{berlin, oslo, lima}), (std::vector<UINT32>{1, 2, 3}));
  const std::vector<std::u16string> keys = {u"Requests\\1",       u"Requests\\2",       u"Requests\\3",
                                             u"RequestClients\\0", u"RequestClients\\1", u"RequestClients\\2"};
  // The store never writes "mark". Its value surviving shows that a key was neither rewritten nor
  // deleted and created again.
  for (const auto& key : keys) qor::test::PutDword(key, u"mark", 7);
  auto marked = [](const std::u16string& key) { return KeyView(key).Dword(u"mark") == std::optional<DWORD>(7); };
  // A key under Requests whose name is not a request id. The next save removes it, as checked a
  // few lines below.
  qor::test::PutDword(u"Requests\\junk", u"source", 1);

  // A save with a key to remove writes that; the next one, with nothing new (the same request
  // added again), writes nothing and flushes nothing: the registry's files stay as they are, and
  // a value set meanwhile without a flush stays in the log, not copied into the database.
  EXPECT_EQ(store_.AddRequest(nimbra, Request(1, u"oslo")), oslo);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(marked(keys[i])) << "rewritten without a change: key " << i;
  EXPECT_EQ(KeyView(u"Requests").Subkeys(), (std::vector<std::u16string>{u"1", u"2", u"3"})) << "a key no request has goes";
  // This value sits outside the store's keys and is set without a flush. A flush by the next save
  // would change the registry's files, which the comparison below would catch.
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Unflushed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExW(other, u"pending", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(other);
  // Both files are read and joined with a '|' after each. A byte moving from the log into the
  // database therefore changes the string as well.
  const auto files = [this] {
    std::string bytes;
    for (const char* name : {"registry.db", "registry.db-wal"}) {
      std::ifstream in(device_.Root() / name, std::ios::binary);
      bytes += std::string(std::istreambuf_iterator<char>(in), {}) + '|';
    }
    return bytes;
  };
  const std::string before = files();
  // A missing file reads as nothing, so "||" would mean neither file was found. The check asks for
  // more than that.
  ASSERT_GT(before.size(), 2u);
  EXPECT_EQ(store_.AddRequest(nimbra, Request(1, u"oslo")), oslo);
  EXPECT_TRUE(files() == before) << "a save without a change wrote or flushed the registry";

  // One request more: its key and its pair are written, the others stay.
  const UINT32 rome = store_.AddRequest(tessoly, Request(2, u"rome"));
  EXPECT_TRUE(marked(u"Requests\\1"));
  EXPECT_TRUE(marked(u"RequestClients\\2"));
  EXPECT_EQ(KeyView(u"Requests\\4").Dword(u"source"), 2u);
  EXPECT_EQ(KeyView(u"Requests\\4").String(u"code"), u"rome");
  EXPECT_EQ(KeyView(u"RequestClients\\3").Dword(u"RequestID"), rome);
  EXPECT_EQ(KeyView(u"RequestClients\\3").Dword(u"ClientID"), tessoly);

  // The second of four pairs goes: the pairs behind it move up one index, the first stays.
  store_.RemoveRequest(nimbra, oslo);
  EXPECT_EQ(KeyView(u"Requests").Subkeys(), (std::vector<std::u16string>{u"1", u"3", u"4"}));
  EXPECT_TRUE(marked(u"Requests\\1"));
  EXPECT_TRUE(marked(u"Requests\\3"));
  EXPECT_TRUE(marked(u"RequestClients\\0"));
  // Traced: the pairs were 0 berlin, 1 oslo, 2 lima and 3 rome. Removing index 1 moves lima to 1
  // and rome to 2, so only key 0 keeps its mark.
  EXPECT_EQ(KeyView(u"RequestClients").Subkeys(), (std::vector<std::u16string>{u"0", u"1", u"2"}));
  const std::pair<UINT32, UINT32> pairs[3] = {{berlin, nimbra}, {lima, tessoly}, {rome, tessoly}};
  for (int i = 0; i < 3; ++i) {
    // A one-digit key name, which is enough for indexes 0 to 2.
    const std::u16string key = u"RequestClients\\" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    EXPECT_EQ(KeyView(key).Dword(u"RequestID"), pairs[i].first) << i;
    EXPECT_EQ(KeyView(key).Dword(u"ClientID"), pairs[i].second) << i;
  }

  // What a reader of the registry finds is what the store holds.
  CWeatherStore reader;
  // A second store reading the registry sees the pairs just as they were rewritten.
  reader.Load();
  EXPECT_EQ(ClientRequests(reader, nimbra), (Ids{berlin}));
  EXPECT_EQ(ClientRequests(reader, tessoly), (Ids{lima, rome}));
}

TEST_F(WeatherStoreTest, ARestartedStoreReadsEverythingBackAndCountsOn) {
  const UINT32 a = store_.RegisterClient(u"A", u"g");
  const UINT32 b = store_.RegisterClient(u"B", u"g");
  const UINT32 r1 = store_.AddRequest(a, Request(1, u"one"));
  const UINT32 r2 = store_.AddRequest(b, Request(2, u"two"));
  store_.StoreFetched(Forecast(static_cast<INT32>(r2), 3, {{10, 5}, {11, 6}}).get());
  // The bytes of the forecast before the restart, so the forecast loaded afterwards can be
  // compared with it byte for byte.
  const auto saved = qor::test::SavedBytes(store_.GetForecast(r2));

  CWeatherStore restarted;
  restarted.Load();
  EXPECT_EQ(restarted.FindClient(u"A"), a);
  EXPECT_EQ(restarted.FindClient(u"B"), b);
  REQUEST_REC rec;
  ASSERT_TRUE(restarted.GetRequest(r1, rec));
  EXPECT_EQ(rec.sourceId, 1u);
  EXPECT_EQ(rec.cityCode, u"one");
  // A and B share group g, so B holds r1, which A added, as well as its own r2.
  EXPECT_EQ(ClientRequests(restarted, b), (Ids{r1, r2}));
  ASSERT_NE(restarted.GetForecast(r2), nullptr);
  EXPECT_EQ(qor::test::SavedBytes(restarted.GetForecast(r2)), saved);
  EXPECT_EQ(restarted.GetForecast(r1), nullptr);

  // Ids count on from what was loaded. The clients were 1 and 2 and the requests r1 = 1 and r2 =
  // 2, so both next ids are 3.
  EXPECT_EQ(restarted.RegisterClient(u"C", u""), 3u);
  EXPECT_EQ(restarted.AddRequest(3, Request(9, u"nine")), 3u);
}

TEST_F(WeatherStoreTest, LoadSkipsEntriesWithoutIds) {
  qor::test::PutDword(u"Clients\\Good", u"ID", 4);
  qor::test::PutString(u"Clients\\NoId", u"Group", u"g");
  // An ID of 0 counts as no id, just like the missing one of NoId.
  qor::test::PutDword(u"Clients\\Zero", u"ID", 0);
  qor::test::PutDword(u"Requests\\5", u"source", 2);
  // A source of 0 is not kept: GetRequest(6) fails below. Key "seven" has no numeric name.
  qor::test::PutDword(u"Requests\\6", u"source", 0);
  qor::test::PutDword(u"Requests\\seven", u"source", 1);
  qor::test::PutDword(u"RequestClients\\0", u"RequestID", 5);
  qor::test::PutDword(u"RequestClients\\0", u"ClientID", 4);
  qor::test::PutDword(u"RequestClients\\1", u"RequestID", 5);
  // A pair with ClientID 0 is dropped, so request 5 keeps only its pair with client 4.
  qor::test::PutDword(u"RequestClients\\1", u"ClientID", 0);
  store_.Load();

  EXPECT_EQ(store_.FindClient(u"Good"), 4u);
  EXPECT_EQ(store_.FindClient(u"NoId"), 0u);
  EXPECT_EQ(store_.FindClient(u"Zero"), 0u);
  REQUEST_REC rec;
  EXPECT_TRUE(store_.GetRequest(5, rec));
  EXPECT_EQ(rec.cityCode, u"") << "a missing code is the empty default";
  EXPECT_EQ(KeyView(u"Requests\\5").String(u"code"), u"") << "and written back";
  EXPECT_FALSE(store_.GetRequest(6, rec));
  EXPECT_EQ(RequestClients(store_, 5), (Ids{4}));
  // The highest client id loaded is 4, so the next registration gets 5.
  EXPECT_EQ(store_.RegisterClient(u"New", u""), 5u) << "ids go on from the highest loaded";
}

TEST_F(WeatherStoreTest, UnregisteringTheOnlyHolderDropsTheRequestFromMemoryAtOnce) {
  const UINT32 a = store_.RegisterClient(u"A", u"");
  const UINT32 r = store_.AddRequest(a, Request(1, u"x"));
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 3, {{10, 5}}).get());
  ASSERT_FALSE(KeyView(u"Forecasts").Values().empty());

  store_.UnregisterClient(u"Unknown");
  EXPECT_EQ(store_.FindClient(u"A"), a) << "an unknown name changes nothing";
  EXPECT_EQ(RequestClients(store_, r), (Ids{a}));

  // A was the only holder of r. Unregistering it removes the request and the forecast values at
  // once, while the Requests key waits for the next SaveRequests.
  store_.UnregisterClient(u"A");
  EXPECT_EQ(store_.FindClient(u"A"), 0u);
  EXPECT_FALSE(KeyView(u"Clients\\A").Exists());
  REQUEST_REC rec;
  EXPECT_FALSE(store_.GetRequest(r, rec));
  EXPECT_EQ(store_.GetForecast(r), nullptr);
  EXPECT_TRUE(KeyView(u"Forecasts").Values().empty());
  EXPECT_TRUE(KeyView(u"Requests\\1").Exists()) << "kept until Requests is next saved";
  store_.SaveRequests();
  EXPECT_FALSE(KeyView(u"Requests\\1").Exists());
}

TEST_F(WeatherStoreTest, FetchedDataMergesIntoTheStoredForecast) {
  const UINT32 a = store_.RegisterClient(u"A", u"");
  const UINT32 r = store_.AddRequest(a, Request(1, u"x"));
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 3, {{10, 5}, {11, 6}}).get());
  IWeatherData* stored = store_.GetForecast(r);
  ASSERT_NE(stored, nullptr);

  // A failed fetch changes only the status; the items stay.
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 6, {{12, 99}}).get());
  // The stored object is the same pointer as before, so a merge changes the forecast in place.
  EXPECT_EQ(store_.GetForecast(r), stored);
  EXPECT_EQ(stored->GetStatus(), 6);
  EXPECT_EQ(stored->GetCount(), 2);

  // A good one adds its items (the same day and hour replaced) and its time.
  auto fresh = Forecast(static_cast<INT32>(r), 3, {{11, 16}, {12, 7}});
  SYSTEMTIME time = Date(2026, 3, 10);
  time.wHour = 9;
  fresh->SetTime(&time);
  store_.StoreFetched(fresh.get());
  EXPECT_EQ(stored->GetStatus(), 3);
  ASSERT_EQ(stored->GetCount(), 3);
  INT32 value = 0;
  stored->GetItem(1)->GetValue(2, 0, &value);
  EXPECT_EQ(value, 16);
  INT32 isSet = 0;
  SYSTEMTIME got{};
  stored->GetTime(&got, &isSet);
  EXPECT_EQ(isSet, 1);
  EXPECT_EQ(got.wHour, 9);

  // What the registry holds is the merged forecast.
  CWeatherStore restarted;
  restarted.Load();
  ASSERT_NE(restarted.GetForecast(r), nullptr);
  EXPECT_EQ(restarted.GetForecast(r)->GetCount(), 3);

  // A forecast of a request that no longer exists is not kept.
  store_.StoreFetched(Forecast(77, 3, {{10, 1}}).get());
  EXPECT_EQ(store_.GetForecast(77), nullptr);
  store_.StoreFetched(nullptr);
}

TEST_F(WeatherStoreTest, ALargeForecastIsStoredInSeveralValuesAndReadBackWhole) {
  // Requests up to 16 were given before this start.
  qor::test::PutDword(u"Requests\\16", u"source", 1);
  store_.Load();
  const UINT32 a = store_.RegisterClient(u"A", u"");
  const UINT32 r = store_.AddRequest(a, Request(1, u"big"));
  ASSERT_EQ(r, 17u);
  auto data = qor::test::TenDayForecast(Date(2026, 3, 10), static_cast<INT32>(r));
  const auto saved = qor::test::SavedBytes(data.get());
  // Between 4096 and 8192 bytes, the forecast needs exactly two values. "17" holds the first 4096
  // bytes and "_17_1" the rest.
  ASSERT_GT(saved.size(), 4096u);
  ASSERT_LE(saved.size(), 2 * 4096u);
  store_.StoreFetched(data.get());

  KeyView forecasts(u"Forecasts");
  EXPECT_EQ(forecasts.Values(), (std::vector<std::u16string>{u"17", u"_17_1"}));
  EXPECT_EQ(forecasts.Binary(u"17")->size(), 4096u);
  EXPECT_EQ(forecasts.Binary(u"_17_1")->size(), saved.size() - 4096);

  CWeatherStore restarted;
  restarted.Load();
  ASSERT_NE(restarted.GetForecast(r), nullptr);
  EXPECT_EQ(restarted.GetForecast(r)->GetCount(), 60);
  // The restarted store joins the two values back into the same bytes.
  EXPECT_EQ(qor::test::SavedBytes(restarted.GetForecast(r)), saved);
}

TEST_F(WeatherStoreTest, ChunksFollowTheLengthOfTheSavedBytes) {
  HKEY forecasts = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qor::test::Path(u"Forecasts").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &forecasts, nullptr),
            ERROR_SUCCESS);
  // 9000 bytes split as 4096 + 4096 + 808, into values "17", "_17_1" and "_17_2".
  std::vector<BYTE> bytes(9000);
  // A pattern that changes with the position, so chunks that are misplaced or reordered would not
  // read back equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  ASSERT_TRUE(qor::ambrel::WriteForecastChunks(forecasts, 17, bytes.data(), 9000));
  KeyView view(u"Forecasts");
  EXPECT_EQ(view.Values(), (std::vector<std::u16string>{u"17", u"_17_1", u"_17_2"}));
  EXPECT_EQ(view.Binary(u"_17_2")->size(), 808u);
  EXPECT_EQ(qor::ambrel::ReadForecastChunks(forecasts, 17), bytes);

  // A neighbour whose id only starts the same stays.
  qor::test::PutBinary(u"Forecasts", u"170", {1});
  qor::test::PutBinary(u"Forecasts", u"_170_1", {1});
  // Delete takes only the values of id 17. "170" and "_170_1" only start the same and stay.
  // Afterwards 3000 bytes fit into the single value "17".
  qor::ambrel::DeleteForecastChunks(forecasts, 17);
  ASSERT_TRUE(qor::ambrel::WriteForecastChunks(forecasts, 17, bytes.data(), 3000));
  EXPECT_EQ(view.Values(), (std::vector<std::u16string>{u"17", u"170", u"_170_1"}));
  EXPECT_EQ(qor::ambrel::ReadForecastChunks(forecasts, 17).size(), 3000u);
  RegCloseKey(forecasts);
}

TEST(ForecastValueNames, WhichRequestAValueBelongsTo) {
  struct Case {
    const char16_t* name;
    bool belongs;
    UINT32 id;
  };
  // As the cases show, an optional leading underscore is followed by decimal digits that give the
  // id, and anything after them is ignored. Without a digit in that place, the name belongs to no
  // request.
  const Case cases[] = {{u"17", true, 17},   {u"_17_1", true, 17}, {u"_17", true, 17},  {u"_17_x", true, 17},
                        {u"170", true, 170}, {u"0", true, 0},      {u"x17", false, 0}, {u"", false, 0},
                        {u"__17", false, 0}, {u"_", false, 0}};
  for (const Case& c : cases) {
    // Starting from 12345 means that the case "0" checks that an id of 0 was actually written.
    UINT32 id = 12345;
    // The names are plain ASCII, so copying each char16_t into a char gives readable output when a
    // case fails.
    EXPECT_EQ(qor::ambrel::RequestIdOfValueName(c.name, &id), c.belongs) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    if (c.belongs) {
      EXPECT_EQ(id, c.id) << "name";
    }
  }
  EXPECT_EQ(qor::ambrel::ForecastValueName(17, 0), u"17");
  // Chunk 0 is named by the bare id, and each later chunk by "_id_index".
  EXPECT_EQ(qor::ambrel::ForecastValueName(17, 2), u"_17_2");
}

TEST_F(WeatherStoreTest, AForecastThatDoesNotLoadIsDroppedAndItsValuesStay) {
  const UINT32 a = store_.RegisterClient(u"A", u"");
  const UINT32 r = store_.AddRequest(a, Request(1, u"x"));
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 3, {{10, 5}, {11, 6}}).get());
  auto bytes = *KeyView(u"Forecasts").Binary(u"1");
  // With three bytes cut from the end, the forecast no longer loads; Load drops it and leaves the
  // value in place.
  bytes.resize(bytes.size() - 3);  // cut inside the last item
  qor::test::PutBinary(u"Forecasts", u"1", bytes);
  // A chunk 1 of request 5 with no "5" value. It yields no forecast for 5.
  qor::test::PutBinary(u"Forecasts", u"_5_1", {1, 2, 3});  // a later chunk without its first

  CWeatherStore restarted;
  restarted.Load();
  EXPECT_EQ(restarted.GetForecast(r), nullptr);
  EXPECT_EQ(restarted.GetForecast(5), nullptr);
  EXPECT_EQ(KeyView(u"Forecasts").Binary(u"1"), bytes) << "left as it was";
}

TEST_F(WeatherStoreTest, SaveForecastWritesTheStoredForm) {
  const UINT32 a = store_.RegisterClient(u"A", u"");
  const UINT32 r = store_.AddRequest(a, Request(1, u"x"));
  CByteStorage none;
  // False while no forecast is stored, and again below for a null output.
  EXPECT_FALSE(store_.SaveForecast(r, &none));
  store_.StoreFetched(Forecast(static_cast<INT32>(r), 3, {{10, 5}}).get());
  CByteStorage saved;
  ASSERT_TRUE(store_.SaveForecast(r, &saved));
  // A small forecast fits into one value, "1", and SaveForecast gives exactly those bytes.
  EXPECT_EQ(qor::test::BytesOf(saved), *KeyView(u"Forecasts").Binary(u"1"));
  EXPECT_FALSE(store_.SaveForecast(r, nullptr));
}

TEST_F(WeatherStoreTest, RemoveAllRequestsTakesTheWholeGroupsPairs) {
  const UINT32 a = store_.RegisterClient(u"A", u"g");
  const UINT32 b = store_.RegisterClient(u"B", u"g");
  const UINT32 c = store_.RegisterClient(u"C", u"");
  const UINT32 r1 = store_.AddRequest(a, Request(1, u"1"));
  const UINT32 r2 = store_.AddRequest(c, Request(1, u"2"));
  store_.AddRequest(c, Request(1, u"1"));
  // B is in A's group, so this removes A's pair of r1 as well. C's own pairs of r1 and r2 keep
  // both requests.
  store_.RemoveAllRequests(b);
  EXPECT_TRUE(ClientRequests(store_, a).empty());
  EXPECT_EQ(ClientRequests(store_, c), (Ids{r1, r2}));
  Ids all;
  store_.GetAllRequests(all);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Ids{r1, r2}));
  // Client 0 holds nothing, so removing its requests changes nothing.
  store_.RemoveAllRequests(0);
  store_.RemoveAllRequests(c);
  store_.GetAllRequests(all);
  EXPECT_TRUE(all.empty());
  EXPECT_TRUE(KeyView(u"Requests").Subkeys().empty());
  EXPECT_TRUE(KeyView(u"RequestClients").Subkeys().empty());
}

// GetWeatherStore always gives the same object. On another device it holds nothing and hands out
// ids from 1 again.
TEST_F(WeatherStoreTest, TheProcessStoreStartsEmptyOnAnotherDevice) {
  CWeatherStore& first = GetWeatherStore();
  first.RegisterClient(u"A", u"");
  EXPECT_EQ(GetWeatherStore().FindClient(u"A"), 1u);
  {
    qor::test::TempDevice other;
    EXPECT_EQ(&GetWeatherStore(), &first);
    EXPECT_EQ(GetWeatherStore().FindClient(u"A"), 0u);
    EXPECT_EQ(GetWeatherStore().RegisterClient(u"B", u""), 1u);
  }
}

}  // namespace
