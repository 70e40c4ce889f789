/*
 * Loads the \Windows\*.cpl libraries as Control Panel applets and keeps their entries. Load finds
 * and sorts the files, and keeps each one whose CPlApplet is a function that answers CPL_INIT with
 * a nonzero value. Inquire turns each kept applet's CPL_NEWINQUIRE answers into entries that refer
 * back to m_applets by index. Every call into an applet goes through Call, which turns a thrown
 * exception into a FALSE result. Unload sends CPL_STOP for each entry before CPL_EXIT and
 * FreeLibrary for each applet, and the destructor runs it.
 */
#include "applets.h"

#include <win/files.h>
#include <win/imagelist.h>
#include <win/modules.h>
#include <win/structure_sizes.h>
#include <win/text.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>

namespace {

// True when the address is where a function symbol of a loaded library begins; a data symbol
// under the applet's entry name would be jumped into as code.
bool IsFunction(const void* address) {
  Dl_info info{};
  void* found = nullptr;
  // RTLD_DL_SYMENT yields the symbol table entry. dli_saddr must equal the address itself, so an
  // address inside a symbol is not accepted.
  if (!address || !dladdr1(address, &info, &found, RTLD_DL_SYMENT) || !found ||
      info.dli_saddr != address)
    return false;
  const unsigned type = ELF64_ST_TYPE(static_cast<const ElfW(Sym)*>(found)->st_info);
  // Indirect functions (STT_GNU_IFUNC) count as functions too.
  return type == STT_FUNC || type == STT_GNU_IFUNC;
}

}  // namespace

CControlPanelApplets::~CControlPanelApplets() { Unload(); }

BOOL CControlPanelApplets::Call(APPLET_PROC proc, UINT message, LPARAM first, LPARAM second, LONG* answer) const {
  LONG result = 0;
  BOOL returned = TRUE;
  try {
    // m_owner is the window given to Load.
    result = proc(m_owner, message, first, second);
  } catch (...) {
    returned = FALSE;
  }
  if (answer) *answer = returned ? result : 0;
  return returned;
}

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
  // The sort ignores case, so "a.cpl", "B.cpl" and "c.cpl" load in that order.
  std::sort(paths.begin(), paths.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  for (const CString& path : paths) {
    APPLET applet;
    applet.path = path;
    applet.module = LoadLibraryW(path);
    if (applet.module == nullptr) continue;
    const FARPROC entry = GetProcAddressW(applet.module, u"CPlApplet");
    applet.proc = IsFunction(reinterpret_cast<const void*>(entry)) ? reinterpret_cast<APPLET_PROC>(entry) : nullptr;
    LONG initialised = 0;
    if (applet.proc == nullptr || !Call(applet.proc, CPL_INIT, 0, 0, &initialised) || initialised == 0) {
      FreeLibrary(applet.module);
      continue;
    }
    m_applets.push_back(applet);
    // Entries store this index rather than a pointer, so they stay valid when later push_backs
    // reallocate m_applets.
    Inquire(m_applets.size() - 1);
  }
}

void CControlPanelApplets::Inquire(size_t appletIndex) {
  const APPLET& applet = m_applets[appletIndex];
  LONG count = 0;
  Call(applet.proc, CPL_GETCOUNT, 0, 0, &count);
  // At most 64 entries are taken per applet, and a zero or negative count gives none.
  for (LONG i = 0; i < count && i < 64; ++i) {
    NEWCPLINFO info{};
    info.dwSize = sizeof(info);
    // An entry whose inquiry threw is left out; what it wrote before is not believed.
    if (!Call(applet.proc, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&info), nullptr)) continue;
    // An entry is skipped when its reported dwSize is not accepted against the device size and
    // this struct's size.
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
  Call(m_applets[e.applet].proc, CPL_DBLCLK, e.index, e.data, nullptr);
}

void CControlPanelApplets::Unload() {
  // When WM_CLOSE has already unloaded, the destructor finds both vectors empty and sends nothing
  // again.
  for (const CONTROL_PANEL_ENTRY& e : m_entries) {
    Call(m_applets[e.applet].proc, CPL_STOP, e.index, e.data, nullptr);
    if (e.icon != nullptr) DestroyIcon(e.icon);
  }
  m_entries.clear();
  for (APPLET& applet : m_applets) {
    Call(applet.proc, CPL_EXIT, 0, 0, nullptr);
    FreeLibrary(applet.module);
  }
  m_applets.clear();
}
