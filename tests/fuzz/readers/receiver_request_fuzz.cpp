// Fuzz entry for the receiver program's request record, as it arrives by WM_COPYDATA from any
// process: version, flags, method, address, the two dropped texts and the name/value pairs.
#include "ReceiverWindow.h"
#include "streams/byte_storage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CReceiverWindow* receiver = new CReceiverWindow();
  CByteStorage stream;
  if (size > 0 && !stream.Write(data, static_cast<DWORD>(size))) return 0;
  stream.Seek(0);
  RECEIVER_REQUEST request;
  receiver->ReadRequest(&stream, &request);
  return 0;
}
