// The phone status bits the queue needs: HKLM "\System\State\Phone" "Status" (0 when missing).
// Bit 0x200 (roaming) restricts background requests to free connections.
#pragma once

#include <win/types.h>

#define PHONE_STATUS_ROAMING 0x200u

namespace qor::http {
DWORD ReadPhoneStatus();
}
