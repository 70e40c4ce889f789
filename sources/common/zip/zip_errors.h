// Error codes of the zip access layer (0 = success). The numbers are part of what callers and
// logs see; they don't change.
#pragma once

namespace qor::zip {

enum ZipError : int {
  kZipOk = 0,
  kZipCantOpen = 1,        // the archive file can't be opened
  kZipNoMemory = 2,        // out of memory
  kZipMoreData = 5,        // the caller's buffer was full before the entry ended
  kZipBadFormat = 6,       // no end record, or the directory lies outside the source
  kZipReadError = 7,       // read or seek of the source failed
  kZipMultiDisk = 8,       // the archive spans several disks
  kZipBadState = 9,        // invalid state
  kZipNoStart = 16,        // the start position of the source can't be determined
  kZipInflateError = 18,   // inflate reported an error
  kZipBadPassword = 19,    // the password check byte doesn't match
  kZipCrcMismatch = 20,    // the extracted bytes don't match the directory's CRC-32
};

}  // namespace qor::zip
