/*
 * Builds a message box as a modal dialog and returns the button pressed. ShowMessageBoxWindow
 * turns the style into a layout with one push button per answer and runs it with MessageBoxProc.
 * The procedure stores the BoxContent pointer it gets with WM_INITDIALOG in DWLP_USER, so each
 * later message reads that same content, which lives on ShowMessageBoxWindow's stack for the whole
 * run. Place and Paint both call Measure, so the window, buttons and drawing share one geometry.
 * The caption bar, icon, text and frame are painted by hand; only the buttons are child controls.
 */
#include "message_box_window.h"

#include "dialog_state.h"
#include "message_box_answers.h"
#include "modal_dialog.h"

#include <win/controls.h>
#include <win/painting.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qor::dialogs {
namespace {

// What MessageBoxProc reads on each message; captionFont is created and deleted by
// ShowMessageBoxWindow around the modal run.
struct BoxContent {
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  std::vector<int> buttons;
  HFONT captionFont = nullptr;
};

// The order here is the buttons' left-to-right order and what the MB_DEFMASK index counts in.
// MB_OK and any unknown type give OK alone, so the list is never empty.
std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

const char16_t* ButtonText(int id) {
  switch (id) {
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"Abort";
    case IDRETRY: return u"Retry";
    case IDIGNORE: return u"Ignore";
    case IDYES: return u"Yes";
    case IDNO: return u"No";
    default: return u"OK";
  }
}

// Sizes are given for 96 dpi and scaled to the device's.
int Scaled(int px96) { return (px96 * qor::device_settings::Current().dpiY + 48) / 96; }

struct BoxGeometry {
  int width = 0, height = 0;
  RECT caption{}, icon{}, text{};
  int buttonsTop = 0;
};

constexpr int kButtonWidth = 64, kButtonHeight = 22, kButtonGap = 8, kMargin = 8, kCaptionHeight = 20,
              kIconSize = 24;

bool HasIcon(UINT type) { return (type & 0xF0) != 0; }

// The width is the work area less a margin each side; example at 96 dpi on a 1024-pixel-wide work
// area: width 1008, caption rows 0 to 20, content from 30.
BoxGeometry Measure(HWND box, const BoxContent& content) {
  RECT work{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  BoxGeometry g;
  g.width = (work.right - work.left) - 2 * Scaled(kMargin);
  g.caption = RECT{0, 0, g.width, Scaled(kCaptionHeight)};
  int top = g.caption.bottom + Scaled(kMargin + 2);
  int left = Scaled(kMargin);
  if (HasIcon(content.type)) {
    g.icon = RECT{left, top, left + Scaled(kIconSize), top + Scaled(kIconSize)};
    left = g.icon.right + Scaled(kMargin);
  }
  // The text rectangle starts with no height; DT_CALCRECT moves its bottom down to the height of
  // the wrapped text.
  g.text = RECT{left, top, g.width - Scaled(kMargin), top};
  HDC dc = GetDC(box);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  DrawTextW(dc, content.text.c_str(), -1, &g.text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(box, dc);
  // DT_CALCRECT may narrow the rectangle to the longest line, so the right edge is set back to
  // keep Paint's wrapping the same.
  g.text.right = g.width - Scaled(kMargin);
  // With no icon, g.icon stays all zero, so only the text's bottom counts.
  g.buttonsTop = std::max(g.text.bottom, g.icon.bottom) + Scaled(kMargin + 4);
  g.height = g.buttonsTop + Scaled(kButtonHeight + kMargin);
  return g;
}

void Place(HWND box, const BoxContent& content) {
  BoxGeometry g = Measure(box, content);
  RECT work{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + (work.right - work.left - g.width) / 2;
  // The vertical offset is clamped at 0, so a box taller than the work area starts at its top.
  int y = work.top + std::max(0, (work.bottom - work.top - g.height) / 2);
  MoveWindow(box, x, y, g.width, g.height, FALSE);
  int count = static_cast<int>(content.buttons.size());
  // Example, three buttons at 96 dpi: 3*64 + 2*8 = 208, so with width 1008 the row starts at x =
  // 400.
  int rowWidth = count * Scaled(kButtonWidth) + (count - 1) * Scaled(kButtonGap);
  int bx = (g.width - rowWidth) / 2;
  for (int id : content.buttons) {
    MoveWindow(GetDlgItem(box, id), bx, g.buttonsTop, Scaled(kButtonWidth), Scaled(kButtonHeight), FALSE);
    bx += Scaled(kButtonWidth + kButtonGap);
  }
}

// A filled disc, row by row.
void FillDisc(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  int size = r.right - r.left;
  double radius = size / 2.0;
  // Each row's half-width comes from the circle at the row's centre; size 24, row 0: dy = -11.5,
  // sqrt(144 - 132.25) ≈ 3.4, rounded to 3, a run of 6 pixels.
  for (int row = 0; row < size; ++row) {
    double dy = row + 0.5 - radius;
    int half = static_cast<int>(std::sqrt(std::max(0.0, radius * radius - dy * dy)) + 0.5);
    RECT line{r.left + size / 2 - half, r.top + row, r.left + size / 2 + half, r.top + row + 1};
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

// The style's icon: a red disc with a cross (error), an amber disc with "!" (warning), a blue
// disc with "?" or "i".
void DrawBoxIcon(HDC dc, const RECT& r, UINT type, HFONT font) {
  COLORREF color = RGB(0, 90, 200);
  const char16_t* mark = u"i";
  switch (type & 0xF0) {
    // MB_ICONHAND is the error style; its mark is the multiplication sign.
    case MB_ICONHAND: color = RGB(210, 30, 30), mark = u"\u00D7"; break;
    case MB_ICONEXCLAMATION: color = RGB(235, 160, 0), mark = u"!"; break;
    case MB_ICONQUESTION: mark = u"?"; break;
    default: break;
  }
  FillDisc(dc, r, color);
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT inside = r;
  DrawTextW(dc, mark, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
}

void Paint(HWND box, const BoxContent& content) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(box, &ps);
  BoxGeometry g = Measure(box, content);
  RECT whole{0, 0, g.width, g.height};
  FillRect(dc, &whole, GetSysColorBrush(COLOR_WINDOW));
  FillRect(dc, &g.caption, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  // The caption and the icon's mark use the bold caption font; the font selected before it is put
  // back after the body text.
  HGDIOBJ previous = SelectObject(dc, content.captionFont);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  RECT captionText = g.caption;
  captionText.left += Scaled(6);
  DrawTextW(dc, content.caption.c_str(), -1, &captionText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (HasIcon(content.type)) DrawBoxIcon(dc, g.icon, content.type, content.captionFont);
  // The body text uses the dialog's own font, the one Measure wrapped it with.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT text = g.text;
  DrawTextW(dc, content.text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  // A one-pixel frame sets the box off from what lies under it.
  HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
  const RECT edges[] = {{0, 0, g.width, 1}, {0, g.height - 1, g.width, g.height}, {0, 0, 1, g.height},
                        {g.width - 1, 0, g.width, g.height}};
  for (const RECT& edge : edges) FillRect(dc, &edge, frame);
  EndPaint(box, &ps);
}

// Esc, closing and WM_CANCELMODE answer with Cancel, or OK in a box whose only button is OK; a
// box without either keeps waiting for Esc but takes its default button on WM_CANCELMODE.
int CancelAnswer(const BoxContent& content) {
  const auto& b = content.buttons;
  if (std::find(b.begin(), b.end(), IDCANCEL) != b.end()) return IDCANCEL;
  if (b.size() == 1 && b[0] == IDOK) return IDOK;
  return 0;
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* content = reinterpret_cast<BoxContent*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      content = reinterpret_cast<BoxContent*>(lParam);
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      SetWindowTextW(box, content->caption.c_str());
      Place(box, *content);
      // The default index is clamped to the last button: MB_DEFBUTTON3 (index 2) on a Yes/No box
      // picks No.
      size_t defaultIndex = std::min<size_t>((content->type & MB_DEFMASK) >> 8, content->buttons.size() - 1);
      int defaultId = content->buttons[defaultIndex];
      SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
      // With lParam TRUE, wParam is the control itself, so focus goes straight to the default
      // button through FocusControl.
      SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box, defaultId)), TRUE);
      if (content->type & MB_SETFOREGROUND) SetForegroundWindow(box);
      return FALSE;
    }
    case WM_ERASEBKGND:
      // Dispatch answers a handled message with DWLP_MSGRESULT, so this reports the background as
      // erased; Paint fills the whole box.
      SetWindowLongPtrW(box, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT:
      if (content) Paint(box, *content);
      return TRUE;
    case WM_COMMAND: {
      if (!content) return FALSE;
      int id = LOWORD(wParam);
      const auto& b = content->buttons;
      // Esc and closing send IDCANCEL even with no Cancel button; CancelAnswer turns it into OK
      // for an OK-only box, or into 0 (ignored) for one such as Yes/No.
      if (id == IDCANCEL && std::find(b.begin(), b.end(), IDCANCEL) == b.end()) id = CancelAnswer(*content);
      // Ids that are none of the box's buttons are ignored.
      if (id && std::find(b.begin(), b.end(), id) != b.end()) EndDialog(box, id);
      return TRUE;
    }
    case WM_CANCELMODE: {
      if (!content) return FALSE;
      int answer = CancelAnswer(*content);
      // WM_CANCELMODE always ends the box, with the default button when there is no cancel answer.
      EndDialog(box, answer ? answer : DefaultAnswer(content->type));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

HFONT MakeFont(int points, LONG weight) {
  LOGFONTW lf{};
  // Points to pixels, rounded: 9 pt at 96 dpi is (864 + 36) / 72 = 12, so lfHeight is -12, a
  // character height.
  lf.lfHeight = -((points * qor::device_settings::Current().dpiY + 36) / 72);
  lf.lfWeight = weight;
  const char16_t face[] = u"Tahoma";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

}  // namespace

int ShowMessageBoxWindow(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  BoxContent content;
  content.text = text ? text : u"";
  content.caption = caption ? caption : u"Error";
  content.type = type;
  content.buttons = ButtonsOf(type);
  // Deleted after RunModal returns, once no more painting can use it.
  content.captionFont = MakeFont(9, FW_BOLD);

  DialogLayout layout;
  layout.style = WS_POPUP | DS_SETFONT;
  layout.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  layout.caption = content.caption;
  layout.font = TemplateFont{9, FW_NORMAL, false, u"Tahoma"};
  for (int id : content.buttons) {
    TemplateItem button;
    button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    button.id = static_cast<DWORD>(id);
    button.className = WC_BUTTON;
    button.text.text = ButtonText(id);
    layout.items.push_back(button);
  }
  // front() always exists because ButtonsOf never returns an empty list; WS_GROUP starts the
  // buttons' group.
  layout.items.front().style |= WS_GROUP;
  INT_PTR answer = RunModal(nullptr, layout, owner, &MessageBoxProc, reinterpret_cast<LPARAM>(&content),
                            qor::ui::OpenedKind::MessageBox);
  DeleteObject(content.captionFont);
  // A run that ends without a positive answer still returns the style's default button.
  return answer > 0 ? static_cast<int>(answer) : DefaultAnswer(type);
}

}  // namespace qor::dialogs
