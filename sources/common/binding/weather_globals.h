// The program's one binding to the weather service: the service library held through CAmbrel,
// the program registered and attached as the client "Nimbra", and the service objects made by
// name. Forecasts and notices come back through a CWeatherClient that posts them to the main
// window. When the library announces that it was loaded again, the client is registered anew.
//
// The weather program binds in the background (BeginLoad): its first page is made from the
// forecasts the service stored, so nothing of its start waits for the service's answer, and a
// service that is slow to answer, or never answers, holds up neither the start nor the end.
#pragma once

#include "component/ambrel.h"
#include "component/weather_client.h"
#include "interfaces/IWeatherSource.h"

#include <memory>

class CFavoriteCity;

// The program's client name, and the group it shares with the Today item, whose requests for
// the same favourites serve both.
#define WEATHER_CLIENT_NAME u"Nimbra"
#define WEATHER_CLIENT_GROUP u"QorWeather"
// The name the service gives the US National Weather Service source.
#define NWS_SOURCE_NAME u"US National Weather Service"

class CWeatherGlobals : public CAmbrel {
 public:
  static CWeatherGlobals& Instance();

  // Loads the component "Ambrel" by its registry name, then registers the client.
  virtual HRESULT Load();
  // Load with only the library's loading on the calling thread (the program's first reads need
  // the library's sources): the transport's start and the registration go on on a thread of
  // their own. GetWeatherServer waits for the registration. Started once; on a process that
  // cannot start a thread, the caller runs Load.
  static void BeginLoad();
  // Attaches the program's sink under the client's name; only when the service does not know
  // the name (it answers 0) is the name registered first and the attach asked again. 0 when
  // attached already.
  virtual HRESULT RegisterClient();
  HRESULT OnComponentReady() override { return RegisterClient(); }

  // The program's sink; its main window receives the posted commands.
  CWeatherClient* GetClient();
  void SetMainWindow(HWND window);
  // A program of the suite that binds as a client of its own (the Today item) names itself and
  // the maker of its sink before the process first uses the globals: their construction
  // already registers the client.
  typedef CWeatherClient* (*ClientMaker)(CWeatherGlobals& globals);
  static void SetClientIdentity(LPCWSTR name, ClientMaker maker);

 protected:
  // The library is loaded at once; the transport starts with the first Load.
  CWeatherGlobals() : CAmbrel(COMPONENT_LOAD_NO_TRANSPORT) {}
  // Unloads the component first, waiting for no attachment (UnloadAtEnd).
  ~CWeatherGlobals() override;

 private:
  struct ClientRelease {
    void operator()(CWeatherClient* client) const { client->Release(); }
  };
  // Both under the attachment's lock: the client is made on the thread that registers, the main
  // window set on the program's window thread.
  std::unique_ptr<CWeatherClient, ClientRelease> m_client;
  HWND m_mainWindow = nullptr;
  INT32 m_clientCookie = 0;
};

CWeatherGlobals& GetWeatherGlobals();

// GetTickCount of the last weather data that arrived (0 before any); set again by the host
// window when the options program saved settings.
DWORD GetWeatherDataStamp();
void SetWeatherDataStamp(DWORD stamp);
// The host window's step when the options program (message 0x46A) saved settings: the stamp
// becomes GetTickCount, or the next tick when it holds that already, so what was drawn from the
// old settings (the lock-screen plugin's day table) is always made again.
void NoteSettingsSaved();

// The source whose location type (below 32) or name (ignoring case) matches; walks the source
// identifiers 1, 2, 3, ... counting the sources found. No reference is added.
IWeatherSource* FindSourceByTypeOrName(INT32 locationType, LPCWSTR name);
// Gives the city its default source: the National Weather Service for "US", else source 1,
// with the city code for the source's location type. FALSE when no source can serve the city.
BOOL SetDefaultSource(CFavoriteCity* city);
// Tells the Today item that favourites, their sources or their order changed.
void NotifyToday();
