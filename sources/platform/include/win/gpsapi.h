// The GPS Intermediate Driver: a process opens the device with two events of its own, is told
// through them when a new position or a change of the device state arrives, and reads the latest
// position.
//
// Where positions come from on Linux: the GPS daemon (gpsd) through its client library when one
// answers at the address in the device settings (default "localhost:2947"); otherwise a position
// kept in the device settings, which tests and users set. The settings are HKEY_LOCAL_MACHINE
// "\System\Platform\GPS":
//   "Gpsd"      REG_SZ    host:port of the daemon; empty = do not use a daemon
//   "Fix"       REG_DWORD 1 = the receiver has a fix (positions arrive once a second), 0 = none
//   "Latitude", "Longitude"  REG_SZ  degrees, north and east positive ("52.52", "-0.1276")
//   "Altitude"  REG_SZ    metres above the ellipsoid; when present the 3-D fix flag is set
//   "Age"       REG_DWORD how many milliseconds old each reported position is (a stale receiver)
//   "Interval"  REG_DWORD milliseconds between readings (default 1000, 50 to 10000)
// The settings are reread with every reading.
//
// A position older than the maximum age asked for is not handed out (ERROR_NO_DATA), nor is one
// before the first arrived.
#pragma once

#include <win/types.h>

#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif

#define GPS_VERSION_1 1
#define GPS_MAX_SATELLITES 12

// dwValidFields of GPS_POSITION.
#define GPS_VALID_UTC_TIME 0x00000001
#define GPS_VALID_LATITUDE 0x00000002
#define GPS_VALID_LONGITUDE 0x00000004
#define GPS_VALID_SPEED 0x00000008
#define GPS_VALID_HEADING 0x00000010
#define GPS_VALID_MAGNETIC_VARIATION 0x00000020
#define GPS_VALID_ALTITUDE_WRT_SEA_LEVEL 0x00000040
#define GPS_VALID_ALTITUDE_WRT_ELLIPSOID 0x00000080
#define GPS_VALID_POSITION_DILUTION_OF_PRECISION 0x00000100
#define GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION 0x00000200
#define GPS_VALID_VERTICAL_DILUTION_OF_PRECISION 0x00000400
#define GPS_VALID_SATELLITE_COUNT 0x00000800

enum GPS_FIX_QUALITY { GPS_FIX_QUALITY_UNKNOWN = 0, GPS_FIX_QUALITY_GPS, GPS_FIX_QUALITY_DGPS };
enum GPS_FIX_TYPE { GPS_FIX_UNKNOWN = 0, GPS_FIX_2D, GPS_FIX_3D };
enum GPS_FIX_SELECTION { GPS_FIX_SELECTION_UNKNOWN = 0, GPS_FIX_SELECTION_AUTO, GPS_FIX_SELECTION_MANUAL };

struct GPS_POSITION {
  DWORD dwVersion;
  DWORD dwSize;
  DWORD dwValidFields;
  DWORD dwFlags;
  SYSTEMTIME stUTCTime;
  double dblLatitude;
  double dblLongitude;
  float flSpeed;
  float flHeading;
  double dblMagneticVariation;
  float flAltitudeWRTSeaLevel;
  float flAltitudeWRTEllipsoid;
  GPS_FIX_QUALITY FixQuality;
  GPS_FIX_TYPE FixType;
  GPS_FIX_SELECTION SelectionType;
  float flPositionDilutionOfPrecision;
  float flHorizontalDilutionOfPrecision;
  float flVerticalDilutionOfPrecision;
  DWORD dwSatelliteCount;
  DWORD rgdwSatellitesUsedPRNs[GPS_MAX_SATELLITES];
  DWORD dwSatellitesInView;
  DWORD rgdwSatellitesInViewPRNs[GPS_MAX_SATELLITES];
  DWORD rgdwSatellitesInViewElevation[GPS_MAX_SATELLITES];
  DWORD rgdwSatellitesInViewAzimuth[GPS_MAX_SATELLITES];
  DWORD rgdwSatellitesInViewSignalToNoiseRatio[GPS_MAX_SATELLITES];
};
typedef GPS_POSITION* PGPS_POSITION;

static_assert(sizeof(GPS_POSITION) == 344, "the device's GPS_POSITION is 344 bytes");

// Opens the device; the events (either may be null) are set when a new position arrives and
// when the device's state changes. The name must be null and the flags 0. Null on failure.
HANDLE GPSOpenDevice(HANDLE hNewLocationData, HANDLE hDeviceStateChange, const WCHAR* szDeviceName, DWORD dwFlags);
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE.
DWORD GPSCloseDevice(HANDLE hGPSDevice);
// Copies the latest position. ERROR_INVALID_PARAMETER for a record that is not version 1 or is
// smaller than 344 bytes or for flags other than 0; ERROR_NO_DATA when no position arrived or the
// latest is older than dwMaximumAge milliseconds.
DWORD GPSGetPosition(HANDLE hGPSDevice, GPS_POSITION* pGPSPosition, DWORD dwMaximumAge, DWORD dwFlags);
