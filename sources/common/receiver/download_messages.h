// The download status messages shown to the user.
#pragma once

#include <windows.h>

#define DOWNLOAD_MESSAGE_COUNT 15

// Index into the download message table for a receiver or fetch result code.
int ErrorCodeToMessageIndex(int code);
// The English text of a message (the localiser's key); null outside the table.
LPCWSTR DownloadMessageText(int index);
