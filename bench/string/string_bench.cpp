// The class library's string against the standard library: appending and formatting.
#include <win/cstring.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Eight UTF-16 units with the trailing space, so 4096 words build a 32,768-unit string.
constexpr char16_t kWord[] = u"weather ";

// ---- appending words, as labels and paths are built --------------------------------------------

void CStringAppend(benchmark::State& state) {
  const auto words = state.range(0);
  for (auto _ : state) {
    // A fresh string each iteration, so every pass measures growth from empty, reallocations
    // included.
    CString s;
    for (int64_t i = 0; i < words; ++i) s += kWord;
    benchmark::DoNotOptimize(s.GetString());
  }
  // Items are words appended, so rates compare across the 8, 256 and 4096 arguments and against
  // U16StringAppend.
  state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(CStringAppend)->Arg(8)->Arg(256)->Arg(4096);

void U16StringAppend(benchmark::State& state) {
  const auto words = state.range(0);
  for (auto _ : state) {
    std::u16string s;
    for (int64_t i = 0; i < words; ++i) s += kWord;
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(U16StringAppend)->Arg(8)->Arg(256)->Arg(4096);

void CStringAppendChar(benchmark::State& state) {
  const auto count = state.range(0);
  for (auto _ : state) {
    CString s;
    // Cycles through a to z by i % 26; i = 27 appends 'b'.
    for (int64_t i = 0; i < count; ++i) s += static_cast<WCHAR>(u'a' + i % 26);
    benchmark::DoNotOptimize(s.GetString());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CStringAppendChar)->Arg(4096);

void U16StringAppendChar(benchmark::State& state) {
  const auto count = state.range(0);
  for (auto _ : state) {
    std::u16string s;
    for (int64_t i = 0; i < count; ++i) s += static_cast<char16_t>(u'a' + i % 26);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(U16StringAppendChar)->Arg(4096);

// Copies share their text, so handing strings around costs a count change, not a copy.
void CStringCopy(benchmark::State& state) {
  // The source is built once, outside the loop; only the copy and its destruction at the end of
  // each iteration are timed.
  CString source(std::u16string(static_cast<size_t>(state.range(0)), u'x').c_str());
  for (auto _ : state) {
    CString copy = source;
    benchmark::DoNotOptimize(copy.GetString());
  }
}
BENCHMARK(CStringCopy)->Arg(16)->Arg(1024);

void U16StringCopy(benchmark::State& state) {
  std::u16string source(static_cast<size_t>(state.range(0)), u'x');
  for (auto _ : state) {
    // The standard string copies its characters, so the cost grows with the 16 or 1024 argument.
    std::u16string copy = source;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(U16StringCopy)->Arg(16)->Arg(1024);

// ---- formatting, with the suite's typical mix of text and numbers ------------------------------

void CStringFormat(benchmark::State& state) {
  CString city(u"Tromsø");
  CString s;
  // The counter varies the output: -3 + (i & 7) runs from -3 to 4, and #%u grows each pass.
  int i = 0;
  for (auto _ : state) {
    s.Format(u"%s: %d°/%d° %.3f|%.3f #%u", city, -3 + (i & 7), 4, 69.6492, 18.9553, static_cast<unsigned>(i));
    benchmark::DoNotOptimize(s.GetString());
    ++i;
  }
}
BENCHMARK(CStringFormat);

void SwprintfToBuffer(benchmark::State& state) {
  char16_t buffer[128];
  int i = 0;
  for (auto _ : state) {
    // 128 units hold the widest result here, a ten-digit counter included, so nothing is cut off.
    swprintf(buffer, 128, u"%s: %d°/%d° %.3f|%.3f #%u", u"Tromsø", -3 + (i & 7), 4, 69.6492, 18.9553,
             static_cast<unsigned>(i));
    benchmark::DoNotOptimize(buffer);
    ++i;
  }
}
BENCHMARK(SwprintfToBuffer);

void SnprintfToStdString(benchmark::State& state) {
  std::string city = "Troms\xC3\xB8";
  std::string s;
  int i = 0;
  for (auto _ : state) {
    char buffer[128];
    // Narrow counterpart to the two formats above; snprintf returns the count written without the
    // terminator, which sizes the assign below.
    int n = std::snprintf(buffer, sizeof(buffer), "%s: %d\xC2\xB0/%d\xC2\xB0 %.3f|%.3f #%u", city.c_str(), -3 + (i & 7),
                          4, 69.6492, 18.9553, static_cast<unsigned>(i));
    s.assign(buffer, static_cast<size_t>(n));
    benchmark::DoNotOptimize(s.data());
    ++i;
  }
}
BENCHMARK(SnprintfToStdString);

// A single short conversion, so the cost is mostly Format's own per-call work rather than the
// digits.
void CStringFormatIntegersOnly(benchmark::State& state) {
  CString s;
  unsigned i = 0;
  for (auto _ : state) {
    s.Format(u"%u", i++);
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(CStringFormatIntegersOnly);

void SnprintfIntegersOnly(benchmark::State& state) {
  std::string s;
  unsigned i = 0;
  for (auto _ : state) {
    char buffer[16];
    // Sixteen bytes fit the largest 32-bit unsigned value, ten digits, plus the terminator; i++
    // wraps to 0 past that.
    int n = std::snprintf(buffer, sizeof(buffer), "%u", i++);
    s.assign(buffer, static_cast<size_t>(n));
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(SnprintfIntegersOnly);

}  // namespace
