// Numbers in 8-bit text read the way the C library's scanf reads "%u" and "%d": leading white
// space, an optional sign, then at least one digit; trailing text is ignored.
#pragma once

#include <cstdint>

// "%u" (or "%<width>u" with a width above 0): a negative sign negates the value, which wraps to
// 32 bits. False when no digit follows.
bool ScanUnsignedText(const char* text, int width, uint32_t* value);
// "%d": the value wraps to 32 bits. False when no digit follows.
bool ScanSignedText(const char* text, int32_t* value);
