/*
 * Runs the globe screen as a layout plugin: it reads its site and the globe rectangle from the
 * layout, loads the scene from the skin, chooses the weather layer and draws frames into an RGB565
 * buffer that Paint copies onto the dialog. The cities come from the favourites or the trip list
 * as the config's cities option says, or are the single entry of a trip being shown, and any index
 * is wrapped over their count. Redraw composes the surface, reuses a kept base frame while the
 * BaseKey stays equal, and draws only the fading overlay over it. Dialog events for showing,
 * covering, closing, pen drags, keys and commands drive the state machine, and the latest
 * constructed or topped plugin is reachable through Current().
 */
#include "globe_screen_plugin.h"

#include "IControlValues.h"
#include "IDialogObject.h"
#include "factories.h"
#include "display_helpers.h"
#include "forecast/weather_texts.h"
#include "screen_facts.h"
#include "window_services.h"

#include "config/client_config.h"
#include "localizer/localizer.h"

#include <algorithm>
#include <cstdlib>

namespace qor::globe {
namespace {

// Set on construction and when the dialog comes back on top; cleared on close or destruction only
// while it still points at that plugin.
CBaseGlobeScreenPlugin* g_current = nullptr;

// Null when there is no site, no dialog object or no control values service.
CComPtr<IControlValues> DialogValues(IDialogSite* site) {
  CComPtr<IControlValues> values;
  CComPtr<IDialogObject> object;
  if (site && site->QueryDialogObject(IID_IDialogObject, object.OutVoid()) == S_OK && object)
    object->QueryService(IID_IControlValues, values.OutVoid());
  return values;
}

}  // namespace

CBaseGlobeScreenPlugin::CBaseGlobeScreenPlugin()
    : XmlLayouts::CBaseDialogPlugin(SELECTION_BY_PLUGIN), m_clock([] { return GetTickCount(); }),
      m_cities(MakeFavouriteCities()) {
  g_current = this;
  m_selected = true;
  m_currentCity = 0;
}

// Unadvising first stops the layers from calling back into a plugin being destroyed.
CBaseGlobeScreenPlugin::~CBaseGlobeScreenPlugin() {
  if (g_current == this) g_current = nullptr;
  if (m_advised && m_layers) m_layers->Unadvise(this);
  KillTimer();
  m_scene.Unload();
}

CBaseGlobeScreenPlugin* CBaseGlobeScreenPlugin::Current() { return g_current; }

// The layers are fetched and advised on first use, after which OnLayerImageReady hears the cache's
// news.
IGlobeWeatherLayers& CBaseGlobeScreenPlugin::Layers() {
  if (!m_layers) m_layers = &GetGlobeWeatherLayers();
  if (!m_advised) {
    m_layers->Advise(this);
    m_advised = true;
  }
  return *m_layers;
}

// The old layers are unadvised; the new ones are advised on the next call to Layers().
void CBaseGlobeScreenPlugin::SetLayers(IGlobeWeatherLayers* layers) {
  if (m_advised && m_layers) m_layers->Unadvise(this);
  m_advised = false;
  m_layers = layers;
}

bool CBaseGlobeScreenPlugin::SkyOption() { return (GetClientConfig().m_dwGlobeOptions & GLOBE_OPTION_SKY) != 0; }
bool CBaseGlobeScreenPlugin::NightOption() { return (GetClientConfig().m_dwGlobeOptions & GLOBE_OPTION_NIGHT) != 0; }
bool CBaseGlobeScreenPlugin::AnimationOption() {
  return (GetClientConfig().m_dwGlobeOptions & GLOBE_OPTION_ANIMATION) != 0;
}

// A held key (KEY_DOWN clears m_selected) turns the plugin's selection off until the key comes up.
HRESULT CBaseGlobeScreenPlugin::GetSelectionType(int, int* type) {
  if (!type) return E_POINTER;
  *type = m_selected ? SELECTION_BY_PLUGIN : SELECTION_NONE;
  return S_OK;
}

bool CBaseGlobeScreenPlugin::HighResolution() const { return qor::layout::GetScreenFacts().width > 400; }

// Picks one of three values: above 400 pixels wide, exactly 320 by 320, or anything else;
// ByScreen(8, 5, 4) gives 5 on a 320 by 320 screen.
int CBaseGlobeScreenPlugin::ByScreen(int high, int middle, int other) const {
  const auto facts = qor::layout::GetScreenFacts();
  if (facts.width > 400) return high;
  if (facts.width == 320 && facts.height == 320) return middle;
  return other;
}

// Option 1 lists the favourites, option 2 the trips, any other value nothing; trip mode always has
// its one city.
int CBaseGlobeScreenPlugin::CityCount() const {
  if (m_tripMode) return 1;
  switch (GetClientConfig().m_dwGlobeCitiesOptions) {
    case 1: return m_cities ? std::max(0, m_cities->Count()) : 0;
    case 2: return m_trips ? m_trips->Count() : 0;
    default: return 0;
  }
}

// False with no cities; otherwise any index is wrapped, so every integer names a city.
bool CBaseGlobeScreenPlugin::CityAt(int index, GlobeCity& city) const {
  if (CityCount() == 0) return false;
  if (m_tripMode) {
    city = m_tripEntry.city;
    return true;
  }
  if (TripListShown()) {
    const GlobeTripEntry* entry = m_trips->Entry(WrapCity(index));
    if (!entry) return false;
    city = entry->city;
    return true;
  }
  return m_cities->Get(WrapCity(index), city);
}

bool CBaseGlobeScreenPlugin::TripListShown() const {
  return !m_tripMode && m_trips && GetClientConfig().m_dwGlobeCitiesOptions == 2;
}

void CBaseGlobeScreenPlugin::EnterTripMode(const GlobeTripEntry& entry) {
  if (!m_tripMode) {
    // Saved only on the first entry, so entering again from trip mode keeps the settings from
    // before the trip.
    m_savedNight = NightOption();
    m_savedSky = SkyOption();
    m_savedRadius = m_view.fullRadius;
  }
  m_tripMode = true;
  m_tripEntry = entry;
  m_currentCity = 0;
  m_touring = false;
  m_scene.InvalidateLabels();
  m_scene.InvalidateBubble();
  m_scene.InvalidateSurface();
  m_redraw = true;
  SetState(kStateIdle);
}

void CBaseGlobeScreenPlugin::LeaveTripMode() {
  DWORD& options = GetClientConfig().m_dwGlobeOptions;
  const DWORD night = GLOBE_OPTION_NIGHT, sky = GLOBE_OPTION_SKY;
  // Only the night and sky bits go back to their saved values; every other option bit stays.
  options = (options & ~(night | sky)) | (m_savedNight ? night : 0u) | (m_savedSky ? sky : 0u);
  m_tripMode = false;
  m_currentCity = 0;
  m_scene.InvalidateLabels();
  m_scene.InvalidateBubble();
  m_scene.InvalidateSurface();
  m_redraw = true;
  // The layout is read again before the pause so that its timer does not outlive it. Reading it
  // places the globe at the layout's size: the user's zoom from before the trip comes after.
  ReadAttributes();
  // The radius is set with half resolution off, as in ReadAttributes, then the earlier resolution
  // is restored.
  const bool half = m_view.halfResolution;
  SetHalfResolution(m_view, false);
  SetRadius(m_view, std::clamp(m_savedRadius, m_minRadius, m_maxRadius));
  SetHalfResolution(m_view, half);
  SetState(kStatePaused);
}

// Wraps into 0..count-1, negatives too: with 3 cities, -1 gives 2 and 4 gives 1.
int CBaseGlobeScreenPlugin::WrapCity(int index) const {
  const int count = CityCount();
  if (count == 0) return 0;
  const int wrapped = index % count;
  return wrapped < 0 ? wrapped + count : wrapped;
}

POINT CBaseGlobeScreenPlugin::ToFrame(POINT window) const {
  return POINT{window.x - m_site.left, window.y - m_site.top};
}

// The globe rectangle defaults to the whole site; its radius is half its smaller side, at least 1,
// and zoom runs from a third to two and a half times that: 240 by 200 gives 100, 33 and 250.
HRESULT CBaseGlobeScreenPlugin::ReadAttributes() {
  HRESULT hr = CBaseDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  RECT site{0, 0, 0, 0};
  ReadBoundRect(site);
  m_site = site;
  const int width = site.right - site.left, height = site.bottom - site.top;
  RECT globe{0, 0, width, height};
  ReadRect(u"GlobeRect", globe);
  const int radius = std::max(1, std::min(globe.right - globe.left, globe.bottom - globe.top) / 2);
  m_defaultRadius = radius;
  m_minRadius = std::max(1, radius / 3);
  m_maxRadius = radius * 5 / 2;
  const bool half = m_view.halfResolution;
  SetHalfResolution(m_view, false);
  SetCentre(m_view, (globe.left + globe.right) / 2, (globe.top + globe.bottom) / 2);
  SetRadius(m_view, radius);
  SetHalfResolution(m_view, half);
  // Dropping the frame makes the next Redraw build one, and with it a new base, at the new size.
  m_frame.reset();
  m_redraw = true;
  RestartTimer();
  return S_OK;
}

HRESULT CBaseGlobeScreenPlugin::LoadSkin() {
  return XmlLayouts::GuardPlugin([&]() -> HRESULT {
    HRESULT hr = CBaseDialogPlugin::LoadSkin();
    if (FAILED(hr)) return hr;
    // Scene and texture are dropped before the reload so no picture of the old skin stays.
    m_scene.Unload();
    m_view.texture.reset();
    if (const CComPtr<IControlValues> values = DialogValues(Site())) {
      UINT id = 0;
      m_startCityId = values->GetInt(u"StartupCityID", &id) == S_OK ? static_cast<int>(id) : 0;
    }
    const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
    if (!skin || !m_scene.Load(*skin)) return E_FAIL;
    // -1 matches no layer, so ComposeSurface calls SelectWeatherLayer.
    m_layer = -1;
    ComposeSurface();
    m_scene.startupFade.Start(Now());
    m_redraw = true;
    return S_OK;
  });
}

void CBaseGlobeScreenPlugin::SelectWeatherLayer() {
  // The config value is capped at the last layer: 7 gives 3.
  m_layer = static_cast<int>(std::min<DWORD>(GetClientConfig().m_dwGlobeWeather, kLayerCount - 1));
  m_scene.ForgetLayerFrame();
  if (SkyOption() && !m_tripMode && m_scene.IsLoaded()) {
    // Raised while Select runs, so OnLayerImageReady does not draw from inside this call.
    m_choosingLayer = true;
    Layers().Select(static_cast<DWORD>(m_scene.PlanesHeight()), m_layer);
    m_choosingLayer = false;
    UpdateFrameDate();
  }
  m_redraw = true;
}

bool CBaseGlobeScreenPlugin::UpdateFrameDate() {
  // A frame whose time has year 0 shows the layer's translated name instead of a date.
  const bool hasFrame = m_scene.HasLayerFrame() && m_scene.FrameTime().wYear != 0;
  CString text;
  if (hasFrame) {
    CString clock;
    FormatTime(clock, m_scene.FrameTime(), false);
    text = FormatShortDate(m_scene.FrameTime()) + u" " + clock;
  } else {
    text = GetLocalizer().Translate(LayerInfo(m_layer).name);
  }
  if (const CComPtr<IControlValues> values = DialogValues(Site())) values->SetString(u"FrameDate", text);
  // Tells whether a frame is held, whatever its time.
  return m_scene.HasLayerFrame();
}

bool CBaseGlobeScreenPlugin::ComposeSurface() {
  if (!m_scene.IsLoaded()) return false;
  const int layer = static_cast<int>(std::min<DWORD>(GetClientConfig().m_dwGlobeWeather, kLayerCount - 1));
  if (layer != m_layer) SelectWeatherLayer();
  SurfaceInputs inputs;
  // Sky and night are both off in trip mode; a country is reddened only while its city is
  // highlighted.
  inputs.sky = SkyOption() && !m_tripMode;
  inputs.layer = m_layer;
  GlobeCity city;
  if (IsCityHighlighted() && CityAt(m_currentCity, city)) inputs.country = city.countryId;
  inputs.cacheChange = m_layerChange;
  inputs.night = NightOption() && !m_tripMode;
  GetSystemTime(&inputs.clockUtc);
  return m_scene.ComposeSurface(inputs, m_view);
}

// Gathers everything the base picture depends on; Redraw rebuilds the base whenever this differs
// from the kept key.
CBaseGlobeScreenPlugin::BaseKey CBaseGlobeScreenPlugin::CurrentBaseKey() const {
  BaseKey key;
  key.matrix = m_view.matrix;
  key.halfResolution = m_view.halfResolution;
  key.centreX = m_view.fullCentreX, key.centreY = m_view.fullCentreY, key.radius = m_view.fullRadius;
  key.night = m_view.night;
  key.sun = m_view.sun;
  key.texture = m_view.texture.get();
  key.highlighted = IsCityHighlighted();
  key.currentCity = WrapCity(m_currentCity);
  key.cityCount = CityCount();
  key.trips = TripListShown() ? m_trips : nullptr;
  return key;
}

void CBaseGlobeScreenPlugin::Redraw() {
  const int width = m_site.right - m_site.left, height = m_site.bottom - m_site.top;
  if (width <= 0 || height <= 0 || !m_scene.IsLoaded()) return;
  if (!m_frame || m_frame->GetWidth() != width || m_frame->GetHeight() != height) {
    m_frame = std::make_shared<CBitmapBuffer>();
    // A frame that cannot be created is dropped and reported through ThrowCheckFailed.
    if (!m_frame->Create(width, height, BB_FORMAT_RGB565)) {
      m_frame.reset();
      CQorException::ThrowCheckFailed();
    }
    // A new frame size makes the kept base useless.
    m_base.reset();
  }
  const bool surfaceRebuilt = ComposeSurface();
  SceneInputs inputs;
  inputs.state = m_state;
  inputs.highlighted = IsCityHighlighted();
  inputs.currentCity = WrapCity(m_currentCity);
  inputs.sky = SkyOption() && !m_tripMode;
  inputs.zooming = m_zooming;
  inputs.now = Now();
  inputs.highResolution = HighResolution();
  inputs.margin = ByScreen(8, 5, 4);
  inputs.haloWidth = ByScreen(14, 9, 7);
  inputs.haloFade = ByScreen(6, 4, 3);
  inputs.bubble = m_tripMode ? BubbleKind::kTripCity : TripListShown() ? BubbleKind::kTripEntry : BubbleKind::kForecast;
  if (TripListShown()) inputs.trips = m_trips;
  // The background, the sphere, the markers and the halo change only when the globe moves or
  // its surface, sun or cities do: while they stand, a frame is the kept base with the fading
  // names over it.
  const BaseKey key = CurrentBaseKey();
  // A rebuilt surface always forces a new base, even with an equal key.
  if (!surfaceRebuilt && m_base && key == m_baseKey) {
    CBitmapBuffer::Copy(*m_frame, 0, 0, width, height, *m_base, 0, 0);
  } else {
    CGlobeScene::FillBackground(*m_frame);
    m_view.target = m_frame;
    RenderSphere(m_view, nullptr);
    CitiesView cities(*this);
    m_scene.RenderBase(*m_frame, m_view, cities, inputs);
    if (!m_base) {
      m_base = std::make_shared<CBitmapBuffer>();
      // Without a base each frame is drawn whole.
      if (!m_base->Create(width, height, BB_FORMAT_RGB565)) m_base.reset();
    }
    if (m_base) CBitmapBuffer::Copy(*m_base, 0, 0, width, height, *m_frame, 0, 0);
    m_baseKey = key;
  }
  m_scene.RenderOverlay(*m_frame, inputs);
  ++m_framesDrawn;
}

HRESULT CBaseGlobeScreenPlugin::Paint(HDC dc, void*, int) {
  return XmlLayouts::GuardPlugin([&]() -> HRESULT {
    // A state kept by the lock check in OnTimer is applied when painting resumes.
    if (m_pendingState >= 0) {
      const int pending = m_pendingState;
      m_pendingState = -1;
      SetState(pending);
    }
    if (m_state == kStateUnpainted) {
      // The layout's StartupCityID is matched against each city's id; a match becomes a
      // user-chosen visit.
      if (m_startCityId != 0) {
        for (int i = 0; i < CityCount(); ++i) {
          GlobeCity city;
          if (CityAt(i, city) && city.id == static_cast<DWORD>(m_startCityId)) {
            m_touring = true;
            m_currentCity = i;
            break;
          }
        }
      }
      SetState(kStateIdle);
    }
    if (!m_scene.IsLoaded()) return S_OK;
    if (!m_frame) Redraw();
    if (!m_frame) return S_OK;
    CBitmapBuffer target;
    if (!XmlLayouts::AttachPaintTarget(target, dc)) return E_FAIL;
    POINT at{m_site.left, m_site.top};
    if (const DIALOG_PAINT* paint = CurrentPaint()) {
      // The paint's origin less its scroll moves the site to where the dialog is drawn.
      at.x += paint->origin.x - paint->scroll.x;
      at.y += paint->origin.y - paint->scroll.y;
    }
    const int saved = SaveDC(dc);
    CBitmapBuffer::Copy(target, at.x, at.y, m_frame->GetWidth(), m_frame->GetHeight(), *m_frame, 0, 0);
    RestoreDC(dc, saved);
    return S_OK;
  });
}

HRESULT CBaseGlobeScreenPlugin::OnClick(const POINT*, int) { return S_OK; }

HRESULT CBaseGlobeScreenPlugin::OnActivate(const POINT* point) {
  if (!point) return S_FALSE;
  return Tap(ToFrame(*point));
}

// In trip mode any tap leaves the trip; otherwise the bubble is tried first, then the markers.
HRESULT CBaseGlobeScreenPlugin::Tap(POINT point) {
  if (m_tripMode) {
    LeaveTripMode();
    return S_OK;
  }
  if (m_state == kStateSpinning) SetState(kStateIdle);
  const RECT& bubble = m_scene.BubbleRect();
  if (m_scene.BubbleCity() >= 0 && PtInRect(&bubble, point)) {
    const DWORD list = GetClientConfig().m_dwGlobeCitiesOptions;
    // In the favourites list the bubble's city is visited; in the trip list its entry is opened by
    // id.
    if (list == 1) {
      m_touring = true;
      m_currentCity = m_scene.BubbleCity();
      SetState(kStateIdle);
    } else if (list == 2) {
      if (const GlobeTripEntry* entry = m_trips ? m_trips->Entry(m_scene.BubbleCity()) : nullptr)
        OnTripCitySelected(static_cast<int>(entry->id));
    }
    return S_OK;
  }
  const int reach = ByScreen(20, 13, 10);
  for (const GlobeMarker& marker : m_scene.Markers()) {
    // A marker is hit within a square of the reach around it, and the first in list order wins.
    if (std::abs(marker.x - point.x) > reach || std::abs(marker.y - point.y) > reach) continue;
    m_touring = true;
    m_currentCity = marker.city;
    m_scene.InvalidateBubble();
    SetState(kStateIdle);
    m_redraw = true;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT CBaseGlobeScreenPlugin::OnEvent(int code, LPARAM parameter, void* record) {
  return XmlLayouts::GuardPlugin([&]() -> HRESULT {
    switch (code) {
      case DIALOG_EVENT_WINDOW_ACTIVATED:
        // Activation chooses the weather layer again; deactivation pauses.
        if (parameter != 0) SelectWeatherLayer();
        else SetState(kStatePaused);
        return S_FALSE;
      case DIALOG_EVENT_TOP:
      case DIALOG_EVENT_ACTIVE_AGAIN:
        OnGlobeShown(0);
        // Back from a pause the surface is composed afresh; otherwise a user-chosen visit ends.
        if (m_state == kStatePaused) m_scene.InvalidateSurface();
        else m_touring = false;
        SetState(kStateIdle);
        g_current = this;
        m_scene.InvalidateLabels();
        m_scene.InvalidateBubble();
        SelectWeatherLayer();
        return S_FALSE;
      case DIALOG_EVENT_CLOSED:
        m_tripMode = false;
        m_currentCity = 0;
        SetState(kStateIdle);
        if (g_current == this) g_current = nullptr;
        // Closing resets the trip and the city, then continues as covering.
        [[fallthrough]];
      case DIALOG_EVENT_COVERED:
        if (m_state != kStatePaused) m_touring = false;
        SetState(kStatePaused);
        // The layers rest only when they were already fetched.
        if (m_layers) m_layers->Rest();
        return S_FALSE;
      case DIALOG_EVENT_PEN_DRAG:
        if (m_tripMode) return S_FALSE;
        return record ? HandlePen(*static_cast<const DIALOG_DRAG*>(record)) : S_FALSE;
      case DIALOG_EVENT_KEY_DOWN:
        m_selected = false;
        return S_FALSE;
      case DIALOG_EVENT_KEY_UP:
        m_selected = true;
        return S_FALSE;
      case DIALOG_EVENT_COMMAND:
        if (m_tripMode) return S_FALSE;
        return OnCommand(static_cast<int>(parameter));
      // Any other code with a zero low word goes to OnCommand as its high word: 0x13890000 becomes
      // 5001.
      default:
        // A menu's WM_COMMAND reaches the dialog as its identifier shifted left by 16 bits.
        if (code >= 0x10000 && (code & 0xFFFF) == 0) return m_tripMode ? S_FALSE : OnCommand(code >> 16);
        return S_FALSE;
    }
  });
}

// Command 302 is taken with nothing done, 303 refreshes the frame date, 5001 and 5005 open option
// layouts, and 5002 levels roll and tilt and ends in idle.
HRESULT CBaseGlobeScreenPlugin::OnCommand(int command) {
  switch (command) {
    case 302:
      return S_OK;
    case 303:
      UpdateFrameDate();
      return S_OK;
    case 5001:
      OpenOptions(u"GlobeOptions");
      return S_OK;
    case 5005:
      OpenOptions(u"SkyOptions");
      return S_OK;
    case 5002:
      m_touring = false;
      m_levelTilt = true;
      SetState(kStateLevelling);
      return S_OK;
    default:
      return S_FALSE;
  }
}

void CBaseGlobeScreenPlugin::OpenOptions(LPCWSTR layout) {
  // The screen is paused before options open; a set m_openOptions takes over the whole opening.
  SetState(kStatePaused);
  if (m_openOptions) {
    m_openOptions(layout);
    return;
  }
  HWND host = nullptr;
  if (Manager()) Manager()->GetWindow(&host);
  CComPtr<IDialogObject> dialog(MakeOptionsDialog());
  if (host) SendMessageW(host, WM_APP + 501, 0, 0);
  if (Manager()) Manager()->OpenDialog(layout, DIALOG_PUSH_OVERLAY, dialog.Get());
  if (host) SendMessageW(host, WM_APP + 502, 2, 0);
}

// ---- registration -------------------------------------------------------------------------

bool RegisterGlobeScreen() {
  // Each creation makes a new plugin, which becomes Current().
  return XmlLayouts::RegisterPluginCreator(u"Globe", []() -> IDialogPlugin* { return new CBaseGlobeScreenPlugin; });
}

}  // namespace qor::globe
