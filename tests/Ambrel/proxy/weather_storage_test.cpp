// The process's table of the latest forecast per request.
#include <gtest/gtest.h>

#include "objects/Exports.h"
#include "temp_device.h"

namespace {

class WeatherStorageTest : public qor::test::DeviceTest {
 protected:
  static IWeatherData* Data(INT32 requestId) {
    IWeatherData* data = CreateWeatherData();
    data->SetRequestId(requestId);
    return data;
  }
  IWeatherStorage* storage_ = CreateWeatherStorage();
};

TEST_F(WeatherStorageTest, KeepsTheLatestObjectOfEachRequestWithItsOwnReference) {
  ASSERT_NE(storage_, nullptr);
  IWeatherData* first = Data(7);
  IWeatherData* second = Data(7);
  second->AddRef();  // the test's own reference, to see the storage's come and go
  EXPECT_EQ(storage_->PutWeatherData(first), S_OK);
  EXPECT_EQ(storage_->PutWeatherData(second), S_OK);
  EXPECT_EQ(storage_->GetWeatherData(7), second);
  EXPECT_EQ(storage_->GetWeatherData(8), nullptr);
  // Putting the stored object again keeps it alive.
  EXPECT_EQ(storage_->PutWeatherData(second), S_OK);
  EXPECT_EQ(storage_->GetWeatherData(7), second);

  EXPECT_EQ(storage_->Clear(), S_OK);
  EXPECT_EQ(storage_->GetWeatherData(7), nullptr);
  EXPECT_EQ(second->Release(), 0u) << "Clear let go of the storage's reference";
}

TEST_F(WeatherStorageTest, NullIsRefused) { EXPECT_EQ(storage_->PutWeatherData(nullptr), E_FAIL); }

}  // namespace
