// The functions that the weather service library exports by name (the pointer shapes that
// clients use are in "interfaces/ambrel_exports.h").
#pragma once

#include <windows.h>

#include "interfaces/ambrel_exports.h"

#define AMBREL_EXPORT extern "C" __attribute__((visibility("default")))

// Object factories: a new object with a reference count of 0, or null when memory runs out.
AMBREL_EXPORT IWeatherData* CreateWeatherData();
AMBREL_EXPORT IWeatherInfo* CreateWeatherInfo();
AMBREL_EXPORT IWeatherServer* CreateWeatherServer();
AMBREL_EXPORT IWeatherSource* CreateWeatherSource();
AMBREL_EXPORT IWeatherProvider* CreateWeatherProvider();
// The process's one storage and source manager; the pointer carries no reference.
AMBREL_EXPORT IWeatherStorage* CreateWeatherStorage();
AMBREL_EXPORT IWeatherSourceManager* CreateWeatherSourceManager();

AMBREL_EXPORT INT32 GetComponentVersion();
AMBREL_EXPORT LPCWSTR GetComponentName();
AMBREL_EXPORT HRESULT InstallComponent(LPCWSTR folder);
AMBREL_EXPORT INT32 UninstallComponent(INT32 keepSources);
AMBREL_EXPORT INT32 DeleteComponentFiles();

// Device-service entries of the service "QSW".
AMBREL_EXPORT DWORD_PTR QSW_Init(DWORD_PTR context);
AMBREL_EXPORT BOOL QSW_Deinit(DWORD_PTR deviceContext);
AMBREL_EXPORT DWORD_PTR QSW_Open(DWORD_PTR deviceContext, DWORD access, DWORD shareMode);
AMBREL_EXPORT BOOL QSW_Close(DWORD_PTR openContext);
AMBREL_EXPORT DWORD QSW_Read(DWORD_PTR openContext, LPVOID buffer, DWORD count);
AMBREL_EXPORT DWORD QSW_Write(DWORD_PTR openContext, LPCVOID buffer, DWORD count);
AMBREL_EXPORT DWORD QSW_Seek(DWORD_PTR openContext, LONG amount, WORD moveMethod);
AMBREL_EXPORT BOOL QSW_IOControl(DWORD_PTR openContext, DWORD code, PBYTE in, DWORD inSize,
                                 PBYTE out, DWORD outSize, PDWORD actualOut);
