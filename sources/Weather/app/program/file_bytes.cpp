#include "program/file_bytes.h"

#include "streams/file_mapping.h"

BOOL ReadFileWithZero(LPCWSTR path, std::vector<char>& bytes) {
  CFileMapping file;
  if (!file.Open(path)) return FALSE;
  bytes.assign(file.GetData(), file.GetData() + file.GetSize());
  bytes.push_back(0);
  return TRUE;
}
