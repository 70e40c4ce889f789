// One cached file as the index records it.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

struct CACHE_FILE_REC {
  DWORD number = 0;        // non-zero; the file's name in the folder, in decimal
  DWORD createdDate = 0;   // year * 10000 + month * 100 + day, local time
  DWORD createdTime = 0;   // hour * 10000 + minute * 100 + second
  DWORD lastUsedDate = 0;  // same forms, stamped on every use
  DWORD lastUsedTime = 0;
  DWORD size = 0;          // bytes
  DWORD group = 0;         // ties files together; the file's own number when the owner gave none
  DWORD extra = 0;         // kept for the owner
  CString name;            // as a rule the URL the file came from
};
