/*
 * Adapts the weather-image cache to the globe's layer interface, as one instance made on first
 * request and never destroyed. Most calls pass straight to the cache and turn its BOOL results
 * into bool. The object registers itself for the cache's image-ready notices when built. It relays
 * each notice to its own listeners, so the cache has one subscriber however many listeners the
 * globe adds.
 */
#include "globe_weather_layers.h"

#include "caches/weather_planes_cache.h"
#include "config/client_config.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::globe {
namespace {

class CCacheLayers : public IGlobeWeatherLayers, public IWeatherImageReady {
 public:
  CCacheLayers() {
    m_cache.Init(GetClientConfig().GetSatelliteImagesDir());
    m_cache.Advise(this);
  }
  ~CCacheLayers() override { m_cache.Unadvise(this); }

  bool Select(DWORD surfaceHeight, int kind) override {
    const bool selected = m_cache.SetLayer(surfaceHeight, static_cast<DWORD>(kind)) != FALSE;
    // Kind and height are recorded only when the cache accepts the layer, so after a failed
    // Select, CurrentKind and CurrentHeight still report the previous layer.
    if (selected) m_kind = kind, m_height = surfaceHeight;
    return selected;
  }
  bool NextFrame(CBitmapBufferPtr& frame, SYSTEMTIME& time) override {
    CBitmapBufferPtr next = m_cache.GetFrame(&time);
    // On false the caller's frame is left as it was, so it can keep showing the last one.
    if (!next) return false;
    frame = std::move(next);
    return true;
  }
  void Rest() override { m_cache.DropKeptFrames(); }
  bool IsBusy() const override { return m_cache.IsUpdatePending() != FALSE; }
  void GetProgress(DWORD& received, DWORD& total) const override { m_cache.GetProgress(&received, &total); }
  bool GetLayerTime(DWORD surfaceHeight, int kind, SYSTEMTIME& time) override {
    return m_cache.GetLayerTime(surfaceHeight, static_cast<DWORD>(kind), &time) != FALSE;
  }
  void ForceUpdate() override { m_cache.Update(TRUE); }
  void UseFolder(LPCWSTR folder) { m_cache.SetFolder(folder); }
  int CurrentKind() const override { return m_kind; }
  DWORD CurrentHeight() const override { return m_height; }
  void Advise(IGlobeLayerListener* listener) override {
    // A second Advise with the same listener is ignored, so each listener gets one call per image.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) m_listeners.push_back(listener);
  }
  void Unadvise(IGlobeLayerListener* listener) override {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
  }
  // Arrives on the cache's window thread, the user interface's.
  void OnImageReady(DWORD) override {
    // The list is copied first, so a listener may Advise or Unadvise during its callback without
    // breaking the loop.
    const auto listeners = m_listeners;
    for (IGlobeLayerListener* listener : listeners) listener->OnLayerImageReady();
  }

 private:
  CWeatherPlanesCache m_cache;
  int m_kind = 0;
  DWORD m_height = 0;
  std::vector<IGlobeLayerListener*> m_listeners;
};

CCacheLayers* g_layers = nullptr;  // made and used on the user interface's thread

}  // namespace

IGlobeWeatherLayers& GetGlobeWeatherLayers() {
  // The static's initialiser runs once and also fills g_layers as a side effect.
  static CCacheLayers* layers = g_layers = new CCacheLayers;  // lives until the process ends, like the cache's threads
  return *layers;
}

void UseGlobeWeatherLayersFolder(LPCWSTR folder) {
  // g_layers stays null until GetGlobeWeatherLayers is first called, so an earlier folder change
  // is dropped.
  if (g_layers && folder) g_layers->UseFolder(folder);
}

}  // namespace qor::globe
