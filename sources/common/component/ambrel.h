// The holder of the weather service library ("Ambrel"), loaded by its registry name with the
// transport running. It caches the library's WeatherServer object; when the library announces
// that it is unloading, the client is detached and the library freed, and when it is loaded
// again the holder reloads it and calls OnComponentReady, where the program registers its
// client anew.
//
// Attaching a client waits for the service's answer, which a stalled service never gives. That
// wait holds no lock: loading, unloading and handing out the server wait for an attachment
// under way instead, and the program's end (UnloadAtEnd) waits for none. What the waiting
// attachment finds when its answer comes is kept apart (CAttachment), so it may outlive the
// holder.
#pragma once

#include "component/qor_component.h"
#include "interfaces/IWeatherServer.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// The weather component's name: its registry key and its registered message.
#define AMBREL_COMPONENT_NAME u"Ambrel"

// The holder's attached state, shared with an attachment that waits for the service.
struct CAttachment {
  std::mutex lock;
  std::condition_variable changed;
  bool waiting = false;    // an attachment waits for the service's answer
  bool abandoned = false;  // the program ends: nothing more is loaded, freed or attached
  BOOL attached = FALSE;
};

class CAmbrel : public CQorComponent {
 public:
  // Loads the component at once (its failure leaves the holder without a library).
  CAmbrel() : CAmbrel(COMPONENT_LOAD_BY_NAME) {}
  ~CAmbrel() override;

  HRESULT OnLoaded() override { return Reload(); }
  HRESULT OnUnloading() override { return Unload(); }
  // Called after every successful reload; the base does nothing.
  virtual HRESULT OnComponentReady();

  // Load ("Ambrel", 0), the transport started when the holder has none yet; a failure is
  // returned, else the result of OnComponentReady.
  HRESULT Reload();
  // Detaches an attached client, lets the server go and frees the library; the transport keeps
  // running, so a later announcement loads the library again.
  HRESULT Unload();
  // The program's end: unloads as Unload does when no attachment waits for the service; while
  // one waits, the library and the server are left as they are for the process's end to take
  // (the waiting call still runs in the library), and nothing waits for the service. Nothing is
  // loaded or attached afterwards.
  void UnloadAtEnd();

  // The cached WeatherServer, made on first use; the holder keeps the one reference (the caller
  // gets none). Null without the library. An attachment under way is waited for: the server's
  // commands need it.
  IWeatherServer* GetWeatherServer();

  // Set by the owner once its client is attached to the server.
  void SetAttached(BOOL attached);
  BOOL IsAttached() const;

 protected:
  // Loads the component at once, by its registry name, in that mode: a holder made with its
  // library alone (COMPONENT_LOAD_NO_TRANSPORT) starts its transport on its first Reload.
  explicit CAmbrel(int loadMode);

  // The server, made when missing; the attachment's lock is held.
  IWeatherServer* ServerLocked();
  // Waits, the attachment's lock held, until no attachment waits for the service; false when
  // the program ends. A waiter holds its own reference to the attachment and touches the holder
  // only when this says the program goes on.
  static bool WaitForAttachment(CAttachment& attachment, std::unique_lock<std::mutex>& lock);
  // Detaches, lets the server go and frees the library; called with the lock held, returns
  // without it.
  void ReleaseComponent(std::unique_lock<std::mutex>& lock);

  IWeatherServer* m_pServer;
  const std::shared_ptr<CAttachment> m_attachment;
};
