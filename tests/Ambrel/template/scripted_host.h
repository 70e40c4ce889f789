// A template host for tests: pages served from a table by URL, requests recorded, a fixed clock,
// items made as recording stand-ins over the full forecast field table.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "fake_weather.h"
#include "template/TemplateCompiler.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"

class ScriptedHost : public ITemplateHost {
 public:
  struct Answer {
    DWORD result = 0;
    std::string page;
  };
  struct Request {
    std::string url;
    std::string method;
    std::vector<std::pair<std::string, std::string>> form;
    DWORD flags;
  };

  DWORD RequestPage(const std::u16string& url, const std::u16string& method,
                    const std::vector<TemplateFormParam>& form, DWORD flags, std::string* page) override {
    Request request{Narrow(url), Narrow(method), {}, flags};
    for (const TemplateFormParam& p : form) request.form.emplace_back(Narrow(p.name), Narrow(p.value));
    requests.push_back(request);
    auto it = pages.find(request.url);
    if (it == pages.end()) return 6;
    *page = it->second.page;
    return it->second.result;
  }
  IWeatherInfo* CreateWeatherInfo() override { return new FakeWeatherInfo; }
  std::span<const TemplateItemField> ItemFields() override { return kFields; }
  void GetLocalTime(SYSTEMTIME* out) override { *out = now; }

  static std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
  }

  static constexpr TemplateItemField kFields[] = {
      {"sky", 1, 1, 0},          {"tmpr", 2, 2, 0},           {"tmprLo", 2, 2, 1},
      {"tmprHi", 2, 2, 2},       {"humidity", 3, 1, 0},       {"humidityLo", 3, 1, 1},
      {"humidityHi", 3, 1, 2},   {"pressure", 4, 3, 0},       {"pressureLo", 4, 3, 1},
      {"pressureHi", 4, 3, 2},   {"windSpeed", 5, 4, 1},      {"windSpeedLo", 5, 4, 1},
      {"windSpeedHi", 5, 4, 2},  {"windGustSpeed", 5, 4, 2},  {"windDirection", 6, 5, 0},
      {"windDirectionLo", 6, 5, 1}, {"windDirectionHi", 6, 5, 2}, {"probPrecipitation", 7, 1, 0},
  };

  std::map<std::string, Answer> pages;
  std::vector<Request> requests;
  SYSTEMTIME now{2026, 12, 6, 12, 18, 30, 0, 0};  // Saturday 12 December 2026, 18:30
};

// Compiles a template and runs it against a scripted host.
class TemplateRunner {
 public:
  TemplateRunner() : m_compiler(&m_vocabulary) {
    m_vocabulary.Build();
    TemplateGlobalScope().ClearScope();
    TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  }

  // Runs the template; returns the status word. A template that does not compile fails the test.
  DWORD Run(const std::string& text, const char* city = "ABC") {
    CTemplateNode* root = nullptr;
    int line = 0;
    int code = m_compiler.Compile(text.data(), static_cast<int>(text.size()), &root, &line);
    EXPECT_EQ(code, 0) << "compile error " << code << " at line " << line;
    if (code != 0) return 0xFFFFFFFF;
    CTemplateInterpreter interpreter(0x5A, &host);
    interpreter.Run(root, city, &data);
    return interpreter.GetStatus();
  }

  // Opens `page` (served as "p"), runs `statements`, then returns the value of `expression` (sent
  // out as the URL of one more request).
  std::string Evaluate(const std::string& page, const std::string& statements, const std::string& expression) {
    host.pages["p"] = {0, page};
    Run("main { open_url(\"p\", \"GET\"); " + statements + "\n open_url(\"=\" + (" + expression + "), \"\") }");
    if (host.requests.empty() || host.requests.back().url.empty() || host.requests.back().url[0] != '=') {
      ADD_FAILURE() << "the template did not reach its end";
      return "<none>";
    }
    return host.requests.back().url.substr(1);
  }

  ScriptedHost host;
  FakeWeatherData data;

 private:
  CTemplateVocabulary m_vocabulary;
  CTemplateCompiler m_compiler;
};
