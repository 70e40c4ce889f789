// libcurl is loaded on the first transfer, not with the program, and a library that is missing
// or not libcurl is refused with a reason rather than half used.
#include "curl_library.h"
#include "loaded_libraries.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool IsLibcurlLoaded() { return qor::test::IsLibraryLoaded("libcurl"); }

// Taken as the program starts, after every library it was linked with is in.
const bool g_libcurlLoadedAtStart = IsLibcurlLoaded();

TEST(CurlLibrary, IsNotLoadedWithTheProgramButOnFirstUse) {
  EXPECT_FALSE(g_libcurlLoadedAtStart);
  std::string error;
  ASSERT_NE(qor::net::LoadedCurl(error), nullptr) << error;
  EXPECT_TRUE(IsLibcurlLoaded());
}

TEST(CurlLibrary, LoadsByTheNameItIsInstalledUnder) {
  EXPECT_STREQ(qor::net::CurlLibraryName(), "libcurl.so.4");
}

TEST(CurlLibrary, RefusesALibraryThatIsMissingOrNotLibcurl) {
  struct Case {
    const char* library;
    bool loads;
    const char* errorNames;
  };
  const Case cases[] = {
      {"libcurl.so.4", true, ""},
      {"libqor-missing-curl.so.4", false, "libqor-missing-curl.so.4"},
      {"libm.so.6", false, "curl_global_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    qor::net::CurlCalls calls;
    std::string error;
    EXPECT_EQ(qor::net::LoadCurlCalls(c.library, calls, error), c.loads);
    EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
    if (c.loads) {
      EXPECT_TRUE(calls.global_init && calls.easy_setopt && calls.multi_poll && calls.slist_free_all);
    }
  }
}

class CurlLibraryBrokenInstall : public qor::test::DeviceTest {};

// The program is started with a library under libcurl's name but without its calls found first.
TEST_F(CurlLibraryBrokenInstall, EachRequestFailsWithAnInternalErrorAndSaysWhatIsMissing) {
  const std::string command =
      std::string("LD_LIBRARY_PATH=") + QOR_FAKE_LIBCURL_FOLDER + " " + QOR_NO_CURL_PROBE + " 2>&1";
  FILE* probe = popen(command.c_str(), "r");
  ASSERT_NE(probe, nullptr);
  std::string output;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, probe)) output.append(buffer, got);
  const int status = pclose(probe);
  EXPECT_EQ(status, 0) << output;
  // 12004: ERROR_INTERNET_INTERNAL_ERROR, for the send and the read of both requests.
  const std::string failed = "sent=0 error=12004 read=0 error=12004\n";
  size_t first = output.find(failed);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_NE(output.find(failed, first + 1), std::string::npos) << output;
  EXPECT_NE(output.find("libcurl has no curl_global_init"), std::string::npos) << output;
}

}  // namespace
