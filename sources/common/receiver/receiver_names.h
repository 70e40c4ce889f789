// Names shared by the receiver program and its clients.
#pragma once

#include <win/types.h>

#define RECEIVER_MUTEX_NAME u"18A3D557-D4F6-12f8-0488-C97FB3BA20A5"
#define RECEIVER_WINDOW_CLASS u"PELLICK{D8ECE8D5-1B99-421c-A4D5-FC2D569A2CE7}"
#define RECEIVER_PROGRAM u"\\Windows\\Pellick.exe"

// WM_COPYDATA dwData of the messages to the receiver window.
#define RECEIVER_MSG_REQUEST 1
#define RECEIVER_MSG_CANCEL 2

// The version written first in every request record.
#define RECEIVER_REQUEST_VERSION 4

// How long the receiver waits with nothing to do before it ends: HKLM "ReceiverIdleTime"
// (milliseconds) under the shared weather key, or the default when missing or 0.
#define RECEIVER_SETTINGS_KEY u"\\Software\\Qor Software House\\Shared\\Weather"
#define RECEIVER_IDLE_VALUE u"ReceiverIdleTime"
#define RECEIVER_DEFAULT_IDLE_MS 20000u
