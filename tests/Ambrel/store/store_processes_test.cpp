// Two processes writing forecasts into the one store at once while the test reads it: every
// forecast read is whole (its values come from one write), and at the end each request holds
// its writer's last version.
#include <gtest/gtest.h>

#include "store/WeatherStore.h"
#include "temp_device.h"
#include "test_paths.h"
#include "versioned_forecast.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

pid_t StartWriter(UINT32 requestId, int versions) {
  std::string program = qor::test::BuildOutput("forecast_writer").string();
  std::string id = std::to_string(requestId), count = std::to_string(versions);
  std::vector<char*> argv{program.data(), id.data(), count.data(), nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

class StoreProcessesTest : public qor::test::DeviceTest {
 protected:
  ~StoreProcessesTest() override {
    for (pid_t pid : writers_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // True while a writer runs; a finished one's exit code goes to `codes`.
  bool Running(std::vector<int>& codes) {
    for (auto it = writers_.begin(); it != writers_.end();) {
      int status = 0;
      if (waitpid(*it, &status, WNOHANG) == *it) {
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
        it = writers_.erase(it);
      } else {
        ++it;
      }
    }
    return !writers_.empty();
  }
  std::vector<pid_t> writers_;
};

TEST_F(StoreProcessesTest, TwoWritersAndAReaderNeverMeetHalfAForecast) {
  UINT32 requests[2] = {0, 0};
  {
    CWeatherStore store;
    store.Load();
    const UINT32 client = store.RegisterClient(u"tester", u"");
    requests[0] = store.AddRequest(client, REQUEST_REC{1, u"Springfield"});
    requests[1] = store.AddRequest(client, REQUEST_REC{1, u"Shelbyville"});
  }
  ASSERT_NE(0u, requests[0]);
  ASSERT_NE(0u, requests[1]);
  // Each write spans several registry values, so a write seen half-done would mix versions.
  ASSERT_GT(qor::test::SavedBytes(qor::test::VersionedForecast(requests[0], 1).get()).size(), 2 * 4096u);

  constexpr int kVersions = 150;
  for (UINT32 request : requests) {
    const pid_t pid = StartWriter(request, kVersions);
    ASSERT_GT(pid, 0);
    writers_.push_back(pid);
  }
  std::vector<int> codes;
  int reads = 0, whole = 0;
  std::vector<std::string> torn;
  std::set<UINT32> seen;
  while (Running(codes)) {
    CWeatherStore reader;
    reader.LoadForecasts();
    ++reads;
    for (UINT32 request : requests) {
      IWeatherData* data = reader.GetForecast(request);
      // Not written yet; once it was, a forecast that can't be read is as bad as a mixed one.
      if (data == nullptr && !seen.count(request)) continue;
      const INT32 version = qor::test::VersionOf(data, request);
      seen.insert(request);
      if (version > 0) ++whole;
      else torn.push_back("request " + std::to_string(request) + " at read " + std::to_string(reads));
    }
  }
  EXPECT_EQ((std::vector<int>{0, 0}), codes);
  EXPECT_TRUE(torn.empty()) << torn.size() << " torn reads, the first: " << torn.front();
  EXPECT_GT(whole, 0) << "the reader saw no forecast while the writers ran";

  // Nothing lost: each request ends with its writer's last version, and nothing else is stored.
  CWeatherStore after;
  after.Load();
  for (UINT32 request : requests) {
    SCOPED_TRACE(request);
    EXPECT_EQ(kVersions, qor::test::VersionOf(after.GetForecast(request), request));
  }
  CIdSet all;
  after.GetAllRequests(all);
  EXPECT_EQ(2u, all.size());
}

}  // namespace
