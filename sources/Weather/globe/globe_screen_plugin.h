// The "Globe" plugin of the layout engine: the turning Earth inside the layout's "GlobeRect",
// which the user drags, spins, zooms and taps, and which tours the listed cities by flying
// from one to the next. Its clock is a 50 ms timer; it pauses while the device is locked, the
// screen is hidden or an options dialog is open.
#pragma once

#include "base_dialog_plugin.h"
#include "globe_cities.h"
#include "globe_scene.h"
#include "globe_trips.h"
#include "globe_view.h"
#include "globe_weather_layers.h"

#include "window/timers_manager.h"

#include <functional>
#include <memory>

namespace qor::globe {

enum GlobeState : int {
  kStateUnpainted = 0,
  kStateIdle = 1,
  kStateLevelling = 2,
  kStateFlying = 3,
  kStateShowingCity = 4,
  kStateDragging = 5,
  kStatePaused = 6,
  kStateSpinning = 7,
};

// Per-tick turn of a released near-equator drag, and how much it slows each tick.
constexpr int32_t kSpinSpeed = 2859;
constexpr int32_t kSpinSlowdown = 19;
constexpr UINT kGlobeTickMs = 50;

class CBaseGlobeScreenPlugin : public XmlLayouts::CBaseDialogPlugin, public ITimerCallback, public IGlobeLayerListener {
 public:
  CBaseGlobeScreenPlugin();
  ~CBaseGlobeScreenPlugin() override;

  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  // Takes the pen's click so that the layout engine follows it with the activation (the tap).
  STDMETHOD(OnClick)(const POINT* point, int flag) override;
  // A tap: 0 when taken, 1 when the point meant nothing to the globe.
  STDMETHOD(OnActivate)(const POINT* point) override;
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) override;
  HRESULT Paint(HDC dc, void* bits, int mode) override;
  HRESULT LoadSkin() override;
  HRESULT ReadAttributes() override;

  // Hooks for screens built on this one.
  virtual int OnGlobeShown(int value) { return value; }
  virtual int OnTripCitySelected(int id) { return id; }

  void OnTimer(UINT id) override;
  void OnLayerImageReady() override;

  // ---- what the screen runs on; tests put their own in place ------------------------------
  void SetClock(std::function<DWORD()> clock) { m_clock = std::move(clock); }
  void SetCities(std::unique_ptr<IGlobeCities> cities) { m_cities = std::move(cities); }
  void SetLayers(IGlobeWeatherLayers* layers);
  // The list read when "Globe Cities Options" is 2 (the process's trip list unless a test's).
  void SetTripList(const CGlobeTripList* trips) { m_trips = trips; }

  // Shows one trip's city alone: the globe flies there, shows its bubble with the country and
  // flag, then pauses and gives back the Night and Sky options and the zoom it had before. A tap
  // ends it at once.
  void EnterTripMode(const GlobeTripEntry& entry);
  bool InTripMode() const { return m_tripMode; }

  // Sends the options dialog's layout name when the user asks for options (the program opens it).
  void SetOptionsOpener(std::function<void(LPCWSTR layout)> opener) { m_openOptions = std::move(opener); }

  int GetState() const { return m_state; }
  int GetCurrentCity() const { return m_currentCity; }
  bool IsTouring() const { return m_touring; }
  bool IsRedrawNeeded() const { return m_redraw; }
  int32_t GetSpinSpeed() const { return m_spinSpeed; }
  int GetRadius() const { return m_view.fullRadius; }
  int GetMinRadius() const { return m_minRadius; }
  int GetMaxRadius() const { return m_maxRadius; }
  bool HasTimer() const { return m_timer != 0; }
  GlobeView& View() { return m_view; }
  CGlobeScene& Scene() { return m_scene; }
  const CBitmapBufferPtr& Frame() const { return m_frame; }
  // The frame drawn again now (as the timer does when a redraw is due).
  void Redraw();
  // Frames drawn since the screen was made.
  size_t FramesDrawn() const { return m_framesDrawn; }

  static CBaseGlobeScreenPlugin* Current();

 protected:
  void SetState(int state);
  bool TourContinues() const;
  bool IsCityHighlighted() const;
  // The "Globe Options" bits.
  static bool SkyOption();
  static bool NightOption();
  static bool AnimationOption();

