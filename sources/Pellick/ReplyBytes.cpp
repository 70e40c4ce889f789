/*
 * The reply lives in m_own or, once placed, in the room lent by m_lender, with m_placed counting
 * the bytes used there. Placed() decides which of the two Data and Size read, and End or Unplace
 * hand the room back.
 */
#include "ReplyBytes.h"

#include <cstring>

BOOL CReplyBytes::Begin(DWORD id, DWORD keep) {
  End(keep);
  const BYTE bytes[4] = {static_cast<BYTE>(id), static_cast<BYTE>(id >> 8), static_cast<BYTE>(id >> 16),
                         static_cast<BYTE>(id >> 24)};
  return m_own.Write(bytes, 4);
}

void CReplyBytes::PlaceFor(HWND requester, DWORD total) {
  // A second placement, or room smaller than the bytes already held, is refused.
  if (Placed() || total < m_own.GetSize()) return;
  const std::span<BYTE> room = m_lender.Take(requester, total);
  if (room.size() < total) {
    m_lender.Release();
    return;
  }
  m_room = room;
  m_placed = m_own.GetSize();
  if (m_placed) std::memcpy(m_room.data(), m_own.GetBuffer(), m_placed);
  // The largest keep leaves m_own's memory in place for a later Unplace.
  m_own.Empty(0xFFFFFFFFu);
}

BOOL CReplyBytes::Append(const void* data, DWORD size) {
  // Bytes that overflow the room first move everything back to m_own, then are written there.
  if (Placed() && size > m_room.size() - m_placed && !Unplace()) return FALSE;
  if (!Placed()) return m_own.Write(data, size);
  std::memcpy(m_room.data() + m_placed, data, size);
  m_placed += size;
  return TRUE;
}

BOOL CReplyBytes::Unplace() {
  // The answer is longer than it said: it goes on in memory of the program's own.
  const BOOL moved = m_own.Write(m_room.data(), m_placed);
  m_room = {};
  m_placed = 0;
  m_lender.Release();
  return moved;
}

void CReplyBytes::End(DWORD keep) {
  m_room = {};
  m_placed = 0;
  m_lender.Release();
  m_own.Empty(keep);
}
