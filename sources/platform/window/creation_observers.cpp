#include <win/window_creation.h>

#include <mutex>
#include <vector>

namespace qor::window {
namespace {

struct Observers {
  std::mutex lock;
  std::vector<CreationObserver> list;
  std::vector<FocusObserver> focus;
};

Observers& All() {
  static Observers* observers = new Observers;
  return *observers;
}

}  // namespace

void AddCreationObserver(CreationObserver observer) {
  if (!observer) return;
  Observers& o = All();
  std::lock_guard<std::mutex> guard(o.lock);
  o.list.push_back(observer);
}

void NotifyCreation(HWND hwnd, const CREATESTRUCTW& create) {
  std::vector<CreationObserver> list;
  {
    Observers& o = All();
    std::lock_guard<std::mutex> guard(o.lock);
    list = o.list;
  }
  for (CreationObserver observer : list) observer(hwnd, create);
}

void AddFocusObserver(FocusObserver observer) {
  if (!observer) return;
  Observers& o = All();
  std::lock_guard<std::mutex> guard(o.lock);
  o.focus.push_back(observer);
}

void NotifyFocus(HWND lost, HWND gained) {
  std::vector<FocusObserver> list;
  {
    Observers& o = All();
    std::lock_guard<std::mutex> guard(o.lock);
    list = o.focus;
  }
  for (FocusObserver observer : list) observer(lost, gained);
}

}  // namespace qor::window
