/*
 * Two flags that last for the whole process, set by the pages and read after the sheet closes.
 */
#include "sheet/change_flags.h"

namespace {

bool unitsChanged_ = false;
bool cacheChanged_ = false;

}  // namespace

void ClearOptionsChangeFlags() { unitsChanged_ = cacheChanged_ = false; }
void SetUnitsChanged() { unitsChanged_ = true; }
void SetCacheChanged() { cacheChanged_ = true; }
bool UnitsChanged() { return unitsChanged_; }
bool CacheChanged() { return cacheChanged_; }
