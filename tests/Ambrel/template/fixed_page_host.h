// A template host that answers every page request with one page, at a fixed clock, and makes
// stand-in items over the field table it is given: for running a template over a chosen page.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fake_weather.h"
#include "template/TemplateInterpreter.h"

class FixedPageHost : public ITemplateHost {
 public:
  explicit FixedPageHost(std::span<const TemplateItemField> itemFields) : fields(itemFields) {}

  DWORD RequestPage(const std::u16string&, const std::u16string&, const std::vector<TemplateFormParam>&, DWORD,
                    std::string* out) override {
    *out = page;
    return 0;
  }
  IWeatherInfo* CreateWeatherInfo() override { return new FakeWeatherInfo; }
  std::span<const TemplateItemField> ItemFields() override { return fields; }
  void GetLocalTime(SYSTEMTIME* now) override { *now = SYSTEMTIME{2026, 12, 6, 12, 18, 30, 0, 0}; }

  std::string page;
  std::span<const TemplateItemField> fields;
};
