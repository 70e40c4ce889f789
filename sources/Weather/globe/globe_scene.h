// Everything the globe screen draws besides the bare sphere: the pictures and values it takes
// from its skin, the surface composed from the planet image, a weather layer and the reddened
// country, the background, markers and name labels of the cities, the halo, the city's bubble
// and the zoom control.
#pragma once

#include "atmosphere.h"
#include "bitmaps_cache.h"
#include "countries_highlight.h"
#include "globe_cities.h"
#include "globe_trips.h"
#include "globe_tween.h"
#include "globe_view.h"
#include "skin.h"

#include <vector>

namespace qor::globe {

// The weather layers: frames of clouds, sky and rain tint the planet image through their 8-bit
// alpha; temperature frames are 16-bit pictures that replace it.
enum : int { kLayerClouds = 0, kLayerSky = 1, kLayerTemperatures = 2, kLayerRains = 3, kLayerCount = 4 };
struct WeatherLayerInfo {
  COLORREF tint;  // unused for 16-bit layers
  int depth;
  LPCWSTR name;
};
const WeatherLayerInfo& LayerInfo(int layer);

// What the screen decides for one composition of the surface.
struct SurfaceInputs {
  bool sky = false;          // a weather layer is shown
  int layer = 0;             // 0-3
  DWORD country = 0;         // highlighted country, 0 none
  DWORD cacheChange = 0;     // counts the weather-image cache's news
  bool night = false;        // day and night shading wanted
  SYSTEMTIME clockUtc{};     // the time shown when no layer frame has one
};

// What the bubble of the current city tells: the forecast of a followed city, an entry of the
// trip list with its two lines, or the one city of a trip being shown with its country and flag.
enum class BubbleKind { kForecast, kTripEntry, kTripCity };

// What the screen decides for one pass over the cities.
struct SceneInputs {
  int state = 1;
  bool highlighted = false;  // the current city is drawn as the selected one
  int currentCity = 0;
  bool sky = false;
  bool zooming = false;
  DWORD now = 0;
  bool highResolution = false;
  int margin = 8;            // label margin, by screen class
  int haloWidth = 14;        // the atmosphere ring outside the rim, by screen class
  int haloFade = 6;          // and its fading part inside the rim
  BubbleKind bubble = BubbleKind::kForecast;
  // The trip list when it is the city list: its legs are drawn and its entries fill the bubble.
  const CGlobeTripList* trips = nullptr;
};

struct GlobeMarker {
  int x, y, city;
  RECT box{};  // where the marker's picture stands on the frame
};

class CGlobeScene {
 public:
  CGlobeScene();
  // Takes every item; false (and nothing kept) when one is missing.
  bool Load(UniformSkin::CSkin& skin);
  void Unload();
  bool IsLoaded() const { return m_planes != nullptr; }
  int PlanesHeight() const { return m_planes ? m_planes->GetHeight() : 0; }

  const CBitmapBufferPtr& Surface() const { return m_surface; }
  const CCountriesHighlight& Countries() const { return m_countries; }

  // The layer's newest frame from the cache (null when none) and its time.
  void SetLayerFrame(CBitmapBufferPtr frame, const SYSTEMTIME& time);
  bool HasLayerFrame() const { return m_layerFrame != nullptr; }
  const SYSTEMTIME& FrameTime() const { return m_frameTime; }
  // The layer changed: forget its frame and time.
  void ForgetLayerFrame();

  // Builds the surface again when the inputs say so and sets the view's sun; true when the
  // surface was rebuilt.
  bool ComposeSurface(const SurfaceInputs& inputs, GlobeView& view);
  // Forces the next composition to start from the planet image.
  void InvalidateSurface() { m_composed = false; }

  // The background over the whole frame: the theme's gradient, or black without a theme hue.
  static void FillBackground(CBitmapBuffer& frame);
  // Markers, labels, halo, bubble and zoom control after the sphere: RenderBase then RenderOverlay.
  void RenderGlobe(CBitmapBuffer& frame, const GlobeView& view, IGlobeCities& cities, const SceneInputs& inputs);
  // What stays while the globe stands still: flight legs, markers, halo.
  void RenderBase(CBitmapBuffer& frame, const GlobeView& view, IGlobeCities& cities, const SceneInputs& inputs);
  // What fades over it: the names, the current city's bubble or name, the zoom control.
  void RenderOverlay(CBitmapBuffer& frame, const SceneInputs& inputs);

