// Property sheets of the framework: the sheet's object takes the sheet window over as soon as
// it exists (OnInitDialog, with the tabs made and no page yet) and sees its messages first; a
// page is a child dialog made the first time it shows, told of the sheet's notifications
// through OnSetActive, OnKillActive, OnApply (OnOK) and OnReset (OnCancel).
#pragma once

#include <app_framework/dialog.h>

#include <win/property_sheet.h>

#include <string>
#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  PROPSHEETPAGEW m_psp{};

  // The page of that template; its tab shows the string `captionId` (else the template's caption).
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // The tab's title instead of the template's caption.
  void SetTitle(LPCWSTR title);

  // TRUE: the page may show. The first time its controls are filled by OnInitDialog, later
  // again from the members.
  virtual BOOL OnSetActive();
  // Reads the controls; FALSE keeps the page in front.
  virtual BOOL OnKillActive();
  // The sheet confirmed: OnOK. FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  // The sheet cancelled: OnCancel.
  virtual void OnReset();
  virtual BOOL OnQueryCancel() { return TRUE; }
  // A page ends nothing itself: the sheet closes after its pages have been told.
  void OnOK() override {}
  void OnCancel() override {}

  // The sheet window the page is in.
  HWND GetSheetWindow() const { return GetParent(); }

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::u16string m_title;
  bool m_firstSetActive = true;
};

class CPropertySheet : public CWnd {
 public:
  PROPSHEETHEADERW m_psh{};

  explicit CPropertySheet(LPCWSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  // The page in front (the start page before the sheet runs).
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int index);
  HWND GetTabControl() const;
  void SetTitle(LPCWSTR title);

  // Runs the sheet: IDOK after the pages applied, IDCANCEL otherwise, -1 when it could not be made.
  virtual INT_PTR DoModal();
  // The sheet window exists; its pages not yet.
  virtual BOOL OnInitDialog() { return TRUE; }

  static int CALLBACK SheetCallback(HWND hwnd, UINT message, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::u16string m_caption;
  std::vector<CPropertyPage*> m_pages;
};
