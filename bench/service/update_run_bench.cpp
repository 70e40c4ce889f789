// One update run of 100 requests for 100 cities, each fetched through a weather template and
// the receiver program from a local HTTP server, stored and (with no client attached) not sent.
// The process plays the service; its peak resident memory is reported beside the wall time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <win/device_paths.h>
#include <win/window.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/WeatherDownloader.h"
#include "objects/Exports.h"
#include "receiver/receiver_names.h"
#include "store/WeatherStore.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "test_paths.h"

#include <signal.h>

namespace {

// Number of requests registered below and the value reported in the "requests" counter.
constexpr int kCities = 100;

// Everything before the timed loop is setup on a temporary device, and everything after it is
// reporting and teardown, so only the update runs themselves are timed.
void UpdateRunOfHundredCities(benchmark::State& state) {
  qor::test::TempDevice device;
  std::filesystem::create_directories(device.Root() / "Windows");
  std::filesystem::copy_file(qor::test::BuildOutput("Pellick.exe"), device.Root() / "Windows/Pellick.exe");

  qor::test::TestHttpServer server;
  // Every fetch gets a five-row table whose rows echo the city parameter and carry hi=20 up to
  // hi=24; for city=City7 the first row holds "City7" and "hi=20".
  server.Routes().Get("/forecast", [](const httplib::Request& request, httplib::Response& response) {
    std::string page = "<html><body><table>";
    for (int day = 0; day < 5; ++day)
      page += "<tr><td>" + request.get_param_value("city") + "</td><td>hi=" + std::to_string(20 + day) + "</td></tr>";
    response.set_content(page + "</table></body></html>", "text/html");
  });
  // Without the server, every fetch would fail, so the benchmark is skipped with an error instead
  // of timing failing runs.
  if (!server.Start()) {
    state.SkipWithError("no local server");
    return;
  }
  // Written to the device root as the file the source below names as \city.tpl; the script jumps
  // to the first "hi=" and keeps the text up to the next "<", so every city stores "20" as its
  // tmprHi.
  std::ofstream(device.Root() / "city.tpl")
      << "main {\n  string tmprHi;\n  open_url(\"" << server.Url("/forecast?city=") << "\" + CityCode, \"GET\");\n"
      << "  skip_to_text(\"hi=\", false); begin_var; skip_to_chars(\"<\"); tmprHi = end_var;\n  add_day\n}\n";

  IWeatherSource* source = CreateWeatherSource();
  source->AddRef();
  source->SetName(u"City page");
  source->SetFile(u"\\city.tpl");
  CreateWeatherSourceManager()->AddSource(source);
  // The id is read while this benchmark still holds its reference, and each request below points
  // at it.
  const UINT32 sourceId = static_cast<UINT32>(source->GetId());
  source->Release();

  CWeatherStore& store = GetWeatherStore();
  const UINT32 client = store.RegisterClient(u"bench", u"");
  // Codes City0 to City99, converted from UTF-8 to the device's wide strings.
  for (int city = 0; city < kCities; ++city)
    store.AddRequest(client, REQUEST_REC{sourceId, CString(qor::device::FromUtf8("City" + std::to_string(city)).c_str())});

  for (auto _ : state) GetWeatherDownloader().Run(true, false);

  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB; the peak covers setup as
  // well as the runs.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["requests"] = kCities;
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (HWND receiver = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(receiver, &pid);
    // A pid of 0 is skipped because kill with pid 0 would signal the whole process group.
    if (pid != 0) kill(static_cast<pid_t>(pid), SIGKILL);
  }
}

}  // namespace

// Three runs at wall time, since the fetches wait on the server rather than burn this thread's
// CPU.
BENCHMARK(UpdateRunOfHundredCities)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
