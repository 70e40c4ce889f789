// Registration of the control classes. On the device these classes always exist; here every
// process that loads the controls area registers them when the area is loaded.
#include "control_base.h"

#include <win/class_messages.h>
#include <win/list_view.h>
#include <win/tab_control.h>
#include <win/tree_view.h>

#include <mutex>
#include <span>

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

namespace {

// The controls' own messages that point into the sender's memory (a structure, a text, an image
// list): another process's are refused. The others carry numbers, colours or item handles that
// are looked up, never followed, and cross processes as they are.
const CLASSMESSAGEKIND kMenuBarPointers[] = {
    {TB_GETBUTTON, CMK_POINTER_UNLESS_ZERO},     {TB_GETBUTTONINFOW, CMK_POINTER_UNLESS_ZERO},
    {TB_SETBUTTONINFOW, CMK_POINTER_UNLESS_ZERO}, {TB_INSERTBUTTONW, CMK_POINTER_UNLESS_ZERO},
    {TB_ADDBUTTONSW, CMK_POINTER_UNLESS_ZERO}};
const CLASSMESSAGEKIND kListViewPointers[] = {
    {LVM_SETIMAGELIST, CMK_POINTERS},  {LVM_GETITEMRECT, CMK_POINTERS},    {LVM_HITTEST, CMK_POINTERS},
    {LVM_SETITEMSTATE, CMK_POINTERS},  {LVM_GETITEMW, CMK_POINTERS},       {LVM_SETITEMW, CMK_POINTERS},
    {LVM_INSERTITEMW, CMK_POINTERS},   {LVM_GETSTRINGWIDTHW, CMK_POINTERS}, {LVM_GETCOLUMNW, CMK_POINTERS},
    {LVM_SETCOLUMNW, CMK_POINTERS},    {LVM_INSERTCOLUMNW, CMK_POINTERS},  {LVM_GETITEMTEXTW, CMK_POINTERS},
    {LVM_SETITEMTEXTW, CMK_POINTERS}};
const CLASSMESSAGEKIND kTreeViewPointers[] = {{TVM_GETITEMRECT, CMK_POINTERS}, {TVM_SETIMAGELIST, CMK_POINTERS},
                                              {TVM_HITTEST, CMK_POINTERS},     {TVM_INSERTITEMW, CMK_POINTERS},
                                              {TVM_GETITEMW, CMK_POINTERS},    {TVM_SETITEMW, CMK_POINTERS}};
const CLASSMESSAGEKIND kTabControlPointers[] = {{TCM_GETITEMRECT, CMK_POINTERS}, {TCM_HITTEST, CMK_POINTERS},
                                                {TCM_ADJUSTRECT, CMK_POINTERS},  {TCM_GETITEMW, CMK_POINTERS},
                                                {TCM_SETITEMW, CMK_POINTERS},    {TCM_INSERTITEMW, CMK_POINTERS}};

}  // namespace

void RegisterControlClasses() {
  struct Entry {
    const WCHAR* name;
    WNDPROC proc;
    std::span<const CLASSMESSAGEKIND> pointers;
  };
  static const Entry entries[] = {{WC_STATIC, &StaticProc, {}},
                                  {WC_BUTTON, &ButtonProc, {}},
                                  {WC_EDIT, &EditProc, {}},
                                  {WC_COMBOBOX, &ComboBoxProc, {}},
                                  {WC_LISTBOX, &ListBoxProc, {}},
                                  {WC_MENUBAR, &MenuBarProc, kMenuBarPointers},
                                  {WC_LISTVIEW, &ListViewProc, kListViewPointers},
                                  {WC_TREEVIEW, &TreeViewProc, kTreeViewPointers},
                                  {WC_TABCONTROL, &TabControlProc, kTabControlPointers},
                                  {WC_SCROLLBAR, &ScrollBarProc, {}}};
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
    if (RegisterClassW(&wc) && !e.pointers.empty())
      DeclareClassMessages(e.name, e.pointers.data(), static_cast<UINT>(e.pointers.size()));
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
