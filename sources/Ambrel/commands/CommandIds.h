// What clients and the service say to each other by window message: the commands clients send
// to the command window (WM_COPYDATA, dwData = command), the two kinds of data the service sends
// back, the window classes, the private messages that pass work between the service's threads,
// and the mutex that keeps the service's sends to clients one at a time.
#pragma once

#include "servicestore/store_keys.h"

#include <win/types.h>

enum : ULONG_PTR {
  WEATHER_CMD_REGISTER_CLIENT = 0,      // string name, string group -> client id
  WEATHER_CMD_UNREGISTER_CLIENT = 1,    // string name -> 1
  WEATHER_CMD_ATTACH = 2,               // string name -> client id
  WEATHER_CMD_DETACH = 3,               // -> 1 when the sender was attached
  WEATHER_CMD_REMOVE_ALL_REQUESTS = 4,  // -> 1
  WEATHER_CMD_ADD_REQUEST = 5,          // int32 source id, string city code -> request id
  WEATHER_CMD_REMOVE_REQUEST = 6,       // int32 request id -> 1
  WEATHER_CMD_UPDATE_REQUEST_DUE = 7,   // int32 request id -> posted
  WEATHER_CMD_UPDATE_REQUEST = 8,       // int32 request id -> posted
  WEATHER_CMD_UPDATE_ALL_DUE = 9,       // -> posted
  WEATHER_CMD_UPDATE_ALL = 10,          // -> posted
  WEATHER_CMD_SHOW_OPTIONS = 11,        // int32 page -> 1 when the program started
  WEATHER_CMD_IS_SOURCE_IN_USE = 12,    // int32 source id -> 1 or 0
};

// dwData of the service's sends to a client window.
enum : ULONG_PTR {
  WEATHER_REPLY_DATA = 0,    // one saved WeatherData
  WEATHER_REPLY_NOTICE = 1,  // int32: 0 a run found its first due request, 1 that run finished
};

// Private messages of the service's windows (posted, never sent).
enum : UINT {
  WM_WEATHER_UPDATE_DUE = 1126,   // worker: wParam client id, lParam request id; by the schedule rule
  WM_WEATHER_UPDATE_ALL = 1127,   // worker: the same, regardless of age
  WM_WEATHER_SEND_REQUEST = 1129, // internal: wParam request id, lParam client window
  WM_WEATHER_SEND_CLIENT = 1130,  // internal: wParam client id, lParam client window
  WM_WEATHER_RELOAD = 1158,       // worker: settings and sources changed
};

inline constexpr LPCWSTR kWeatherServiceClass = u"QORSHAREDWEATHERSERVICE{7F2F1147-BBC9-41f7-AEE5-35A18097FCAB}";
inline constexpr LPCWSTR kWeatherWorkerClass = u"QORSHAREDWEATHERWORKER{4F62ED59-D8A8-40e9-BF6A-0D221E5ED073}";
inline constexpr LPCWSTR kWeatherSendMutex = QOR_AMBREL_MUTEX_PREFIX u"WeatherDownloaderSend";
inline constexpr LPCWSTR kServiceOptionsProgram = u"\\Windows\\Quillon.exe";
