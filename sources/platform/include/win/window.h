// Filled in by its area.
#pragma once

#include <win/types.h>
