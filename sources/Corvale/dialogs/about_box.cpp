/*
 * Builds the about box in code on an empty in-memory template. OnInitDialog creates three centred
 * static texts and an icon control, gives the product name a larger bold font and hands every part
 * to the dialog look. Layout restacks the parts from the top of the client area on resize and on a
 * settings reset. m_look sees every message first through WindowProc, and help starts PegHelp.exe
 * on the topic given to the constructor.
 */
#include "dialogs/about_box.h"

#include "localizer/localizer.h"
#include "look/screen_scaling.h"
#include "program/corvale_resources.h"

#include <win/kernel.h>
#include <win/resource_images.h>

namespace {

constexpr UINT kSettingChangeReset = 0x3002;

// The texts' heights, in pixels at 96 dpi, from the top of each.
constexpr int kTextHeights[] = {72 - 45, 101 - 72, 142 - 101};
// Side of the program icon in pixels at 96 dpi, scaled both for loading and for its control.
constexpr int kIconSide = 32;
// The product name's height in pixels at 96 dpi: a heading over the 13-pixel texts.
constexpr int kProductNameHeight = 18;

}  // namespace

BEGIN_MESSAGE_MAP(CQorAboutDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_SETTINGCHANGE()
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CQorAboutDialog::CQorAboutDialog(LPCWSTR product, LPCWSTR version, LPCWSTR build, LPCWSTR helpTopic, UINT iconId,
                                 CWnd* parent)
    : CDialog(0, parent), m_product(product), m_version(version), m_build(build), m_helpTopic(helpTopic),
      m_look(DialogLookOptions{true, false, false, true, true}) {
  // Loaded at the scaled size so the control shows it unstretched; the dialog owns it and destroys
  // it in the destructor.
  m_icon = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                         corvale::ScaleX(kIconSide), corvale::ScaleY(kIconSide), 0));
  // The template has no controls, so every part is created in OnInitDialog.
  InitModalIndirect(m_template.Get(), parent);
  // Titled like the other dialogs of the program, after the command that opens it.
  m_look.SetTitle(LocalizeText(u"About"));
}

CQorAboutDialog::~CQorAboutDialog() {
  if (m_icon) DestroyIcon(m_icon);
  if (m_productFont) DeleteObject(m_productFont);
}

LRESULT CQorAboutDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message goes to m_look first; the lambda is how it reaches CDialog's own handling.
  return m_look.Run(*this, message, wParam, lParam,
                    [this](UINT m, WPARAM w, LPARAM l) { return CDialog::WindowProc(m, w, l); });
}

BOOL CQorAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CString versionLine;
  versionLine.Format(LocalizeText(u"Version %s, Build %s"), static_cast<LPCWSTR>(m_version),
                     static_cast<LPCWSTR>(m_build));
  const CString notice = LocalizeText(u"Forecasts for the cities you follow,\non the device and its home screen.");
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const LPCWSTR texts[] = {m_product, versionLine, notice};
  // At 96 dpi the texts start at 45 and take 27, 29 and 41 pixels, ending at 142; the icon goes at
  // 162.
  int y = corvale::ScaleY(45);
  for (int i = 0; i < 3; ++i) {
    const int height = corvale::ScaleY(kTextHeights[i]);
    // The loop index doubles as the Part value, so the texts must stay in kProductName,
    // kVersionLine, kNotice order.
    m_parts[i] = CreateWindowExW(0, u"STATIC", texts[i], WS_CHILD | WS_VISIBLE | SS_CENTER, 0, y, width, height, m_hWnd,
                                 nullptr, nullptr, nullptr);
    y += height;
  }
  const int iconWidth = corvale::ScaleX(kIconSide), iconHeight = corvale::ScaleY(kIconSide);
  m_parts[kIcon] = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_ICON, width / 2 - iconWidth / 2,
                                   corvale::ScaleY(162), iconWidth, iconHeight, m_hWnd, nullptr, nullptr, nullptr);
  if (m_icon) ::SendMessageW(m_parts[kIcon], STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
  SetWindowText(m_product);
  SetDialogFonts(m_hWnd);
  LOGFONTW heading{};
  // The heading copies the options font's face and settings and changes only its height and
  // weight.
  GetObjectW(GetOptionsFont(true), sizeof heading, &heading);
  heading.lfHeight = corvale::ScaleY(kProductNameHeight);
  heading.lfWeight = FW_BOLD;
  m_productFont = CreateFontIndirectW(&heading);
  ::SendMessageW(m_parts[kProductName], WM_SETFONT, reinterpret_cast<WPARAM>(m_productFont), FALSE);
  for (HWND part : m_parts) SubclassControl(part);
  Layout();
  return TRUE;
}

void CQorAboutDialog::Layout() {
  // OnSize can arrive before OnInitDialog has made the parts; the icon's handle, made last, shows
  // they all exist.
  if (!m_parts[kIcon]) return;
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  // The stack starts at 30 scaled pixels, not the 45 used at creation, and each part keeps its
  // current height.
  int y = client.top + corvale::ScaleY(30);
  for (int i = 0; i < kIcon; ++i) {
    RECT r{};
    ::GetWindowRect(m_parts[i], &r);
    const int height = r.bottom - r.top;
    ::MoveWindow(m_parts[i], client.left, y, width, height, TRUE);
    y += height;
  }
  RECT icon{};
  ::GetWindowRect(m_parts[kIcon], &icon);
  const int iconWidth = icon.right - icon.left;
  ::MoveWindow(m_parts[kIcon], client.left + (width - iconWidth) / 2, y, iconWidth, icon.bottom - icon.top, TRUE);
}

void CQorAboutDialog::OnSize(UINT type, int width, int height) {
  CDialog::OnSize(type, width, height);
  Layout();
}

void CQorAboutDialog::OnSettingChange(UINT flags, LPCWSTR section) {
  CDialog::OnSettingChange(flags, section);
  if (flags == kSettingChangeReset) Layout();
}

LRESULT CQorAboutDialog::OnHelp(WPARAM, LPARAM) {
  // For the topic ShowAbout passes, the command line is "file:Nimbra.htm#Main_Contents".
  CString commandLine = u"file:" + m_helpTopic;
  PROCESS_INFORMATION process{};
  // The buffer is writable because CreateProcessW may change the command line it is given.
  if (CreateProcessW(u"PegHelp.exe", commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                     &process)) {
    // Both handles are closed at once, since the dialog does not wait for the viewer.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  commandLine.ReleaseBuffer();
  return TRUE;
}

void ShowAbout() {
  CString version, build;
  // Shown as version "2.4.0" and build "2248".
  version.Format(u"%d.%d.%d", 2, 4, 0);
  build.Format(u"%d", 2248);
  CQorAboutDialog about(u"QOR Weather", version, build, u"Nimbra.htm#Main_Contents", IDI_PROGRAM);
  about.DoModal();
}
