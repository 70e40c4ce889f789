#include "font_cell.h"

// The handle is made by the drawing core's font renderer; the cell keeps the description so
// that nothing about the asked font is lost before then.
CFontCell::~CFontCell() = default;
