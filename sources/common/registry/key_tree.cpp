#include "registry/key_tree.h"

#include "registry/pointer_checks.h"

#include <win/registry.h>

BOOL DeleteKeyTree(HKEY root, LPCWSTR path) {
  // An empty path would name the root itself, which is never deleted this way.
  if (!IsValidString(path) || !path[0]) return FALSE;
  // The device's RegDeleteKey removes the whole subtree in one committed step, so no other
  // process ever sees the key half deleted.
  return RegDeleteKeyW(root, path) == ERROR_SUCCESS;
}
