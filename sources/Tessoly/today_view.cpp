/*
 * Runs the Today item view's lifetime, layout, image loading, timers and per-city day tables. The
 * constructor binds the client, retrying on a one-second timer when binding fails, then loads the
 * configuration, favourites, images, fonts and colours, and publishes the window handle in the
 * shared weather key; the destructor kills the timers, frees the fonts and clears that state.
 * Layout derives icon size, column widths, clock growth and item height from the view mode, screen
 * shape and measured texts. LoadImages runs Layout before loading the weather icons and again
 * after, so the columns fit the icons' painted ink. Day tables are cached by city id and rebuilt
 * when the city's local day changes; the sink state is only touched under a CTodayUpdateLock.
 */
#include "today_view.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "component/program_links.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "interfaces/IWeatherSourceManager.h"
#include "localizer/localizer.h"
#include "registry/vo_registry.h"
#include "today_globals.h"

#include <algorithm>

namespace {

// The view Current() returns: the constructor sets it and the destructor clears it, so a second
// view would replace the first.
CTodayView* g_currentView = nullptr;

}  // namespace

// The high-resolution test comes first, so a screen that passes both tests gets a.
int ScreenMetric(int a, int b, int c) { return IsHiResScreen() ? a : Is320x320Screen() ? b : c; }

CTodayView* CTodayView::Current() { return g_currentView; }

CFavoritesList& CTodayView::Favorites() { return GetFavoritesList(); }

CTodayView::CTodayView(HINSTANCE instance, HWND window, int iconResource, bool embedded, bool tabs, int containerIndent)
    : m_instance(instance),
      m_iconResource(iconResource),
      m_window(window),
      m_embedded(embedded),
      m_tabs(tabs),
      m_containerIndent(containerIndent) {
  g_currentView = this;
  // Retries only when binding fails and no client is attached yet; TIMER_BINDING then tries again
  // each second until it succeeds.
  if (FAILED(BindTodayClient()) && !IsTodayClientAttached()) SetTimer(m_window, TIMER_BINDING, 1000, nullptr);
  if (auto* sources = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager"))
    sources->Reload();
  GetLocalizer().Load(GetClientConfig().GetAppPath() + u"Nimbra.txt");
  // Seeds the reference so the first two-second clock tick has a time to compare against.
  GetLocalTime(&m_clockReference);
  SetTimer(m_window, TIMER_CLOCK, 2000, nullptr);
  {
    CVORegistry shared(HKEY_LOCAL_MACHINE, QOR_SHARED_WEATHER_KEY, TRUE, TRUE);
    // The handle is cut to 32 bits to fit a DWORD value; the destructor deletes only WTodayHWND,
    // leaving TodayHWND.
    const DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(m_window));
    shared.SetDWORD(u"TodayHWND", handle);
    shared.SetDWORD(u"WTodayHWND", handle);
  }
  RemoveUnusedSkinData();
  // Configuration loads before the tables, favourites and images, because Layout reads the view
  // mode and options from it.
  GetClientConfig().Load();
  ClearDayTables();
  Favorites().Load();
  LoadImages();
  BroadcastTodayUpdated();
  CheckAnimationTimer();
  CreateFonts();
  ReadColours();
  // The lock is held until the constructor ends, covering UpdateSinkState.
  CTodayUpdateLock lock;
  UpdateSinkState();
}

CTodayView::~CTodayView() {
  {
    CVORegistry shared(HKEY_LOCAL_MACHINE, QOR_SHARED_WEATHER_KEY, TRUE, TRUE);
    RegDeleteValueW(shared.GetKey(), u"WTodayHWND");
  }
  // All five timers are killed whether or not each one was started.
  for (UINT_PTR id : {TIMER_ANIMATION, TIMER_CLOCK, TIMER_IMAGES, TIMER_BINDING, TIMER_SHRINK}) KillTimer(m_window, id);
  ClearDayTables();
  for (HFONT font : {m_normalFont, m_boldFont, m_smallFont, m_twinNormal, m_twinBold, m_twinSmall})
    if (font) DeleteObject(font);
  CTodayUpdateLock lock;
  // Emptying the record leaves no stale window handle or request ids for other readers.
  GetSinkState() = TODAY_SINK_STATE{};
  g_currentView = nullptr;
}

