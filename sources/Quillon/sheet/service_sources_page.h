// The Sources page: the weather sources the service knows, as a list read from the service's
// source manager, adding one through the new-source dialog and removing one (never the
// default one, nor one that a request uses).
#pragma once

#include "program/quillon_resources.h"
#include "sheet/service_page.h"

#include "component/ambrel.h"
#include "interfaces/IWeatherSourceManager.h"

class CServiceSourcesPage : public CServicePage<CServiceSourcesPage> {
 public:
  enum { IDD = IDD_SOURCES_PAGE };

  CServiceSourcesPage();
  ~CServiceSourcesPage() override;

  BEGIN_MSG_MAP(CServiceSourcesPage)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    COMMAND_ID_HANDLER(IDC_ADD_SOURCE, OnAdd)
    COMMAND_ID_HANDLER(IDC_REMOVE_SOURCE, OnRemove)
    NOTIFY_HANDLER(IDC_SOURCES, LVN_GETDISPINFOW, OnGetDispInfo)
    CHAIN_MSG_MAP(CServicePage<CServiceSourcesPage>)
  END_MSG_MAP()

  LRESULT OnPageInit();
  LPCWSTR HelpTopic() const { return u"options_sync_weather_sources"; }

 private:
  // The width of the Add and Remove buttons: their texts fit with `padding` either side.
  int ButtonWidth(int padding);
  // The widest source name in the list's font, with the room a row keeps either side of it.
  int WidestRowText();
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  // The list with the buttons beside it, or under it where a source's name would be cut beside them.
  void Layout();
  LRESULT OnAdd(WORD, WORD, HWND, BOOL&);
  LRESULT OnRemove(WORD, WORD, HWND, BOOL&);
  LRESULT OnGetDispInfo(int, LPNMHDR header, BOOL&);
  void ShowCount();
  void Select(int index);
  // Focuses the list and selects its focused row, the row the buttons act on.
  void SelectFocusedRow();
  int Message(LPCWSTR text, UINT flags);

  CAmbrel m_component;
  IWeatherSourceManager* m_manager = nullptr;
  HWND m_list = nullptr;
  int m_templateButtonWidth = 0;
  int m_templateButtonTop[2] = {-1, -1};  // Add and Remove, beside the list
};
