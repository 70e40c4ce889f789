// A device holding a cities database that the program's database object has open, as the
// program has it while the Add City sheet runs.
#pragma once

#include "citydb/fast_db.h"
#include "small_cities_db.h"
#include "temp_device.h"

#include <win/cstring.h>
#include <win/device_paths.h>

#include <gtest/gtest.h>

#include <string>

namespace qor::test {

inline std::string Utf8(const CString& text) { return qor::device::ToUtf8(static_cast<LPCWSTR>(text)); }

class OpenCitiesDbTest : public DeviceTest {
 protected:
  void OpenDatabase(const CityDbContents& contents) {
    database_.Close();
    WriteProgramCitiesDb(device_.Root(), contents);
    ASSERT_TRUE(database_.OpenFile(u"\\Windows\\data\\Weather.db"));
  }
  void SetUp() override { OpenDatabase(SmallCitiesDb()); }
  void TearDown() override { database_.Close(); }

  CCitiesDB database_;
};

}  // namespace qor::test
