// A 1 MiB download from a local server: libcurl alone, the WinInet calls alone, through the request
// queue in this process, and through the receiver program Pellick.exe by window messages. All run
// against the same server in the same run, so their ratios show what each layer adds.
//
// Figures, with what changed between them and where the time goes: FIGURES.md beside this file.
#include "http/requests_queue.h"
#include "receiver/receiver_client.h"
#include "streams/byte_storage.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "test_paths.h"
#include "../support/handover.h"

#include <win/registry.h>
#include <win/window.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <signal.h>

#include <filesystem>
#include <memory>

namespace {

constexpr size_t kBodySize = 1 << 20;

// One device and one server for the whole run.
struct Fixture {
  qor::test::TempDevice device;
  qor::test::TestHttpServer server;
  std::u16string url;
  Fixture() {
    std::filesystem::copy_file(qor::test::BuildOutput("Pellick.exe"), device.Root() / "Windows" / "Pellick.exe");
    std::string body(kBodySize, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131);
    server.Routes().Get("/mib", [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/octet-stream");
    });
    server.Start();
    url = server.WideUrl("/mib");
  }
  ~Fixture() {
    if (HWND receiver = FindWindowW(u"PELLICK{D8ECE8D5-1B99-421c-A4D5-FC2D569A2CE7}", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(receiver, &pid);
      if (pid) kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

size_t Count(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

void BM_LibcurlAlone(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::string url = fixture.server.Url("/mib");
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    size_t total = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Count);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &total);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (total != kBodySize) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_LibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The platform's WinInet calls alone, read in the queue's 4096-byte pieces on one thread.
void BM_WinInetDirect(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  for (auto _ : state) {
    HINTERNET session = InternetOpenW(u"Bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(fixture.server.Port()),
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request = HttpOpenRequestW(connect, u"GET", u"/mib", u"HTTP/1.0", nullptr, nullptr, 0, 1);
    size_t total = 0;
    if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
      char buffer[4096];
      DWORD got = 0;
      while (InternetReadFile(request, buffer, sizeof(buffer), &got) && got) total += got;
    }
    for (HINTERNET h : {request, connect, session}) InternetCloseHandle(h);
    if (total != kBodySize) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_WinInetDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds up one transfer's chunks on the queue's thread and hands over the total at its end.
class Collector : public IHttpClientCallback {
 public:
  BOOL OnHttpEvent(DWORD result, DWORD, DWORD event, DWORD, DWORD, const void*, DWORD size) override {
    if (event == HTTP_EVENT_CHUNK) total_ += size;
    if (event == HTTP_EVENT_FINISHED) {
      ended_.Give({result, total_});
      total_ = 0;
    }
    return TRUE;
  }
  bool Wait(size_t* total) {
    const auto [status, received] = ended_.Take();
    *total = received;
    return status == 0;
  }

 private:
  size_t total_ = 0;
  Handover<std::pair<DWORD, size_t>> ended_;
};

void BM_QueueInProcess(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  Collector collector;
  for (auto _ : state) {
    GetRequestsQueue()->AddRequest(fixture.url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &collector);
    size_t total = 0;
    if (!collector.Wait(&total) || total != kBodySize) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_QueueInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThroughPellick(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  CReceiverClient* client = GetReceiverClient();
  // The receiver is started before timing: the run measures transfers, not a program start.
  client->StartReceiver();
  for (auto _ : state) {
    CByteStorage answer;
    DWORD status = client->SendRequestAndWait(fixture.url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer,
                                              60000);
    if (status != 0 || answer.GetSize() != kBodySize) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_ThroughPellick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
