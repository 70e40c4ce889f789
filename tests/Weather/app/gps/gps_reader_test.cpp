// The GPS reader over the driver's settings source: fix when latitude, longitude and altitude
// arrive, no fix told once after 1500 ms without positions, stale data, and subscribers.
#include "gps/gps_reader.h"
#include "gps_settings.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using qor::test::SetGpsSetting;

// Records each callback under one mutex and wakes every waiter, so the test thread can block until
// enough reports have come from the reader. The position and fix counts are kept apart, so a test
// can wait on either.
class RecordingSink : public CGpsAdviseSink {
 public:
  void OnGpsPosition(const GPS_POSITION& position) override {
    std::lock_guard<std::mutex> guard(lock_);
    ++positions_;
    last_ = position;
    changed_.notify_all();
  }
  void OnGpsFix(BYTE fix) override {
    std::lock_guard<std::mutex> guard(lock_);
    fixes_.push_back(fix);
    changed_.notify_all();
  }
  std::vector<BYTE> Fixes() {
    std::lock_guard<std::mutex> guard(lock_);
    return fixes_;
  }
  int Positions() {
    std::lock_guard<std::mutex> guard(lock_);
    return positions_;
  }
  GPS_POSITION Last() {
    std::lock_guard<std::mutex> guard(lock_);
    return last_;
  }
  // This returns false if fewer than `count` fix reports arrive within `ms`, which lets
  // ASSERT_TRUE fail instead of hanging.
  bool WaitFixes(size_t count, int ms) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return fixes_.size() >= count; });
  }
  bool WaitPositions(int count, int ms) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return positions_ >= count; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<BYTE> fixes_;
  int positions_ = 0;
  GPS_POSITION last_{};
};

class GpsReaderTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    SetGpsSetting(u"Gpsd", u"");
    // Four readings a second: well inside the reader's 1500 ms, even on a busy machine.
    SetGpsSetting(u"Interval", 250u);
    SetGpsSetting(u"Latitude", u"48.8566");
    SetGpsSetting(u"Longitude", u"2.3522");
  }
  // The reader is closed before the sink is removed. The sink is a member, so it lives through
  // both calls.
  void TearDown() override {
    gps_.Close();
    gps_.Unadvise(&sink_);
  }
  CGps gps_;
  RecordingSink sink_;
};

TEST_F(GpsReaderTest, FixComesAndGoesOnce) {
  SetGpsSetting(u"Fix", 1u);
  SetGpsSetting(u"Altitude", u"35");
  gps_.Advise(&sink_);
  EXPECT_EQ(sink_.Fixes(), (std::vector<BYTE>{0}));  // told at once
  ASSERT_TRUE(gps_.Open());
  // Opening an already open reader still reports success.
  EXPECT_TRUE(gps_.Open());
  // Up to 4000 ms is allowed for the first reading with latitude, longitude and altitude to turn
  // the fix on.
  ASSERT_TRUE(sink_.WaitFixes(2, 4000));
  EXPECT_EQ(sink_.Fixes(), (std::vector<BYTE>{0, 1}));
  EXPECT_NEAR(sink_.Last().dblLatitude, 48.8566, 1e-9);
  RecordingSink late;
  // A subscriber added later is told only the current fix, 1, and nothing from before.
  gps_.Advise(&late);
  EXPECT_EQ(late.Fixes(), (std::vector<BYTE>{1}));
  gps_.Unadvise(&late);

  SetGpsSetting(u"Fix", 0u);
  // With Fix set to 0 the positions stop, and the fix-off report may take the reader's time-out,
  // hence the longer wait.
  ASSERT_TRUE(sink_.WaitFixes(3, 5000));
  // Later time-outs do not repeat it.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  EXPECT_EQ(sink_.Fixes(), (std::vector<BYTE>{0, 1, 0}));
  gps_.Close();
  EXPECT_FALSE(gps_.IsOpen());
}

TEST_F(GpsReaderTest, PositionsWithoutAltitudeDoNotMakeAFix) {
  SetGpsSetting(u"Fix", 1u);
  gps_.Advise(&sink_);
  ASSERT_TRUE(gps_.Open());
  ASSERT_TRUE(sink_.WaitPositions(2, 5000));
  // Of the three masked bits, only the two in 0x6 are set. The third is missing, so positions are
  // reported but no fix follows.
  EXPECT_EQ(sink_.Last().dwValidFields & 0x86u, 0x6u);
  EXPECT_EQ(sink_.Fixes(), (std::vector<BYTE>{0}));
}

TEST_F(GpsReaderTest, StaleDataLosesTheFix) {
  SetGpsSetting(u"Fix", 1u);
  SetGpsSetting(u"Altitude", u"35");
  gps_.Advise(&sink_);
  ASSERT_TRUE(gps_.Open());
  ASSERT_TRUE(sink_.WaitFixes(2, 4000));
  const int positions = sink_.Positions();
  // Readings are marked 3000 ms old, beyond the reader's 1500 ms, so the fix is lost even though
  // readings still come.
  SetGpsSetting(u"Age", 3000u);
  ASSERT_TRUE(sink_.WaitFixes(3, 4000));
  EXPECT_EQ(sink_.Fixes().back(), 0);
  // Old positions are not handed on.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // One position may still arrive between taking the count and the age setting taking effect.
  EXPECT_LE(sink_.Positions(), positions + 1);
}

}  // namespace
