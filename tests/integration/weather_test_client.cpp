// A client program of the weather service, as the main program or the Today item is: it loads
// the service library from the device, talks to the service through its WeatherServer proxy and
// writes what it is told to <output file>, one line each, flushed at once:
//   "attached <client id>", "request <id>", "notice N", "data <request id> <status> <items>",
//   "removed <id>", "failed <step>".
// Steps run in order:
//   add-source <name> <file>     add a source to the device's list ("source <id>")
//   attach                       register and attach as <name>
//   add <source id> <city code>  add a request ("-" for the source added last)
//   update <n>                   a forced update of the n-th added request (0 based)
//   update-due                   an update of everything due
//   remove <n>                   remove the n-th added request
//   wait <seconds>               wait for the end of the run asked by the last update or
//                                update-due: the "notice 1" of a run that brought data of an
//                                asked request. Fails with "failed wait: the service is gone"
//                                when the service ends and "failed wait: no notice within N s"
//                                when the time runs out
//   sources                      list the device's sources: "source <id> <name> <file>"
//   requests                     list the stored requests: "request <id> source <id> city <code>"
//   forecasts                    list the stored forecast values: "forecast <value name> <bytes>"
//   stay                         keep running until killed
//
//   weather_test_client <name> <output file, or - for the standard output> <steps...>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/ambrel_exports.h"
#include "interfaces/IWeatherClient.h"
#include "interfaces/IWeatherServer.h"
#include "interfaces/IWeatherSourceManager.h"
#include "registry_view.h"

#include <win/device_paths.h>

namespace {

class COutput {
 public:
  // "-" writes to the standard output.
  explicit COutput(const char* path) : m_toConsole(std::string(path) == "-") {
    if (!m_toConsole) m_file.open(path, std::ios::app);
  }
  void Write(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    (m_toConsole ? std::cout : m_file) << line << std::endl;
  }

 private:
  std::mutex m_lock;
  bool m_toConsole;
  std::ofstream m_file;
};

// Follows the service's notices for the run this client asked for. Notices go to every attached
// client and name no request, so a run is known as this client's by the data it brings between
// its "notice 0" and "notice 1": the service sends each fetched request's data to the clients
// holding it before it closes the run. A run already under way when the request was asked, seen
// only by its "notice 1", counts for nothing.
class CRunWatch {
 public:
  // Asks anew: `request` 0 stands for every request of this client (update-due).
  void Ask(INT32 request) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_asked = request;
    m_asking = true;
    m_runOpen = m_runBroughtAsked = m_ended = false;
  }
  void OnNotice(INT32 notice) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_asking) return;
      if (notice == 0) {
        m_runOpen = true;
        m_runBroughtAsked = false;
      } else if (notice == 1) {
        m_ended = m_ended || (m_runOpen && m_runBroughtAsked);
        m_runOpen = false;
      }
    }
    m_changed.notify_all();
  }
  void OnData(INT32 request) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_asking && m_runOpen && (m_asked == 0 || request == m_asked)) m_runBroughtAsked = true;
  }
  bool Asked() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_asking;
  }
  // True once the asked run has ended; false when `limit` passes or `gone` says so (asked every
  // quarter second, without the lock: the notices must not wait for it).
  template <class Gone>
  bool WaitForEnd(std::chrono::seconds limit, Gone gone) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_ended) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      m_changed.wait_for(lock, std::chrono::milliseconds(250));
      if (m_ended) break;
      lock.unlock();
      const bool isGone = gone();
      lock.lock();
      if (isGone && !m_ended) return false;
    }
    m_asking = false;
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  INT32 m_asked = 0;
  bool m_asking = false;
  bool m_runOpen = false;
  bool m_runBroughtAsked = false;
  bool m_ended = false;
};

