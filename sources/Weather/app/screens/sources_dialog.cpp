/*
 * Builds the sources screen of one favourite from the service's source manager and changes that
 * favourite's sources live as rows are tapped or menu commands run. For each row it keeps the
 * source id, and whether the favourite used the source and with which code when the screen opened.
 * Row controls map to rows by their id's offset from FIRST_ROW_CONTROL. A held row sends
 * COMMAND_MENU with its row, which opens an overlay menu whose commands in the 4000 range come
 * back to OnSourceCommand. When the screen itself closes, Commit compares each row with its state
 * at open, then re-sends requests or saves, and tells the main window.
 */
#include "screens/sources_dialog.h"

#include "IDialogManager.h"
#include "IDialogSite.h"
#include "addcity/edit_city_code_dialog.h"
#include "binding/weather_globals.h"
#include "cities/city_code.h"
#include "cities/favorite_city.h"
#include "cities/favorites_list.h"
#include "forecast/weather_texts.h"
#include "interfaces/IWeatherSourceManager.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"
#include "text/text_helpers.h"

#include <win/text.h>
#include <win/window.h>

using namespace XmlLayouts;

namespace {

// The WM_COMMAND identifier posted to the main window after Commit has changed anything.
enum : int { COMMAND_SOURCES_CHANGED = 110 };

// Formats a per-row value name for the layout; for example "WS_Name%d" with row 2 gives
// "WS_Name2".
CString RowName(LPCWSTR format, int row) {
  CString name;
  name.Format(format, row);
  return name;
}

}  // namespace

// m_listed is decided once, here; afterwards Favourite() finds a listed city by m_cityId rather
// than through the pointer.
CWeatherSourcesDialog::CWeatherSourcesDialog(CFavoriteCity* favourite)
    : m_favourite(favourite),
      m_cityId(favourite ? favourite->id : 0),
      m_listed(favourite && GetFavoritesList().IndexOf(favourite) >= 0) {
  // With no manager, no rows are built and m_count stays 0, so GetInt and the event handlers fall
  // back to the base class.
  m_manager = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  if (m_favourite && m_manager) {
    // m_default starts as the favourite's chosen source; only Commit writes it back to
    // ChosenSource.
    m_default = m_favourite->ChosenSource;
    m_manager->Reload();
    const bool us = lstrcmpiW(m_favourite->GetShortCountry(), u"US") == 0;
    const INT32 total = m_manager->GetCount();
    // Rows stop at MAX_SOURCES. Because sources can be skipped, a row's index can differ from the
    // manager's index, which is why each row stores its source id.
    for (INT32 i = 0; i < total && m_count < MAX_SOURCES; ++i) {
      IWeatherSource* source = m_manager->GetSource(i);
      if (!source) continue;
      const LPCWSTR name = source->GetName() ? source->GetName() : u"";
      // The source named NWS_SOURCE_NAME is listed only when the favourite's short country is
      // "US", ignoring case.
      if (!us && _wcsicmp(name, NWS_SOURCE_NAME) == 0) continue;
      ENTRY& entry = m_entries[m_count];
      entry.id = static_cast<DWORD>(source->GetId());
      // A source the favourite has no entry for counts as unused at open.
      entry.usedAtOpen = m_favourite->FindSource(entry.id) ? m_favourite->IsSourceChecked(entry.id) : FALSE;
      entry.codeAtOpen = m_favourite->GetCityCode(entry.id);
      Values().SetString(RowName(u"WS_Name%d", m_count), name);
      ++m_count;
    }
  }
  // Runs even without a favourite or manager; with m_count 0 it writes nothing.
  RefreshSourceInfo();
}

CWeatherSourcesDialog::~CWeatherSourcesDialog() = default;

CFavoriteCity* CWeatherSourcesDialog::Favourite() const {
  // A favourite of the list is found again by its identifier: the list may have been read again
  // (the options program saved) while the screen was open, and a city removed meanwhile is none.
  return m_listed ? GetFavoritesList().FindById(m_cityId) : m_favourite;
}

// The default wins over "used": the default row shows text 95 even when the favourite has not
// checked that source. m_default is compared rather than ChosenSource, so a default picked on this
// screen shows before Commit.
void CWeatherSourcesDialog::RefreshSourceInfo() {
  for (int row = 0; row < m_count; ++row) {
    const DWORD id = m_entries[row].id;
    CString text;
    if (id == m_default)
      text = ProgramText(95, u"This source is used as Default");
    else if (Favourite() && Favourite()->FindSource(id) && Favourite()->IsSourceChecked(id))
      text = ProgramText(96, u"This source is used");
    else
      text = ProgramText(235, u"This source is not used");
    Values().SetString(RowName(u"SourceInfo%d", row), text);
  }
}

