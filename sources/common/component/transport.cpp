/*
 * Names and starts the transport's hidden window, making a GUID-based name when the caller gives
 * none.
 */
#include "component/transport.h"

#include "window/com_init.h"

CString CTransport::MakeTransportWindowName() {
  InitCom();
  CString guid = CreateGuidString();
  return guid.IsEmpty() ? CString() : CString(u"QorTransport") + guid;
}

BOOL CTransport::Start(LPCWSTR name) {
  // A start is refused while a stop is in progress.
  if (m_stopping) return FALSE;
  CString windowName = name ? CString(name) : MakeTransportWindowName();
  if (windowName.IsEmpty()) {
    Stop();
    return FALSE;
  }
  return Create(windowName);
}
