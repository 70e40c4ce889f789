// Compilation stops unless pointers are 4 bytes wide.
static_assert(sizeof(void*) == 4);