  // The alphas the fading parts have: as drawn last, and as the next frame would draw them.
  struct Overlay {
    int label = -1, selected = -1, zoom = -1;
    bool operator==(const Overlay&) const = default;
  };
  Overlay DrawnOverlay() const { return m_drawnOverlay; }
  Overlay OverlayAt(int state, bool highlighted, bool zooming, DWORD now) const;

  void InvalidateLabels() { m_labelsBuilt = false; }
  void InvalidateBubble() { m_bubbleCity = -1, m_bubbleBuiltFor = -1; }
  const std::vector<GlobeMarker>& Markers() const { return m_markers; }
  // The bubble's rectangle of the last frame (empty when none) and its city.
  const RECT& BubbleRect() const { return m_bubbleRect; }
  int BubbleCity() const { return m_bubbleCity; }
  // Where the last frame drew the cities' names, each whole on the frame, none over another.
  const std::vector<RECT>& LabelRects() const { return m_labelRects; }
  // The city of each of those names, in the same order.
  const std::vector<int>& LabelCities() const { return m_labelCities; }

  GlobeTween labelFade{160, 0, 3000};
  GlobeTween selectedFade{255, 160, 2000};
  GlobeTween zoomFade{255, 0, 1000};
  GlobeTween startupFade{255, 0, 3000};

 private:
  void BuildLabels(IGlobeCities& cities, bool highResolution, int margin);
  bool BuildLabel(const CString& text, WORD body, int margin, CSkinImage& label) const;
  void DrawLegs(CBitmapBuffer& frame, const GlobeView& view, const CGlobeTripList& trips) const;
  void DrawBubble(CBitmapBuffer& frame, const GlobeCity& city, int cityIndex, const SceneInputs& in, int x, int y,
                  int alpha);
  void BuildBubble(const GlobeCity& city, BubbleKind kind, const GlobeTripEntry* entry);
  void DrawNameWithCountry(CBitmapBuffer& image, const GlobeCity& city);
  void DrawForecast(CBitmapBuffer& image, const GlobeCity& city, const SYSTEMTIME& local);
  void DrawTripCity(CBitmapBuffer& image, const GlobeCity& city);
  // The flag named by the short country, fitted whole into the rectangle's size.
  bool FlagFor(const CString& name, int width, int height, CBitmapsCache::BITMAP_VALUE& flag);
  void BlendLayer(CBitmapBuffer& surface, int layer) const;

  CBitmapBufferPtr m_planes;
  CSkinImage m_bubble, m_marker, m_markerSelected, m_zoomControl;
  POINT m_bubbleEdge{0, 0};
  RECT m_cityNameRect{}, m_timeRect{}, m_dateRect{}, m_iconRect{}, m_tempHiRect{}, m_tempLoRect{};
  RECT m_tripLine1Rect{}, m_tripLine2Rect{}, m_gameCountryRect{}, m_gameFlagRect{};
  CSharedFont m_cityNameFont, m_timeFont, m_dateFont, m_tempFont;
  CSkinImage m_weatherIcons;  // a vertical strip, one cell per condition code
  CCountriesHighlight m_countries;
  CSkinBitmapsCache m_flags;  // fitted flags by {name, width, height}

  CBitmapBufferPtr m_surface;
  const CBitmapBuffer* m_surfaceSource = nullptr;  // what the surface was copied from last
  CBitmapBufferPtr m_layerFrame;
  SYSTEMTIME m_frameTime{};
  bool m_composed = false;
  bool m_cachedSky = false;
  int m_cachedLayer = -1;
  DWORD m_cachedCountry = 0;
  DWORD m_cachedChange = 0;
  bool m_blended = false;

  CAtmosphere m_atmosphere;
  int m_atmosphereRadius = -1;
  std::vector<GlobeCity> m_shown;  // the cities of the last base, by index
  Overlay m_drawnOverlay;

  bool m_labelsBuilt = false;
  std::vector<CSkinImage> m_labels, m_selectedLabels;
  std::vector<GlobeMarker> m_markers;
  std::vector<RECT> m_labelRects;
  std::vector<int> m_labelCities;

  CSkinImage m_bubbleImage;  // the bubble with its texts, built once per city
  int m_bubbleBuiltFor = -1;
  BubbleKind m_bubbleBuiltKind = BubbleKind::kForecast;
  int m_bubbleCity = -1;
  RECT m_bubbleRect{0, 0, 0, 0};
};

}  // namespace qor::globe
