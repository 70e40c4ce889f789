// The smart pointer lives with the common COM helpers; the engine's files name it here too.
#pragma once

#include "com/com_ptr.h"