HRESULT CWeatherSourcesDialog::GetInt(LPCWSTR name, int* value) {
  if (!name || !value) return E_POINTER;
  if (!Favourite() || !m_manager) return CDialogWithControls::GetInt(name, value);
  if (_wcsicmp(name, u"WS_Count") == 0) {
    *value = m_count;
    return S_OK;
  }
  // Reports on the selected row; GetSourceId gives 0 for a row out of range, which yields 0 here.
  if (_wcsicmp(name, u"WSIsUsed") == 0) {
    const DWORD id = GetSourceId(m_selected);
    *value = id && Favourite()->FindSource(id) && Favourite()->IsSourceChecked(id) ? 1 : 0;
    return S_OK;
  }
  return CDialogWithControls::GetInt(name, value);
}

int CWeatherSourcesDialog::RowOfControl(const DIALOG_OBJECT_INFO* info) const {
  if (!info) return -1;
  // Control 5003 gives row 3; ids at or past m_count, or below FIRST_ROW_CONTROL, give -1.
  const int row = info->id - FIRST_ROW_CONTROL;
  return row >= 0 && row < m_count ? row : -1;
}

HRESULT CWeatherSourcesDialog::GetSelectionType(const DIALOG_OBJECT_INFO* info, int mode, int* type) {
  // Covers the whole range of MAX_SOURCES controls, including ones past m_count.
  if (info && info->id >= FIRST_ROW_CONTROL && info->id < FIRST_ROW_CONTROL + MAX_SOURCES) return S_FALSE;
  return CDialogWithControls::GetSelectionType(info, mode, type);
}

HRESULT CWeatherSourcesDialog::OnClick(const DIALOG_OBJECT_INFO* info, const POINT* point, BOOL* handled, int flag) {
  const int row = RowOfControl(info);
  // a tap or Enter (flag 0) is activated through the plugin; a held pen or the action key
  // opens the row's menu
  (void)point;
  (void)handled;
  // The row travels as the event's record pointer, and OnEvent's COMMAND_MENU case casts it back.
  // S_FALSE is returned both when the menu is opened and when it is not.
  if (row < 0 || flag == 0 || !info->site) return S_FALSE;
  info->site->SendEvent(DIALOG_EVENT_COMMAND, COMMAND_MENU, reinterpret_cast<void*>(static_cast<INT_PTR>(row)));
  return S_FALSE;
}

HRESULT CWeatherSourcesDialog::OnActivate(const DIALOG_OBJECT_INFO* info, const POINT*) {
  const int row = RowOfControl(info);
  if (row < 0 || !Favourite()) return S_FALSE;
  // A tap makes the row's source the default through OnControlClick.
  OnControlClick(info->manager, row);
  return S_OK;
}

CString CWeatherSourcesDialog::CodeFor(DWORD sourceId, int codeType) {
  CString code = Favourite()->GetCityCode(sourceId);
  // A built code can still be empty; callers handle that by asking the user.
  if (code.IsEmpty()) code = BuildCityCode(Favourite(), codeType);
  return code;
}

// The user's code for a source that can't be given one by itself; false when there is none.
static bool AskCityCode(CString& code) {
  const auto& edit = ScreenServices().editCityCode;
  // A hook set in ScreenServices takes precedence over the program's dialog.
  const bool confirmed = edit ? edit(code) != FALSE : EditCityCode(code);
  // Blanks are no code: the city would keep the source without one.
  code = TrimWhitespace(code);
  return confirmed && !code.IsEmpty();
}

void CWeatherSourcesDialog::OnControlClick(IDialogManager* manager, int row) {
  // The selection is set before any check, so WSIsUsed reports on the tapped row even when this
  // returns early.
  m_selected = row;
  const DWORD id = m_entries[row].id;
  IWeatherSource* source = m_manager ? m_manager->GetSourceById(static_cast<INT32>(id)) : nullptr;
  if (!source) return;
  CString code = CodeFor(id, source->GetDefaultCodeType());
  // a source without a code can't serve the city: it does not become the default then
  if (code.IsEmpty() && !AskCityCode(code)) return;
  // The favourite's sources are changed at once, but ChosenSource waits for Commit. Commit is run
  // by OnEvent's DIALOG_EVENT_CLOSED case, not here.
  m_default = id;
  Favourite()->SetSource(id, TRUE, code);
  RefreshSourceInfo();
  if (manager) manager->CloseDialog();
}

