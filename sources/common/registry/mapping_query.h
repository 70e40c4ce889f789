// What the kernel says of the process's mapping that holds an address: its bounds and what it
// allows. Asked afresh each time (one ioctl on /proc/self/maps, no parsing), so a mapping made
// read-only or removed since is seen at once.
#pragma once

#include <cstdint>

namespace qor::registry {

struct MappingFacts {
  uintptr_t begin = 0, end = 0;  // [begin, end)
  bool readable = false;
  bool writable = false;
  // Backed by a file (or shared memory): its pages can be gone although the mapping is there
  // (past the end of a file that was shortened), so they are asked about one by one.
  bool fileBacked = false;
};

enum class MappingAnswer {
  kFound,       // `facts` tell the mapping that holds the address
  kNone,        // no mapping holds it
  kUnanswered,  // the kernel cannot be asked this way (older than 6.11, /proc not there)
};

MappingAnswer AskMapping(uintptr_t address, MappingFacts* facts);

}  // namespace qor::registry
