// Every record the platform shares with code built from the device's public definitions,
// pinned field by field: QOR_PIN_OFFSET / QOR_PIN_SIZE (win/structure_sizes.h) give the device's
// 32-bit number and our 64-bit one, and the build fails when the one for this build is wrong.
// The 64-bit build compiles this file as part of the tests; the test platform_records_32bit
// compiles it for 32 bits, where the device's own offsets and sizes are checked. The Today item
// and Control Panel records are pinned in their headers as well.
#include <win/controls.h>
#include <win/cpl.h>
#include <win/gesture.h>
#include <win/gpsapi.h>
#include <win/menus.h>
#include <win/notify.h>
#include <win/property_sheet.h>
#include <win/shell.h>
#include <win/structure_sizes.h>
#include <win/today.h>

#include "panel_protocol.h"

// WM_NOTIFY and the shell's notifications.
QOR_PIN_OFFSET(NMHDR, idFrom, 4, 8);
QOR_PIN_OFFSET(NMHDR, code, 8, 16);
QOR_PIN_SIZE(NMHDR, 12, 24);
QOR_PIN_OFFSET(NMRGINFO, ptAction, 12, 24);
QOR_PIN_OFFSET(NMRGINFO, dwItemSpec, 20, 32);
QOR_PIN_SIZE(NMRGINFO, 24, 40);
QOR_PIN_OFFSET(SHRGINFO, hwndClient, 4, 8);
QOR_PIN_OFFSET(SHRGINFO, ptDown, 8, 16);
QOR_PIN_OFFSET(SHRGINFO, dwFlags, 16, 24);
QOR_PIN_SIZE(SHRGINFO, 20, 32);

// The shell's records.
QOR_PIN_OFFSET(SHINITDLGINFO, hDlg, 4, 8);
QOR_PIN_OFFSET(SHINITDLGINFO, dwFlags, 8, 16);
QOR_PIN_SIZE(SHINITDLGINFO, 12, 24);
QOR_PIN_OFFSET(SHACTIVATEINFO, hwndLastFocus, 4, 8);
QOR_PIN_SIZE(SHACTIVATEINFO, 12, 24);
QOR_PIN_OFFSET(SHFILEINFOW, iIcon, 4, 8);
QOR_PIN_OFFSET(SHFILEINFOW, dwAttributes, 8, 12);
QOR_PIN_OFFSET(SHFILEINFOW, szDisplayName, 12, 16);
QOR_PIN_OFFSET(SHFILEINFOW, szTypeName, 532, 536);
QOR_PIN_SIZE(SHFILEINFOW, 692, 696);

// Menus, the menu bar and its buttons.
QOR_PIN_OFFSET(TBBUTTONINFOW, dwMask, 4, 4);
QOR_PIN_OFFSET(TBBUTTONINFOW, idCommand, 8, 8);
QOR_PIN_OFFSET(TBBUTTONINFOW, iImage, 12, 12);
QOR_PIN_OFFSET(TBBUTTONINFOW, fsState, 16, 16);
QOR_PIN_OFFSET(TBBUTTONINFOW, fsStyle, 17, 17);
QOR_PIN_OFFSET(TBBUTTONINFOW, cx, 18, 18);
QOR_PIN_OFFSET(TBBUTTONINFOW, lParam, 20, 24);
QOR_PIN_OFFSET(TBBUTTONINFOW, pszText, 24, 32);
QOR_PIN_OFFSET(TBBUTTONINFOW, cchText, 28, 40);
QOR_PIN_SIZE(TBBUTTONINFOW, 32, 48);
QOR_PIN_OFFSET(SHMENUBARINFO, hwndParent, 4, 8);
QOR_PIN_OFFSET(SHMENUBARINFO, dwFlags, 8, 16);
QOR_PIN_OFFSET(SHMENUBARINFO, nToolBarId, 12, 20);
QOR_PIN_OFFSET(SHMENUBARINFO, hInstRes, 16, 24);
QOR_PIN_OFFSET(SHMENUBARINFO, nBmpId, 20, 32);
QOR_PIN_OFFSET(SHMENUBARINFO, cBmpImages, 24, 36);
QOR_PIN_OFFSET(SHMENUBARINFO, hwndMB, 28, 40);
QOR_PIN_OFFSET(SHMENUBARINFO, clrBk, 32, 48);
QOR_PIN_SIZE(SHMENUBARINFO, 36, 56);
QOR_PIN_OFFSET(MENUITEMINFOW, fMask, 4, 4);
QOR_PIN_OFFSET(MENUITEMINFOW, fType, 8, 8);
QOR_PIN_OFFSET(MENUITEMINFOW, fState, 12, 12);
QOR_PIN_OFFSET(MENUITEMINFOW, wID, 16, 16);
QOR_PIN_OFFSET(MENUITEMINFOW, hSubMenu, 20, 24);
QOR_PIN_OFFSET(MENUITEMINFOW, hbmpChecked, 24, 32);
QOR_PIN_OFFSET(MENUITEMINFOW, hbmpUnchecked, 28, 40);
QOR_PIN_OFFSET(MENUITEMINFOW, dwItemData, 32, 48);
QOR_PIN_OFFSET(MENUITEMINFOW, dwTypeData, 36, 56);
QOR_PIN_OFFSET(MENUITEMINFOW, cch, 40, 64);
QOR_PIN_SIZE(MENUITEMINFOW, 44, 72);

