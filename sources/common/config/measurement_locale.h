// Whether the device's locale measures in metric units. Used for the defaults of settings.
#pragma once

namespace qor::config {

// True when the user locale's measurement system (LOCALE_IMEASURE) is "0".
bool IsMetricMeasurement();

}  // namespace qor::config
