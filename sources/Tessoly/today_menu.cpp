// The item's context menu: cities, refresh and removal, weather sources, the view settings,
// skins, the options program and the weather program; built at the point that was held.
#include "today_view.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "component/program_links.h"
#include "config/client_config.h"
#include "interfaces/IWeatherSourceManager.h"
#include "localizer/localizer.h"
#include "today_globals.h"
#include "today_menu.h"

#include <win/message_box.h>

#include <algorithm>

namespace {

// Runs the text through the localizer and wraps the result in a CString, so every menu text is
// shown in the current language.
CString Tr(LPCWSTR text) { return CString(GetLocalizer().Translate(text)); }

// Translates the format before substituting the value, so a translation may place the %s anywhere:
// "Remove %s" with a city named Oslo gives the translated form of "Remove Oslo".
CString TrFormat(LPCWSTR format, LPCWSTR value) {
  CString text;
  text.Format(GetLocalizer().Translate(format), value);
  return text;
}

// Asks the weather globals for the source manager by its registered name; both callers test the
// result for null before they use it.
IWeatherSourceManager* SourceManager() {
  return GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
}

// Radio marks over a group of items: the marked one checked and drawn as a radio item.
void AppendGroup(HMENU menu, UINT first, const std::vector<CString>& texts, int marked, bool grayed = false) {
  // Item i gets the id first + i, so a command's offset from first is its index in texts; grayed
  // applies to every item in the group.
  for (size_t i = 0; i < texts.size(); ++i) {
    UINT flags = MF_STRING;
    if (static_cast<int>(i) == marked) flags |= MF_CHECKED;
    if (grayed) flags |= MF_GRAYED;
    AppendMenuW(menu, flags, first + static_cast<UINT>(i), texts[i]);
  }
  // The radio bullet is set only for an index inside the group: a marked of -1, which the
  // number-of-cities group gets when the saved number is 0, leaves every item unmarked.
  if (marked >= 0 && marked < static_cast<int>(texts.size()))
    CheckMenuRadioItem(menu, first, first + static_cast<UINT>(texts.size()) - 1, first + static_cast<UINT>(marked), MF_BYCOMMAND);
}

}  // namespace

// A city row under the point wins; otherwise the header tab under it names the city. RunCommand
// calls this again with the same point, so remove, refresh and source choices act on the city that
// was held, which need not be the current one.
int CTodayView::MenuCity(POINT point) const {
  const int row = RowAt(point);
  return row >= 0 ? row : HeaderTabAt(point);
}

