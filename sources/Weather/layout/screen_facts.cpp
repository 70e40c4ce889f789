#include "screen_facts.h"

#include <cstdlib>
#include <mutex>

namespace qor::layout {
namespace {

std::mutex g_lock;
ScreenFacts g_facts;

}  // namespace

ScreenFacts GetScreenFacts() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_facts;
}

void SetScreenFacts(const ScreenFacts& facts) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_facts = facts;
}

bool IsMiddleScreen() { return (3 * GetScreenFacts().dpiY + 48) / 96 == 4; }
bool IsDoubleScreen() { return (3 * GetScreenFacts().dpiY + 48) / 96 == 6; }

int MulDivNearest(int value, int multiplier, int divisor) {
  if (divisor == 0) return -1;
  const long long product = static_cast<long long>(value) * multiplier;
  const long long magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
  const bool negative = (product < 0) != (divisor < 0);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace qor::layout
