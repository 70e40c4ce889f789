// Seeding a fresh installation: the previous version's favourites, then the optional
// "Setup.xml" of the program folder (starting cities, Today item view, units, skin, sync
// option), then an update of what is due. Cities are imported only while there is no favourite.
#pragma once

#include <win/cstring.h>

class CFastDB;

// FALSE when the database is not open. Every other failure is silent.
BOOL ApplySetupXml(const CFastDB* database);
void ImportPreviousFavorites(const CFastDB* database);
// A set-up file names ten cities and a few settings: one larger than this is refused unread.
inline constexpr DWORD kMostSetupXmlBytes = 1u << 20;
// TRUE when "Setup.xml" in the folder was read and applied; it is then deleted.
BOOL ImportSetupXml(LPCWSTR folder, const CFastDB* database);
// Adds the city as a favourite when the database holds it and a source can serve it.
void AddSetupCity(const CFastDB* database, LPCWSTR shortCountry, LPCWSTR shortState, LPCWSTR cityName);
