// The dialog fonts: one normal, one bold and one list font per process, made on first use and
// released at exit; large-fonts mode comes from the language file.
#pragma once

#include <windows.h>

struct DIALOG_FONTS {
  HFONT normal = nullptr;
  HFONT bold = nullptr;
  HFONT list = nullptr;
  ~DIALOG_FONTS();
};

// The process's fonts; also reads the screen dpi.
DIALOG_FONTS* GetDialogFonts();

// The language file maps "_LARGE_SMALL_FONTS" to "1".
BOOL UseLargeFonts();

HFONT CreateScaledFont(LPCWSTR face, int height, int weight, BOOL italic, BYTE quality);
HFONT GetDialogFont(BOOL bold);
HFONT GetListFont();
void ReleaseDialogFonts();
void SetWindowFont(HWND window, HFONT font, BOOL deleteOld);

// The heights the dialog and list fonts are asked for (before CreateScaledFont's large-fonts
// growth).
int DialogFontHeight(BOOL smartphone, int dpiY, BOOL largeFonts);
int ListFontHeight(int dpiY, BOOL largeFonts);
// The height CreateScaledFont gives a font asked for with `height`.
int ScaledFontHeight(int height, int dpiY, BOOL largeFonts);
