// Finding windows across the device: by class and title, in z-order, by relation.
#include "local_windows.h"
#include "window_lookup.h"

#include <win/device_paths.h>

#include <algorithm>

namespace qor::window {
namespace {

std::vector<WindowRecord> Siblings(uint32_t parent) {
  auto records = ReadAllWindowRecords();
  std::vector<WindowRecord> siblings;
  for (auto& r : records) {
    bool child = (r.style & WS_CHILD) != 0;
    if (parent ? (child && r.parent == parent) : !child) siblings.push_back(std::move(r));
  }
  // In stacking order: the topmost band first.
  std::sort(siblings.begin(), siblings.end(), [](const auto& a, const auto& b) {
    bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0, bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
    if (aTop != bTop) return aTop;
    return a.z != b.z ? a.z > b.z : a.hwnd > b.hwnd;
  });
  return siblings;
}

}  // namespace
}  // namespace qor::window

using namespace qor::window;

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  for (const auto& record : Siblings(0))
    if (!proc(ToHwnd(record.hwnd), lParam)) break;
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  if (className && IS_INTRESOURCE(className)) return nullptr;
  for (const auto& record : Siblings(0)) {
    if (className && !qor::device::EqualsIgnoreCase(record.className, className)) continue;
    if (windowName && record.title != windowName) continue;
    return ToHwnd(record.hwnd);
  }
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  auto record = LookupWindow(hwnd);
  if (!record) return nullptr;
  if (relation == GW_OWNER) return ToHwnd(record->owner);
  if (relation == GW_CHILD) {
    auto children = Siblings(record->hwnd == kDesktopWindow ? 0 : record->hwnd);
    return children.empty() ? nullptr : ToHwnd(children.front().hwnd);
  }
  auto siblings = Siblings((record->style & WS_CHILD) ? record->parent : 0);
  if (siblings.empty()) return nullptr;
  auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& r) { return r.hwnd == record->hwnd; });
  switch (relation) {
    case GW_HWNDFIRST:
      return ToHwnd(siblings.front().hwnd);
    case GW_HWNDLAST:
      return ToHwnd(siblings.back().hwnd);
    case GW_HWNDNEXT:
      return (self == siblings.end() || self + 1 == siblings.end()) ? nullptr : ToHwnd((self + 1)->hwnd);
    case GW_HWNDPREV:
      return (self == siblings.end() || self == siblings.begin()) ? nullptr : ToHwnd((self - 1)->hwnd);
    default:
      return nullptr;
  }
}
