// What a provider plug-in adds to the shared frame: its texts, its request URL and the reader
// of its answers. Everything else (the object, the fetch, the items) is the frame's.
#pragma once

#include <win/cstring.h>
#include <windows.h>

#include <vector>

// One forecast time as a feed reads it.
struct PLUGIN_RECORD {
  INT32 date = 0;  // year * 10000 + month * 100 + day
  INT32 hour = 0;
  UINT32 units = 0;  // unit flags of the values
  INT32 temperature = 0;
  INT32 windSpeed = 0;
  INT32 windDirection = 0;
  INT32 humidity = 0;
  INT32 condition = 0;  // sky condition code
};

// The outcome of reading an answer.
enum class FeedResult {
  kRecords,  // the records are the forecast
  kStatus,   // the answer is no forecast: give `status` to the sink
  kFailed,   // the call fails with E_FAIL and the sink's status is left alone
};

class CPluginFeed {
 public:
  virtual LPCWSTR Name() const = 0;
  virtual LPCWSTR Description() const = 0;
  virtual LPCWSTR HomePage() const = 0;
  // The request for the coordinates (degrees, as text) and the days of the query.
  virtual CString RequestUrl(const CString& latitude, const CString& longitude, const SYSTEMTIME& firstDay,
                             const SYSTEMTIME& lastDay) const = 0;
  // Reads the answer (zero-terminated, `size` bytes before the terminator, changeable in place).
  virtual FeedResult ReadAnswer(char* answer, DWORD size, std::vector<PLUGIN_RECORD>* records,
                                INT32* status) const = 0;

 protected:
  ~CPluginFeed() = default;
};
