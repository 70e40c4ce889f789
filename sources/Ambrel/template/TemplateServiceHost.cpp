/*
 * Serves the template interpreter's host calls for the weather service. A page request goes out
 * through the receiver client with the service's proxy settings and waits up to kRequestTimeoutMs.
 * Forecast items come from the library's factory, item fields from the weather field table, and
 * time from the device clock.
 */
#include "template/TemplateServiceHost.h"

#include <new>

#include "data/WeatherFieldTable.h"
#include "http/name_value_pairs.h"
#include "objects/ObjectFactories.h"
#include "receiver/receiver_client.h"
#include "servicesettings/service_settings.h"
#include "streams/byte_storage.h"

DWORD CTemplateServiceHost::RequestPage(const std::u16string& url, const std::u16string& method,
                                        const std::vector<TemplateFormParam>& form, DWORD requestFlags,
                                        std::string* page) {
  NAME_VALUE_LIST pairs;
  for (const TemplateFormParam& param : form) AddNameValuePair(&pairs, param.name.c_str(), param.value.c_str());
  CString proxy1;
  CString proxy2;
  GetServiceSettings().GetProxy(proxy1, proxy2);
  CByteStorage answer;
  const DWORD result = GetReceiverClient()->SendRequestAndWait(url.c_str(), &pairs, method.c_str(), proxy1, proxy2,
                                                               requestFlags, &answer, kRequestTimeoutMs);
  // The pair list is freed whatever the request returned.
  FreeNameValuePairs(&pairs);
  // On a failed request or an empty answer *page keeps its old contents; the status is returned
  // either way.
  if (result == 0 && answer.GetSize() > 0) {
    page->assign(reinterpret_cast<const char*>(answer.GetBuffer()), answer.GetSize());
  }
  return result;
}

IWeatherInfo* CTemplateServiceHost::CreateWeatherInfo() {
  try {
    return qor::ambrel::NewWeatherInfo();
  } catch (...) {
    // Any exception thrown while making the item ends here as nullptr.
    return nullptr;  // no item: the statement makes nothing
  }
}

std::span<const TemplateItemField> CTemplateServiceHost::ItemFields() {
  // Built on the first call only; the returned span views this static vector for the rest of the
  // process.
  static const std::vector<TemplateItemField> fields = [] {
    std::vector<TemplateItemField> all;
    for (const WEATHER_FIELD& field : CWeatherFieldTable::Fields()) {
      all.push_back(TemplateItemField{field.name, field.kind, field.unitClass, field.variant});
    }
    return all;
  }();
  return fields;
}

void CTemplateServiceHost::GetLocalTime(SYSTEMTIME* now) { ::GetLocalTime(now); }
