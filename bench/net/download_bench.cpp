// A 1 MiB download from a local server: libcurl alone, the WinInet calls alone, through the request
// queue in this process, and through the receiver program Pellick.exe by window messages. All run
// against the same server in the same run, so their ratios show what each layer adds.
//
// Medians of three repetitions (ms), one run per line, on a shared 8-core virtual machine.
//   quiet (load 0.9-1.2), seven runs after WinInet read in 256 KiB pieces straight into the
//   caller's buffer, the queue closed a transfer's handles after its end and the listener kept
//   the memory of large payloads:
//               libcurl   WinInet   queue   receiver   WinInet/libcurl   receiver/libcurl
//               0.793     0.573     0.958   1.50       0.72              1.89
//               0.849     0.622     0.981   2.15       0.73              2.53
//               0.889     0.608     1.02    2.22       0.68              2.50
//               0.757     0.566     0.992   1.40       0.75              1.85
//               0.716     0.568     0.980   2.30       0.79              3.21
//               1.06      0.749     1.23    1.95       0.71              1.84
//               0.845     0.657     1.13    2.60       0.78              3.08
//   The WinInet calls are below libcurl alone in every run (fewer, larger reads and one copy
//   less). Through the receiver a run is either fast (1.4-1.5, under 2x) or slow (2.0-2.6):
//   in a slow run every step of the path (the server's first byte, the reads, the hand-offs)
//   is slower alike, as if the receiver's threads had landed on busier processors; run alone
//   (--benchmark_filter=Pellick) it takes 1.4-1.6. Traced on a quiet machine, a fast download
//   through the receiver spends about 200 us taking the request to the receiver's worker
//   (three thread hand-offs and a registry read of the phone's state), 450 us until the
//   server's first byte, 330 us reading the answer, 230 us carrying the 1 MiB answer over the
//   socket to the caller's listener and 110 us more to the waiting caller. Passing the answer
//   in a memory file instead would save some 40 us at best on this machine: writing 1 MiB to a
//   kept memory file takes 80 us and reading it 90 us, one after the other, where the socket's
//   two ends copy at once; mapping the file costs far more than reading it here.
//   Where a download through the receiver spends its time is work rather than waiting: the
//   benchmark keeps about 1.07 processors busy through it (the receiver's worker and reader,
//   the caller's listener and window thread, the server), and on a quiet machine one thread
//   wakes another in about 3 us (median; 40 us at the 99th percentile). Per download the answer
//   is copied six times (network to libcurl's buffer, to the reader's block, to the receiver's
//   answer, through the socket between the programs, which copies on both ends, and into the
//   caller's stream) where libcurl alone copies it once; the rest is the kernel's socket work
//   (loopback TCP in and out, closing each connection) and about 19 context switches.
//   before these (quiet, load about 1.5): libcurl 0.71, 0.74, 0.78; WinInet 1.15, 1.05, 0.85;
//   queue 1.47, 1.46, 1.36; through the receiver 2.21, 2.22, 2.02 (2.6-3.1x). Under load
//   (9-10): 1.88 / 1.76 / 2.57 / 3.89 (2.07x) and 1.94 / 2.34 / 2.64 / 4.34 (2.24x): each
//   thread hand-off left on the way costs a scheduler wake-up, 50-100 us each on a loaded
//   machine.
//   earlier (load 3-7), before the queue's reader handed its reads to the requester itself, the
//   sender's socket buffer grew for large messages and the listener stopped clearing its room
//   again on every partial read: 1.74, 1.73, 3.57 and 4.49 (2.6x); before the requester kept the
//   receiver's window and sends stopped reading the target's record first, the receiver took
//   9.44 against libcurl's 2.14 (4.4x).
#include "http/requests_queue.h"
#include "receiver/receiver_client.h"
#include "streams/byte_storage.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "test_paths.h"

#include <win/registry.h>
#include <win/window.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <signal.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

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

class Collector : public IHttpClientCallback {
 public:
  BOOL OnHttpEvent(DWORD result, DWORD, DWORD event, DWORD, DWORD, const void*, DWORD size) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (event == HTTP_EVENT_CHUNK) total_ += size;
    if (event == HTTP_EVENT_FINISHED) {
      status_ = result;
      done_ = true;
      changed_.notify_all();
    }
    return TRUE;
  }
  bool Wait(size_t* total) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return done_; });
    *total = total_;
    bool ok = status_ == 0;
    done_ = false;
    total_ = 0;
    return ok;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  size_t total_ = 0;
  DWORD status_ = 0;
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
