// A library that loads but has no provider to give.
extern "C" __attribute__((visibility("default"))) int GetComponentVersion() { return 1; }
