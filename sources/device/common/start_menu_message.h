// The task bar's start icon and the shell's Start menu: a tap on the icon (the screen program
// sees it) posts this registered message to the shell's desktop window, which opens the menu.
#pragma once

#define QOR_START_MENU_MESSAGE u"QorShowStartMenu"
