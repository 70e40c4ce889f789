/*
 * Maps receiver and fetch result codes to indices of a fixed English message table and looks up
 * their texts.
 */
#include "receiver/download_messages.h"

namespace {

const WCHAR* const kMessages[DOWNLOAD_MESSAGE_COUNT] = {
    u"Weather data is not ready",
    u"Error downloading data from site",
    u"No data downloaded",
    u"No data to show. Probably wrong date",
    u"Error compiling weather template",
    u"Error executing weather template",
    u"Invalid city code",
    u"No Internet connection",
    u"No response from server",
    u"Obsolete data on the server",
    u"User cancel",
    u"Internal error",
    u"No password entered",
    u"Invalid password entered",
    u"Invalid URL format",
};

}  // namespace

// Unlisted codes such as 7, 8, 10 or negatives fall to index 1; code 0 maps to 3.
int ErrorCodeToMessageIndex(int code) {
  switch (code) {
    case 0: return 3;
    case 1: return 10;
    case 2: return 11;
    case 3: return 12;
    case 4: return 13;
    case 5: return 7;
    case 6: return 8;
    case 9: return 14;
    default: return 1;
  }
}

LPCWSTR DownloadMessageText(int index) {
  // Indices outside 0 to 14 return null rather than reading past the table.
  return index >= 0 && index < DOWNLOAD_MESSAGE_COUNT ? kMessages[index] : nullptr;
}