 private:
  // The listed cities as the scene sees them: none unless the favourites are the city list.
  class CitiesView : public IGlobeCities {
   public:
    explicit CitiesView(const CBaseGlobeScreenPlugin& screen) : m_screen(screen) {}
    int Count() override { return m_screen.CityCount(); }
    bool Get(int index, GlobeCity& city) override { return m_screen.CityAt(index, city); }

   private:
    const CBaseGlobeScreenPlugin& m_screen;
  };

  DWORD Now() const { return m_clock(); }
  int CityCount() const;
  bool CityAt(int index, GlobeCity& city) const;
  bool TripListShown() const;
  void LeaveTripMode();
  int WrapCity(int index) const;
  bool HighResolution() const;
  int ByScreen(int high, int middle, int other) const;
  HRESULT HandlePen(const DIALOG_DRAG& drag);
  HRESULT Tap(POINT point);
  void EndDrag(POINT current);
  void OpenOptions(LPCWSTR layout);
  void SelectWeatherLayer();
  bool UpdateFrameDate();
  // True when the surface was built again.
  bool ComposeSurface();
  HRESULT OnCommand(int command);
  IGlobeWeatherLayers& Layers();
  void FetchFrame(DWORD now);
  void StepLevelling();
  void StepFlight();
  void RepaintScreen();
  void RestartTimer();
  void KillTimer();
  bool DeviceLocked() const;
  POINT ToFrame(POINT window) const;

  GlobeView m_view;
  CGlobeScene m_scene;
  CBitmapBufferPtr m_frame;
  std::function<DWORD()> m_clock;
  std::unique_ptr<IGlobeCities> m_cities;
  IGlobeWeatherLayers* m_layers = nullptr;
  bool m_advised = false;
  std::function<void(LPCWSTR)> m_openOptions;
  UINT m_timer = 0;

  RECT m_site{0, 0, 0, 0};  // the plugin's rectangle; the frame has its size
  int m_state = kStateUnpainted;
  int m_pendingState = -1;
  DWORD m_stateStart = 0;
  DWORD m_dwell = 0;
  bool m_touring = false;
  bool m_levelTilt = false;
  int m_currentCity = 0;
  bool m_selected = true;

  GlobeVector m_path[31];
  int m_steps = 0;
  int m_step = 0;

  int32_t m_spinSpeed = 0;
  bool m_nearEquator = false;

  POINT m_lastPress{-1, -1};
  POINT m_lastPen{0, 0};
  DWORD m_lastPenTick = 0;
  int m_zoomBase = -1;
  bool m_zooming = false;
  int m_minRadius = 100, m_maxRadius = 100, m_defaultRadius = 100;
  int m_startCityId = 0;

  const CGlobeTripList* m_trips = &GetGlobeTripList();
  bool m_tripMode = false;
  GlobeTripEntry m_tripEntry;
  bool m_savedNight = false, m_savedSky = false;
  int m_savedRadius = 0;

  bool m_redraw = true;
  size_t m_framesDrawn = 0;
  // What the kept base (background, sphere, markers, halo) was drawn for.
  struct BaseKey {
    GlobeMatrix matrix;
    bool halfResolution = false;
    int centreX = 0, centreY = 0, radius = 0;
    bool night = false;
    GlobeVector sun;
    const void* texture = nullptr;
    bool highlighted = false;
    int currentCity = 0, cityCount = 0;
    const void* trips = nullptr;
    bool operator==(const BaseKey& other) const {
      for (int i = 0; i < 3; ++i)
        if (!(matrix.m[i] == other.matrix.m[i])) return false;
      return halfResolution == other.halfResolution && centreX == other.centreX && centreY == other.centreY &&
             radius == other.radius && night == other.night && sun == other.sun && texture == other.texture &&
             highlighted == other.highlighted && currentCity == other.currentCity && cityCount == other.cityCount &&
             trips == other.trips;
    }
  };
  BaseKey CurrentBaseKey() const;
  CBitmapBufferPtr m_base;
  BaseKey m_baseKey;
  DWORD m_lastRedrawTick = 0;
  DWORD m_lastRepaintTick = 0;
  DWORD m_lastFrameStep = 0;
  DWORD m_layerChange = 0;
  int m_layer = 0;
  bool m_choosingLayer = false;  // inside the layers' Select
};

// Makes the "Globe" plugin creator known to the layout engine.
bool RegisterGlobeScreen();
// The dialog object behind the globe's options layouts.
IDialogObject* MakeOptionsDialog();

}  // namespace qor::globe
