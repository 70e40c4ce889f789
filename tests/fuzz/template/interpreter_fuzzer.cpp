// Fuzz target: the realistic forecast template (tests/fixtures/template) run over an arbitrary page.
// Whatever the page holds, the run must end (no endless loop), never crash, and never read outside
// the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fake_weather.h"
#include "fixed_page_host.h"
#include "template/TemplateCompiler.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"

#ifndef QOR_TEMPLATE_FIXTURE
#error "QOR_TEMPLATE_FIXTURE must name the fixture template"
#endif

namespace {

// Field table given to each run's FixedPageHost; its entries are passed as they stand, the same
// for every input.
constexpr TemplateItemField kFields[] = {
    {"sky", 1, 1, 0}, {"tmprLo", 2, 2, 1}, {"tmprHi", 2, 2, 2}, {"humidity", 3, 1, 0},
    {"windSpeed", 5, 4, 1}, {"windDirection", 6, 5, 0},
};

// The fixture template compiled once: the vocabulary is declared first so that it exists before
// the compiler that keeps a pointer to it, and Build must run before Compile.
struct Program {
  CTemplateVocabulary vocabulary;
  CTemplateCompiler compiler{&vocabulary};
  CTemplateNode* root = nullptr;

  Program() {
    vocabulary.Build();
    std::ifstream in(QOR_TEMPLATE_FIXTURE, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The global scope is reset and CityCode declared before compiling, as the template run below
    // needs it.
    TemplateGlobalScope().ClearScope();
    TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
    // An unreadable fixture gives empty text; any compile failure aborts at once, since every
    // later run would have no tree to test.
    if (compiler.Compile(text.data(), static_cast<int>(text.size()), &root, nullptr) != 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the fixture is read and compiled once per process and every input reuses the same
  // root.
  static Program program;
  FixedPageHost host(kFields);
  host.page.assign(reinterpret_cast<const char*>(data), size);
  FakeWeatherData sink;
  CTemplateInterpreter interpreter(0, &host);
  interpreter.Run(program.root, "ABC", &sink);
  const DWORD status = interpreter.GetStatus();
  // A run must end in status 1, 2 or 3, and status 3 exactly when the sink received at least one
  // item.
  if (status != 1 && status != 2 && status != 3) std::abort();
  if ((status == 3) != !sink.items.empty()) std::abort();
  return 0;
}
