// The GPS driver: its position record, argument checks, positions from the device settings
// (fix, no fix, stale) and from a GPS daemon fed a recorded NMEA track.
#include "gps_settings.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/gpsapi.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

using qor::test::SetGpsSetting;

class GpsApiTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    SetGpsSetting(u"Gpsd", u"");  // no daemon, whatever runs on this machine
    SetGpsSetting(u"Interval", 250u);
    position_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    state_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    if (device_handle_) GPSCloseDevice(device_handle_);
    CloseHandle(position_);
    CloseHandle(state_);
  }
  void Open() {
    device_handle_ = GPSOpenDevice(position_, state_, nullptr, 0);
    ASSERT_NE(device_handle_, nullptr);
  }
  DWORD Read(GPS_POSITION& out, DWORD age = 2000) {
    out = GPS_POSITION{};
    out.dwVersion = GPS_VERSION_1;
    out.dwSize = sizeof(out);
    return GPSGetPosition(device_handle_, &out, age, 0);
  }

  // Position events until one whose reading satisfies the check (readings already under way
  // when a setting changed still show the old one).
  template <class Check>
  bool WaitForReading(Check check) {
    return qor::test::WaitUntil([&] { return WaitForSingleObject(position_, 1000) == WAIT_OBJECT_0 && check(); },
                                std::chrono::seconds(20), std::chrono::milliseconds(0));
  }

  HANDLE position_ = nullptr, state_ = nullptr, device_handle_ = nullptr;
};

