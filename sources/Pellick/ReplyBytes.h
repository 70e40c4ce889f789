// The reply to the request being served: its id, then the answer's bytes as they come. When the
// requester and the answer's size are known before the bytes come, they are written where the
// reply's WM_COPYDATA leaves from, so sending it copies nothing on this side; otherwise, or when
// the answer outgrows that room, they go to memory of the program's own.
#pragma once

#include "streams/byte_storage.h"

#include <win/copy_data_room.h>

#include <span>

class CReplyBytes {
 public:
  // Empties the reply (as End) and starts it with the request id.
  BOOL Begin(DWORD id, DWORD keep);
  // Moves what the reply holds into room for `total` bytes in all for a send from this thread to
  // `requester`, when such room can be had; the reply stays where it is otherwise.
  void PlaceFor(HWND requester, DWORD total);
  BOOL Append(const void* data, DWORD size);
  const BYTE* Data() const { return Placed() ? m_room.data() : m_own.GetBuffer(); }
  DWORD Size() const { return Placed() ? m_placed : m_own.GetSize(); }
  // Empties the reply; memory of its own up to `keep` bytes stays for the next.
  void End(DWORD keep);

 private:
  bool Placed() const { return !m_room.empty(); }
  // Moves the reply from the room to memory of its own.
  BOOL Unplace();

  qor::window::CopyDataRoom m_lender;
  std::span<BYTE> m_room;
  DWORD m_placed = 0;
  CByteStorage m_own;
};
