// The wide (256-bit) and plain builds of the blend loops, and the choice between them. The choice
// reads what the loader found out about the processor instead of asking the processor again: the
// compiler's own chooser brought into each program an initialiser that asked it a dozen times at
// load, some 10 us a question in a virtual machine.
#include "blend_span.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(VectorUnits, AreTheOnesTheProcessorReports) {
  __builtin_cpu_init();
  EXPECT_EQ(qor::cpu::HasAvx2(), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(qor::cpu::HasCarrylessMultiply(),
            __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("sse4.1") != 0);
}

// Both builds of a span loop over the same random rows give the same pixels: the plain build is
// what a processor without the wide units runs, and nothing else here would run it.
TEST(VectorBuilds, WideAndPlainBlendTheSamePixels) {
#if QOR_WIDE_BUILDS
  if (!qor::cpu::HasAvx2()) GTEST_SKIP() << "no 256-bit vector units to compare with";
  std::mt19937 random(7);
  std::uniform_int_distribution<unsigned> pixel(0, 0xFFFF), coverage(0, 256);
  for (int n : {0, 1, 15, 16, 17, 31, 33, 255, 256}) {
    std::vector<WORD> d(n), s(n);
    std::vector<uint16_t> a(n);
    for (int i = 0; i < n; ++i) {
      d[i] = static_cast<WORD>(pixel(random));
      s[i] = static_cast<WORD>(pixel(random));
      a[i] = static_cast<uint16_t>(i % 3 == 0 ? (i % 2) * 256 : coverage(random));  // the ends too
    }
    auto wide = d, plain = d;
    qor::layout::RunWideBuild<qor::layout::BlendSpanLoop>(wide.data(), s.data(), a.data(), n);
    qor::layout::RunPlainBuild<qor::layout::BlendSpanLoop>(plain.data(), s.data(), a.data(), n);
    EXPECT_EQ(wide, plain) << "source blend, " << n << " pixels";
    wide = plain = d;
    qor::layout::RunWideBuild<qor::layout::BlendColourSpanLoop>(wide.data(), WORD{0xA5F3}, a.data(), n);
    qor::layout::RunPlainBuild<qor::layout::BlendColourSpanLoop>(plain.data(), WORD{0xA5F3}, a.data(), n);
    EXPECT_EQ(wide, plain) << "colour blend, " << n << " pixels";
  }
#else
  GTEST_SKIP() << "built without wide builds";
#endif
}

// The weather program and the service library it loads at start carry none of the compiler's
// processor-model initialiser (libgcc's __cpu_indicator_init): it runs at load whether or not
// anything asks it, and its questions to the processor cost the start some 0.1 ms per library.
// (A stripped build has no symbol names to look for and passes.)
TEST(VectorUnits, TheWeatherProgramAsksTheProcessorNothingAtLoad) {
  for (const char* name : {"Nimbra.exe", "Ambrel.dll"}) {
    std::ifstream in(qor::test::BuildOutput(name), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in) << name;
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    ASSERT_TRUE(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) << name;
    EXPECT_EQ(bytes.find("__cpu_indicator_init"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("__cpu_model"), std::string::npos) << name;
  }
}

}  // namespace
