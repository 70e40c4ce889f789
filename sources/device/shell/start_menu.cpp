#include "start_menu.h"

#include "today_screen.h"

#include <win/menus.h>
#include <win/screen_link.h>

#include <string>

namespace {

enum StartCommand : UINT { kPanels = 1, kSettings = 2, kToday = 3, kHelp = 4 };

struct StartEntry {
  StartCommand command;
  LPCWSTR text;
  LPCWSTR program;      // null: no program (the home screen)
  LPCWSTR commandLine;  // null: none
};

constexpr StartEntry kEntries[] = {
    {kToday, u"Today", nullptr, nullptr},
    {kPanels, u"Panels", u"\\Windows\\PanelHost.exe", u"\"\\Windows\\Sendal.dll\" \"QOR Weather\""},
    {kSettings, u"Settings", u"\\Windows\\ctlpnl.exe", nullptr},
    {kHelp, u"Help", nullptr, nullptr},
};

}  // namespace

void ShowStartMenu(HWND desktop) {
  // Help is for the program that was in front when the menu opened.
  const HWND inFront = GetForegroundWindow();
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (const StartEntry& entry : kEntries) AppendMenuW(menu, MF_STRING, entry.command, entry.text);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 0, qor::screen_link::TaskBarHeight(), 0, desktop, nullptr));
  DestroyMenu(menu);
  if (chosen == kHelp) {
    if (inFront != nullptr && inFront != desktop) qor::screen_link::DeliverHelp(GetTickCount(), inFront);
    return;
  }
  if (chosen == kToday) {
    // The home screen comes to the front, over whatever program was there: shown first (it
    // hides while a program covers it), so that it is never in front unseen.
    if (HWND today = FindWindowW(TODAY_SCREEN_CLASS, nullptr)) {
      ShowWindow(today, SW_SHOWNOACTIVATE);
      SetForegroundWindow(today);
    }
    return;
  }
  for (const StartEntry& entry : kEntries) {
    if (entry.command != chosen || entry.program == nullptr) continue;
    std::u16string line = entry.commandLine != nullptr ? entry.commandLine : u"";
    PROCESS_INFORMATION info{};
    if (CreateProcessW(entry.program, entry.commandLine != nullptr ? line.data() : nullptr, nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, nullptr, &info)) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }
}
