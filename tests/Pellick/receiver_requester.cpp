// A requester process for the receiver tests: it says it is ready, waits for the go file, asks
// the receiver for the URL through its own client and writes the status and the answer.
//   receiver_requester <url> <ready file> <go file> <answer file>
#include "receiver/receiver_client.h"
#include "streams/byte_storage.h"
#include "wait_until.h"

#include <win/kernel.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: receiver_requester <url> <ready file> <go file> <answer file>\n");
    return 2;
  }
  const std::string url8 = argv[1];
  const std::u16string url(url8.begin(), url8.end());
  std::ofstream(argv[2]) << "ready\n";
  if (!qor::test::WaitUntil([&] { return std::filesystem::exists(argv[3]); })) return 3;
  CReceiverClient client;
  CByteStorage answer;
  const DWORD status = client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer, 30000);
  std::ofstream out(argv[4]);
  out << status << " " << std::string(reinterpret_cast<const char*>(answer.GetBuffer()), answer.GetSize()) << "\n";
  return 0;
}
