// The resource script format.
//
//   // comment            /* comment */
//   #include "ids.h"      take the numeric `#define NAME value` lines of a C header
//   #define NAME 123      a name for a number
//
//   strings {             string table entries: id (number or defined name) and text;
//     101 "Weather"       adjacent texts are joined
//     IDS_ERROR "Error: " "%s"
//   }
//   rcdata 101 "logo.zip"                 raw bytes of a file (RT_RCDATA)
//   bitmap 120 "today.bmp"                a .bmp file (RT_BITMAP)
//   icon 105 "app.ico"                    a .ico file (RT_GROUP_ICON and its RT_ICON images)
//   resource HTML "about" "about.html"    any type (number, device type word or "text") from a file
//   dialog, dialogex, menu, accelerators, dlginit   user-interface resources (ui_statements.h)
//
// A resource name is a number, a defined name, or any other identifier or "text" (a named
// resource). Type words: CURSOR BITMAP ICON MENU DIALOG STRING ACCELERATOR RCDATA GROUP_ICON
// VERSION HTML DLGINIT. File paths are relative to the script's folder.
#pragma once

#include "script_model.h"

namespace rescomp {

Script ParseScript(const std::filesystem::path& scriptPath);

}  // namespace rescomp