// Submenus are attached with MF_POPUP, so destroying the returned menu also destroys them; null
// comes back only when the top menu can't be created.
HMENU CTodayView::BuildMenu(POINT point) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  CFavoritesList& favourites = Favorites();
  const int count = favourites.GetCount();
  const CClientConfig& config = GetClientConfig();
  AppendMenuW(menu, MF_STRING, TODAY_CMD_ADD_CITY, Tr(u"Add City..."));
  if (count > 0) {
    // The city's own items, and the separator after them, appear only when a city lies under the
    // point.
    if (CFavoriteCity* city = favourites.GetAt(MenuCity(point))) {
      AppendMenuW(menu, MF_STRING, TODAY_CMD_REMOVE, TrFormat(u"Remove %s", city->GetDisplayName()));
      AppendMenuW(menu, MF_STRING, TODAY_CMD_REFRESH, TrFormat(u"Refresh %s", city->GetDisplayName()));
      if (count >= 2) AppendMenuW(menu, MF_STRING, TODAY_CMD_REFRESH_ALL, Tr(u"Refresh All"));
      if (IWeatherSourceManager* manager = SourceManager()) {
        // The manager is reloaded each time, before its sources are listed.
        manager->Reload();
        HMENU sources = CreatePopupMenu();
        int listed = 0, chosen = -1;
        for (INT32 i = 0; i < manager->GetCount(); ++i) {
          IWeatherSource* source = manager->GetSource(i);
          if (!source) continue;
          const DWORD id = static_cast<DWORD>(source->GetId());
          // A source that has no city code for this city is left out of the list.
          if (city->GetCityCode(id).IsEmpty()) continue;
          const bool isChosen = id == city->ChosenSource;
          // The id carries the manager's index i, not the listed position, because RunCommand
          // hands the offset straight back to GetSource.
          AppendMenuW(sources, MF_STRING | (isChosen ? MF_CHECKED : 0), TODAY_CMD_SOURCES + i, source->GetName());
          if (isChosen) chosen = i;
          ++listed;
        }
        // With fewer than two usable sources there is no choice to offer, and the submenu, never
        // attached, has to be destroyed here.
        if (listed >= 2) {
          // The radio range covers the whole block of 100 source ids, so it spans any index used
          // above.
          if (chosen >= 0) CheckMenuRadioItem(sources, TODAY_CMD_SOURCES, TODAY_CMD_SOURCES + 99, TODAY_CMD_SOURCES + chosen, MF_BYCOMMAND);
          AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sources), Tr(u"Weather Sources"));
        } else {
          DestroyMenu(sources);
        }
      }
      int day = -1;
      // DayAt fills day and returns a city; the item is offered only in the detailed view and when
      // both are found.
      if (ViewMode() == VIEW_DETAILED && DayAt(point, day) >= 0 && day >= 0)
        AppendMenuW(menu, MF_STRING, TODAY_CMD_DETAILS, Tr(u"Show Detailed Weather"));
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
  }
  // Switching cities is offered only when there are at least two.
  if (count > 1) {
    HMENU cities = CreatePopupMenu();
    std::vector<CString> names;
    for (int i = 0; i < count; ++i) names.push_back(favourites.GetAt(i)->GetDisplayName());
    AppendGroup(cities, TODAY_CMD_CITIES, names, CurrentCity());
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(cities), Tr(u"Cities"));
  }
  if (count > 0) {
    HMENU view = CreatePopupMenu();
    HMENU modes = CreatePopupMenu();
    // The texts' order must follow the view mode values, because ViewMode() picks the mark and
    // RunCommand stores the offset as the new mode.
    AppendGroup(modes, TODAY_CMD_VIEW_MODE, {Tr(u"Normal"), Tr(u"Wide"), Tr(u"Narrow"), Tr(u"Multiline"), Tr(u"Detailed")}, ViewMode());
    AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), Tr(u"View Mode"));
    if (IsMultiline()) {
      HMENU number = CreatePopupMenu();
      // At most ten numbers are offered, and never more than there are cities.
      const int n = std::min(count, 10);
      std::vector<CString> items;
      for (int i = 1; i <= n; ++i) {
        CString text;
        text.Format(u"%d", i);
        items.push_back(text);
      }
      // Ids start at TODAY_CMD_NUMBER + 1 so the offset equals the number shown: item "3" is 10903
      // and RunCommand stores 3. With four cities and a saved 6, the mark falls on "4", as min(6,
      // 4) - 1 = 3.
      AppendGroup(number, TODAY_CMD_NUMBER + 1, items, std::min(static_cast<int>(config.m_dwNumOnScreen), n) - 1);
      AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(number), Tr(u"Number of Cities"));
    } else {
      HMENU header = CreatePopupMenu();
      // Two groups share the header submenu under separate id blocks, so each keeps its own radio
      // mark.
      AppendGroup(header, TODAY_CMD_HEADER, {Tr(u"All Cities (Tabs)"), Tr(u"Selected City"), Tr(u"No Header")},
                  static_cast<int>(config.m_dwTodayHeader));
      AppendMenuW(header, MF_SEPARATOR, 0, nullptr);
      AppendGroup(header, TODAY_CMD_HEADER_PLACE, {Tr(u"Default"), Tr(u"Top"), Tr(u"Bottom")},
                  static_cast<int>(config.m_dwTodayHeaderPlace));
      AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(header), Tr(u"Header"));
    }
    HMENU time = CreatePopupMenu();
    int timeView = TimeView();
    std::vector<CString> times{Tr(u"No Time"), Tr(u"Left")};
    if (IsMultiline()) {
      // Multiline offers no Top entry, so a saved Top is marked as Left.
      if (timeView == TIME_TOP) timeView = TIME_LEFT;
    } else {
      times.push_back(Tr(u"Top"));
    }
    AppendGroup(time, TODAY_CMD_TIME_VIEW, times, timeView);
    AppendMenuW(time, MF_SEPARATOR, 0, nullptr);
    // Clock style applies only to a clock on the left outside multiline; otherwise its items stay
    // listed but grayed.
    const bool clockGrayed = IsMultiline() || timeView != TIME_LEFT;
    AppendGroup(time, TODAY_CMD_CLOCK, {Tr(u"Analogue Clock"), Tr(u"Digital Clock")}, IsAnalogueClock() ? 0 : 1, clockGrayed);
    AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(time), Tr(u"Time View"));
    const std::vector<CString> skins = GetSkinMap().SortedNames();
    if (skins.size() > 1) {
      HMENU skin = CreatePopupMenu();
      int marked = 0;
      for (size_t i = 0; i < skins.size(); ++i)
        if (_wcsicmp(skins[i], GetSkinMap().CurrentName()) == 0) marked = static_cast<int>(i);
      AppendGroup(skin, TODAY_CMD_SKIN, skins, marked);
      AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(skin), Tr(u"Skin"));
    }
    AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    UINT iconFlags = MF_STRING | (config.m_bTodayIcon ? MF_CHECKED : 0);
    // The icon item keeps its check mark but is grayed in the detailed view and when the view is
    // embedded.
    if (ViewMode() == VIEW_DETAILED || m_embedded) iconFlags |= MF_GRAYED;
    AppendMenuW(view, iconFlags, TODAY_CMD_TODAY_ICON, Tr(u"Show Today Icon"));
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), Tr(u"View"));
  }
  // Options and the program launcher appear in every menu, even when there are no cities.
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, TODAY_CMD_OPTIONS, Tr(u"Options..."));
  AppendMenuW(menu, MF_STRING, TODAY_CMD_RUN, Tr(u"Run QOR Weather..."));
  return menu;
}

