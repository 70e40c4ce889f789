// A counter of this process's window geometry: it moves whenever one of the process's windows
// is made, moved, resized, shown or hidden, restyled, given another owner or taken away, so
// that drawing code may keep where a window lies in its surface until it moves.
#pragma once

#include <cstdint>

namespace qor::window_state {

uint64_t GeometryGeneration();

}  // namespace qor::window_state
