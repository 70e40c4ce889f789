// The device's special folders by their CSIDL numbers.
#include <win/files.h>
#include <win/shell.h>

#include <cstring>
#include <string>

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
  const WCHAR* name = nullptr;
  switch (folder) {
    case CSIDL_PERSONAL: name = u"\\My Documents"; break;
    case CSIDL_PROGRAMS: name = u"\\Windows\\Start Menu\\Programs"; break;
    case CSIDL_STARTUP: name = u"\\Windows\\StartUp"; break;
    case CSIDL_WINDOWS: name = u"\\Windows"; break;
    case CSIDL_PROGRAM_FILES: name = u"\\Program Files"; break;
    // An unknown folder number fails before path is checked.
    default: return FALSE;
  }
  if (!path) return FALSE;
  if (create && GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) {
    // Each missing level in turn.
    std::u16string partial;
    for (const WCHAR* p = name; *p; ++p) {
      // Each backslash after the first character closes a parent level: for "\\Windows\\StartUp"
      // this makes "\\Windows". Failures here are ignored because a level may already exist.
      if (*p == u'\\' && !partial.empty()) CreateDirectoryW(partial.c_str(), nullptr);
      partial.push_back(*p);
    }
    // The last level is made here; a failure counts only if the folder still does not exist.
    if (!CreateDirectoryW(partial.c_str(), nullptr) && GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) return FALSE;
  }
  std::u16string text(name);
  // The caller's buffer must hold the whole path and its terminator, since no length is passed in.
  std::memcpy(path, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return TRUE;
}