void CTodayView::ShowMenu(POINT point) {
  m_menuPoint = point;
  HMENU menu = BuildMenu(point);
  if (!menu) return;
  POINT screen = point;
  // TrackPopupMenuEx wants screen coordinates, while point stays in client coordinates for
  // MenuCity and DayAt in RunCommand.
  ClientToScreen(m_window, &screen);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND; a dismissed
  // menu returns 0, which matches no case in RunCommand.
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, screen.x, screen.y, m_window, nullptr));
  // The menu is destroyed before the command runs, so it is freed whatever the command goes on to
  // do.
  DestroyMenu(menu);
  RunCommand(command, point);
}

void CTodayView::RemoveCity(int index) {
  CFavoritesList& favourites = Favorites();
  CFavoriteCity* city = favourites.GetAt(index);
  if (!city) return;
  CString question;
  question.Format(GetLocalizer().Translate(u"Are you sure you want to remove city \"%s\" from your favorites list?"),
                  static_cast<LPCWSTR>(city->GetDisplayName()));
  // Any answer but Yes leaves the city and its requests as they are.
  if (MessageBoxW(m_window, question, u"QOR Weather", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  if (IWeatherServer* server = GetWeatherGlobals().GetWeatherServer()) {
    // Each source entry with a nonzero request id has that request removed from the server before
    // the city leaves the list.
    for (DWORD cursor = city->GetSources().GetStartPosition(); cursor;) {
      const auto* entry = city->GetSources().NextEntry(cursor);
      if (entry && entry->value.RequestID) server->RemoveRequest(static_cast<INT32>(entry->value.RequestID));
    }
  }
  favourites.Remove(index);
  CClientConfig& config = GetClientConfig();
  const DWORD remaining = static_cast<DWORD>(favourites.GetCount());
  // Bits 8 to 15 hold a value compared with the city count; at or past the new count it moves to
  // the last city, or to 255 when none are left. Three cities, stored 2, one removed: 2 >= 2, so
  // it becomes 1.
  if (((config.m_dwViewsOptions >> 8) & 0xFF) >= remaining) {
    const DWORD current = remaining ? remaining - 1 : 255;
    config.m_dwViewsOptions = (config.m_dwViewsOptions & ~0xFF00u) | (current << 8);
    config.SaveViewSettings();
  }
  ClearDayTables();
  RepaintNow();
  NotifyMainProgram(0);
}

void CTodayView::RunCommand(UINT command, POINT point) {
  CClientConfig& config = GetClientConfig();
  CFavoritesList& favourites = Favorites();
  // The offset within a block of 100: 10203 gives value 3 in block 10200, the view mode.
  const int value = static_cast<int>(command % 100);
  auto saveAndRepaint = [&] {
    config.SaveViewSettings();
    RepaintNow();
  };
  // The first switch takes the ranged commands by their block; the single commands, all in 10000
  // to 10099, fall through to the second switch and are matched by exact id.
  switch (command / 100 * 100) {
    case TODAY_CMD_HEADER:
      config.m_dwTodayHeader = value;
      saveAndRepaint();
      return;
    case TODAY_CMD_HEADER_PLACE:
      config.m_dwTodayHeaderPlace = value;
      saveAndRepaint();
      return;
    case TODAY_CMD_CITIES: SelectCity(value); return;
    case TODAY_CMD_VIEW_MODE:
      // Only the low four bits change; unlike the other settings, this one reloads the images
      // before the repaint.
      config.m_dwViewsOptions = (config.m_dwViewsOptions & ~0xFu) | (value & 0xF);
      config.SaveViewSettings();
      LoadImages();
      RepaintNow();
      return;
    case TODAY_CMD_NUMBER:
      config.m_dwNumOnScreen = value;
      saveAndRepaint();
      return;
    case TODAY_CMD_TIME_VIEW:
      // The time view occupies bits 4 to 6, and the layout is redone before the repaint.
      config.m_dwViewsOptions = (config.m_dwViewsOptions & ~0x70u) | ((value & 7) << 4);
      config.SaveViewSettings();
      Layout();
      RepaintNow();
      return;
    case TODAY_CMD_CLOCK:
      // 10600 sets bit 0x80 and 10601 clears it, matching the analogue and digital items.
      config.m_dwViewsOptions = command == TODAY_CMD_CLOCK ? config.m_dwViewsOptions | 0x80 : config.m_dwViewsOptions & ~0x80u;
      config.SaveViewSettings();
      Layout();
      RepaintNow();
      return;
    case TODAY_CMD_SKIN: {
      const std::vector<CString> skins = GetSkinMap().SortedNames();
      // The skin list is read again and the offset checked against its size before it is used as
      // an index.
      if (value >= static_cast<int>(skins.size())) return;
      GetSkinMap().SetCurrentName(skins[value]);
      GetSkinMap().Save();
      LoadImages();
      BroadcastTodayUpdated();
      RepaintNow();
      return;
    }
    case TODAY_CMD_SOURCES: {
      // The city held at the menu's point gets the source whose manager index the item was built
      // with.
      CFavoriteCity* city = favourites.GetAt(MenuCity(point));
      IWeatherSourceManager* manager = SourceManager();
      IWeatherSource* source = manager ? manager->GetSource(value) : nullptr;
      if (!city || !source) return;
      city->ChosenSource = static_cast<DWORD>(source->GetId());
      city->SaveToRegistry();
      ClearDayTables();
      RepaintNow();
      NotifyMainProgram(0);
      return;
    }
    default: break;
  }
  switch (command) {
    case TODAY_CMD_REFRESH_ALL:
      if (IWeatherServer* server = GetWeatherGlobals().GetWeatherServer()) server->UpdateAll(0);
      break;
    case TODAY_CMD_REFRESH:
      if (CFavoriteCity* city = favourites.GetAt(MenuCity(point))) city->UpdateWeather(FALSE);
      break;
    case TODAY_CMD_REMOVE: RemoveCity(MenuCity(point)); break;
    case TODAY_CMD_RUN: LaunchMainProgram(nullptr); break;
    case TODAY_CMD_ADD_CITY: LaunchMainProgram(u"AddCity"); break;
    case TODAY_CMD_DETAILS: {
      int day = -1;
      const int city = DayAt(point, day);
      if (ViewMode() == VIEW_DETAILED && city >= 0 && day >= 0) ShowDetailedWeather(day, favourites.GetAt(city));
      break;
    }
    case TODAY_CMD_TODAY_ICON:
      config.m_bTodayIcon = !config.m_bTodayIcon;
      saveAndRepaint();
      break;
    case TODAY_CMD_OPTIONS:
      // With no favourites, the saved options tab is reset to 0 before the options program starts.
      if (favourites.GetCount() == 0) {
        config.m_dwOptionsTab = 0;
        config.SaveViewSettings();
      }
      LaunchOptionsProgram();
      break;
    default: break;
  }
}
