// A stand-in for the weather service library, loaded by the program's binding like the real
// one: a WeatherServer that logs every command, attaches only names registered with it (as the
// service does) and hands out request identifiers (or refuses them when told), a source manager
// with the sources a test sets, and a storage that, like the service's, keeps one reference to
// the latest forecast of each request and has no lock.
// Tests steer it through the FakeService_* exports.
#include "com/com_query_interface.h"
#include "interfaces/IWeatherServer.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"
#include "registry/vo_registry.h"

#include <win/cstring.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
int g_refuseFrom = 0;  // the n-th AddRequest (from 1) and later are refused; 0 = never
int g_addRequests = 0;
INT32 g_nextRequest = 100;

// A service that does not answer: while held, an attach waits in the library.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_holdAttach = false;
int g_attachesHeld = 0;  // attaches waiting now

// The log is kept in the device's registry, so it outlives an unload of this library.
#define FAKE_LOG_KEY u"Software\\Qor Tests\\FakeService"

std::string ReadValue(LPCWSTR name) {
  CVORegistry key(HKEY_LOCAL_MACHINE, FAKE_LOG_KEY, TRUE, TRUE);
  const CString text = key.GetString(name, nullptr);
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

void WriteValue(LPCWSTR name, const std::string& value) {
  CVORegistry key(HKEY_LOCAL_MACHINE, FAKE_LOG_KEY, TRUE, TRUE);
  key.SetString(name, CString(value.c_str()));
}

std::string ReadLog() { return ReadValue(u"Log"); }
void WriteLog(const std::string& log) { WriteValue(u"Log", log); }

// The registered client names, each followed by a new line, kept beside the log as the service
// keeps them in the registry.
bool IsRegistered(const std::string& name) {
  return ("\n" + ReadValue(u"Clients")).find("\n" + name + "\n") != std::string::npos;
}
void SetRegistered(const std::string& name, bool registered) {
  std::string clients = ReadValue(u"Clients");
  const size_t at = ("\n" + clients).find("\n" + name + "\n");
  if (at != std::string::npos) clients.erase(at, name.size() + 1);
  if (registered) clients += name + "\n";
  WriteValue(u"Clients", clients);
}

void Log(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_lock);
  WriteLog(ReadLog() + line + "\n");
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

// Objects of this library live as long as it does: counting references is not needed here.
template <class I, const IID& Id>
class CStatic : public CComQueryInterface<I, Id> {
 public:
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

class CFakeSource final : public CStatic<IWeatherSource, IID_IWeatherSource> {
 public:
  CFakeSource(INT32 id, std::u16string name, INT32 codeType, std::u16string file = u"", INT32 kind = 0)
      : id_(id), name_(std::move(name)), codeType_(codeType), file_(std::move(file)), kind_(kind) {}
  INT32 GetId() override { return id_; }
  LPCWSTR GetName() override { return name_.c_str(); }
  LPCWSTR GetFile() override { return file_.c_str(); }
  INT32 GetProviderCaps() override { return 0; }
  LPCWSTR GetProviderDescription() override { return u""; }
  INT32 GetCodeType() override { return kind_; }
  UINT32 GetCodeTypeMask() override { return 1u << codeType_; }
  INT32 GetDefaultCodeType() override { return codeType_; }
  HRESULT SetId(INT32) override { return S_OK; }
  HRESULT SetName(LPCWSTR) override { return S_OK; }
  HRESULT SetFile(LPCWSTR) override { return S_OK; }
  HRESULT SetDefaultCodeType(INT32) override { return S_OK; }
  HRESULT LoadProviderInfo() override { return S_OK; }
  HICON GetIcon(INT32, INT32) override { return nullptr; }

 private:
  INT32 id_;
  std::u16string name_;
  INT32 codeType_;
  std::u16string file_;
  INT32 kind_;  // 0 a provider library, 1 a weather template
};

std::map<INT32, std::unique_ptr<CFakeSource>>& Sources() {
  static std::map<INT32, std::unique_ptr<CFakeSource>> sources;
  return sources;
}

class CFakeManager final : public CStatic<IWeatherSourceManager, IID_IWeatherSourceManager> {
 public:
  INT32 GetCount() override { return static_cast<INT32>(Sources().size()); }
  HRESULT AddSource(IWeatherSource*) override { return E_NOTIMPL; }
  HRESULT DeleteSource(INT32) override { return E_NOTIMPL; }
  HRESULT DeleteSourceById(INT32) override { return E_NOTIMPL; }
  IWeatherSource* GetSource(INT32 index) override {
    for (auto& [id, source] : Sources())
      if (index-- == 0) return source.get();
    return nullptr;
  }
  IWeatherSource* GetSourceById(INT32 id) override {
    auto found = Sources().find(id);
    return found == Sources().end() ? nullptr : found->second.get();
  }
  HRESULT SetDefaultSourceId(INT32) override { return S_OK; }
  INT32 GetDefaultSourceId() override { return 1; }
  IWeatherSource* GetDefaultSource() override { return GetSourceById(1); }
  INT32 FindSource(INT32 id) override {
    INT32 i = 0;
    for (auto& [key, source] : Sources()) {
      if (key == id) return i;
      ++i;
    }
    return -1;
  }
  HRESULT Reload() override { return S_OK; }
  INT32 CheckNewSource(LPCWSTR, LPCWSTR, INT32) override { return 0; }
};

class CFakeServer final : public CStatic<IWeatherServer, IID_IWeatherServer> {
 public:
  HRESULT RegisterClient(LPCWSTR name, LPCWSTR group, INT32* id) override {
    Log("register " + Narrow(name) + " " + Narrow(group));
    SetRegistered(Narrow(name), true);
    if (id) *id = 1;
    return S_OK;
  }
  HRESULT UnregisterClient(LPCWSTR name) override {
    Log("unregister " + Narrow(name));
    SetRegistered(Narrow(name), false);
    return S_OK;
  }
  HRESULT Attach(IWeatherClient* client, LPCWSTR name, INT32* id) override {
    Log("attach " + Narrow(name));
    {
      std::unique_lock<std::mutex> hold(g_holdLock);
      ++g_attachesHeld;
      g_holdChanged.notify_all();
      g_holdChanged.wait(hold, [] { return !g_holdAttach; });
      --g_attachesHeld;
    }
    if (client) client->AddRef();
    if (client_) client_->Release();
    client_ = client;
    const bool known = IsRegistered(Narrow(name));
    if (id) *id = known ? 1 : 0;
    return known ? S_OK : E_FAIL;
  }
  HRESULT Detach() override {
    Log("detach");
    if (client_) client_->Release();
    client_ = nullptr;
    return S_OK;
  }
  HRESULT RemoveAllRequests() override { return S_OK; }
  HRESULT AddDefaultSourceRequest(UINT32, INT32*) override { return E_NOTIMPL; }
  HRESULT AddRequest(INT32 source, LPCWSTR code, INT32* requestId) override {
    int n;
    {
      std::lock_guard<std::mutex> guard(g_lock);
      n = ++g_addRequests;
    }
    Log("add " + std::to_string(source) + " " + Narrow(code));
    if (g_refuseFrom && n >= g_refuseFrom) {
      if (requestId) *requestId = 0;
      return E_FAIL;
    }
    if (requestId) *requestId = g_nextRequest++;
    return S_OK;
  }
  HRESULT RemoveRequest(INT32 requestId) override {
    Log("remove " + std::to_string(requestId));
    return S_OK;
  }
  HRESULT UpdateRequest(INT32 dueOnly, INT32 requestId) override {
    Log("update " + std::to_string(dueOnly) + " " + std::to_string(requestId));
    return S_OK;
  }
  HRESULT UpdateAll(INT32 dueOnly) override {
    Log("update-all " + std::to_string(dueOnly));
    return S_OK;
  }
  HRESULT ShowOptions(INT32) override { return S_OK; }
  INT32 IsSourceInUse(INT32) override { return 0; }

 private:
  IWeatherClient* client_ = nullptr;
};

class CFakeStorage final : public CStatic<IWeatherStorage, IID_IWeatherStorage> {
 public:
  HRESULT PutWeatherData(IWeatherData* data) override {
    if (!data) return E_FAIL;
    data->AddRef();
    IWeatherData*& slot = m_data[data->GetRequestId()];
    if (slot) slot->Release();
    slot = data;
    return S_OK;
  }
  IWeatherData* GetWeatherData(INT32 requestId) override {
    const auto found = m_data.find(requestId);
    return found == m_data.end() ? nullptr : found->second;
  }
  HRESULT Clear() override {
    for (auto& [id, data] : m_data) data->Release();
    m_data.clear();
    return S_OK;
  }

 private:
  std::map<INT32, IWeatherData*> m_data;
};

CFakeServer g_server;
CFakeManager g_manager;
CFakeStorage g_storage;

}  // namespace

FAKE_EXPORT IWeatherServer* CreateWeatherServer() { return &g_server; }
FAKE_EXPORT IWeatherSourceManager* CreateWeatherSourceManager() { return &g_manager; }
FAKE_EXPORT IWeatherStorage* CreateWeatherStorage() { return &g_storage; }

FAKE_EXPORT void FakeService_Reset() {
  {
    std::lock_guard<std::mutex> hold(g_holdLock);
    g_holdAttach = false;
    g_holdChanged.notify_all();
  }
  std::lock_guard<std::mutex> guard(g_lock);
  WriteLog("");
  g_refuseFrom = 0;
  g_addRequests = 0;
  g_nextRequest = 100;
  Sources().clear();
  g_storage.Clear();
}

FAKE_EXPORT void FakeService_AddSource(INT32 id, LPCWSTR name, INT32 codeType) {
  Sources()[id] = std::make_unique<CFakeSource>(id, name, codeType);
}
FAKE_EXPORT void FakeService_AddSourceFile(INT32 id, LPCWSTR name, INT32 kind, LPCWSTR file) {
  Sources()[id] = std::make_unique<CFakeSource>(id, name, 0, file, kind);
}
FAKE_EXPORT void FakeService_RefuseFrom(int n) { g_refuseFrom = n; }

// While held, every attach waits until the hold is let go.
FAKE_EXPORT void FakeService_HoldAttach(int hold) {
  std::lock_guard<std::mutex> guard(g_holdLock);
  g_holdAttach = hold != 0;
  g_holdChanged.notify_all();
}
// Returns once an attach waits on the hold.
FAKE_EXPORT void FakeService_WaitForHeldAttach() {
  std::unique_lock<std::mutex> hold(g_holdLock);
  g_holdChanged.wait(hold, [] { return g_attachesHeld > 0; });
}
