// The window table's files themselves (see window_table.h), read and written on every call. The
// table's readers are answered from memory while nothing in it changed (window_table_cache.cpp);
// these are what that memory is made from.
#pragma once

#include "window_table.h"

namespace qor::window {

// Into the table's folder as it is: false, errno ENOENT, when there is no folder.
bool WriteWindowRecordFile(const WindowRecord& record);
// The record and its surface's note.
void RemoveWindowRecordFile(uint32_t hwnd);
// A record whose process ended is taken away when met, its surface's note with it.
std::optional<WindowRecord> ReadWindowRecordFile(uint32_t hwnd);
std::vector<WindowRecord> ReadAllWindowRecordFiles();

}  // namespace qor::window
