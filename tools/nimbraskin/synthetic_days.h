// The made-up weather the local forecast server gives every city: ten days from today, four
// periods a day, following a fixed round of conditions so every picture gets its turn. The
// built-in provider's answer and the national weather service plug-in's answer are made from the
// same periods, so a city shows the same days through either.
#pragma once

#include <string>

namespace localforecast {

// The built-in provider's compact binary answer.
std::string BuiltInTenDays();
// The national weather service plug-in's answer: DWML with one three-hourly time layout.
std::string DwmlTenDays();

}  // namespace localforecast
