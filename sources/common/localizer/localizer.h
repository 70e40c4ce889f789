// The localiser: one language file held in memory as a map from English program text to its
// translation, with helpers that translate strings, resources, dialogs, combo boxes, menus and
// menu bars in place. Texts without a translation stay as they are.
#pragma once

#include <windows.h>
#include <win/cstring.h>

#include "maps/string_ptr_map.h"

class CQorLocalizerAPI {
 public:
  CQorLocalizerAPI();
  virtual ~CQorLocalizerAPI();
  CQorLocalizerAPI(const CQorLocalizerAPI&) = delete;
  CQorLocalizerAPI& operator=(const CQorLocalizerAPI&) = delete;

  // Replaces the loaded language with the file's; 0 when the file can't be read (the localiser
  // is then empty), 1 otherwise, also for an empty file.
  BOOL Load(LPCWSTR path);
  void Unload();

  // The translation of the whole text when there is a non-empty one; else the part after the
  // first BEL (context marker) when there is one; else the text. Never null.
  LPCWSTR Translate(LPCWSTR text) const;
  // The non-empty translation of the whole text, or null.
  LPCWSTR Lookup(LPCWSTR text) const;
  int TranslateToBuffer(LPCWSTR text, LPWSTR buffer, int size) const;
  int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int size) const;

  CString LoadStringById(UINT id) const;
  CString TranslateString(const CString& text) const;
  CString TranslateText(LPCWSTR text) const;

  void LocalizeWindowText(HWND window) const;
  void LocalizeComboBox(HWND combo) const;
  void LocalizeDialog(HWND dialog) const;
  void LocalizeMenu(HMENU menu) const;
  void LocalizeMenuBar(HWND window, BOOL isMenuBar) const;

  HINSTANCE Instance() const { return m_instance; }

 private:
  void Parse();

  WCHAR* m_text = nullptr;  // the decoded language text; keys and translations point into it
  CStringPtrMap<WCHAR, LPCWSTR> m_map;
  HINSTANCE m_instance = nullptr;
};

class CQorLocalizerWTL : public CQorLocalizerAPI {
 public:
  ~CQorLocalizerWTL() override;
};

// The process's localiser, made on first use.
CQorLocalizerWTL& GetLocalizer();

CString LoadLocalizedString(UINT id);
CString LocalizeString(const CString& text);
CString LocalizeText(LPCWSTR text);

// Whether the device is a Smartphone (keys only); cached at the first call.
BOOL IsSmartphonePlatform();
