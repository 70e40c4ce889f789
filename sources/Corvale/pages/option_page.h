// The bases of the option pages: a page whose tab title is a translated string and whose OK
// and cancel steps both end the sheet, and the common base of the three option pages with the
// dialog look, its own menu bar ("Menu" with "About...") shown while it is in front, and the
// page translated.
#pragma once

#include "look/dialog_look.h"
#include "sheet/friendly_sheet.h"

#include <app_framework.h>

class CTitlePropertyPage : public CPropertyPage {
 public:
  CTitlePropertyPage(UINT templateId, UINT captionId);

  // Both: the sheet is done, then the library's OK step of the page (never a derived one).
  void OnOK() override;
  void OnCancel() override;

 protected:
  CTranscriberFriendlyPropertySheet* Sheet() const;

 private:
  void EndStep();
};

// A menu bar whose menu is translated before its items become buttons.
class CCeCommandBarTranslating : public CCeCommandBar {
 public:
  BOOL InsertMenuBar(UINT menuId) override;
};

class CGlobalOptionsPage : public CTitlePropertyPage {
 public:
  CGlobalOptionsPage(UINT templateId, UINT captionId);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  HWND MenuBar() const { return m_menuBar.m_hWnd; }
  bool IsInitialised() const { return m_initialised; }

 protected:
  void OnActivate(UINT state, HWND other, BOOL minimized);
  void OnAbout();
  // The right-edge margin of the page's anchored controls: high-resolution / 320 x 320 / other.
  static int Margin(int hiRes, int square, int other);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowMenuBar(bool show);

  CDialogLook m_look;
  CCeCommandBarTranslating m_menuBar;
  bool m_initialised = false;
  bool m_activated = false;
  HACCEL m_accelerators = nullptr;
};
