// The user's answer to "connect anyway?", remembered for five minutes in the registry so that
// one answer serves the requests that follow it.
#pragma once

#include <win/types.h>

// 1 with *answer (0 no, 1 yes) when a valid answer is remembered; else 0.
BOOL GetRememberedConnectionAnswer(DWORD* answer);
// Stores the answer with the time it was given.
BOOL RememberConnectionAnswer(DWORD answer);
