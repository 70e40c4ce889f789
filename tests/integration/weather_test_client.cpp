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
//   wait <line>                  wait (60 s at most) until <line> has been written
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

#include <win/device_paths.h>

namespace {

class COutput {
 public:
  // "-" writes to the standard output.
  explicit COutput(const char* path) : m_toConsole(std::string(path) == "-") {
    if (!m_toConsole) m_file.open(path, std::ios::app);
  }
  void Write(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      (m_toConsole ? std::cout : m_file) << line << std::endl;
      m_lines.push_back(line);
    }
    m_changed.notify_all();
  }
  bool WaitFor(const std::string& line) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
      for (const std::string& seen : m_lines)
        if (seen == line) return true;
      return false;
    });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_toConsole;
  std::ofstream m_file;
  std::vector<std::string> m_lines;
};

// Reference counting of a client object that lives as long as the program.
class CClient final : public IWeatherClient {
 public:
  explicit CClient(COutput& out) : m_out(out) {}
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnWeatherData(IWeatherData* data) override {
    m_out.Write("data " + std::to_string(data->GetRequestId()) + " " + std::to_string(data->GetStatus()) + " " +
                std::to_string(data->GetCount()));
    return S_OK;
  }
  HRESULT OnNotice(INT32 notice) override {
    m_out.Write("notice " + std::to_string(notice));
    return S_OK;
  }

 private:
  COutput& m_out;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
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
  CClient client(out);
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
      if (index >= requests.size()) return 2;
      const HRESULT result =
          step == "update" ? server->UpdateRequest(0, requests[index]) : server->RemoveRequest(requests[index]);
      if (FAILED(result)) out.Write("failed " + step);
      if (step == "remove" && SUCCEEDED(result)) out.Write("removed " + std::to_string(requests[index]));
    } else if (step == "update-due") {
      if (FAILED(server->UpdateAll(1))) out.Write("failed update-due");
    } else if (step == "wait" && i + 1 < argc) {
      if (!out.WaitFor(argv[++i])) {
        out.Write("failed wait");
        return 1;
      }
    } else if (step == "stay") {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
      return 2;
    }
  }
  server->Detach();
  server->Release();
  return 0;
}
