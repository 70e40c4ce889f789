// Fuzz target: arbitrary template text, compiled and, when it compiles, run over the realistic
// forecast page. A bad template must end with a status, never crash or run forever.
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

#ifndef QOR_TEMPLATE_PAGE
#error "QOR_TEMPLATE_PAGE must name the fixture page"
#endif

namespace {

std::string FixturePage() {
  std::ifstream in(QOR_TEMPLATE_PAGE, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr TemplateItemField kFields[] = {
    {"sky", 1, 1, 0}, {"tmprLo", 2, 2, 1}, {"tmprHi", 2, 2, 2}, {"windDirection", 6, 5, 0},
};

// The fixture page, except that one-character URLs fail.
class FuzzHost : public FixedPageHost {
 public:
  FuzzHost() : FixedPageHost(kFields) {}
  DWORD RequestPage(const std::u16string& url, const std::u16string&, const std::vector<TemplateFormParam>&, DWORD,
                    std::string* out) override {
    if (url.size() == 1) return static_cast<DWORD>(url[0] % 12);
    static const std::string fixture = FixturePage();
    *out = fixture;
    return 0;
  }
};

// Keeps a count, not the items: a looping template may make many.
class CountingSink : public FakeWeatherData {
 public:
  HRESULT AddItem(IWeatherInfo* info) override {
    info->AddRef();
    info->Release();
    ++count;
    return S_OK;
  }
  long count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  static CTemplateVocabulary vocabulary;
  static CTemplateCompiler compiler([] {
    vocabulary.Build();
    return &vocabulary;
  }());
  TemplateGlobalScope().ClearScope();
  TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  CTemplateNode* root = nullptr;
  if (compiler.Compile(reinterpret_cast<const char*>(data), static_cast<int>(size), &root, nullptr) != 0) return 0;
  FuzzHost host;
  CountingSink sink;
  CTemplateInterpreter interpreter(0, &host);
  interpreter.Run(root, "ABC", &sink);
  const DWORD status = interpreter.GetStatus();
  if (status == 0 || status > 14) std::abort();
  if (status == 3 && sink.count == 0) std::abort();
  return 0;
}
