// The container's window (class "QorLintara.TodayContainer"): a tab strip with the item's tab
// icon and its plug-in's condition icon painted into a 16-bit picture, the embedded item below,
// and a row of the current city's day icons that open a day when tapped.
#pragma once

#include "interfaces/ISmartPlugin.h"

#include <windows.h>

#include <string>
#include <vector>

#define CONTAINER_CLASS u"QorLintara.TodayContainer"

// The container's questions to the item window (wParam: the record, lParam: the 32-bit answer).
enum : UINT { QUERY_RANGE = 1032, QUERY_DAY_ICON = 1033, QUERY_SHOW_DAY = 1034 };
struct RANGE_QUERY {
  INT32 firstDay;
  INT32 lastDay;
};
struct DAY_ICON_QUERY {
  BYTE* pixels;
  INT32 day;
  INT32 iconSize;
  INT32 dayTemperature;
  INT32 nightTemperature;
};
struct SHOW_DAY_QUERY {
  INT32 day;
};

struct DAY_ICON {
  int day = 0;
  DWORD answer = 0;
  INT32 dayTemperature = 0, nightTemperature = 0;
  std::vector<BYTE> pixels;  // iconSize rows of (picture | mask), 3 bytes a pixel
};

class CContainerWindow {
 public:
  static constexpr int kIconSize = 32;

  ~CContainerWindow();
  // Loads the item's library and makes the window with the embedded item; false when the
  // library or its entry points are missing.
  bool Create(const RECT& rect);
  HWND Window() const { return m_window; }
  HWND Item() const { return m_item; }

  // Asks the item the forecast range and every day's icon; false when it has no forecast.
  bool QueryDays(RANGE_QUERY& range);
  const std::vector<DAY_ICON>& Days() const { return m_days; }
  DWORD ShowDay(int day);
  // The plug-in's icon painted into a new 16-bit picture of kIconSize + 8 pixels a side.
  std::vector<WORD> PluginPicture();
  HICON TabIcon() const { return m_tabIcon; }
  const std::vector<std::u16string>& ShowRequests() const { return m_showRequests; }
  // The item's "Weather" menu through its menu module: "<city> <load> <condition> <day> <night>
  // <refresh>" (the results of loading its forecast and of refreshing it, today's values), after
  // the menu asked to show the item; "none" without the module or the menu.
  std::string WeatherMenuLine();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  int TabHeight() const;

  HWND m_window = nullptr;
  HWND m_item = nullptr;
  HMODULE m_library = nullptr;
  ISmartPlugin* m_plugin = nullptr;
  HICON m_tabIcon = nullptr;
  std::vector<DAY_ICON> m_days;
  std::vector<std::u16string> m_showRequests;
};