// Reference counting of a client object that lives as long as the program.
class CClient final : public IWeatherClient {
 public:
  CClient(COutput& out, CRunWatch& run) : m_out(out), m_run(run) {}
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnWeatherData(IWeatherData* data) override {
    m_out.Write("data " + std::to_string(data->GetRequestId()) + " " + std::to_string(data->GetStatus()) + " " +
                std::to_string(data->GetCount()));
    m_run.OnData(data->GetRequestId());
    return S_OK;
  }
  HRESULT OnNotice(INT32 notice) override {
    m_out.Write("notice " + std::to_string(notice));
    m_run.OnNotice(notice);
    return S_OK;
  }

 private:
  COutput& m_out;
  CRunWatch& m_run;
};

constexpr LPCWSTR kServiceWindowClass = u"QORSHAREDWEATHERSERVICE{7F2F1147-BBC9-41f7-AEE5-35A18097FCAB}";

int Usage() {
  std::fprintf(stderr,
               "usage: weather_test_client <name> <output file, or -> <steps...>\n"
               "steps: add-source <name> <file> | attach | add <source id or -> <city code> | update <n> |\n"
               "       update-due | remove <n> | wait <seconds> | sources | requests | forecasts | stay |\n"
               "       options <page>\n");
  return 2;
}

std::string Utf8(const std::u16string& text) { return qor::device::ToUtf8(text); }

// The value names of a key of the component's, with the sizes of their data.
std::vector<std::pair<std::u16string, DWORD>> ValuesOf(const std::u16string& under) {
  std::vector<std::pair<std::u16string, DWORD>> found;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, qor::test::Path(under).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return found;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = 256, size = 0;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) break;
    found.emplace_back(std::u16string(name, length), size);
  }
  RegCloseKey(key);
  return found;
}

