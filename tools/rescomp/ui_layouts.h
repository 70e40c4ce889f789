// The stored layouts of dialog templates, menus, accelerator tables and dialog initialisation
// data, as the device keeps them in a module.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rescomp {

// A name or number as templates store it: a number is 0xFFFF and the number, a text is its
// characters and a terminating zero.
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string text;
};

struct DialogControl {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;  // ordinals 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                              // 0x84 scroll bar, 0x85 combo box
  NameOrOrdinal text;
};

struct DialogTemplate {
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;  // empty text: none
  NameOrOrdinal windowClass;
  std::u16string caption;
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 0;
  std::u16string faceName;
  std::vector<DialogControl> controls;
};

struct MenuEntry {
  uint16_t flags = 0;  // MF_GRAYED 0x1, MF_DISABLED 0x2, MF_CHECKED 0x8, MF_POPUP 0x10
  uint16_t id = 0;
  std::u16string text;
  bool separator = false;
  std::vector<MenuEntry> children;  // of a popup
};

struct AcceleratorEntry {
  uint16_t flags = 0;  // FVIRTKEY 1, FNOINVERT 2, FSHIFT 4, FCONTROL 8, FALT 0x10
  uint16_t key = 0;
  uint16_t id = 0;
};

struct DlgInitEntry {
  uint16_t control = 0;
  std::string bytes;  // the item text in the device's ANSI code page (Windows-1252)
};

std::vector<unsigned char> LayOutDialog(const DialogTemplate& dialog);
std::vector<unsigned char> LayOutMenu(const std::vector<MenuEntry>& items);
std::vector<unsigned char> LayOutAccelerators(const std::vector<AcceleratorEntry>& entries);
std::vector<unsigned char> LayOutDlgInit(const std::vector<DlgInitEntry>& entries);

}  // namespace rescomp
