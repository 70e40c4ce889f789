// The Control Panel's applets: every "*.cpl" library in \Windows that exports CPlApplet, asked
// for its entries when loaded and told to stop and exit before it is unloaded. An applet is
// someone else's code running in the panel's process: a CPlApplet that is not a function is no
// applet, and an exception thrown out of a call ends that call (it answers 0), not the panel.
#pragma once

#include <win/cpl.h>
#include <win/cstring.h>
#include <win/types.h>

#include <memory>
#include <vector>

struct CONTROL_PANEL_ENTRY {
  CString name;
  CString info;
  HICON icon = nullptr;
  LONG_PTR data = 0;
  DWORD recordSize = 0;  // the size the applet put into its NEWCPLINFO
  size_t applet = 0;     // index into the applets
  int index = 0;         // the entry's number within its applet
};

class CControlPanelApplets {
 public:
  CControlPanelApplets() = default;
  ~CControlPanelApplets();
  CControlPanelApplets(const CControlPanelApplets&) = delete;
  CControlPanelApplets& operator=(const CControlPanelApplets&) = delete;

  // Loads the applets of "\Windows\*.cpl" in name order; one that is no applet or refuses
  // CPL_INIT is unloaded again.
  void Load(HWND owner);
  // Sends CPL_DBLCLK for the entry.
  void Open(size_t entry);
  // CPL_STOP for each entry, CPL_EXIT for each applet, then unloads them.
  void Unload();

  const std::vector<CONTROL_PANEL_ENTRY>& Entries() const { return m_entries; }

 private:
  struct APPLET {
    CString path;
    HMODULE module = nullptr;
    APPLET_PROC proc = nullptr;
  };
  void Inquire(size_t applet);
  // Calls the applet; FALSE (and *answer 0) when the call threw.
  BOOL Call(APPLET_PROC proc, UINT message, LPARAM first, LPARAM second, LONG* answer) const;

  HWND m_owner = nullptr;
  std::vector<APPLET> m_applets;
  std::vector<CONTROL_PANEL_ENTRY> m_entries;
};
