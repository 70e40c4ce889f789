// The Cache page: the cache folder, chosen by typing or with the folder chooser and carried out
// when the sheet is confirmed (the satellite images move with it), the satellite-image cache's
// size, and emptying that cache.
#pragma once

#include "pages/option_page.h"

#include "filecache/file_cache.h"

#include <win/imagelist.h>

class CGlobalOptionsCachePage : public CGlobalOptionsPage {
 public:
  CGlobalOptionsCachePage();
  ~CGlobalOptionsCachePage() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  void OnBrowse();
  void ClearCache();
  void OnSize(UINT type, int width, int height);
  LRESULT OnHelp(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void RefreshSize();
  // The size's text on one line: after its label's text when it fits there before Clear, else
  // on a line of its own under the label.
  void PlaceSize();
  static int TextWidthOf(HWND window);

  CString m_folder;
  HIMAGELIST m_folderImages = nullptr;
  CFileCache m_satelliteImages;
  CString m_sizeText;
  CString m_startFolder;
};
