// The statements that declare user-interface resources: dialogs, menus, accelerator tables and
// dialog initialisation data. Their syntax follows the classic resource scripts (keywords in
// any case, arguments separated by commas, styles joined with '|', NOT to take bits away):
//
//   dialog 111, 0, 0, 138, 167            x, y, width, height in dialog units
//   style DS_SETFONT | WS_POPUP           optional lines before the body:
//   caption "Units"                         style, exstyle, caption, font, menu, class
//   font 8, "System"                        (dialogex: font 8, "MS Shell Dlg", 400, 0, 1)
//   {
//     ltext "Speed:", -1, 4, 4, 60, 10    ltext rtext ctext pushbutton defpushbutton checkbox
//     combobox 1001, 4, 16, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP
//                                          autocheckbox radiobutton autoradiobutton groupbox:
//                                            "text", id, x, y, cx, cy [, style [, exstyle]]
//                                          edittext combobox listbox scrollbar:
//                                            id, x, y, cx, cy [, style [, exstyle]]
//     icon 105, -1, 4, 40, 0, 0            icon: icon id or "name", id, x, y, cx, cy [, style]
//     control "", 1003, "SIPPREF", 0, 0, 0, 4, 4     control: text, id, class, style, x, y,
//   }                                        cx, cy [, exstyle]; a dialogex control may end
//                                            with a help id
//   dialogex 112, 0, 0, 100, 100 [, help id]
//
//   menu 752 {
//     popup "Menu" { menuitem "Open", 100  menuitem separator  menuitem "Grey", 101, grayed }
//     menuitem "Done", IDOK                 item options: checked grayed inactive
//   }
//
//   accelerators 202 {
//     VK_F1, 100, virtkey                  key: a virtual key (with virtkey) or a number,
//     "^N", 101                              "c" a character, "^c" control and the letter;
//     "s", 102, alt                          options: virtkey ascii noinvert alt shift control
//   }
//
//   dlginit 111 {
//     1001 "Celsius"                       initial items of combo box 1001, in order
//     1001 "Fahrenheit"
//   }
//
// Style, key and id names are numbers defined in the script, in included headers, or in the
// platform's own headers (WS_*, DS_*, BS_*, ES_*, SS_*, CBS_*, LBS_*, VK_*, IDOK, ...).
#pragma once

#include "script_lexer.h"
#include "script_model.h"

#include <map>
#include <string>
#include <vector>

namespace rescomp {

// How the statements read the script.
class Cursor {
 public:
  virtual const Token& Current() const = 0;
  virtual void Advance() = 0;
  [[noreturn]] virtual void Fail(const std::string& message) const = 0;
  virtual const std::map<std::string, uint32_t>& Defines() const = 0;
  virtual ResourceId Name() = 0;  // a resource name argument

 protected:
  ~Cursor() = default;
};

// True when `keyword` starts one of these statements (the cursor is on its first argument);
// the resources it declares are appended to `out`.
bool ParseUiStatement(const std::string& keyword, Cursor& cursor, int line, std::vector<Resource>& out);

}  // namespace rescomp
