// The GPS daemon's client library is opened when a device first looks for the daemon, not with
// the program, and a library that is missing or not the client library is refused with a reason:
// the device then reads the settings, as without a daemon.
#include "gps_settings.h"
#include "gpsd_library.h"
#include "loaded_libraries.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool IsLibgpsLoaded() { return qor::test::IsLibraryLoaded("libgps"); }

// Taken as the program starts, after every library it was linked with is in.
const bool g_libgpsLoadedAtStart = IsLibgpsLoaded();

TEST(GpsdLibrary, IsNotLoadedWithTheProgramButOnFirstUse) {
  EXPECT_FALSE(g_libgpsLoadedAtStart);
  std::string error;
  ASSERT_NE(qor::gps::LoadedGpsd(error), nullptr) << error;
  EXPECT_TRUE(IsLibgpsLoaded());
}

TEST(GpsdLibrary, LoadsByTheNameItIsInstalledUnder) {
  EXPECT_STREQ(qor::gps::GpsdLibraryName(), "libgps.so.28");
}

TEST(GpsdLibrary, RefusesALibraryThatIsMissingOrNotTheClientLibrary) {
  struct Case {
    const char* library;
    bool loads;
    const char* errorNames;
  };
  const Case cases[] = {
      {"libgps.so.28", true, ""},
      {"libqor-missing-gps.so.28", false, "libqor-missing-gps.so.28"},
      {"libm.so.6", false, "gps_open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    qor::gps::GpsdCalls calls;
    std::string error;
    EXPECT_EQ(qor::gps::LoadGpsdCalls(c.library, calls, error), c.loads);
    EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
    if (c.loads) {
      EXPECT_TRUE(calls.open && calls.stream && calls.waiting && calls.read && calls.close);
    }
  }
}

class GpsdLibraryBrokenInstall : public qor::test::DeviceTest {};

// The program is started with a library under the client library's name but without its calls
// found first, and a daemon that answers at the address the settings name.
TEST_F(GpsdLibraryBrokenInstall, TheDeviceReadsTheSettingsAndSaysOnceWhatIsMissing) {
  qor::test::FakeGpsd gpsd;
  ASSERT_TRUE(gpsd.Listening());
  gpsd.Send(qor::test::FakeGpsd::Tpv("52.52", "13.40"));
  const std::string address = gpsd.Address();
  qor::test::SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  qor::test::SetGpsSetting(u"Interval", 250u);
  qor::test::SetGpsSetting(u"Fix", 1u);
  qor::test::SetGpsSetting(u"Latitude", u"-33.8688");
  qor::test::SetGpsSetting(u"Longitude", u"151.2093");

  const std::string command =
      std::string("LD_LIBRARY_PATH=") + QOR_FAKE_LIBGPS_FOLDER + " " + QOR_GPSD_LIBRARY_PROBE + " 2>&1";
  FILE* probe = popen(command.c_str(), "r");
  ASSERT_NE(probe, nullptr);
  std::string output;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, probe)) output.append(buffer, got);
  const int status = pclose(probe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("position=0 latitude=-33.8688 longitude=151.2093\n"), std::string::npos) << output;
  const std::string said = "libgps has no gps_open";
  const size_t first = output.find(said);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(said, first + 1), std::string::npos) << "said more than once:\n" << output;
}

}  // namespace