TEST_F(GpsApiTest, PositionRecordAndArguments) {
  EXPECT_EQ(sizeof(GPS_POSITION), 344u);
  EXPECT_EQ(offsetof(GPS_POSITION, dwValidFields), 8u);
  EXPECT_EQ(offsetof(GPS_POSITION, stUTCTime), 16u);
  EXPECT_EQ(offsetof(GPS_POSITION, dblLatitude), 32u);
  EXPECT_EQ(offsetof(GPS_POSITION, dblLongitude), 40u);
  EXPECT_EQ(offsetof(GPS_POSITION, flAltitudeWRTEllipsoid), 68u);
  EXPECT_EQ(offsetof(GPS_POSITION, dwSatelliteCount), 96u);
  EXPECT_EQ(offsetof(GPS_POSITION, rgdwSatellitesInViewSignalToNoiseRatio), 296u);
  EXPECT_EQ(GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_ALTITUDE_WRT_ELLIPSOID, 0x86);
  EXPECT_EQ(GPSOpenDevice(position_, state_, u"GPD0:", 0), nullptr);
  EXPECT_EQ(GPSOpenDevice(position_, state_, nullptr, 1), nullptr);
  Open();
  GPS_POSITION position{};
  EXPECT_EQ(Read(position), static_cast<DWORD>(ERROR_NO_DATA));
  position.dwVersion = 2;
  EXPECT_EQ(GPSGetPosition(device_handle_, &position, 2000, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  position.dwVersion = 1;
  position.dwSize = 343;
  EXPECT_EQ(GPSGetPosition(device_handle_, &position, 2000, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GPSGetPosition(device_handle_, nullptr, 2000, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GPSGetPosition(nullptr, &position, 2000, 0), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GPSCloseDevice(device_handle_), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GPSCloseDevice(device_handle_), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  device_handle_ = nullptr;
}

TEST_F(GpsApiTest, PositionsFromTheDeviceSettings) {
  SetGpsSetting(u"Fix", 1u);
  SetGpsSetting(u"Latitude", u"-33.8688");
  SetGpsSetting(u"Longitude", u"151.2093");
  Open();
  ASSERT_EQ(WaitForSingleObject(position_, 3000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(state_, 0), WAIT_OBJECT_0);  // no fix -> fix, told first
  GPS_POSITION position;
  ASSERT_EQ(Read(position), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(position.dwValidFields & 0x86u, 0x6u);
  EXPECT_DOUBLE_EQ(position.dblLatitude, -33.8688);
  EXPECT_DOUBLE_EQ(position.dblLongitude, 151.2093);
  EXPECT_NE(position.stUTCTime.wYear, 0);

  SetGpsSetting(u"Altitude", u"58");
  ASSERT_TRUE(WaitForReading([&] { return Read(position) == ERROR_SUCCESS && (position.dwValidFields & 0x86u) == 0x86u; }));
  EXPECT_FLOAT_EQ(position.flAltitudeWRTEllipsoid, 58);

  // A receiver that repeats an old position: the events go on, the data is too old.
  SetGpsSetting(u"Age", 5000u);
  ASSERT_TRUE(WaitForReading([&] { return Read(position) == ERROR_NO_DATA; }));
  EXPECT_EQ(Read(position, 10000), static_cast<DWORD>(ERROR_SUCCESS));

  // The fix is lost: the state changes, and no position event follows.
  SetGpsSetting(u"Fix", 0u);
  ASSERT_EQ(WaitForSingleObject(state_, 3000), WAIT_OBJECT_0);
  ResetEvent(position_);
  EXPECT_EQ(WaitForSingleObject(position_, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(state_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(GpsApiTest, BadSettingsGiveNoPosition) {
  SetGpsSetting(u"Fix", 1u);
  SetGpsSetting(u"Latitude", u"91");
  SetGpsSetting(u"Longitude", u"12x");
  Open();
  EXPECT_EQ(WaitForSingleObject(position_, 2500), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(GpsApiTest, PositionsFromAGpsDaemonFedARecordedTrack) {
  if (!qor::test::GpsdFeeder::Available()) GTEST_SKIP() << "gpsd is not installed";
  qor::test::GpsdFeeder gpsd(qor::test::SourceRoot() / "tests/fixtures/gps/berlin-walk.nmea", 250);
  ASSERT_TRUE(gpsd.WaitReady(10000));
  const std::string address = gpsd.Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);  // the settings say nothing: what arrives comes from the daemon
  Open();
  GPS_POSITION position{};
  // A position with its altitude and its time (0x80 | 0x4 | 0x2 | 0x1); until the receiver
  // knows the date a fix may come without a time, which is then not marked valid.
  bool threeD = false;
  for (int i = 0; i < 40 && !threeD; ++i) {
    if (WaitForSingleObject(position_, 1000) != WAIT_OBJECT_0) continue;
    if (Read(position) != ERROR_SUCCESS) continue;
    threeD = (position.dwValidFields & 0x87u) == 0x87u;
    if (!(position.dwValidFields & 0x1u)) {
      EXPECT_EQ(position.stUTCTime.wYear, 0) << "a time not marked valid";
    }
  }
  ASSERT_TRUE(threeD);
  EXPECT_NEAR(position.dblLatitude, 52.52, 0.01);
  EXPECT_NEAR(position.dblLongitude, 13.40, 0.001);
  EXPECT_NEAR(position.flAltitudeWRTEllipsoid, 80.9, 0.5);
  EXPECT_EQ(position.stUTCTime.wYear, 2026);
  EXPECT_EQ(position.stUTCTime.wMonth, 12);
  EXPECT_EQ(position.stUTCTime.wHour, 12);
  EXPECT_EQ(position.stUTCTime.wMinute, 35);
}

// The daemon stopped and started again while the device stays open: the device does not keep the
// dead connection, it finds the daemon again at the same address and hands out its positions.
TEST_F(GpsApiTest, ADaemonStartedAgainIsReadWithoutReopeningTheDevice) {
  auto gpsd = std::make_unique<qor::test::FakeGpsd>();
  ASSERT_TRUE(gpsd->Listening());
  const int port = gpsd->Port();
  const std::string address = gpsd->Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);  // nothing from the settings meanwhile
  using Tpv = qor::test::FakeGpsd;
  gpsd->Send(Tpv::Tpv("52.52", "13.40"));
  Open();
  GPS_POSITION position{};
  ASSERT_TRUE(WaitForReading([&] { return Read(position) == ERROR_SUCCESS && position.dblLatitude == 52.52; }));

  ResetEvent(state_);
  gpsd.reset();  // stopped: its connections close
  EXPECT_EQ(WaitForSingleObject(state_, 20000), WAIT_OBJECT_0) << "the fix was not lost with the daemon";
  gpsd = std::make_unique<qor::test::FakeGpsd>(port);
  ASSERT_TRUE(gpsd->Listening());
  gpsd->Send(Tpv::Tpv("46.52", "6.63"));
  EXPECT_TRUE(WaitForReading([&] { return Read(position) == ERROR_SUCCESS && position.dblLatitude == 46.52; }))
      << "the daemon started again was not found";
  EXPECT_EQ(position.dblLongitude, 6.63);
}

// What the daemon reports is checked as the device settings are: a position off the earth is no
// fix (the fix is lost instead), and an altitude too large for the record is left out.
TEST_F(GpsApiTest, OutOfRangeReadingsFromTheDaemonGiveNoPosition) {
  qor::test::FakeGpsd gpsd;
  ASSERT_TRUE(gpsd.Listening());
  const std::string address = gpsd.Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);
  using Tpv = qor::test::FakeGpsd;
  const std::string good = Tpv::Tpv("52.52", "13.40");
  GPS_POSITION position{};
  auto goodFix = [&] { return Read(position) == ERROR_SUCCESS && position.dblLatitude == 52.52; };
  gpsd.Send(good);
  Open();
  ASSERT_TRUE(WaitForReading(goodFix));

  const std::pair<const char*, const char*> offTheEarth[] = {
      {"1e308", "13.40"}, {"-1e308", "13.40"}, {"90.5", "13.40"}, {"-91", "13.40"}, {"52.52", "180.25"}, {"52.52", "-1e300"}};
  for (const auto& [latitude, longitude] : offTheEarth) {
    SCOPED_TRACE(std::string(latitude) + "," + longitude);
    ResetEvent(state_);  // the fix was had: no change is pending
    gpsd.Send(Tpv::Tpv(latitude, longitude));
    // Until the fix is lost, every position handed out is the last good one.
    bool lost = false;
    const HANDLE events[] = {position_, state_};
    for (int i = 0; i < 40 && !lost; ++i) {
      const DWORD woke = WaitForMultipleObjects(2, events, FALSE, 1000);
      if (woke == WAIT_OBJECT_0 + 1) lost = true;
      if (woke == WAIT_OBJECT_0 && Read(position) == ERROR_SUCCESS) {
        ASSERT_EQ(position.dblLatitude, 52.52);
        ASSERT_EQ(position.dblLongitude, 13.40);
      }
    }
    EXPECT_TRUE(lost);
    gpsd.Send(good);
    ASSERT_TRUE(WaitForReading(goodFix));
  }

  gpsd.Send(Tpv::Tpv("48.1", "11.5", "1e300"));
  ASSERT_TRUE(WaitForReading([&] { return Read(position) == ERROR_SUCCESS && position.dblLatitude == 48.1; }));
  EXPECT_EQ(position.dwValidFields & GPS_VALID_ALTITUDE_WRT_ELLIPSOID, 0u);
  EXPECT_EQ(position.flAltitudeWRTEllipsoid, 0.0f);
}

}  // namespace