void CTodayView::CreateFonts() {
  LOGFONTW font{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(font), &font);
  // Negative heights ask for a character height in pixels.
  font.lfHeight = ScreenMetric(-22, -14, -11);
  font.lfWeight = FW_NORMAL;
  m_normalFont = CreateFontIndirectW(&font);
  font.lfWeight = FW_BOLD;
  m_boldFont = CreateFontIndirectW(&font);
  // Small is 9/11 of normal with truncation: -22 gives -18, -14 gives -11, -11 gives -9.
  font.lfHeight = font.lfHeight * 9 / 11;
  font.lfWeight = FW_NORMAL;
  m_smallFont = CreateFontIndirectW(&font);
  // On 320 x 320 the twin fonts stay null.
  if (Is320x320Screen()) return;  // a shape of its own
  // The twin takes the other resolution's height: -11 on a high-resolution screen, -22 elsewhere;
  // its small font then gets -9 or -18.
  font.lfHeight = IsHiResScreen() ? -11 : -22;
  m_twinNormal = CreateFontIndirectW(&font);
  font.lfWeight = FW_BOLD;
  m_twinBold = CreateFontIndirectW(&font);
  font.lfHeight = font.lfHeight * 9 / 11;
  font.lfWeight = FW_NORMAL;
  m_twinSmall = CreateFontIndirectW(&font);
}

// m_dwViewsOptions packs bits 0-3 as the view mode, bits 4-6 as the time view, bit 7 as the
// analogue flag and bits 8-15 as the current city.
int CTodayView::ViewMode() const { return static_cast<int>(GetClientConfig().m_dwViewsOptions & 0xF); }
int CTodayView::TimeView() const { return static_cast<int>((GetClientConfig().m_dwViewsOptions >> 4) & 7); }
bool CTodayView::IsAnalogueClock() const { return (GetClientConfig().m_dwViewsOptions & 0x80) != 0; }

bool CTodayView::HeaderAtBottom() const {
  switch (GetClientConfig().m_dwTodayHeaderPlace) {
    // Place 1 puts the header at the top and 2 at the bottom; any other value follows whether the
    // item has tabs.
    case 1: return false;
    case 2: return true;
    default: return m_tabs;
  }
}

bool CTodayView::IsIconDrawn() const {
  return m_embedded ? m_containerIndent == 1 : GetClientConfig().m_bTodayIcon != FALSE;
}

int CTodayView::ItemWidth() const {
  // Standalone, the item spans the whole screen width.
  if (!m_embedded) return GetSystemMetrics(SM_CXSCREEN);
  RECT rect{};
  GetWindowRect(m_window, &rect);
  return rect.right - rect.left;
}

int CTodayView::HeaderHeight() const {
  // Multiline never has a header row.
  if (IsMultiline() || GetClientConfig().m_dwTodayHeader == HEADER_NONE) return 0;
  return ScreenMetric(32, 21, 16);
}

int CTodayView::ClockWidth() const {
  const int time = TimeView();
  if (time == TIME_NONE) return 0;
  // Multiline gives the clock a column for either time view; other modes give it one only for
  // TIME_LEFT, since TIME_TOP adds height instead.
  if (IsMultiline()) return ScreenMetric(100, 66, 50) + m_clockGrowth;
  return time == TIME_LEFT ? ScreenMetric(120, 80, 60) + m_clockGrowth : 0;
}

int CTodayView::IconColumnWidth() const {
  // Detailed mode draws no Today icon but keeps its column as the other modes' left margin, so
  // the clock starts where it starts in them.
  const bool on = m_embedded ? m_containerIndent != 0 : GetClientConfig().m_bTodayIcon != FALSE;
  return on ? ScreenMetric(50, 33, 25) : 0;
}

