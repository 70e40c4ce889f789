#include "globe_scene.h"

#include "display_helpers.h"
#include "factories.h"
#include "forecast/day_parts.h"
#include "config/client_config.h"
#include "globe_lines.h"
#include "pixel565.h"
#include "scene_text.h"
#include "sun_position.h"

#include <algorithm>
#include <cstring>

namespace qor::globe {
namespace {

using qor::layout::BlendPixel;
using qor::layout::ColorToPixel;

const WeatherLayerInfo kLayers[kLayerCount] = {
    {0xFFFFFF, 8, u"Satellite Image"},
    {0xFFFFFF, 8, u"Sky Forecast"},
    {0, 16, u"Temperature Forecast"},
    {0x800040, 8, u"Precipitation Forecast"},
};

// A city's name box: white letters on a near-black ground. The box is drawn at the fade's strength
// (about 63% while the globe moves), so its letters stand over whatever the globe shows under it,
// white cloud too; only a ground this dark keeps them at 4.5 to 1 there.
constexpr WORD kLabelBody = 0x18C3;
constexpr WORD kLabelBorder = 0xB596;
constexpr WORD kFlightLeg = 0xFFE0;
// The skin's flag for a trip city whose country has no flag picture of its own.
constexpr const char16_t* kDefaultFlag = u"DefaultFlag";

// The skin values that must exist though this screen only reads them for layouts of other kinds
// (trip and game bubbles, the forecast part).
const LPCWSTR kRequiredRects[] = {u"BubbleRect",  u"WeatherIconRect", u"CityNameRect",  u"TempHiRect",
                                  u"TempLoRect",  u"TimeRect",        u"DateRect",      u"TripLine1Rect",
                                  u"TripLine2Rect", u"GameCountryRect", u"GameFlagRect"};
const LPCWSTR kRequiredFonts[] = {u"CityNameFont", u"TempFont", u"TimeFont", u"DateFont"};

}  // namespace

const WeatherLayerInfo& LayerInfo(int layer) { return kLayers[std::clamp(layer, 0, kLayerCount - 1)]; }

CGlobeScene::CGlobeScene() = default;

bool CGlobeScene::Load(UniformSkin::CSkin& skin) {
  Unload();
  CSkinReadScope scope(&skin, true, true);
  if (!scope.Begun()) return false;
  const CDataBag& bag = skin.GetDataBag();
  CBitmapBufferPtr planes;
  if (!skin.GetBitmap(u"Planes.bmp", planes, false) || !planes || planes->GetBpp() != 16) return false;
  const bool images = skin.LoadImageFiles(u"CityInfoBubble.bmp", u"CityInfoBubble_m.bmp", m_bubble, true, 3) &&
                      skin.LoadImageFiles(u"City.bmp", u"City_m.bmp", m_marker, true, 3) &&
                      skin.LoadImageFiles(u"CitySelect.bmp", u"CitySelect_m.bmp", m_markerSelected, true, 3) &&
                      skin.GetImage(u"zoom_control", m_zoomControl, true, 1);
  RECT rect;
  bool values = images && GetDataBagPoint(bag, u"BubbleEdge", m_bubbleEdge);
  for (LPCWSTR name : kRequiredRects) values = values && GetDataBagRect(bag, name, rect);
  CSharedFont font;
  for (LPCWSTR name : kRequiredFonts) values = values && GetDataBagFont(bag, name, font);
  CString weatherSkin;
  values = values && GetDataBagString(bag, u"WeatherSkin", weatherSkin);
  values = values && GetDataBagRect(bag, u"CityNameRect", m_cityNameRect) && GetDataBagRect(bag, u"TimeRect", m_timeRect) &&
           GetDataBagRect(bag, u"DateRect", m_dateRect) && GetDataBagFont(bag, u"CityNameFont", m_cityNameFont) &&
           GetDataBagFont(bag, u"TimeFont", m_timeFont) && GetDataBagFont(bag, u"DateFont", m_dateFont) &&
           GetDataBagFont(bag, u"TempFont", m_tempFont) && GetDataBagRect(bag, u"WeatherIconRect", m_iconRect) &&
           GetDataBagRect(bag, u"TempHiRect", m_tempHiRect) && GetDataBagRect(bag, u"TempLoRect", m_tempLoRect) &&
           GetDataBagRect(bag, u"TripLine1Rect", m_tripLine1Rect) && GetDataBagRect(bag, u"TripLine2Rect", m_tripLine2Rect) &&
           GetDataBagRect(bag, u"GameCountryRect", m_gameCountryRect) && GetDataBagRect(bag, u"GameFlagRect", m_gameFlagRect);
  CBitmapBufferPtr countries;
  CSharedBytes map;
  values = values && skin.GetBitmap(u"countries.bmp", countries, false) && skin.GetFile(u"map.dat", map, false);
  if (!values) {
    Unload();
    return false;
  }
  // The weather icons live in the weather program's skin; without them the bubble shows the
  // temperatures alone.
  m_weatherIcons.Reset();
  if (const CRefPtr<UniformSkin::CSkin> icons = GetSkinByName(weatherSkin)) {
    CSkinReadScope iconScope(icons.Get(), true, true);
    if (iconScope.Begun()) icons->LoadImageFiles(u"weather_medium.bmp", u"weather_medium_m.bmp", m_weatherIcons, true, 0);
  }
  // A country image or map that does not fit only loses the highlight.
  m_countries.Load(countries, map ? map->data() : nullptr, map ? map->size() : 0);
  m_flags.Clear();
  m_flags.SetSkin(&skin);
  m_flags.SetDefaultName(kDefaultFlag);
  m_planes = planes;
  m_composed = false;
  return true;
}

void CGlobeScene::Unload() {
  m_planes.reset();
  m_surface.reset();
  m_layerFrame.reset();
  m_bubble.Reset(), m_marker.Reset(), m_markerSelected.Reset(), m_zoomControl.Reset(), m_weatherIcons.Reset();
  m_countries.Clear();
  m_flags.Clear();
  m_flags.SetSkin(nullptr);
  m_labels.clear(), m_selectedLabels.clear(), m_markers.clear();
  m_labelsBuilt = false;
  m_bubbleImage.Reset();
  InvalidateBubble();
  m_composed = false;
}

void CGlobeScene::SetLayerFrame(CBitmapBufferPtr frame, const SYSTEMTIME& time) {
  m_layerFrame = std::move(frame);
  m_frameTime = m_layerFrame ? time : SYSTEMTIME{};
}

void CGlobeScene::ForgetLayerFrame() {
  m_layerFrame.reset();
  m_frameTime = SYSTEMTIME{};
}

void CGlobeScene::BlendLayer(CBitmapBuffer& surface, int layer) const {
  const WORD tint = ColorToPixel(LayerInfo(layer).tint);
  const int width = surface.GetWidth();
  for (int y = 0; y < surface.GetHeight(); ++y) {
    const BYTE* alpha = m_layerFrame->Row(y);
    WORD* texels = surface.Row16(y);
    for (int x = 0; x < width;) {
      // Clear sky comes in long stretches: eight texels at a time pass over it.
      if (x + 8 <= width) {
        uint64_t eight;
        std::memcpy(&eight, alpha + x, sizeof eight);
        if (eight == 0) {
          x += 8;
          continue;
        }
      }
      const unsigned a = alpha[x];
      if (a != 0) texels[x] = a >= 255 ? tint : BlendPixel(texels[x], tint, a);
      ++x;
    }
  }
}

bool CGlobeScene::ComposeSurface(const SurfaceInputs& in, GlobeView& view) {
  if (!m_planes) return false;
  const bool wide = LayerInfo(in.layer).depth == 16;
  const bool frameFits = m_layerFrame && m_layerFrame->GetWidth() == m_planes->GetWidth() &&
                         m_layerFrame->GetHeight() == m_planes->GetHeight() &&
                         m_layerFrame->GetBpp() == LayerInfo(in.layer).depth;
  const CBitmapBuffer& base = wide && in.sky && frameFits ? *m_layerFrame : *m_planes;
  bool rebuild = !m_composed || !m_surface || in.sky != m_cachedSky || in.layer != m_cachedLayer ||
                 in.country != m_cachedCountry || in.cacheChange != m_cachedChange || wide;
  // A 16-bit layer's surface is its frame as it stands: copied again only when it is another
  // frame (or the planet image in its place), so a frame that stays is not drawn anew.
  if (rebuild && wide && m_composed && m_surface && &base == m_surfaceSource && in.sky == m_cachedSky &&
      in.layer == m_cachedLayer && in.cacheChange == m_cachedChange)
    rebuild = false;
  if (rebuild) {
    // The surface is written over in place when it has the size already (a new one each time
    // costs the memory's first touch, every weather frame).
    if (m_surface && m_surface->GetWidth() == base.GetWidth() && m_surface->GetHeight() == base.GetHeight() &&
        m_surface->GetBpp() == base.GetBpp() && base.GetBpp() == 16) {
      CBitmapBuffer::Copy(*m_surface, 0, 0, base.GetWidth(), base.GetHeight(), base, 0, 0);
    } else {
      m_surface = CopyOf(base);
    }
    m_surfaceSource = &base;
    m_blended = false;
    if (!m_surface) return false;
  }
  if (!wide) {
    // A rebuilt surface starts from the plain planet image, so the country is reddened again
    // whenever the surface was rebuilt, not only when the country changed.
    if (in.country != 0 && (rebuild || in.country != m_cachedCountry)) m_countries.Apply(*m_surface, in.country);
    if (in.sky && (rebuild || !m_blended) && frameFits) {
      BlendLayer(*m_surface, in.layer);
      m_blended = true;
    }
  }
  if (in.night) {
    const SYSTEMTIME time = in.sky && m_frameTime.wYear != 0 ? m_frameTime : in.clockUtc;
    if (time.wYear != 0) {
      view.sun = GetSubsolarPoint(time);
      view.night = true;
    } else {
      view.night = false;
    }
  } else {
    view.night = false;
  }
  m_composed = true;
  m_cachedSky = in.sky, m_cachedLayer = in.layer, m_cachedCountry = in.country, m_cachedChange = in.cacheChange;
  BindTexture(view, m_surface);
  return rebuild;
}

void CGlobeScene::FillBackground(CBitmapBuffer& frame) {
  COLORREF first = 0, second = 0;
  if (GetGradientColors(first, second, 216, 100, 0, 100) && frame.GetDC()) {
    FillGradientRect(frame.GetDC(), 0, 0, frame.GetWidth(), frame.GetHeight(), first, second, 1);
  } else {
    CBitmapBuffer::FillRect(frame, 0, 0, frame.GetWidth(), frame.GetHeight(), 0, 255);
  }
}

bool CGlobeScene::BuildLabel(const CString& text, WORD body, int margin, CSkinImage& label) const {
  CBitmapBuffer probe;
  if (!probe.Create(1, 1, BB_FORMAT_RGB565)) return false;
  const SIZE size = MeasureText(probe, m_cityNameFont, text);
  if (size.cx <= 0 || size.cy <= 0) return false;
  const int w = size.cx + 2 * margin, h = size.cy + 2 * margin;
  if (!label.Create(w, h, BB_FORMAT_8BPP)) return false;
  CBitmapBuffer& image = *label.Image();
  for (int y = 0; y < h; ++y) {
    WORD* row = image.Row16(y);
    for (int x = 0; x < w; ++x) row[x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? kLabelBorder : body;
    std::memset(label.Mask()->Row(y), 255, static_cast<size_t>(w));
  }
  DrawWhiteText(image, m_cityNameFont, text, RECT{0, 0, w, h}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  return true;
}

void CGlobeScene::BuildLabels(IGlobeCities& cities, bool, int margin) {
  COLORREF theme = 0, unused = 0;
  GetGradientColors(theme, unused, 216, 177, 0, 100);
  const WORD selectedBody = ColorToPixel(theme);
  const int count = cities.Count();
  m_labels.assign(static_cast<size_t>(std::max(count, 0)), CSkinImage());
  m_selectedLabels.assign(m_labels.size(), CSkinImage());
  for (int i = 0; i < count; ++i) {
    GlobeCity city;
    if (!cities.Get(i, city)) continue;
    // A city whose name can't be measured simply has no label.
    if (!BuildLabel(city.name, kLabelBody, margin, m_labels[i])) m_labels[i].Reset();
    if (!BuildLabel(city.name, selectedBody, margin, m_selectedLabels[i])) m_selectedLabels[i].Reset();
  }
  m_labelsBuilt = true;
}

void CGlobeScene::DrawLegs(CBitmapBuffer& frame, const GlobeView& view, const CGlobeTripList& trips) const {
  const RECT site{0, 0, frame.GetWidth(), frame.GetHeight()};
  for (int leg = 0; leg < trips.LegCount(); ++leg)
    if (const GlobeTripPath* path = trips.LegPath(leg))
      DrawPolyline(view, frame, path->data(), kTripPathPoints, kFlightLeg, &site);
}

void CGlobeScene::RenderGlobe(CBitmapBuffer& frame, const GlobeView& view, IGlobeCities& cities, const SceneInputs& in) {
  RenderBase(frame, view, cities, in);
  RenderOverlay(frame, in);
}

void CGlobeScene::RenderBase(CBitmapBuffer& frame, const GlobeView& view, IGlobeCities& cities, const SceneInputs& in) {
  if (!m_labelsBuilt) BuildLabels(cities, in.highResolution, in.margin);
  m_markers.clear();
  const RECT site{0, 0, frame.GetWidth(), frame.GetHeight()};

  if (in.trips) DrawLegs(frame, view, *in.trips);

  const int count = cities.Count();
  m_shown.assign(static_cast<size_t>(std::max(count, 0)), GlobeCity{});
  for (int i = 0; i < count; ++i) {
    GlobeCity& city = m_shown[i];
    if (!cities.Get(i, city)) continue;
    POINT point;
    if (!ProjectToScreen(view, MinutesToAngle(city.latitude), MinutesToAngle(city.longitude), point)) continue;
    const CSkinImage& marker = in.highlighted && i == in.currentCity ? m_markerSelected : m_marker;
    const int left = point.x - marker.GetWidth() / 2, top = point.y - marker.GetHeight() / 2;
    m_markers.push_back(GlobeMarker{point.x, point.y, i, RECT{left, top, left + marker.GetWidth(), top + marker.GetHeight()}});
    marker.Draw(frame, left, top);
  }

  const int radius = view.fullRadius;
  if (radius != m_atmosphereRadius) {
    m_atmosphere.Build(radius - 1, in.haloWidth, in.haloFade, 70);
    m_atmosphereRadius = radius;
  }
  m_atmosphere.Draw(frame, view.fullCentreX, view.fullCentreY, &site);
}

namespace {

// Where a city's name goes on a frame: beside its marker, clear of the marker's picture, above
// to the right as a rule (its bottom on the marker's point); where that would cover a name placed
// already, above to the left, below to the right or below to the left. Each place is moved into
// the frame where it would stand past an edge, and given up where that move puts it over its own
// marker. A name with no free place is left out (false), so names of cities close together never
// stack into one smear. Names are placed from the top of the frame down: a name above its marker
// then never meets the name below the marker of a city lower on the frame, however close the two
// cities are.
bool PlaceLabel(const GlobeMarker& marker, int w, int h, int frameWidth, int frameHeight, const std::vector<RECT>& taken,
                RECT& placed) {
  constexpr int kGap = 2;  // between the marker's picture and the name
  const int right = marker.box.right + kGap, left = marker.box.left - kGap - w;
  const POINT corners[] = {{right, marker.y - h}, {left, marker.y - h}, {right, marker.y}, {left, marker.y}};
  for (const POINT corner : corners) {
    const int x = std::max(0, std::min<int>(corner.x, frameWidth - w));
    const int y = std::max(0, std::min<int>(corner.y, frameHeight - h));
    const RECT rect{x, y, x + w, y + h};
    RECT overlap;
    if (IntersectRect(&overlap, &rect, &marker.box)) continue;
    if (std::none_of(taken.begin(), taken.end(), [&](const RECT& other) { return IntersectRect(&overlap, &rect, &other); })) {
      placed = rect;
      return true;
    }
  }
  return false;
}

}  // namespace

CGlobeScene::Overlay CGlobeScene::OverlayAt(int state, bool highlighted, bool zooming, DWORD now) const {
  // In flight, drag and spin both name tweens start again at every frame; otherwise the
  // highlighted name's does while a city is highlighted: a tween held at its start.
  const bool moving = state == 3 || state == 5 || state == 7;
  Overlay overlay;
  overlay.label = moving ? labelFade.from : labelFade.Value(now);
  overlay.selected = moving || highlighted ? selectedFade.from : selectedFade.Value(now);
  overlay.zoom = std::max(zooming ? zoomFade.from : zoomFade.Value(now), startupFade.Value(now));
  return overlay;
}

void CGlobeScene::RenderOverlay(CBitmapBuffer& frame, const SceneInputs& in) {
  m_bubbleCity = -1;
  m_bubbleRect = RECT{0, 0, 0, 0};
  if (in.state == 3 || in.state == 5 || in.state == 7) {
    labelFade.Start(in.now);
    selectedFade.Start(in.now);
  } else if (in.highlighted) {
    selectedFade.Start(in.now);
  }
  if (in.zooming) zoomFade.Start(in.now);
  m_drawnOverlay = OverlayAt(in.state, in.highlighted, in.zooming, in.now);
  const int labelAlpha = m_drawnOverlay.label;
  const int frameWidth = frame.GetWidth(), frameHeight = frame.GetHeight();
  m_labelRects.clear();
  m_labelCities.clear();
  const GlobeMarker* current = nullptr;
  for (const GlobeMarker& marker : m_markers)
    if (marker.city == in.currentCity && in.highlighted) current = &marker;
  // The highlighted city's name is placed first and drawn last, over the others.
  const CSkinImage* currentLabel = nullptr;
  RECT currentRect{};
  if (current && static_cast<size_t>(current->city) < m_shown.size() && (in.sky || in.state == 5) &&
      static_cast<size_t>(current->city) < m_selectedLabels.size() && !m_selectedLabels[current->city].IsEmpty()) {
    currentLabel = &m_selectedLabels[current->city];
    if (PlaceLabel(*current, currentLabel->GetWidth(), currentLabel->GetHeight(), frameWidth, frameHeight, m_labelRects,
                   currentRect)) {
      m_labelRects.push_back(currentRect);
      m_labelCities.push_back(current->city);
    }
    else
      currentLabel = nullptr;
  }
  std::vector<const GlobeMarker*> topDown;
  for (const GlobeMarker& marker : m_markers) topDown.push_back(&marker);
  std::stable_sort(topDown.begin(), topDown.end(),
                   [](const GlobeMarker* a, const GlobeMarker* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
  for (const GlobeMarker* placing : topDown) {
    const GlobeMarker& marker = *placing;
    if (&marker == current) continue;
    if (labelAlpha <= 0 || static_cast<size_t>(marker.city) >= m_labels.size()) continue;
    const CSkinImage& label = m_labels[marker.city];
    if (label.IsEmpty()) continue;
    RECT rect;
    if (!PlaceLabel(marker, label.GetWidth(), label.GetHeight(), frameWidth, frameHeight, m_labelRects, rect))
      continue;
    m_labelRects.push_back(rect);
    m_labelCities.push_back(marker.city);
    CBitmapBuffer::BlendMasked(frame, rect.left, rect.top, label.GetWidth(), label.GetHeight(), *label.Image(), 0, 0,
                               *label.Mask(), labelAlpha);
  }
  if (currentLabel) {
    CBitmapBuffer::BlendMasked(frame, currentRect.left, currentRect.top, currentLabel->GetWidth(), currentLabel->GetHeight(),
                               *currentLabel->Image(), 0, 0, *currentLabel->Mask(), m_drawnOverlay.selected);
  } else if (current && static_cast<size_t>(current->city) < m_shown.size() && !(in.sky || in.state == 5)) {
    DrawBubble(frame, m_shown[current->city], current->city, in, current->x, current->y, 255);
  }

  const int zoomAlpha = m_drawnOverlay.zoom;
  if (zoomAlpha > 0 && !m_zoomControl.IsEmpty()) {
    const int w = m_zoomControl.GetWidth(), h = m_zoomControl.GetHeight();
    const int x = frame.GetWidth() - w, y = (frame.GetHeight() - h) / 2;
    if (m_zoomControl.Image() && m_zoomControl.Mask())
      CBitmapBuffer::BlendMasked(frame, x, y, w, h, *m_zoomControl.Image(), 0, 0, *m_zoomControl.Mask(), zoomAlpha);
    else if (m_zoomControl.Mask())
      CBitmapBuffer::FillMasked(frame, x, y, w, h, 0xFFFFFF, 0, 0, *m_zoomControl.Mask(), zoomAlpha);
  }
}

}  // namespace qor::globe
