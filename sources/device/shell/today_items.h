// The Today screen's items: the libraries listed under HKLM "\Software\Microsoft\Today\Items",
// each loaded and asked for its window through ordinal 240, kept with the record the screen
// fills for it; torn down (window destroyed, library freed) when the list changes or the screen
// ends.
#pragma once

#include <windows.h>
#include <win/today.h>

#include <memory>
#include <string>
#include <vector>

struct TODAY_ITEM {
  TODAYLISTITEM record{};
  HMODULE library = nullptr;
  PFNCUSTOMOPTIONSDLGPROC options = nullptr;
};

class CTodayItems {
 public:
  ~CTodayItems() { Unload(); }

  // Loads every enabled item with a library, in the items' "Order"; the windows are made
  // children of `parent`.
  void Load(HWND parent);
  void Unload();
  // A text that changes whenever an item is added, removed, enabled, disabled, reordered or
  // given another library.
  static std::u16string Signature();

  std::vector<std::unique_ptr<TODAY_ITEM>>& Items() { return m_items; }

 private:
  std::vector<std::unique_ptr<TODAY_ITEM>> m_items;
};
