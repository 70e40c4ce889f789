// A 1 MiB download from a local server: libcurl alone, the WinInet calls alone, through the request
// queue in this process, and through the receiver program Pellick.exe by window messages; and the
// receiver's way with no transfer at all. All run against the same server in the same run, so
// their ratios show what each layer adds.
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
// A small answer shows what each way costs apart from moving the bytes.
constexpr size_t kSmallBodySize = 16;

// One device and one server for the whole run.
struct Fixture {
  qor::test::TempDevice device;
  qor::test::TestHttpServer server;
  Fixture() {
    std::filesystem::copy_file(qor::test::BuildOutput("Pellick.exe"), device.Root() / "Windows" / "Pellick.exe");
    for (size_t size : {kBodySize, kSmallBodySize}) {
      std::string body(size, '\0');
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131);
      server.Routes().Get(Path(size), [body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
      });
    }
    server.Start();
  }
  // The answer of `size` bytes.
  static std::string Path(size_t size) { return "/bytes" + std::to_string(size); }
  std::u16string WideUrl(size_t size) { return server.WideUrl(Path(size)); }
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
  const size_t size = static_cast<size_t>(state.range(0));
  std::string url = fixture.server.Url(Fixture::Path(size));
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
    if (total != size) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LibcurlAlone)->Arg(kBodySize)->Arg(kSmallBodySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The platform's WinInet calls alone, read in the queue's 4096-byte pieces on one thread.
void BM_WinInetDirect(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string narrowPath = Fixture::Path(size);
  const std::u16string path(narrowPath.begin(), narrowPath.end());
  for (auto _ : state) {
    HINTERNET session = InternetOpenW(u"Bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnectW(session, u"127.0.0.1", static_cast<INTERNET_PORT>(fixture.server.Port()),
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request = HttpOpenRequestW(connect, u"GET", path.c_str(), u"HTTP/1.0", nullptr, nullptr, 0, 1);
    size_t total = 0;
    if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
      char buffer[4096];
      DWORD got = 0;
      while (InternetReadFile(request, buffer, sizeof(buffer), &got) && got) total += got;
    }
    for (HINTERNET h : {request, connect, session}) InternetCloseHandle(h);
    if (total != size) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WinInetDirect)->Arg(kBodySize)->Arg(kSmallBodySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds up one transfer's chunks on the queue's thread and hands over the total at its end.
class Collector : public IHttpClientCallback {
 public:
  BOOL OnHttpEvent(DWORD result, DWORD, DWORD event, DWORD, DWORD, const void*, DWORD size) override {
    if (event == HTTP_EVENT_CHUNK) total_ += size;
    if (event == HTTP_EVENT_FINISHED) {
      // Once given, the waiting thread may return and end this collector's life: nothing of it
      // is touched after the hand-over.
      const size_t total = total_;
      total_ = 0;
      ended_.Give({result, total});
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
  const size_t size = static_cast<size_t>(state.range(0));
  const std::u16string url = fixture.WideUrl(size);
  for (auto _ : state) {
    GetRequestsQueue()->AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &collector);
    size_t total = 0;
    if (!collector.Wait(&total) || total != size) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_QueueInProcess)->Arg(kBodySize)->Arg(kSmallBodySize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThroughPellick(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  CReceiverClient* client = GetReceiverClient();
  // The receiver is started before timing: the run measures transfers, not a program start.
  client->StartReceiver();
  const size_t size = static_cast<size_t>(state.range(0));
  const std::u16string url = fixture.WideUrl(size);
  for (auto _ : state) {
    CByteStorage answer;
    DWORD status = client->SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer,
                                              60000);
    if (status != 0 || answer.GetSize() != size) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ThroughPellick)->Arg(kBodySize)->Arg(kSmallBodySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the way through the receiver: a request it ends at once (an address it cannot
// read, status 9) goes through every hand-off and message of a download (the caller's send, the
// receiver's listener, window thread and worker, the reply to the caller's listener, window
// thread and waiting caller) with no network and no bytes.
void BM_ThroughPellickNoTransfer(benchmark::State& state) {
  CReceiverClient* client = GetReceiverClient();
  TheFixture();
  client->StartReceiver();
  for (auto _ : state) {
    CByteStorage answer;
    if (client->SendRequestAndWait(u"no address", nullptr, u"GET", nullptr, nullptr, 0, &answer, 60000) != 9)
      state.SkipWithError("the receiver did not refuse the address");
  }
}
BENCHMARK(BM_ThroughPellickNoTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