int CTodayView::VisibleRows() const {
  const int count = GetFavoritesList().GetCount();
  if (!IsMultiline()) return count;
  // Only Multiline caps the rows, at m_dwNumOnScreen; other modes show one row per favourite.
  return std::min(static_cast<int>(GetClientConfig().m_dwNumOnScreen), count);
}

int CTodayView::CurrentCity() const {
  const int count = GetFavoritesList().GetCount();
  if (count == 0) return -1;
  // A stored index past the list is clamped: stored 7 with 3 cities gives 2.
  return std::min(static_cast<int>((GetClientConfig().m_dwViewsOptions >> 8) & 0xFF), count - 1);
}

int CTodayView::RowCity(int row) const {
  const int count = GetFavoritesList().GetCount();
  if (count == 0 || row < 0 || row >= VisibleRows()) return -1;
  // Rows wrap from the current city: with 4 cities and current 2, rows 0-3 show cities 2, 3, 0, 1.
  return (row + CurrentCity()) % count;
}

void CTodayView::Layout() {
  // Everything is reset first, so the early return leaves no columns and ClockWidth() below
  // returns base widths.
  m_dayColumns = m_minColumnWidth = m_columnWidth = m_iconSize = m_itemHeight = m_dayBlockWidth = 0;
  m_partColumns = m_partMinWidth = m_partColumnWidth = 0;
  m_clockGrowth = 0;
  if (GetFavoritesList().GetCount() == 0) {
    // With no cities the item only needs room for a message.
    m_itemHeight = ScreenMetric(48, 32, 24);
    return;
  }
  const HWND parent = GetParent(m_window);
  // The parent's vertical scroll bar width comes out of the room for columns.
  const int scroll = parent && (GetWindowLongW(parent, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int m = ScreenMetric(4, 2, 2), gap = ScreenMetric(2, 1, 1);
  // The last column keeps the margin from the item's right edge.
  int available = ItemWidth() - ClockWidth() - IconColumnWidth() - scroll - m;
  switch (ViewMode()) {
    case VIEW_NORMAL:
      m_iconSize = ScreenMetric(64, 42, 32);
      m_minColumnWidth = ScreenMetric(96, 64, 48);
      m_itemHeight = ScreenMetric(76, 50, 38);
      break;
    case VIEW_WIDE:
      m_iconSize = ScreenMetric(64, 42, 32);
      m_minColumnWidth = ScreenMetric(86, 57, 43);
      m_itemHeight = ScreenMetric(120, 80, 60);
      break;
    case VIEW_NARROW:
      m_iconSize = ScreenMetric(32, 21, 16);
      m_minColumnWidth = ScreenMetric(60, 40, 30);
      m_itemHeight = ScreenMetric(68, 45, 34);
      break;
    case VIEW_MULTILINE: {
      m_iconSize = ScreenMetric(32, 21, 16);
      m_minColumnWidth = ScreenMetric(62, 41, 31);
      // Height grows with rows: 3 rows give r = 66, so 132 on a high-resolution screen, 88 on 320
      // x 320 and 66 elsewhere.
      const int r = std::max(20, 22 * VisibleRows());
      m_itemHeight = ScreenMetric(2 * r, 4 * r / 3, r);
      // Multiline also keeps a fixed strip out of the day columns' width.
      available -= ScreenMetric(120, 80, 60);
      break;
    }
    case VIEW_DETAILED:
      m_iconSize = ScreenMetric(64, 42, 32);
      m_minColumnWidth = ScreenMetric(104, 69, 52);
      m_itemHeight = ScreenMetric(160, 106, 80);
      m_partMinWidth = ScreenMetric(104, 69, 52);
      break;
    default: break;
  }
  // A column is at least as wide as what it shows: the icon where it paints, then right of it
  // the day name and temperatures (Normal, Narrow, Multiline, Detailed), or under it the name
  // and the two temperatures (Wide).
  if (m_iconSize > 0) {
    // The icon paints from a gap right of the column's left edge (of the day's block in Normal and
    // Narrow); the texts end at its right edge and may come up to where it paints (their letters
    // keep their own side bearing).
    const int icon = gap + (m_weatherIconsSize == m_iconSize ? static_cast<int>(m_weatherInk.right - m_weatherInk.left) : m_iconSize);
    const int temperature = WidestTemperature(false), name = WidestDayName();
    int need = 0;
    switch (ViewMode()) {
      case VIEW_NORMAL: need = icon + std::max(temperature, name); break;
      case VIEW_DETAILED: need = icon + std::max(temperature, name) + m; break;  // off the next divider
      case VIEW_WIDE: need = std::max({m_iconSize, WidestTemperature(true), name}) + m; break;
      case VIEW_NARROW: need = std::max(icon + temperature, name + gap); break;
      case VIEW_MULTILINE: need = icon + temperature; break;
      default: break;
    }
    if (ViewMode() == VIEW_NORMAL || ViewMode() == VIEW_NARROW) {
      // A day's texts stand next to its own icon; between one day's texts and the next day's
      // icon lies at least a clear gap more, or the icon reads as the day before's.
      m_dayBlockWidth = need;
      need += ScreenMetric(8, 5, 4);
    }
    m_minColumnWidth = std::max(m_minColumnWidth, need);
  }
  if (ViewMode() == VIEW_DETAILED) {
    // A day part's temperatures start right of its icon.
    m_partMinWidth = std::max(m_partMinWidth, ScreenMetric(34, 22, 17) + WidestTemperature(true) + gap);
  }
  // The clock column takes what its time and date need from what the day columns leave over;
  // for the time itself it takes day columns too, while one stays.
  const int clockNeed = ClockNeed(false), timeNeed = ClockNeed(true);
  // Worked case: available 300, minimum 96, clockNeed 40 and timeNeed 20 over the base width. That
  // gives 3 columns, but the leftover 12 is under 20, so 2 columns, leftover 108, growth clamped
  // to 40, and available becomes 260.
  if (clockNeed > ClockWidth() && m_minColumnWidth > 0 && available > 0) {
    int columns = std::min(available / m_minColumnWidth, kDayTableDays);
    while (columns > 1 && available - columns * m_minColumnWidth < timeNeed - ClockWidth()) --columns;
    m_clockGrowth = std::clamp(available - columns * m_minColumnWidth, 0, clockNeed - ClockWidth());
    available -= m_clockGrowth;
  }
  if (ViewMode() == VIEW_DETAILED) {
    // At most four day-part columns; m_partMinWidth is positive here because the Detailed case set
    // it.
    m_partColumns = std::max(0, std::min(available / m_partMinWidth, 4));
    m_partColumnWidth = m_partColumns > 0 ? available / m_partColumns : 0;
  }
  // A left analogue clock needs the face's height, doubled when its image is doubled, plus a
  // margin; the item grows to that.
  if (!IsMultiline() && TimeView() == TIME_LEFT && IsAnalogueClock() && m_clockFace.IsLoaded()) {
    const SLICE_CELL* face = m_clockFace.GetCell(0);
    const int faceHeight = face ? face->height * (IsDoubled(m_clockFace) ? 2 : 1) : 0;
    const int needed = faceHeight + ScreenMetric(8, 5, 4);
    if (needed >= m_itemHeight) m_itemHeight = needed;
  }
  // Header and top-clock heights are added after the face check, so the face compares against the
  // rows' own height.
  m_itemHeight += HeaderHeight();
  if (!IsMultiline() && TimeView() == TIME_TOP) m_itemHeight += ScreenMetric(40, 26, 20);
  if (m_minColumnWidth > 0 && available > 0) {
    // At most kDayTableDays columns, and the leftover width is spread evenly among them.
    m_dayColumns = std::min(available / m_minColumnWidth, kDayTableDays);
    // Too narrow for one column: no columns, and no division by zero.
    m_columnWidth = m_dayColumns > 0 ? available / m_dayColumns : 0;
  }
}

bool CTodayView::AllImagesPresent() const {
  // Without a city to show there is no icon size and no weather icon to load: none is missing.
  const bool weather = m_iconSize <= 0 || m_weatherIcons.IsLoaded();
  const bool parts = m_iconSize <= 0 || ViewMode() != VIEW_DETAILED || m_partIcons.IsLoaded();
  // The clock face and both hands are required in every mode.
  return m_clockFace.IsLoaded() && m_hourHand.IsLoaded() && m_minuteHand.IsLoaded() && weather && parts;
}

void CTodayView::LoadImages() {
  // Layout first sets m_iconSize for the current mode, which chooses the icon set size below.
  Layout();
  GetSkinMap().Load();
  // The Today icon comes from the module's resource only once, while it has no cells.
  if (m_todayIcon.CellCount() == 0) {
    if (auto bitmap = static_cast<HBITMAP>(LoadImageW(m_instance, MAKEINTRESOURCEW(m_iconResource), IMAGE_BITMAP, 0, 0, 0))) {
      m_todayIcon.LoadInSquares(bitmap);
      DeleteObject(bitmap);
    }
  }
  const CString current = GetSkinMap().CurrentName();
  // Skin names compare without case; an empty stored name forces the first load.
  const bool skinChanged = _wcsicmp(current, m_skin.name) != 0 || m_skin.name.IsEmpty();
  if (skinChanged) {
    m_skin = GetSkinMap().CurrentRecord();
    LoadSkinImage(m_skin, m_clockFace, u"apl_Clock.zip", false);
    LoadSkinImage(m_skin, m_hourHand, u"apl_HArrow.zip", false);
    LoadSkinImage(m_skin, m_minuteHand, u"apl_MArrow.zip", false);
    const SLICE_CELL* face = m_clockFace.GetCell(0);
    const int scale = IsDoubled(m_clockFace) ? 2 : 1;
    // The anchor scales with doubling, x less one: anchor (10, 10) doubled gives (19, 20).
    m_faceX = face ? face->anchorX * scale - (scale - 1) : 0;
    m_faceY = face ? face->anchorY * scale : 0;
  }
  if (ViewMode() == VIEW_DETAILED && (skinChanged || !m_partIcons.IsLoaded())) {
    LoadIconSet(m_skin, m_partIcons, ScreenMetric(32, 21, 16));
    m_partInk = IconInk(m_partIcons, ScreenMetric(32, 21, 16));
  }
  // Weather icons reload on a skin change, a new icon size or a failed earlier load.
  if (skinChanged || m_weatherIconsSize != m_iconSize || !m_weatherIcons.IsLoaded()) {
    if (m_iconSize > 0 && LoadIconSet(m_skin, m_weatherIcons, m_iconSize)) {
      m_weatherIconsSize = m_iconSize;
      m_weatherInk = IconInk(m_weatherIcons, m_iconSize);
      Layout();  // the columns as wide as the icons paint
    }
  }
  // A negative count means no retrying; a missing image starts a one-second TIMER_IMAGES whose
  // ticks call back here.
  if (m_imageRetries < 0) {
    if (AllImagesPresent()) return;
    m_imageRetries = 0;
    SetTimer(m_window, TIMER_IMAGES, 1000, nullptr);
  } else {
    // The count before the increment is tested, so the 45th tick gives up; the timer stops and one
    // repaint follows either way.
    const bool gaveUp = m_imageRetries++ >= 44;
    if (AllImagesPresent() || gaveUp) {
      m_imageRetries = -1;
      KillTimer(m_window, TIMER_IMAGES);
      RepaintNow();
    }
  }
}

// Day tables are always dropped because the reloaded configuration may change them; favourites
// reload only when flagged.
void CTodayView::Reload(bool favouritesChanged) {
  GetClientConfig().Load();
  ClearDayTables();
  if (favouritesChanged) Favorites().Load();
  LoadImages();
  BroadcastTodayUpdated();
  CTodayUpdateLock lock;
  UpdateSinkState();
}

// Callers hold CTodayUpdateLock; the request list stays empty without a current city or its source
// 0.
void CTodayView::UpdateSinkState() {
  TODAY_SINK_STATE& state = GetSinkState();
  state.window = m_window;
  state.multiline = IsMultiline();
  state.currentCityRequests.clear();
  if (CFavoriteCity* city = Favorites().GetAt(CurrentCity()))
    if (const SOURCE_INFO* info = city->FindSource(0)) state.currentCityRequests.push_back(info->RequestID);
}

void CTodayView::CheckAnimationTimer() {
  // Acts only on changes of m_downloading, so the 500 ms timer is never set twice.
  if (m_downloading && !m_wasDownloading) SetTimer(m_window, TIMER_ANIMATION, 500, nullptr);
  if (!m_downloading && m_wasDownloading) KillTimer(m_window, TIMER_ANIMATION);
  m_wasDownloading = m_downloading;
}

void CTodayView::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_ANIMATION: {
      {
        CTodayUpdateLock lock;
        // The flag is copied under the lock, which is released before the timer work and painting.
        m_downloading = GetSinkState().downloading;
      }
      CheckAnimationTimer();
      if (IsShown()) PaintTodayIcon(true);
      break;
    }
    case TIMER_CLOCK: {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      const SYSTEMTIME& was = m_clockReference;
      // Seconds are ignored, so the two-second tick repaints at most once per minute, within two
      // seconds of the change.
      if (now.wMinute != was.wMinute || now.wHour != was.wHour || now.wDay != was.wDay || now.wMonth != was.wMonth ||
          now.wYear != was.wYear)
        RepaintNow();
      m_clockReference = now;
      break;
    }
    case TIMER_IMAGES: LoadImages(); break;
    case TIMER_BINDING:
      if (SUCCEEDED(BindTodayClient())) {
        KillTimer(m_window, TIMER_BINDING);
        RepaintNow();
      }
      break;
    default: break;
  }
}