// TBBUTTON keeps the 64-bit definition's six reserved bytes on every build (the platform is built
// for 64 bits); on the device, a 32-bit build, the record has two and is 20 bytes.
#if __SIZEOF_POINTER__ == 8
QOR_PIN_OFFSET(TBBUTTON, idCommand, 4, 4);
QOR_PIN_OFFSET(TBBUTTON, fsState, 8, 8);
QOR_PIN_OFFSET(TBBUTTON, fsStyle, 9, 9);
QOR_PIN_OFFSET(TBBUTTON, dwData, 12, 16);
QOR_PIN_OFFSET(TBBUTTON, iString, 16, 24);
QOR_PIN_SIZE(TBBUTTON, 20, 32);
#endif

// Property sheets.
QOR_PIN_OFFSET(PROPSHEETPAGEW, dwFlags, 4, 4);
QOR_PIN_OFFSET(PROPSHEETPAGEW, hInstance, 8, 8);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pszTemplate, 12, 16);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pResource, 12, 16);
QOR_PIN_OFFSET(PROPSHEETPAGEW, hIcon, 16, 24);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pszIcon, 16, 24);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pszTitle, 20, 32);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pfnDlgProc, 24, 40);
QOR_PIN_OFFSET(PROPSHEETPAGEW, lParam, 28, 48);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pfnCallback, 32, 56);
QOR_PIN_OFFSET(PROPSHEETPAGEW, pcRefParent, 36, 64);
QOR_PIN_SIZE(PROPSHEETPAGEW, 40, 72);
QOR_PIN_OFFSET(PROPSHEETHEADERW, dwFlags, 4, 4);
QOR_PIN_OFFSET(PROPSHEETHEADERW, hwndParent, 8, 8);
QOR_PIN_OFFSET(PROPSHEETHEADERW, hInstance, 12, 16);
QOR_PIN_OFFSET(PROPSHEETHEADERW, hIcon, 16, 24);
QOR_PIN_OFFSET(PROPSHEETHEADERW, pszCaption, 20, 32);
QOR_PIN_OFFSET(PROPSHEETHEADERW, nPages, 24, 40);
QOR_PIN_OFFSET(PROPSHEETHEADERW, nStartPage, 28, 48);
QOR_PIN_OFFSET(PROPSHEETHEADERW, pStartPage, 28, 48);
QOR_PIN_OFFSET(PROPSHEETHEADERW, ppsp, 32, 56);
QOR_PIN_OFFSET(PROPSHEETHEADERW, phpage, 32, 56);
QOR_PIN_OFFSET(PROPSHEETHEADERW, pfnCallback, 36, 64);
QOR_PIN_SIZE(PROPSHEETHEADERW, 40, 72);
QOR_PIN_OFFSET(PSHNOTIFY, lParam, 12, 24);
QOR_PIN_SIZE(PSHNOTIFY, 16, 32);

