// Child process for the CMutexLock test: increments HKEY_CURRENT_USER "Counter" "Count" the
// given number of times, each as a read and a rewrite under the named mutex. Ends with 3 when
// the lock is not held, without counting.
#include <registry/mutex_lock.h>
#include <registry/vo_registry.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int times = std::atoi(argv[2]);
  const std::u16string name(argv[1], argv[1] + std::strlen(argv[1]));
  for (int i = 0; i < times; ++i) {
    CMutexLock lock(name.c_str());
    if (!lock.IsHeld()) return 3;
    CVORegistry reg(HKEY_CURRENT_USER, u"Counter", TRUE, FALSE, KEY_ALL_ACCESS);
    const DWORD count = reg.GetDWORD(u"Count", 0);
    if (!reg.SetDWORD(u"Count", count + 1)) return 4;
  }
  return 0;
}