void CTodayView::ClearDayTables() { m_dayTables.clear(); }

// Tables are keyed by the city's id, not its list index.
DayTable* CTodayView::GetDayTable(int cityIndex) {
  CFavoriteCity* city = Favorites().GetAt(cityIndex);
  if (!city) return nullptr;
  SYSTEMTIME now{};
  city->GetLocalTime(&now);
  auto found = m_dayTables.find(city->id);
  if (found != m_dayTables.end()) {
    SYSTEMTIME date{};
    // Day 0's own date is used; when GetDate fails, its first part's date stands in, and with
    // neither the date stays zero and never matches.
    if (!(*found->second)[0].GetDate(date) && (*found->second)[0].Part(0)) (*found->second)[0].Part(0)->GetDate(&date);
    // Same local day as the city's now: the cached table is still current.
    if (date.wYear == now.wYear && date.wMonth == now.wMonth && date.wDay == now.wDay) return found->second.get();
    // The city's day moved on. What the item shows changed only when the old or the new table
    // holds data: two empty tables (no forecast, or no service to make the days) are the same.
    const bool hadData = TableHasData(*found->second);
    // Rebuilt in place, so the pointer callers hold stays the same.
    BuildDayTable(GetWeatherGlobals(), now, *found->second, city->GetWeatherData(0).Get());
    if (hadData || TableHasData(*found->second)) BroadcastTodayUpdated();
    return found->second.get();
  }
  // A first-built table is cached without a broadcast.
  auto table = std::make_unique<DayTable>();
  BuildDayTable(GetWeatherGlobals(), now, *table, city->GetWeatherData(0).Get());
  DayTable* result = table.get();
  m_dayTables.emplace(city->id, std::move(table));
  return result;
}

IWeatherInfo* CTodayView::GetCityInfo() {
  if (GetFavoritesList().GetCount() == 0) return nullptr;
  // Row 0 always shows the current city.
  DayTable* table = GetDayTable(RowCity(0));
  if (!table) return nullptr;
  auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  if (!info) return nullptr;
  info->AddRef();
  (*table)[0].MergeToDay(info);
  return info;
}
