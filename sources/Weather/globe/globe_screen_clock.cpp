// The globe screen's clock and pen: the states, the 50 ms tick that moves between them (tour,
// levelling, flight, spin), and dragging and zooming with the pen.
#include "globe_screen_plugin.h"

#include "IControlValues.h"
#include "IDialogObject.h"

#include "config/client_config.h"

#include <win/registry.h>

#include <algorithm>
#include <cstdlib>

namespace qor::globe {
namespace {

// The subtraction is unsigned, so the difference stays right across a wrap of the tick counter:
// now 5 and since 0xFFFFFFF0 give 21.
bool Elapsed(DWORD now, DWORD since, DWORD interval) { return now - since >= interval; }

// Zero counts as positive, so a step built as Sign(v) times a size always turns in one direction,
// even when v is zero.
int32_t Sign(int32_t v) { return v < 0 ? -1 : 1; }

}  // namespace

// The tour goes on while a trip city is shown, while the user has picked a city to visit
// (m_touring), or whenever the animation option is set.
bool CBaseGlobeScreenPlugin::TourContinues() const { return m_tripMode || m_touring || AnimationOption(); }

// Decides whether the current city is drawn as selected, whether ComposeSurface reddens its
// country, and a field of the base key, so a change here rebuilds the base.
bool CBaseGlobeScreenPlugin::IsCityHighlighted() const {
  if (!TourContinues()) return false;
  switch (m_state) {
    case kStateIdle: return m_touring;
    // Levelling started by the level command (m_levelTilt) approaches no city, so nothing is
    // highlighted; levelling before a flight highlights the target.
    case kStateLevelling: return !m_levelTilt;
    case kStateFlying:
    case kStateShowingCity: return true;
    default: return false;
  }
}

// Killing first keeps at most one tick timer registered for this plugin.
void CBaseGlobeScreenPlugin::RestartTimer() {
  KillTimer();
  m_timer = GetTimersManager().SetTimer(kGlobeTickMs, this);
}

// Zero in m_timer means no timer runs; the manager is only asked when it already exists, and it
// drops every timer of this plugin.
void CBaseGlobeScreenPlugin::KillTimer() {
  if (m_timer == 0) return;
  if (CTimersManager* timers = CTimersManager::Existing()) timers->KillTimers(this);
  m_timer = 0;
}

// Entering pause stops the clock; leaving pause, or any change while no timer runs, starts it
// again.
void CBaseGlobeScreenPlugin::SetState(int state) {
  if (state == kStatePaused) KillTimer();
  else if (m_state == kStatePaused || m_timer == 0) RestartTimer();
  if (HighResolution()) {
    if (state == kStateIdle || state == kStateShowingCity || state == kStatePaused) {
      // A redraw is asked for only when the resolution really changed and the screen is not
      // paused, since a paused screen has no tick to draw it.
      if (SetHalfResolution(m_view, false) && state != kStatePaused) m_redraw = true;
    }
  }
  if (state == kStateFlying) m_step = 0;
  // How long idle waits before the tour levels and flies on: 500 ms in a trip, 1000 ms while
  // touring, 3000 ms otherwise.
  if (state == kStateIdle) m_dwell = m_tripMode ? 500 : m_touring ? 1000 : 3000;
  // How long a reached city stays shown: 2000 ms in a trip or when not touring, 4000 ms while
  // touring.
  if (state == kStateShowingCity) m_dwell = m_tripMode || !m_touring ? 2000 : 4000;
  // Only these two states measure m_dwell from m_stateStart in OnTimer.
  if (state == kStateIdle || state == kStateShowingCity) m_stateStart = Now();
  m_state = state;
}

// Opening failure, reading failure, a non-DWORD type or a zero value all count as unlocked;
// OnTimer pauses the screen while this is true.
bool CBaseGlobeScreenPlugin::DeviceLocked() const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0, size = sizeof(value), type = 0;
  const LONG result = RegQueryValueExW(key, u"Lock", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

// The whole dialog, not the plugin alone: texts of the layout stand over the globe.
void CBaseGlobeScreenPlugin::RepaintScreen() {
  if (Manager()) Manager()->Invalidate(FALSE);
}

void CBaseGlobeScreenPlugin::OnLayerImageReady() {
  if (m_tripMode || !SkyOption()) return;
  // m_layerChange becomes SurfaceInputs.cacheChange, so the next composition sees that the cache
  // changed.
  ++m_layerChange;
  m_redraw = true;
  // What the layer brings is drawn as it arrives, not at the clock's next ticks (the one that
  // takes a frame and the one after, which draws it), while the clock would take frames now: a
  // person looking at a bare globe is waiting for its first. Not while the layer is being
  // chosen, which tells what the cache already holds from inside a frame being drawn.
  if (m_choosingLayer || m_timer == 0) return;
  if (m_state != kStateIdle && m_state != kStateShowingCity) return;
  XmlLayouts::GuardPlugin([&]() -> HRESULT {
    // Takes the first frame at once when none is held, without waiting for the clock's due check.
    if (!m_scene.HasLayerFrame()) FetchFrame(Now());
    // With still no frame, or the layers busy, m_redraw stays set and a later tick draws.
    if (!m_scene.HasLayerFrame() || Layers().IsBusy()) return S_OK;
    m_redraw = false;
    Redraw();
    RepaintScreen();
    return S_OK;
  });
}

// Takes the layer's next frame when one is due: always when none is held, otherwise only when the
// dialog's WeatherAnimation value is non-zero (1 when absent) and the configured duration has
// passed since the last step.
void CBaseGlobeScreenPlugin::FetchFrame(DWORD now) {
  UINT animation = 1;
  CComPtr<IDialogObject> object;
  if (Site() && Site()->QueryDialogObject(IID_IDialogObject, object.OutVoid()) == S_OK && object) {
    CComPtr<IControlValues> values;
    if (object->QueryService(IID_IControlValues, values.OutVoid()) == S_OK && values &&
        values->GetInt(u"WeatherAnimation", &animation) != S_OK)
      animation = 1;
  }
  const DWORD duration = GetClientConfig().m_dwGlobeAnimationDuration;
  // With a duration of 500 and the last step at 1000, now 1400 is not due and now 1500 is.
  const bool due = !m_scene.HasLayerFrame() || (animation != 0 && Elapsed(now, m_lastFrameStep, duration));
  if (!due) return;
  CBitmapBufferPtr frame;
  SYSTEMTIME time{};
  // On failure the old frame and m_lastFrameStep stay, so the next tick tries again.
  if (!Layers().NextFrame(frame, time)) return;
  m_lastFrameStep = now;
  m_scene.SetLayerFrame(frame, time);
  ++m_layerChange;
  UpdateFrameDate();
  m_redraw = true;
}

// Each tick first draws what is pending, then checks the lock, the periodic redraw and repaint,
// the pen timeouts, the fades and the layer frame, and only then moves the state, so a move is
// drawn on the following tick.
void CBaseGlobeScreenPlugin::OnTimer(UINT) {
  XmlLayouts::GuardPlugin([&]() -> HRESULT {
    const DWORD now = Now();
    // Drawing waits while the layers are busy; m_redraw stays set for a later tick.
    if (m_redraw && !Layers().IsBusy()) {
      m_redraw = false;
      Redraw();
      RepaintScreen();
    }
    if (DeviceLocked()) {
      // Kept so that Paint puts the screen back in this state when it is painted again.
      m_pendingState = m_state;
      SetState(kStatePaused);
      return S_OK;
    }
    // Both intervals start again when the tick counter wraps.
    if (now < m_lastRedrawTick || Elapsed(now, m_lastRedrawTick, 60000)) {
      // A full redraw at least every 60000 ms, even when nothing else asks for one.
      m_redraw = true;
      m_lastRedrawTick = now;
    }
    // The whole dialog is repainted at least once a second.
    if (now < m_lastRepaintTick || Elapsed(now, m_lastRepaintTick, 1000)) {
      RepaintScreen();
      m_lastRepaintTick = now;
    }
    if (m_state == kStateDragging) {
      // A drag whose pen has been quiet for 500 ms ends in idle, without a spin.
      if (Elapsed(now, m_lastPenTick, 500)) SetState(kStateIdle);
    } else if (m_zooming && Elapsed(now, m_lastPenTick, 1500)) {
      // The zoom control stops counting as in use 1500 ms after the last pen event, which lets its
      // fade run.
      m_zooming = false;
    }
    // A fade draws a frame when its value moved since the last frame, not merely while it runs:
    // a highlighted name's fade is held at its start for as long as the city is highlighted.
    if (m_scene.OverlayAt(m_state, IsCityHighlighted(), m_zooming, now) != m_scene.DrawnOverlay()) m_redraw = true;
    // New layer frames are only taken while the globe stands still.
    if (!m_tripMode && SkyOption() && (m_state == kStateIdle || m_state == kStateShowingCity)) FetchFrame(now);
    // With no cities only levelling and spinning go on, as neither needs a city.
    if (CityCount() == 0 && m_state != kStateLevelling && m_state != kStateSpinning) return S_OK;

    if (m_state == kStateShowingCity && Elapsed(now, m_stateStart, m_dwell)) {
      if (m_tripMode) {
        LeaveTripMode();
        return S_OK;
      }
      // Clearing m_touring ends a user-chosen visit; the tour then goes on only through the
      // animation option.
      m_touring = false;
      if (TourContinues()) {
        m_currentCity = WrapCity(m_currentCity + 1);
        SetState(kStateFlying);
      }
    }
    if (m_state == kStateIdle && Elapsed(now, m_stateStart, m_dwell) && TourContinues()) {
      // A tour not started by the user begins at the first city; a user-chosen one flies to
      // m_currentCity.
      if (!m_touring) m_currentCity = 0;
      SetState(kStateLevelling);
    }
    if (m_state == kStateSpinning) {
      RotateView(m_view, 1, m_spinSpeed);
      m_redraw = true;
      const int32_t magnitude = std::abs(m_spinSpeed);
      // The speed falls by kSpinSlowdown each tick and snaps to zero when less than one step is
      // left: with a slowdown of 3, -7 becomes -4, then -1, then 0.
      m_spinSpeed = magnitude < kSpinSlowdown ? 0 : m_spinSpeed - Sign(m_spinSpeed) * kSpinSlowdown;
      if (m_spinSpeed == 0) SetState(kStateIdle);
    }
    if (m_state == kStateLevelling) StepLevelling();
    if (m_state == kStateFlying) StepFlight();
    return S_OK;
  });
}

// Each tick turns the roll, and with m_levelTilt also the tilt, by at most 3431 in its own sign: a
// roll of 5000 turns 3431, a roll of 2000 turns 2000, and below 1716 there is no turn.
void CBaseGlobeScreenPlugin::StepLevelling() {
  bool turned = false;
  const int32_t roll = GetViewRoll(m_view);
  if (std::abs(roll) >= 1716) {
    // Moving frames are drawn at half resolution; SetState for idle or showing goes back to full.
    if (HighResolution()) SetHalfResolution(m_view, true);
    RotateView(m_view, 2, Sign(roll) * std::min(std::abs(roll), 3431));
    turned = true;
  }
  if (m_levelTilt) {
    const int32_t tilt = GetViewTilt(m_view);
    if (std::abs(tilt) > 1715) {
      RotateView(m_view, 0, Sign(tilt) * std::min(std::abs(tilt), 3431));
      turned = true;
    }
  }
  if (turned) {
    m_redraw = true;
    return;
  }
  // Read before clearing, as it chooses the next state: idle after the level command, a flight
  // otherwise.
  const bool levelTilt = m_levelTilt;
  m_levelTilt = false;
  SetState(levelTilt ? kStateIdle : kStateFlying);
}

// Step 0 plans the great-circle path; steps 1 to m_steps each place the view centre on one point
// of it.
void CBaseGlobeScreenPlugin::StepFlight() {
  if (!TourContinues()) {
    SetState(kStateShowingCity);
    return;
  }
  m_redraw = true;
  if (m_step == 0) {
    GlobeCity city;
    if (!CityAt(m_currentCity, city)) {
      SetState(kStateShowingCity);
      return;
    }
    const GlobeVector from = GetViewCentre(m_view);
    const GlobeVector to = LatLonToVector(MinutesToAngle(city.latitude), MinutesToAngle(city.longitude));
    const int32_t distance = MaxAbsComponent(Sub(from, to));
    int32_t angle = 0;
    // The step count grows with the distance and is clamped to 1..30: a distance of 1<<16 gives 30
    // steps, 1<<15 gives 15.
    m_steps = std::clamp((distance * 30) >> 16, 1, 30);
    // A city under 4 units away, or one no path reaches, counts as reached at once.
    if (distance < 4 || !GreatCirclePath(from, to, m_path, m_steps + 1, angle)) {
      SetState(kStateShowingCity);
      return;
    }
    // Planning uses its own tick; the first move comes on the next one.
    m_step = 1;
    return;
  }
  if (HighResolution()) SetHalfResolution(m_view, true);
  int32_t latitude = 0, longitude = 0;
  VectorToLatLon(m_path[m_step], latitude, longitude);
  SetViewLatLon(m_view, latitude, longitude);
  // The last move, at m_step equal to m_steps, uses the path's final point.
  if (++m_step > m_steps) SetState(kStateShowingCity);
}

// ---- the pen --------------------------------------------------------------------------------

void CBaseGlobeScreenPlugin::EndDrag(POINT current) {
  // A pen moving right gives a negative spin speed; only a drag kept near the equator spins, any
  // other ends in idle.
  m_touring = false;
  m_spinSpeed = m_lastPress.x < current.x ? -kSpinSpeed : kSpinSpeed;
  SetState(m_nearEquator ? kStateSpinning : kStateIdle);
}

// A press point different from the last means a new gesture, which first ends a drag the previous
// one left open, at that gesture's last pen point.
HRESULT CBaseGlobeScreenPlugin::HandlePen(const DIALOG_DRAG& drag) {
  m_lastPenTick = Now();
  m_zooming = false;
  const POINT press = ToFrame(drag.down), current = ToFrame(drag.current);
  if (press.x != m_lastPress.x || press.y != m_lastPress.y) {
    if (m_state == kStateDragging) EndDrag(m_lastPen);
    m_lastPress = press;
  }
  m_lastPen = current;
  // A pen within this many pixels of its press point, in both x and y, counts as a tap.
  const int tap = ByScreen(6, 4, 3);
  // The layout engine reports a tap itself; a pen that comes back to where it was pressed and
  // is lifted there counts as one too.
  if (std::abs(current.x - press.x) < tap && std::abs(current.y - press.y) < tap) {
    if (drag.released) {
      if (m_state == kStateDragging) SetState(kStateIdle);
      Tap(current);
    }
    return S_OK;
  }
  // Zooming needs press and pen both in the strip at the site's right edge and no drag already
  // running.
  const int strip = ByScreen(80, 53, 40);
  const int width = m_site.right - m_site.left;
  if (m_state != kStateDragging && !drag.released && press.x >= width - strip && current.x >= width - strip) {
    // m_zoomBase holds the radius at the start of a zoom gesture, -1 outside one: base 100 with
    // press y 200 and pen y 160 gives radius 120, within the min and max.
    if (m_zoomBase < 0) m_zoomBase = m_view.fullRadius;
    const int radius = std::clamp(m_zoomBase + (press.y - current.y) / 2, m_minRadius, m_maxRadius);
    if (radius != m_view.fullRadius) {
      SetRadius(m_view, radius);
      m_redraw = true;
    }
    m_zooming = true;
    return S_OK;
  }
  m_zoomBase = -1;
  const int dx = current.x - m_view.fullCentreX, dy = current.y - m_view.fullCentreY;
  const long long r = m_view.fullRadius;
  // A new gesture starting outside the sphere is left to others, but a running drag follows the
  // pen outside.
  if (static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy > r * r && m_state != kStateDragging)
    return S_FALSE;
  const int band = ByScreen(30, 20, 15);
  // Once the pen strays further than the band vertically, the drag stops counting as near the
  // equator for the rest of the gesture.
  if (std::abs(current.y - press.y) > band) m_nearEquator = false;
  if (m_state != kStateDragging && !drag.released) {
    // Near the equator only when pressed within the band of the centre line and not yet moved
    // beyond it vertically.
    m_nearEquator = std::abs(press.y - m_view.fullCentreY) <= band && std::abs(current.y - press.y) <= band;
    m_touring = false;
    SetState(kStateDragging);
    if (HighResolution()) SetHalfResolution(m_view, true);
    BeginDrag(m_view, press.x, press.y);
  }
  if (m_state == kStateDragging) {
    if (drag.released) {
      EndDrag(current);
    } else if (DragTo(m_view, current.x, m_nearEquator ? press.y : current.y)) {
      m_redraw = true;
    }
  }
  return S_OK;
}

}  // namespace qor::globe
