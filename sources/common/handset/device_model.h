// The device model, for the few devices that need special handling, found from the OEM text.
#pragma once

#include <windows.h>

#include <span>

#define DEVICE_MODEL_UNKNOWN 0xFFFFFFFFu

// Model ids that the helpers treat specially (maker group << 16 | model).
#define DEVICE_MODEL_WIDE_SPLIT_BLIT 0x1005Eu  // its screen copies wider than 480 pixels in two halves
#define DEVICE_MODEL_PROBED_SPEED 0x10027u     // found by the hardware speed probe
#define DEVICE_MODEL_RENAMED 0x160097u         // its real name is kept in the registry
#define DEVICE_MODEL_RENAMED_FALLBACK 0x160073u
#define DEVICE_MODEL_PLATFORM_NAMED 0x50012u  // refined by HKLM "Platform" "Name"
#define DEVICE_MODEL_PLATFORM_PLAIN 0x50013u
#define DEVICE_MODEL_PLATFORM_AD716 0x50014u
#define DEVICE_MODEL_PLATFORM_AD730 0x5002Fu
#define DEVICE_MODEL_SYNC_NAMED_A 0x9000Cu  // refined by the sync partner's "DeviceModel"
#define DEVICE_MODEL_SYNC_G900 0x90065u
#define DEVICE_MODEL_SYNC_NAMED_B 0x120055u
#define DEVICE_MODEL_SYNC_S1200 0x1200ACu

struct DEVICE_ROW {
  DWORD id;
  LPCWSTR name;  // OEM text prefix, compared without case; empty rows are never matched
};

// The built-in table.
std::span<const DEVICE_ROW> DeviceTable();

// The model for an OEM text by the table's rows and their refinements (not cached).
DWORD MatchDeviceModel(std::span<const DEVICE_ROW> table, LPCWSTR oemText);
// The whole detection: OEM text, table, hardware probe. Not cached.
DWORD DetectDeviceModel();
// DetectDeviceModel, once per process.
DWORD GetDeviceModel();

BOOL DeviceBitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// DeviceBitBlt as it behaves on a given model.
BOOL DeviceBitBltForModel(DWORD model, HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                          DWORD rop);
