// What the options sheet changed that the home-screen item must hear of: the units, and the
// cache folder or its contents. Cleared when a sheet is made.
#pragma once

void ClearOptionsChangeFlags();
void SetUnitsChanged();
void SetCacheChanged();
bool UnitsChanged();
bool CacheChanged();
