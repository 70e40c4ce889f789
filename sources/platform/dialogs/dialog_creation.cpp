/*
 * Turns a dialog template into a dialog window with its controls. A template comes from memory or
 * from an RT_DIALOG resource and is read into a DialogLayout. CreateFromLayout then works in a
 * fixed order. It makes the font and its base units first, because every dialog-unit size depends
 * on them. Then it creates the hidden window, its DialogState, each control and WM_INITDIALOG, and
 * lastly does label alignment and scroll-bar fitting. On failure it answers null with the last
 * error set.
 */
#include "dialog_creation.h"

#include "dialog_state.h"
#include "label_alignment.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <algorithm>

namespace qor::dialogs {
namespace {

HFONT MakeTemplateFont(const TemplateFont& font) {
  LOGFONTW lf{};
  int dpi = qor::device_settings::Current().dpiY;
  // Converts points to pixels at the current vertical DPI, rounded to nearest: 8 pt at 96 dpi
  // gives (768 + 36) / 72 = 11, so lfHeight is -11. The minus sign asks for character height
  // rather than cell height.
  lf.lfHeight = -static_cast<LONG>((font.pointSize * dpi + 36) / 72);
  lf.lfWeight = font.weight ? font.weight : FW_NORMAL;
  lf.lfItalic = font.italic ? 1 : 0;
  // The face is cut to LF_FACESIZE - 1 characters, so the zero-initialised array keeps its
  // terminator.
  size_t n = std::min<size_t>(font.face.size(), LF_FACESIZE - 1);
  std::copy_n(font.face.begin(), n, lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

// Where a top-level dialog goes on the screen: its template position is in its owner's client
// area (or the screen's with DS_ABSALIGN); DS_CENTER centres it in the work area.
void PlaceOnScreen(const DialogLayout& layout, HWND owner, RECT& rect) {
  // Width and height are taken first because left and top move, and right and bottom are rebuilt
  // from them at the end.
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (layout.style & DS_CENTER) {
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centring example: a work area of 0..1920 and a width of 400 give left = 0 + (1920 - 400) / 2
    // = 760.
    rect.left = work.left + (work.right - work.left - width) / 2;
    rect.top = work.top + (work.bottom - work.top - height) / 2;
  } else if (owner && !(layout.style & DS_ABSALIGN)) {
    POINT origin{0, 0};
    // This is the owner's client origin in screen coordinates; the template's x and y are offsets
    // from it.
    ClientToScreen(owner, &origin);
    rect.left += origin.x;
    rect.top += origin.y;
  }
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
}

HWND CreateControl(HWND dialog, HINSTANCE instance, const TemplateItem& item, SIZE units) {
  RECT r = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, units);
  // An ordinal text is handed on as 0xFFFF followed by the ordinal, the form the template itself
  // uses.
  std::u16string text = item.text.isOrdinal ? std::u16string{u'\xFFFF', static_cast<char16_t>(item.text.ordinal)}
                                            : item.text.text;
  // The control's creation data, as the device hands it over: its size word, then the bytes.
  std::vector<BYTE> data;
  // Without creation data the control gets null as its creation parameter, not a zero-size buffer.
  if (!item.creationData.empty()) {
    WORD size = static_cast<WORD>(item.creationData.size());
    data.resize(sizeof size);
    std::copy_n(reinterpret_cast<const BYTE*>(&size), sizeof size, data.begin());
    data.insert(data.end(), item.creationData.begin(), item.creationData.end());
  }
  // WS_CHILD is always added, and the id is cut to 16 bits because extended templates store a
  // DWORD id.
  return CreateWindowExW(item.exStyle, item.className.c_str(), text.c_str(), item.style | WS_CHILD, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, dialog,
                         reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id & 0xFFFF)), instance,
                         data.empty() ? nullptr : data.data());
}

}  // namespace

std::optional<DialogLayout> ReadInMemoryTemplate(LPCDLGTEMPLATE dialogTemplate) {
  // An in-memory template has no known length, so the fixed limit bounds the read and the
  // template's own counts end it.
  auto layout = ReadTemplate(dialogTemplate, kInMemoryTemplateLimit);
  if (!layout) SetLastError(ERROR_INVALID_DATA);
  return layout;
}

std::optional<DialogLayout> LoadTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  // A failure to find, load or lock the resource is reported the same way.
  if (!bytes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  // The resource's size bounds the read, so a truncated resource fails instead of being read past.
  auto layout = ReadTemplate(bytes, SizeofResource(instance, found));
  if (!layout) SetLastError(ERROR_INVALID_DATA);
  return layout;
}

