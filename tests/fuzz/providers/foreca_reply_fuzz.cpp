// Any bytes as a mirror's reply: decoded whole or refused and left empty; a decoded reply has
// exactly the records its header counts.
#include "builtin/ForecaReply.h"
#include "streams/byte_storage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CByteStorage stream;
  if (size) stream.Write(data, static_cast<DWORD>(size));
  CForecaReply reply;
  if (DecodeForecaReply(&reply, &stream)) {
    if (reply.GetCount() != data[2] || data[0] != 1) std::abort();
    for (DWORD i = 0; i < reply.GetCount(); ++i) {
      const FORECA_RECORD r = reply.GetRecord(i);
      const INT32 code = ForecaConditionCode(r.group, r.intensity);
      if (code < 0 || code > 16) std::abort();
    }
  } else if (reply.GetCount() != 0) {
    std::abort();
  }
  return 0;
}
