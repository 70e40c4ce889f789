// Registration of the control classes. On the device these classes always exist; here every
// process that loads the controls area registers them when the area is loaded.
#include "control_base.h"

#include <win/list_view.h>
#include <win/tree_view.h>
#include <win/tab_control.h>

#include <mutex>

namespace qor::controls {

LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MenuBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

void RegisterControlClasses() {
  struct Entry {
    const WCHAR* name;
    WNDPROC proc;
  };
  static const Entry entries[] = {{WC_STATIC, &StaticProc},
                                  {WC_BUTTON, &ButtonProc},
                                  {WC_EDIT, &EditProc},
                                  {WC_COMBOBOX, &ComboBoxProc},
                                  {WC_LISTBOX, &ListBoxProc},
                                  {WC_MENUBAR, &MenuBarProc},
                                  {WC_LISTVIEW, &ListViewProc},
                                  {WC_TREEVIEW, &TreeViewProc},
                                  {WC_TABCONTROL, &TabControlProc},
                                  {WC_SCROLLBAR, &ScrollBarProc}};
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  for (const Entry& e : entries) {
    WNDCLASSW existing{};
    if (GetClassInfoW(nullptr, e.name, &existing)) continue;
    WNDCLASSW wc{};
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = sizeof(ControlState*);
    wc.lpszClassName = e.name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
  }
}

namespace {
struct RegisterOnLoad {
  RegisterOnLoad() { RegisterControlClasses(); }
} registerOnLoad;
}  // namespace

}  // namespace qor::controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  qor::controls::RegisterControlClasses();
  return TRUE;
}

void InitCommonControls() { qor::controls::RegisterControlClasses(); }

BOOL SHInitExtraControls() {
  // The input panel preference window only has to exist; the device keeps no input panel.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &qor::controls::StaticProc;
    wc.cbWndExtra = sizeof(qor::controls::ControlState*);
    wc.lpszClassName = u"SIPPREF";
    RegisterClassW(&wc);
  });
  return TRUE;
}