HWND CreateFromLayout(HINSTANCE instance, const DialogLayout& layout, HWND parent, DLGPROC proc, LPARAM param,
                      bool modal) {
  // The class is registered before WC_DIALOG can be used below.
  RegisterDialogClass();
  // Only a class given by name can be passed to CreateWindowExW, so an ordinal class is refused.
  if (layout.windowClass.isOrdinal) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  // A font made from the template is owned and is deleted on every failure path; the stock
  // SYSTEM_FONT is never deleted.
  HFONT owned = layout.font ? MakeTemplateFont(*layout.font) : nullptr;
  HFONT font = owned ? owned : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  SIZE units = FontBaseUnits(font);
  RECT rect = DialogUnitsToPixels(RECT{layout.x, layout.y, layout.x + layout.cx, layout.y + layout.cy}, units);
  bool child = (layout.style & WS_CHILD) != 0;
  // A child dialog keeps its template position relative to its parent, so only a top-level dialog
  // is placed on the screen.
  if (!child) PlaceOnScreen(layout, parent, rect);
  // DS_CONTROL adds WS_EX_CONTROLPARENT, so tab and group navigation go down into this dialog's
  // own controls.
  DWORD exStyle = layout.exStyle | ((layout.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  const WCHAR* className = layout.windowClass.Empty() ? WC_DIALOG : layout.windowClass.text.c_str();
  // WS_VISIBLE is removed so nothing shows before the controls exist and WM_INITDIALOG has run; a
  // modeless dialog is shown at the end.
  HWND dialog = CreateWindowExW(exStyle, className, layout.caption.c_str(), layout.style & ~WS_VISIBLE, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance,
                                nullptr);
  if (!dialog) {
    if (owned) DeleteObject(owned);
    return nullptr;
  }
  auto* state = new DialogState;
  state->font = font;
  state->ownedFont = owned;
  state->baseUnits = units;
  state->modal = modal;
  SetWindowLongPtrW(dialog, kStateOffset, reinterpret_cast<LONG_PTR>(state));
  // Reading the pointer back through StateOf catches a class whose extra bytes cannot hold it.
  if (StateOf(dialog) != state) {
    // A class of the template's own without room for the dialog's values.
    delete state;
    if (owned) DeleteObject(owned);
    DestroyWindow(dialog);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The bar is noted before the procedure is set, so the remembered range is the dialog manager's
  // own.
  RememberBar(dialog);
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (layout.font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const TemplateItem& item : layout.items) {
    HWND control = CreateControl(dialog, instance, item, units);
    // The error is saved before DestroyWindow can overwrite it; ERROR_CANNOT_MAKE stands in when
    // none was set.
    if (!control) {
      DWORD error = GetLastError();
      DestroyWindow(dialog);
      SetLastError(error ? error : ERROR_CANNOT_MAKE);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Only the first control that answers DLGC_DEFPUSHBUTTON becomes the default id.
    if (!state->defaultId && (DialogCodeOf(control, nullptr) & DLGC_DEFPUSHBUTTON))
      state->defaultId = static_cast<int>(item.id & 0xFFFF);
  }

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The first tab stop goes as wParam; a nonzero answer asks for that control to be focused.
  LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dialog)) return nullptr;
  // The dialog has given its controls their fonts: labels can be put on their fields' lines.
  AlignLabelsWithFields(dialog);
  // The state is read again after WM_INITDIALOG and is used only if the window still has it.
  state = StateOf(dialog);
  if (state) {
    // initialised must be set before FitScrollBar, whose automatic check requires it.
    state->initialised = true;
    FitScrollBar(dialog);
  }
  if (focusFirst && first && IsWindow(first)) {
    FocusControl(dialog, first);
  } else if (state) {
    HWND focus = GetFocus();
    if (focus && IsInside(dialog, focus) && focus != dialog) state->savedFocus = focus;
  }
  // A child dialog is shown with SW_SHOWNA so that it does not take activation.
  if (!modal && (layout.style & WS_VISIBLE)) ShowWindow(dialog, child ? SW_SHOWNA : SW_SHOW);
  return dialog;
}

}  // namespace qor::dialogs

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam) {
  auto layout = qor::dialogs::ReadInMemoryTemplate(dialogTemplate);
  return layout ? qor::dialogs::CreateFromLayout(instance, *layout, parent, proc, initParam, false) : nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  auto layout = qor::dialogs::LoadTemplate(instance, templateName);
  return layout ? qor::dialogs::CreateFromLayout(instance, *layout, parent, proc, initParam, false) : nullptr;
}