// The GPS position: no pointers, the device's 344 bytes on every build.
QOR_PIN_OFFSET(GPS_POSITION, dwSize, 4, 4);
QOR_PIN_OFFSET(GPS_POSITION, dwValidFields, 8, 8);
QOR_PIN_OFFSET(GPS_POSITION, dwFlags, 12, 12);
QOR_PIN_OFFSET(GPS_POSITION, stUTCTime, 16, 16);
QOR_PIN_OFFSET(GPS_POSITION, dblLatitude, 32, 32);
QOR_PIN_OFFSET(GPS_POSITION, dblLongitude, 40, 40);
QOR_PIN_OFFSET(GPS_POSITION, flSpeed, 48, 48);
QOR_PIN_OFFSET(GPS_POSITION, flHeading, 52, 52);
QOR_PIN_OFFSET(GPS_POSITION, dblMagneticVariation, 56, 56);
QOR_PIN_OFFSET(GPS_POSITION, flAltitudeWRTSeaLevel, 64, 64);
QOR_PIN_OFFSET(GPS_POSITION, flAltitudeWRTEllipsoid, 68, 68);
QOR_PIN_OFFSET(GPS_POSITION, FixQuality, 72, 72);
QOR_PIN_OFFSET(GPS_POSITION, FixType, 76, 76);
QOR_PIN_OFFSET(GPS_POSITION, SelectionType, 80, 80);
QOR_PIN_OFFSET(GPS_POSITION, flPositionDilutionOfPrecision, 84, 84);
QOR_PIN_OFFSET(GPS_POSITION, flHorizontalDilutionOfPrecision, 88, 88);
QOR_PIN_OFFSET(GPS_POSITION, flVerticalDilutionOfPrecision, 92, 92);
QOR_PIN_OFFSET(GPS_POSITION, dwSatelliteCount, 96, 96);
QOR_PIN_OFFSET(GPS_POSITION, rgdwSatellitesUsedPRNs, 100, 100);
QOR_PIN_OFFSET(GPS_POSITION, dwSatellitesInView, 148, 148);
QOR_PIN_OFFSET(GPS_POSITION, rgdwSatellitesInViewPRNs, 152, 152);
QOR_PIN_OFFSET(GPS_POSITION, rgdwSatellitesInViewElevation, 200, 200);
QOR_PIN_OFFSET(GPS_POSITION, rgdwSatellitesInViewAzimuth, 248, 248);
QOR_PIN_OFFSET(GPS_POSITION, rgdwSatellitesInViewSignalToNoiseRatio, 296, 296);
QOR_PIN_SIZE(GPS_POSITION, 344, 344);

// The panel host's record: no pointers, 88 bytes on every build.
QOR_PIN_OFFSET(qor::panels::PANEL_HOST_RECORD, enabled, 76, 76);
QOR_PIN_OFFSET(qor::panels::PANEL_HOST_RECORD, reserved1, 80, 80);
QOR_PIN_OFFSET(qor::panels::PANEL_HOST_RECORD, reserved2, 84, 84);
QOR_PIN_OFFSET(qor::panels::PANEL_HOST_RECORD, version, 86, 86);
QOR_PIN_SIZE(qor::panels::PANEL_HOST_RECORD, 88, 88);

#if __SIZEOF_POINTER__ == 4
// The device's sizes that callers pass in cbSize and dwSize are the records' own.
static_assert(sizeof(MENUITEMINFOW) == qor::sizes::kMenuItemInfo);
static_assert(sizeof(TBBUTTONINFOW) == qor::sizes::kTbButtonInfo);
static_assert(sizeof(SHMENUBARINFO) == qor::sizes::kShMenuBarInfo);
static_assert(sizeof(SHRGINFO) == qor::sizes::kShRgInfo);
static_assert(sizeof(SHACTIVATEINFO) == qor::sizes::kShActivateInfo);
static_assert(sizeof(SHINITDLGINFO) == qor::sizes::kShInitDlgInfo);
static_assert(sizeof(PROPSHEETHEADERW) == qor::sizes::kPropSheetHeader);
static_assert(sizeof(PROPSHEETPAGEW) == qor::sizes::kPropSheetPage);
static_assert(sizeof(NEWCPLINFOW) == NEWCPLINFO_DEVICE_SIZE);
#endif
