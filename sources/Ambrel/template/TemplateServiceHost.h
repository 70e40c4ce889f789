// The template host of the weather service: page requests through the receiver program with the
// service's proxy settings, forecast items of the library's own kind, the field table of the
// weather data model and the device's local time.
#pragma once

#include "template/TemplateInterpreter.h"

#include <vector>

class CTemplateServiceHost : public ITemplateHost {
 public:
  static constexpr DWORD kRequestTimeoutMs = 60000;

  DWORD RequestPage(const std::u16string& url, const std::u16string& method, const std::vector<TemplateFormParam>& form,
                    DWORD requestFlags, std::string* page) override;
  IWeatherInfo* CreateWeatherInfo() override;
  std::span<const TemplateItemField> ItemFields() override;
  void GetLocalTime(SYSTEMTIME* now) override;
};