// Whether every step is known and has its arguments, so that a mistyped command line is told
// before anything is done.
bool StepsAreWellFormed(int argc, char** argv) {
  const std::vector<std::pair<std::string, int>> known = {
      {"add-source", 2}, {"attach", 0}, {"add", 2}, {"update", 1}, {"update-due", 0}, {"remove", 1},
      {"wait", 1},       {"sources", 0}, {"requests", 0}, {"forecasts", 0}, {"stay", 0},   {"options", 1}};
  for (int i = 3; i < argc; ++i) {
    int arguments = -1;
    for (const auto& [name, count] : known)
      if (argv[i] == name) arguments = count;
    if (arguments < 0 || i + arguments >= argc) {
      std::fprintf(stderr, "weather_test_client: unknown or incomplete step \"%s\"\n", argv[i]);
      return false;
    }
    i += arguments;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !StepsAreWellFormed(argc, argv)) return Usage();
  COutput out(argv[2]);
  HMODULE library = LoadLibraryW(u"\\Windows\\Ambrel.dll");
  if (library == nullptr) {
    out.Write("failed load");
    return 1;
  }
  auto create = reinterpret_cast<IWeatherServer* (*)()>(GetProcAddressW(library, u"CreateWeatherServer"));
  IWeatherServer* server = create ? create() : nullptr;
  if (server == nullptr) {
    out.Write("failed create");
    return 1;
  }
  server->AddRef();
  CRunWatch run;
  CClient client(out, run);
  bool attached = false;
  const std::u16string name = qor::device::FromUtf8(argv[1]);
  std::vector<INT32> requests;
  INT32 lastSource = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "add-source" && i + 2 < argc) {
      auto sources = reinterpret_cast<IWeatherSourceManager* (*)()>(
          GetProcAddressW(library, u"CreateWeatherSourceManager"));
      auto make = reinterpret_cast<IWeatherSource* (*)()>(GetProcAddressW(library, u"CreateWeatherSource"));
      IWeatherSource* source = make ? make() : nullptr;
      const std::u16string sourceName = qor::device::FromUtf8(argv[++i]);
      const std::u16string file = qor::device::FromUtf8(argv[++i]);
      if (source == nullptr || sources == nullptr || sources() == nullptr) {
        out.Write("failed add-source");
        return 1;
      }
      source->AddRef();
      source->SetName(sourceName.c_str());
      source->SetFile(file.c_str());
      const bool added = SUCCEEDED(sources()->AddSource(source));
      lastSource = source->GetId();
      source->Release();
      if (!added) {
        out.Write("failed add-source");
        return 1;
      }
      out.Write("source " + std::to_string(lastSource));
    } else if (step == "attach") {
      INT32 id = 0;
      if (FAILED(server->RegisterClient(name.c_str(), nullptr, &id)) ||
          FAILED(server->Attach(&client, name.c_str(), &id))) {
        out.Write("failed attach");
        return 1;
      }
      attached = true;
      out.Write("attached " + std::to_string(id));
    } else if (step == "add" && i + 2 < argc) {
      const std::string sourceText = argv[++i];
      const INT32 source = sourceText == "-" ? lastSource : std::atoi(sourceText.c_str());
      const std::u16string city = qor::device::FromUtf8(argv[++i]);
      INT32 id = 0;
      if (FAILED(server->AddRequest(source, city.c_str(), &id))) {
        out.Write("failed add");
        return 1;
      }
      requests.push_back(id);
      out.Write("request " + std::to_string(id));
    } else if ((step == "update" || step == "remove") && i + 1 < argc) {
      const size_t index = static_cast<size_t>(std::atoi(argv[++i]));
      if (index >= requests.size()) {
        std::fprintf(stderr, "weather_test_client: %s %zu: only %zu request(s) added\n", step.c_str(), index,
                     requests.size());
        return 2;
      }
      if (step == "update") run.Ask(requests[index]);
      const HRESULT result =
          step == "update" ? server->UpdateRequest(0, requests[index]) : server->RemoveRequest(requests[index]);
      if (FAILED(result)) out.Write("failed " + step);
      if (step == "remove" && SUCCEEDED(result)) out.Write("removed " + std::to_string(requests[index]));
    } else if (step == "update-due") {
      run.Ask(0);
      if (FAILED(server->UpdateAll(1))) out.Write("failed update-due");
    } else if (step == "wait" && i + 1 < argc) {
      const int seconds = std::atoi(argv[++i]);
      if (!attached || !run.Asked() || seconds <= 0) {
        std::fprintf(stderr, "weather_test_client: wait %s: %s\n", argv[i],
                     seconds <= 0 ? "the time limit is a number of seconds"
                                  : "only an attached client that asked for an update hears its run end");
        return 2;
      }
      bool serviceGone = false;
      if (!run.WaitForEnd(std::chrono::seconds(seconds),
                          [&] { return serviceGone = FindWindowW(kServiceWindowClass, nullptr) == nullptr; })) {
        out.Write(serviceGone ? "failed wait: the service is gone"
                              : "failed wait: no notice within " + std::to_string(seconds) + " s");
        return 1;
      }
    } else if (step == "sources") {
      for (const std::u16string& id : qor::test::KeyView(u"Sources").Subkeys()) {
        const qor::test::KeyView source(u"Sources\\" + id);
        out.Write("source " + Utf8(id) + " " + Utf8(source.String(u"Name").value_or(u"")) + " " +
                  Utf8(source.String(u"File").value_or(u"")));
      }
    } else if (step == "requests") {
      for (const std::u16string& id : qor::test::KeyView(u"Requests").Subkeys()) {
        const qor::test::KeyView request(u"Requests\\" + id);
        out.Write("request " + Utf8(id) + " source " + std::to_string(request.Dword(u"source").value_or(0)) +
                  " city " + Utf8(request.String(u"code").value_or(u"")));
      }
    } else if (step == "forecasts") {
      for (const auto& [name, size] : ValuesOf(u"Forecasts"))
        out.Write("forecast " + Utf8(name) + " " + std::to_string(size));
    } else if (step == "options" && i + 1 < argc) {
      // The service starts its options program on the page asked for.
      out.Write(SUCCEEDED(server->ShowOptions(std::atoi(argv[++i]))) ? "options shown" : "failed options");
    } else if (step == "stay") {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
      std::fprintf(stderr, "weather_test_client: unknown or incomplete step \"%s\"\n", step.c_str());
      return Usage();
    }
  }
  server->Detach();
  server->Release();
  return 0;
}
