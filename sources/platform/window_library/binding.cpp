// Window objects found from their windows: a window property holds the object, and the object
// of a window being made waits on its thread for the window's first message.
#include <window_library/binding.h>

namespace window_library {
namespace {

constexpr const char16_t* kObjectProperty = u"QorWindowLibraryObject";

struct Pending {
  void* object = nullptr;
  PendingKind kind = PendingKind::Window;
};
thread_local Pending pending_;

}  // namespace

void SetPendingObject(void* object, PendingKind kind) { pending_ = Pending{object, kind}; }

void* TakePendingObject(PendingKind kind) {
  if (!pending_.object || pending_.kind != kind) return nullptr;
  void* object = pending_.object;
  pending_ = Pending{};
  return object;
}

void BindObject(HWND hwnd, void* object) { SetPropW(hwnd, kObjectProperty, object); }
void* BoundObject(HWND hwnd) { return hwnd ? GetPropW(hwnd, kObjectProperty) : nullptr; }
void UnbindObject(HWND hwnd) { RemovePropW(hwnd, kObjectProperty); }

bool DialogAnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
    default: return false;
  }
}

}  // namespace window_library
