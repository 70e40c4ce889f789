#include "component/ambrel.h"

#include <win/modules.h>

#include <utility>

CAmbrel::CAmbrel(int loadMode) : m_pServer(nullptr), m_attachment(std::make_shared<CAttachment>()) {
  Load(AMBREL_COMPONENT_NAME, loadMode);
}

CAmbrel::~CAmbrel() {
  // Once ended, a reload announced on the window's thread does nothing, and one waiting there
  // gives up: the window then goes at once.
  UnloadAtEnd();
  m_transport.Stop();
}

HRESULT CAmbrel::OnComponentReady() { return S_OK; }

bool CAmbrel::WaitForAttachment(CAttachment& attachment, std::unique_lock<std::mutex>& lock) {
  attachment.changed.wait(lock, [&attachment] { return !attachment.waiting || attachment.abandoned; });
  return !attachment.abandoned;
}

HRESULT CAmbrel::Reload() {
  {
    const std::shared_ptr<CAttachment> attachment = m_attachment;
    std::unique_lock<std::mutex> lock(attachment->lock);
    if (!WaitForAttachment(*attachment, lock)) return E_ABORT;
    const HRESULT hr = Load(AMBREL_COMPONENT_NAME, COMPONENT_LOAD_BY_NAME);
    if (FAILED(hr)) return hr;
  }
  // A holder made with its library alone starts its transport here, without the lock: the
  // window's thread takes a moment to come up, and nothing else waits for it.
  StartTransport(AMBREL_COMPONENT_NAME);
  return OnComponentReady();
}

HRESULT CAmbrel::Unload() {
  const std::shared_ptr<CAttachment> attachment = m_attachment;
  std::unique_lock<std::mutex> lock(attachment->lock);
  if (WaitForAttachment(*attachment, lock)) ReleaseComponent(lock);
  return S_OK;
}

void CAmbrel::UnloadAtEnd() {
  std::unique_lock<std::mutex> lock(m_attachment->lock);
  if (m_attachment->abandoned) return;
  // Nothing loads, frees or attaches after this; a reload or unload waiting on another thread
  // gives up at once.
  m_attachment->abandoned = true;
  m_attachment->changed.notify_all();
  if (!m_attachment->waiting) {
    ReleaseComponent(lock);
    return;
  }
  // A call waits in the library for the service: the library stays where it is, and so does
  // the server that call holds, for the process's end to take.
  m_hModule = nullptr;
  m_pServer = nullptr;
}

void CAmbrel::ReleaseComponent(std::unique_lock<std::mutex>& lock) {
  // Taken out under the lock, so that no attachment begins on what is being let go; the
  // detach's round trip is made without it.
  IWeatherServer* server = std::exchange(m_pServer, nullptr);
  const BOOL attached = std::exchange(m_attachment->attached, FALSE);
  HMODULE module = std::exchange(m_hModule, nullptr);
  lock.unlock();
  if (server) {
    if (attached) server->Detach();
    server->Release();
  }
  if (module) FreeLibrary(module);
}

IWeatherServer* CAmbrel::ServerLocked() {
  if (!m_pServer) {
    IWeatherServer* server = CreateObjectAs<IWeatherServer>(u"WeatherServer");
    if (server) {
      server->AddRef();
      m_pServer = server;
    }
  }
  return m_pServer;
}

IWeatherServer* CAmbrel::GetWeatherServer() {
  const std::shared_ptr<CAttachment> attachment = m_attachment;
  std::unique_lock<std::mutex> lock(attachment->lock);
  if (!WaitForAttachment(*attachment, lock)) return nullptr;
  return ServerLocked();
}

void CAmbrel::SetAttached(BOOL attached) {
  std::lock_guard<std::mutex> lock(m_attachment->lock);
  m_attachment->attached = attached;
}

BOOL CAmbrel::IsAttached() const {
  std::lock_guard<std::mutex> lock(m_attachment->lock);
  return m_attachment->attached;
}
