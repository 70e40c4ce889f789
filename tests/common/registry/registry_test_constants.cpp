// A library of read-only constants only, which the pointer-check tests load and free: nothing in
// it keeps it loaded once it is closed.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) extern const char16_t kRegistryTestName[] = u"Schedule";
__attribute__((visibility("default"))) extern const uint8_t kRegistryTestBytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};
}
