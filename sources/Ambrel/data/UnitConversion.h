// Conversion of weather values between the units of two unit flag words. Integer arithmetic
// throughout, so every process (and every device) converts a stored value to the same number.
#pragma once

#include <win/types.h>

// floor((2 * num * v + den) / (2 * den)): num/den of v rounded half up; 0 for a zero divisor.
INT32 ConvertRatio(INT32 value, INT32 num, INT32 den);

// The value of the given unit class converted from the units of `fromUnits` to those of
// `toUnits`. Classes other than temperature, pressure and wind speed pass unchanged, as do unit
// codes this model does not know.
INT32 ConvertWeatherValue(INT32 unitClass, INT32 value, UINT32 fromUnits, UINT32 toUnits);
