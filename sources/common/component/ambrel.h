// The holder of the weather service library ("Ambrel"), loaded by its registry name with the
// transport running. It caches the library's WeatherServer object; when the library announces
// that it is unloading, the client is detached and the library freed, and when it is loaded
// again the holder reloads it and calls OnComponentReady, where the program registers its
// client anew.
#pragma once

#include "component/qor_component.h"
#include "interfaces/IWeatherServer.h"

// The weather component's name: its registry key and its registered message.
#define AMBREL_COMPONENT_NAME u"Ambrel"

class CAmbrel : public CQorComponent {
 public:
  // Loads the component at once (its failure leaves the holder without a library).
  CAmbrel();
  ~CAmbrel() override;

  HRESULT OnLoaded() override { return Reload(); }
  HRESULT OnUnloading() override { return Unload(); }
  // Called after every successful reload; the base does nothing.
  virtual HRESULT OnComponentReady();

  // Load ("Ambrel", 0); a failure is returned, else the result of OnComponentReady.
  HRESULT Reload();
  // Detaches an attached client, lets the server go and frees the library; the transport keeps
  // running, so a later announcement loads the library again.
  HRESULT Unload();

  // The cached WeatherServer, made on first use; the holder keeps the one reference (the caller
  // gets none). Null without the library.
  IWeatherServer* GetWeatherServer();

  // Set by the owner once its client is attached to the server.
  void SetAttached(BOOL attached) { m_bAttached = attached; }
  BOOL IsAttached() const { return m_bAttached; }

 protected:
  IWeatherServer* m_pServer;
  BOOL m_bAttached;
};
