// The store is reached from the service's command, worker and internal threads at once: clients
// add and drop requests while update results are stored and saved forecasts are sent. Nothing
// may be lost or freed under another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "forecast_helpers.h"
#include "store/WeatherStore.h"
#include "temp_device.h"

namespace {

using qor::test::Date;

class StoreThreadsTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override { qor::test::FreezeDay(2026, 3, 10); }
  CWeatherStore store_;
};

TEST_F(StoreThreadsTest, CommandsUpdatesAndSendsRunTogether) {
  const UINT32 client = store_.RegisterClient(u"Nimbra", u"");
  REQUEST_REC kept;
  kept.sourceId = 1;
  kept.cityCode = u"kept";
  const UINT32 keptId = store_.AddRequest(client, kept);
  constexpr int kRounds = 25;
  std::atomic<bool> failed{false};

  // The command thread: a request comes and goes, over and over.
  std::thread commands([&] {
    REQUEST_REC passing;
    passing.sourceId = 2;
    passing.cityCode = u"passing";
    for (int i = 0; i < kRounds; ++i) {
      const UINT32 id = store_.AddRequest(client, passing);
      if (id == 0) failed = true;
      store_.RemoveRequest(client, id);
    }
  });
  // The worker thread: results for both requests are stored.
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      for (UINT32 id : {keptId, keptId + 1 + static_cast<UINT32>(i)}) {
        auto data = qor::test::NewData();
        data->SetRequestId(static_cast<INT32>(id));
        data->SetStatus(3);
        data->AddItem(qor::test::MakeItem(Date(2026, 3, 10), i % 24, 0, {{2, i, 0}}).get());
        store_.StoreFetched(data.get());
      }
    }
  });
  // The internal thread: stored forecasts are saved for sending.
  std::thread sender([&] {
    for (int i = 0; i < kRounds * 4; ++i) {
      CIdSet ids;
      store_.GetClientRequests(client, ids);
      for (UINT32 id : ids) {
        CByteStorage bytes;
        store_.SaveForecast(id, &bytes);
      }
    }
  });
  commands.join();
  worker.join();
  sender.join();

  EXPECT_FALSE(failed);
  CIdSet ids;
  store_.GetClientRequests(client, ids);
  EXPECT_EQ(ids, CIdSet{keptId}) << "only the kept request is left";
  ASSERT_NE(store_.GetForecast(keptId), nullptr);
  EXPECT_EQ(store_.GetForecast(keptId)->GetCount(), 24) << "every hour stored once";

  CWeatherStore restarted;
  restarted.Load();
  ASSERT_NE(restarted.GetForecast(keptId), nullptr);
  EXPECT_EQ(restarted.GetForecast(keptId)->GetCount(), 24);
}

}  // namespace
