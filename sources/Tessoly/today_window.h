// The item window and the library's entry points: whether and how the item is embedded in a
// container, the window's class and procedure, and the container's queries.
#pragma once

#include <win/cstring.h>
#include <windows.h>

#define TODAY_ITEM_NAME u"\"QOR Weather\""
#define TODAY_ITEMS_KEY u"\\Software\\Microsoft\\Today\\Items\\"

// Messages of the shell container to the item window: wParam points to the query record,
// lParam to the 32-bit answer.
enum : UINT { TODAY_QUERY_RANGE = 1032, TODAY_QUERY_DAY_ICON = 1033, TODAY_QUERY_SHOW_DAY = 1034 };

struct TODAY_RANGE_QUERY {
  INT32 firstDay;
  INT32 lastDay;
};
struct TODAY_DAY_ICON_QUERY {
  BYTE* pixels;  // icon-size rows of the strip's full width (picture | mask), 3 bytes a pixel
  INT32 day;     // 0-9
  INT32 iconSize;
  INT32 dayTemperature;
  INT32 nightTemperature;
};
struct TODAY_SHOW_DAY_QUERY {
  INT32 day;
};

struct TODAY_ITEM_INFO {
  WCHAR containerName[261];
  DWORD embedded;
  DWORD possibleTabs;
  DWORD currentTabs;
  DWORD recommendedIndent;
  DWORD version;
};

// 0, or E_FAIL for an empty name or a container chain that fails.
HRESULT ReadTodayItemSettings(LPCWSTR itemName, TODAY_ITEM_INFO* info);
HWND CreateTodayWindow(HWND parent);
LRESULT CALLBACK TodayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HINSTANCE GetTodayInstance();

// The entry points (exported as the ordinals 240, 241 and 242).
HWND InitializeCustomItem(void* item, HWND parent);
BOOL CustomItemOptionsDlgProc(HWND dialog, UINT message, UINT wParam, LONG_PTR lParam);
HWND InitializeContainerItem(void* first, void* second, HWND parent);
// The library's load and unload.
void OnTodayLibraryAttach(HINSTANCE instance);
void OnTodayLibraryDetach();
