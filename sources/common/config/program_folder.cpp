/*
 * Derives the folder of the running executable from its module path, and falls back to "\" when
 * the path cannot be had.
 */
#include "config/program_folder.h"

#include <win/modules.h>
#include <win/text.h>

CString GetProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH or more means the path was truncated; "\Program Files\Qor\Weather.exe"
  // gives "\Program Files\Qor\".
  if (length == 0 || length >= MAX_PATH) return CString(u"\\");
  WCHAR* slash = wcsrchr(path, u'\\');
  if (!slash) return CString(u"\\");
  slash[1] = 0;
  return CString(path);
}
