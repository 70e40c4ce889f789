/*
 * Builds and caches the process's dialog fonts (a normal, a bold and a list Tahoma font) and sizes
 * them from the screen's vertical dpi, the Smartphone test and the large-fonts switch read from
 * the localizer. GetDialogFonts is the shared entry point: it drops all three fonts when the
 * device generation changes, and it reads the dpi. GetDialogFont and GetListFont fill empty slots
 * on demand. ReleaseDialogFonts and the destructor delete whatever fonts are still held.
 */
#include "handset/dialog_fonts.h"

#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

#include <win/device.h>

#include <mutex>

// Runs at static destruction for the object inside GetDialogFonts, deleting any fonts that
// ReleaseDialogFonts has not already cleared.
DIALOG_FONTS::~DIALOG_FONTS() {
  if (normal) DeleteObject(normal);
  if (bold) DeleteObject(bold);
  if (list) DeleteObject(list);
}

DIALOG_FONTS* GetDialogFonts() {
  static DIALOG_FONTS fonts;
  static std::mutex lock;
  static unsigned generation = 0;
  {
    // Fonts are made for one device's screen; a process that moves to another device makes
    // them again.
    std::lock_guard<std::mutex> guard(lock);
    // The generation is checked and the fonts deleted under the lock, so two threads that see a
    // new device do not both delete the same handles.
    if (generation != qor::device::RootGeneration()) {
      generation = qor::device::RootGeneration();
      for (HFONT* f : {&fonts.normal, &fonts.bold, &fonts.list}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
      }
    }
  }
  // Called outside the lock on every call, so the dpi that the font heights depend on is read for
  // the current device before any font is made.
  InitScreenDpi();
  return &fonts;
}

BOOL UseLargeFonts() {
  LPCWSTR value = GetLocalizer().Lookup(u"_LARGE_SMALL_FONTS");
  // A null lookup or any text other than exactly "1" leaves large fonts off.
  return value && wcscmp(value, u"1") == 0;
}

int ScaledFontHeight(int height, int dpiY, BOOL largeFonts) {
  if (!largeFonts) return height;
  // The growth is one pixel per 96 dpi, rounded: 96 dpi gives 1 and 192 dpi gives 2, so -13
  // becomes -14 at 96 dpi.
  int grow = (dpiY + 48) / 96;
  // A negative height is an em height: growing the font makes it more negative.
  return height < 0 ? height - grow : height + grow;
}

namespace {

HFONT MakeFont(LPCWSTR face, int height, int weight, BOOL italic, BYTE quality) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = 0;
  // Copies at most LF_FACESIZE-1 characters; the zeroed LOGFONTW keeps the last one as the
  // terminator, so a long face name is cut rather than left unterminated.
  if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

}  // namespace

HFONT CreateScaledFont(LPCWSTR face, int height, int weight, BOOL italic, BYTE quality) {
  BOOL large = UseLargeFonts();
  // Large-fonts mode also forces normal weight, so no bold font is made while it is on.
  return MakeFont(face, ScaledFontHeight(height, GetScreenDpiY(), large), large ? FW_NORMAL : weight, italic, quality);
}

int DialogFontHeight(BOOL smartphone, int dpiY, BOOL largeFonts) {
  // Smartphone heights are negative (em heights) and fixed; other devices scale 13 or 14 pixels at
  // 96 dpi, e.g. 13 at 192 dpi gives 26.
  if (smartphone) return dpiY > 96 ? -17 : -13;
  return MulDivRound(largeFonts ? 14 : 13, dpiY, 96);
}

int ListFontHeight(int dpiY, BOOL largeFonts) {
  // These steps are used as they stand, e.g. 150 dpi gives 20 or 21; they are not passed through
  // ScaledFontHeight.
  if (dpiY < 128) return largeFonts ? 16 : 15;
  if (dpiY < 192) return largeFonts ? 21 : 20;
  return largeFonts ? 31 : 29;
}

HFONT GetDialogFont(BOOL bold) {
  DIALOG_FONTS* fonts = GetDialogFonts();
  // A reference to the slot inside the shared struct, so the font made below stays cached for
  // later calls.
  HFONT& slot = bold ? fonts->bold : fonts->normal;
  if (!slot) {
    BOOL large = UseLargeFonts();
    int weight = bold && !large ? FW_BOLD : FW_NORMAL;
    slot = CreateScaledFont(u"Tahoma", DialogFontHeight(IsSmartphone(), GetScreenDpiY(), large), weight, FALSE,
                            DEFAULT_QUALITY);
  }
  return slot;
}

HFONT GetListFont() {
  DIALOG_FONTS* fonts = GetDialogFonts();
  // The list font's large sizes are its own table, not the dialog fonts' growth.
  if (!fonts->list)
    fonts->list = MakeFont(u"Tahoma", ListFontHeight(GetScreenDpiY(), UseLargeFonts()), FW_NORMAL, FALSE,
                           DEFAULT_QUALITY);
  return fonts->list;
}

void ReleaseDialogFonts() {
  DIALOG_FONTS* fonts = GetDialogFonts();
  for (HFONT* f : {&fonts->normal, &fonts->bold, &fonts->list}) {
    if (*f) DeleteObject(*f);
    *f = nullptr;
  }
}

// With deleteOld, whatever font the window held is deleted unless it is the new one, so that font
// must not still be in use by another window.
void SetWindowFont(HWND window, HFONT font, BOOL deleteOld) {
  if (deleteOld) {
    HFONT old = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (old && old != font) DeleteObject(old);
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}
