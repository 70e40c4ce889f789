// Deleting a key with everything under it.
#pragma once

#include <win/types.h>

// Deletes the key at path below root with all its values and subkeys.
// 1 when the key was deleted; 0 when it does not exist, the path is empty, or it failed.
// The caller flushes the root afterwards when the deletion must survive a power loss.
BOOL DeleteKeyTree(HKEY root, LPCWSTR path);
