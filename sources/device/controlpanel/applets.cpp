#include "applets.h"

#include <win/files.h>
#include <win/imagelist.h>
#include <win/modules.h>
#include <win/structure_sizes.h>
#include <win/text.h>

#include <algorithm>

CControlPanelApplets::~CControlPanelApplets() { Unload(); }

void CControlPanelApplets::Load(HWND owner) {
  m_owner = owner;
  std::vector<CString> paths;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(u"\\Windows\\*.cpl", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) paths.push_back(CString(u"\\Windows\\") + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::sort(paths.begin(), paths.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  for (const CString& path : paths) {
    APPLET applet;
    applet.path = path;
    applet.module = LoadLibraryW(path);
    if (applet.module == nullptr) continue;
    applet.proc = reinterpret_cast<APPLET_PROC>(GetProcAddressW(applet.module, u"CPlApplet"));
    if (applet.proc == nullptr || applet.proc(m_owner, CPL_INIT, 0, 0) == 0) {
      FreeLibrary(applet.module);
      continue;
    }
    m_applets.push_back(applet);
    Inquire(m_applets.size() - 1);
  }
}

void CControlPanelApplets::Inquire(size_t appletIndex) {
  const APPLET& applet = m_applets[appletIndex];
  const LONG count = applet.proc(m_owner, CPL_GETCOUNT, 0, 0);
  for (LONG i = 0; i < count && i < 64; ++i) {
    NEWCPLINFO info{};
    info.dwSize = sizeof(info);
    applet.proc(m_owner, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&info));
    if (!qor::sizes::Accepted(info.dwSize, NEWCPLINFO_DEVICE_SIZE, sizeof(info))) continue;
    // The texts are not trusted to be terminated.
    info.szName[31] = 0;
    info.szInfo[63] = 0;
    CONTROL_PANEL_ENTRY entry;
    entry.name = info.szName;
    entry.info = info.szInfo;
    entry.icon = info.hIcon;
    entry.data = info.lData;
    entry.recordSize = info.dwSize;
    entry.applet = appletIndex;
    entry.index = i;
    m_entries.push_back(entry);
  }
}

void CControlPanelApplets::Open(size_t entry) {
  if (entry >= m_entries.size()) return;
  const CONTROL_PANEL_ENTRY& e = m_entries[entry];
  m_applets[e.applet].proc(m_owner, CPL_DBLCLK, e.index, e.data);
}

void CControlPanelApplets::Unload() {
  for (const CONTROL_PANEL_ENTRY& e : m_entries) {
    m_applets[e.applet].proc(m_owner, CPL_STOP, e.index, e.data);
    if (e.icon != nullptr) DestroyIcon(e.icon);
  }
  m_entries.clear();
  for (APPLET& applet : m_applets) {
    applet.proc(m_owner, CPL_EXIT, 0, 0);
    FreeLibrary(applet.module);
  }
  m_applets.clear();
}
