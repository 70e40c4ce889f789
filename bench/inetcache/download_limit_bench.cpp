// A chunked 300 MiB answer (no length announced) fetched into an internet cache from a local
// server: with no size limit, as every answer used to be written whole, and with the weather
// images' 20 MiB limit, where the download stops. Time until the cache announces the end, what
// the server got to send, and how large the download file grew.
#include "inetcache/internet_cache.h"
#include "test_http_server.h"
#include "../support/handover.h"

#include <win/device.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr size_t kAnswerBytes = 300u << 20;

struct Device {
  std::filesystem::path root;
  Device() {
    root = std::filesystem::temp_directory_path() / ("inetcache-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    qor::device::SetRoot(root);
  }
  ~Device() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

class Ended : public IInternetCacheReceiveCallback {
 public:
  void OnFileReceived(DWORD, DWORD, DWORD, DWORD result) override { result_.Give(result); }
  DWORD Wait() { return result_.Take(); }

 private:
  Handover<DWORD> result_;
};

// Arg: the cache's size limit in MiB (0: none).
void BM_ChunkedAnswerIntoTheCache(benchmark::State& state) {
  static Device device;
  std::atomic<size_t> sent{0};
  std::atomic<bool> watching{true};
  std::atomic<uintmax_t> largest{0};
  qor::test::TestHttpServer server;
  server.Routes().Get("/answer", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/zip", [&](size_t offset, httplib::DataSink& sink) {
      static const std::string block(256 * 1024, 'z');
      if (offset >= kAnswerBytes) {
        sink.done();
        return true;
      }
      if (!sink.write(block.data(), block.size())) return false;
      sent += block.size();
      return true;
    });
  });
  if (!server.Start()) {
    state.SkipWithError("no server");
    return;
  }
  // The download file's size, looked at while it is written.
  const std::filesystem::path download = device.root / "Cache" / "00000";
  std::thread watcher([&] {
    while (watching) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(download, error);
      if (!error && size > largest) largest = size;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  Ended ended;
  CInternetCache cache;
  cache.SetFolder(u"\\Cache\\");
  cache.SetLimits(0, static_cast<DWORD>(state.range(0)) << 20);
  cache.AddReceiver(&ended);
  const std::u16string url = server.WideUrl("/answer");
  DWORD result = 0;
  for (auto _ : state) {
    sent = 0;
    if (!cache.RequestFile(0, 1, 0, url.c_str())) state.SkipWithError("not queued");
    result = ended.Wait();
    cache.Clear();
  }
  watching = false;
  watcher.join();
  state.counters["sent_MiB"] = static_cast<double>(sent.load()) / (1 << 20);
  state.counters["file_MiB"] = static_cast<double>(largest.load()) / (1 << 20);
  state.counters["result"] = result;
}
BENCHMARK(BM_ChunkedAnswerIntoTheCache)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
