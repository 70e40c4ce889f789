/*
 * Copies a whole mapped file into a byte vector and appends a zero, refusing files above the size
 * limit before copying.
 */
#include "program/file_bytes.h"

#include "streams/file_mapping.h"

BOOL ReadFileWithZero(LPCWSTR path, std::vector<char>& bytes, DWORD mostBytes, BOOL* tooLarge) {
  if (tooLarge) *tooLarge = FALSE;
  CFileMapping file;
  if (!file.Open(path)) return FALSE;
  if (file.GetSize() > mostBytes) {
    if (tooLarge) *tooLarge = TRUE;
    return FALSE;
  }
  bytes.assign(file.GetData(), file.GetData() + file.GetSize());
  bytes.push_back(0);
  return TRUE;
}
