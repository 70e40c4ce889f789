// Modules (programs and libraries) and the resources compiled into them.
//
// A library is an ELF shared object kept under its device name ("\Windows\Ambrel.dll").
// LoadLibrary maps the device path to its host file and loads it; the same file reached through
// any spelling or path is one module with a load count. An export is found by its name; an
// ordinal export n is the symbol "Ordinal<n>". A module that exports
//   extern "C" BOOL DllMain(HANDLE hinstDLL, DWORD dwReason, LPVOID lpReserved)
// is told DLL_PROCESS_ATTACH when LoadLibrary first loads it (FALSE refuses the load) and
// DLL_PROCESS_DETACH before FreeLibrary unloads it.
//
// Resources are declared per module in a resource script and compiled into it (see
// tools/rescomp and cmake/QorResources.cmake); the module's handle finds them.
#pragma once

#include <win/types.h>

// Callers cast an export to its own type; this one converts to any function type cleanly.
typedef void (*FARPROC)();

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// ---- resource types --------------------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

extern "C" {

// ---- loading ---------------------------------------------------------------------------------
// A name without '\' is looked for in "\Windows" and then in the device root.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
// The export named by lpProcName, or the ordinal export when lpProcName is MAKEINTRESOURCE(n).
FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
FARPROC GetProcAddressA(HMODULE hModule, LPCSTR lpProcName);
// Null names the program; otherwise a loaded library by its device path or its file name.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The module's device path; a program outside the device counts as one in "\Windows".
// Returns the length copied; a path that does not fit is cut to nSize - 1 characters and
// terminated, and nSize is returned with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
BOOL DisableThreadLibraryCalls(HMODULE hLibModule);
// GetModuleHandleW with flags: FROM_ADDRESS names the module holding the address given as the
// name; PIN keeps the module loaded until the process ends, whatever FreeLibrary is called after
// (even from its own DllMain's detach); without PIN or UNCHANGED_REFCOUNT the load count grows.
BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);

// ---- resources -------------------------------------------------------------------------------
// Names and types are MAKEINTRESOURCE(n) identifiers or strings (compared without regard to
// case; "#n" names the number n). A null module names the program.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Resource data is read-only and stays valid while its module is loaded.
LPVOID LockResource(HGLOBAL hResData);
BOOL FreeResource(HGLOBAL hResData);
// Copies string uID of the module's string table, truncated to cchBufferMax - 1 characters and
// terminated; returns its length, 0 when there is no such string (or no room for one).
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

}  // extern "C"

// The device's GetProcAddress takes a wide name; 8-bit names are accepted as well.
inline FARPROC GetProcAddress(HMODULE hModule, LPCWSTR lpProcName) { return GetProcAddressW(hModule, lpProcName); }
inline FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) { return GetProcAddressA(hModule, lpProcName); }

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

#define LoadLibrary LoadLibraryW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
#define FindResource FindResourceW
#define LoadString LoadStringW