void CWeatherSourcesDialog::OnSourceCommand(int row, int command) {
  // Any other command is ignored.
  if (command != COMMAND_MAKE_DEFAULT && command != COMMAND_USE && command != COMMAND_DONT_USE && command != COMMAND_EDIT_CODE)
    return;
  if (!Favourite() || !m_manager || row < 0 || row >= m_count) return;
  const DWORD id = m_entries[row].id;
  IWeatherSource* source = m_manager->GetSourceById(static_cast<INT32>(id));
  if (!source) return;
  CString code = Favourite()->GetCityCode(id);
  // Keeps the stored code and unchecks the source. Only this row's text is rewritten, and
  // m_default is left untouched.
  if (command == COMMAND_DONT_USE) {
    Favourite()->SetSource(id, FALSE, code);
    Values().SetString(RowName(u"SourceInfo%d", row), ProgramText(235, u"This source is not used"));
    return;
  }
  if (code.IsEmpty()) code = BuildCityCode(Favourite(), source->GetDefaultCodeType());
  // Traces: USE with no stored code and an empty built code asks the user, and returns on cancel.
  // EDIT_CODE always asks, and a cancel changes nothing. MAKE_DEFAULT with a buildable code asks
  // nothing.
  if (command == COMMAND_EDIT_CODE || code.IsEmpty()) {
    CString edited = code;
    if (AskCityCode(edited))
      code = edited;
    else if (command == COMMAND_EDIT_CODE || code.IsEmpty())
      return;  // cancelled: nothing changes
  }
  if (command == COMMAND_MAKE_DEFAULT) m_default = id;
  // MAKE_DEFAULT and USE check the source; EDIT_CODE keeps whatever checked state the source
  // already had.
  const BOOL checked = Favourite()->IsSourceChecked(id) || command == COMMAND_MAKE_DEFAULT || command == COMMAND_USE;
  Favourite()->SetSource(id, checked, code);
  RefreshSourceInfo();
}

HRESULT CWeatherSourcesDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // The base handler runs first for every event; its result is returned unless a case below
  // handles the event.
  const HRESULT base = CDialogWithControls::OnEvent(info, code, parameter, record);
  IDialogManager* manager = info ? info->manager : nullptr;
  switch (code) {
    case DIALOG_EVENT_COMMAND: {
      if (!Favourite()) return base;
      const INT_PTR extra = reinterpret_cast<INT_PTR>(record);
      if (parameter == COMMAND_MENU) {
        // A row out of range is still reported as handled.
        if (extra < 0 || extra >= m_count) return S_OK;
        // Marks that the next DIALOG_EVENT_CLOSED belongs to the menu, so it must not run Commit.
        m_menuOpen = true;
        m_selected = static_cast<int>(extra);
        const bool isDefault = m_entries[m_selected].id == m_default;
        // The default row gets the "DefaultWSMenu" layout and the others get "WSMenu". Both are
        // pushed as overlays with this dialog as their object, so menu commands come back here.
        if (manager) manager->OpenDialog(isDefault ? u"DefaultWSMenu" : u"WSMenu", DIALOG_PUSH_OVERLAY, this);
        return S_OK;
      }
      // 4001–4099 covers the four source commands; the command is applied to the remembered row,
      // then the menu closes.
      if (parameter > 4000 && parameter < 4100) {
        OnSourceCommand(m_selected, static_cast<int>(parameter));
        if (manager) manager->CloseDialog();
        return S_OK;
      }
      return base;
    }
    case DIALOG_EVENT_WINDOW_MESSAGE: {
      const auto* message = static_cast<const DIALOG_WINDOW_MESSAGE*>(record);
      if (!message || message->message != WM_HELP) return base;
      ShowHelpTopic(u"sources_screen");
      return S_OK;
    }
    case DIALOG_EVENT_CLOSED:
      if (!Favourite() || !m_manager) return base;
      if (m_menuOpen) {
        m_menuOpen = false;  // the source menu closed, not this screen
        return base;
      }
      Commit();
      return base;
    default:
      return base;
  }
}

// Compares each row with its state at open. Unused then and used now, or a changed code, sets the
// source as used with its code (added). Used then and unused now, with the same code, unchecks it
// (removed). Rows whose source the manager no longer knows are skipped.
void CWeatherSourcesDialog::Commit() {
  bool added = false, removed = false;
  for (int row = 0; row < m_count; ++row) {
    const ENTRY& entry = m_entries[row];
    if (!m_manager->GetSourceById(static_cast<INT32>(entry.id))) continue;  // gone from the service meanwhile
    const BOOL used = Favourite()->FindSource(entry.id) && Favourite()->IsSourceChecked(entry.id);
    const CString code = Favourite()->GetCityCode(entry.id);
    if ((!entry.usedAtOpen && used) || code != entry.codeAtOpen) {
      Favourite()->SetSource(entry.id, TRUE, code);
      added = true;
    } else if (entry.usedAtOpen && !used) {
      Favourite()->SetSource(entry.id, FALSE, code);
      removed = true;
    }
  }
  // The default reaches the favourite only here.
  const bool defaultChanged = m_default != Favourite()->ChosenSource;
  if (defaultChanged) Favourite()->ChosenSource = m_default;
  // With nothing changed there is no save, no request and no notification.
  if (!defaultChanged && !added && !removed) return;
  // A change in sources re-sends requests, and refreshes the weather when a source was added; a
  // change of default alone is only saved.
  if (added || removed) {
    Favourite()->SendRequests();
    if (added) Favourite()->UpdateWeather(TRUE);
  } else {
    Favourite()->SaveToRegistry();
  }
  NotifyToday();
  const HWND main = ScreenServices().mainWindow;
  // Posted only while the main window still exists.
  if (main && IsWindow(main)) PostMessageW(main, WM_COMMAND, COMMAND_SOURCES_CHANGED, 0);
}
