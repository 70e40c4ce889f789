// The Today item's skins: folders of zip archives holding one BMP each, listed under
// HKEY_CURRENT_USER "...\QOR Weather\Skins" (value name = skin, data = folder; "Current" "Name"
// is the skin in use). Images are looked up in the skin and then in "default", the screen's
// "_vga" twin first on high-resolution screens; a low-resolution image used there is doubled.
#pragma once

#include "sliced_bitmap.h"

#include <win/cstring.h>

#include <map>
#include <vector>

#define TODAY_SKINS_KEY u"Software\\Qor Software House\\QOR Weather\\Skins"

struct SKIN_RECORD {
  CString name;
  CString folder;
};

class CSkinMap {
 public:
  void Load();
  void Save();
  // Lower-cased names; empty for an unknown or empty name.
  CString FolderOf(LPCWSTR name) const;
  CString CurrentFolder() const { return FolderOf(m_current); }
  CString CurrentName() const { return m_current; }
  void SetCurrentName(LPCWSTR name);
  // The names, sorted without regard to case.
  std::vector<CString> SortedNames() const;
  const std::map<std::u16string, CString>& Folders() const { return m_folders; }
  SKIN_RECORD CurrentRecord() const { return {m_current, CurrentFolder()}; }

 private:
  std::map<std::u16string, CString> m_folders;
  CString m_current = u"default";
};

// The process's skin list, loaded on first use.
CSkinMap& GetSkinMap();

// "16_16.zip" -> "16_16_vga.zip"; a name without '.' unchanged.
CString MakeVgaName(LPCWSTR name);
bool FindSkinFile(const SKIN_RECORD& skin, LPCWSTR name, CString& path, bool& doubled);
// The archive's first entry as a sliced image: in squares for an icon strip, by markers else.
bool LoadSkinImage(const SKIN_RECORD& skin, CSlicedBitmap& image, LPCWSTR name, bool iconStrip);
// "16_16.zip" below 32, "32_32.zip" below 64, else "64_64.zip".
bool LoadIconSet(const SKIN_RECORD& skin, CSlicedBitmap& image, int size);
bool IsDoubled(const CSlicedBitmap& image);
// Deletes the weather program's picture sets of the other screen class ("v?_*.dat" on
// low-resolution screens, the others on high-resolution ones) from AppPath "skins\default".
void RemoveUnusedSkinData();
// Deletes what this screen class never reads from every skin folder (other-resolution icon sets,
// twins that a "_vga" file replaces, two retired archives).
void CleanUpSkinArchives();

bool IsPocketPcWm5();
