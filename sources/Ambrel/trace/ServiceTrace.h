// What the service does, told as it happens: start and stop, each run, each fetch (source,
// city, status, time taken) and network changes. Lines go to standard error and to
// run/service.log in the device, which is started afresh (the old one kept as service.log.1)
// once it passes 1 MiB.
//
// The level comes from the environment variable QOR_SERVICE_TRACE: unset or 0 writes nothing,
// 1 writes the events above, 2 also what each run decided for every request. `make run` sets 1.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

enum class TraceLevel { Off = 0, Events = 1, Detail = 2 };

// Whether lines of this level are written; cheap enough to ask before building a line.
bool TraceOn(TraceLevel level);

// Writes one line (a newline is added) when its level is on.
void Trace(TraceLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// UTF-8 of a device string for a trace line ("" for null).
const char* TraceText(LPCWSTR text, char (&buffer)[256]);

}  // namespace qor::ambrel
