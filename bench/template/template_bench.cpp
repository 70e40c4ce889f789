// Speed of the template language: compiling a template of typical size, decoding aviation reports.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fixed_page_host.h"
#include "template/MetarReport.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateCompiler.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"
#include "test_paths.h"

namespace {

// A 200-line template shaped like the real ones: declarations, tables, then one scraping block
// per forecast day.
std::string TwoHundredLineTemplate() {
  // The header, eight declarations, the 14-line map, two pointers and open_url come to 29 lines
  // before any day block.
  std::string t = "// benchmark template\nmain\n{\n";
  const char* fields[] = {"dayOfMonth", "tmprHi", "tmprLo", "windDirection", "windSpeed", "humidity", "hour", "taf"};
  for (const char* f : fields) t += std::string("  string ") + f + ";\n";
  t += "  map sky\n  {\n";
  // Twelve entries, mapping "word0" to "0" through "word11" to "11".
  for (int i = 0; i < 12; ++i) t += "    key_value(\"word" + std::to_string(i) + "\", \"" + std::to_string(i) + "\")\n";
  t += "  }\n";
  t += "  pointer rowStart { skip_to_text(\"<tr class=\\\"day\\\">\", false) }\n";
  t += "  pointer rowEnd { skip_to_text(\"</tr>\", false) }\n";
  t += "  open_url(\"http://127.0.0.1/forecast?city=\" + CityCode, \"GET\");\n";
  int lines = 0;
  for (char c : t) lines += c == '\n';
  int day = 0;
  // Fills to 199 lines so the closing brace makes 200: 29 + 21 blocks of 8 gives 197, the next
  // block would reach 205, so two go_start lines bring it to 199.
  while (lines < 200 - 1) {
    std::string block =
        "  // day " + std::to_string(day++) + "\n"
        "  select_area(rowStart, rowEnd);\n"
        "  skip_tags; begin_var; skip_to_tags; dayOfMonth = end_var;\n"
        "  skip_tags; begin_var; skip_to_chars(\"<\"); tmprHi = end_var;\n"
        "  skip_tags; begin_var; skip_to_chars(\"<\"); tmprLo = end_var;\n"
        "  if (skip_to_text_between_tags(\"Wind\", false) && !(tmprHi == \"\")) windDirection = upcase(sky[locase(end_var)]);\n"
        "  if (is_today(dayOfMonth) || get_day(\"\") == \"1\") add_today;\n"
        "  add_day;\n";
    // Matches the newlines in block: the day comment and seven statements.
    int blockLines = 8;
    // When a whole block would overshoot, single go_start lines pad the rest; day still advances
    // but no block is added.
    if (lines + blockLines > 200 - 1) {
      t += "  go_start;\n";
      ++lines;
      continue;
    }
    t += block;
    lines += blockLines;
  }
  t += "}\n";
  return t;
}

void BM_Compile200LineTemplate(benchmark::State& state) {
  CTemplateVocabulary vocabulary;
  vocabulary.Build();
  CTemplateCompiler compiler(&vocabulary);
  // The template concatenates CityCode onto its URL, so CityCode is declared in a freshly cleared
  // global scope before compiling.
  TemplateGlobalScope().ClearScope();
  TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  const std::string text = TwoHundredLineTemplate();
  for (auto _ : state) {
    CTemplateNode* root = nullptr;
    int code = compiler.Compile(text.data(), static_cast<int>(text.size()), &root, nullptr);
    // A failed compile ends the benchmark with an error instead of timing the failure path.
    if (code != 0) {
      state.SkipWithError("the benchmark template does not compile");
      break;
    }
    benchmark::DoNotOptimize(root);
  }
  // Throughput is template bytes compiled per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Compile200LineTemplate);

// 10,000 real reports (the corpus repeated), decoded in one pass per iteration.
void BM_Decode10000MetarReports(benchmark::State& state) {
  std::vector<std::string> corpus;
  std::ifstream in(qor::test::SourceRoot() / "tests/fixtures/metar/corpus.tsv");
  for (std::string line; std::getline(in, line);) corpus.push_back(line);
  // A missing fixture leaves the stream empty, so no lines are read and this check catches it.
  if (corpus.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  std::vector<std::string> reports;
  // Cycles through the corpus to exactly 10,000 entries; a 3,000-line corpus is used three times
  // and then its first 1,000 lines.
  for (size_t i = 0; reports.size() < 10000; ++i) reports.push_back(corpus[i % corpus.size()]);
  // One report object is reused across all decodes, so allocation of the output is not what is
  // measured.
  MetarReport report;
  for (auto _ : state) {
    for (const std::string& r : reports) {
      DecodeMetarReport(r.c_str(), &report);
      benchmark::DoNotOptimize(report);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reports.size()));
}
BENCHMARK(BM_Decode10000MetarReports)->Unit(benchmark::kMillisecond);

std::string ReadFixture(const char* name) {
  std::ifstream in(qor::test::SourceRoot() / "tests/fixtures/template" / name, std::ios::binary);
  // Reads the whole file as raw bytes; a missing file gives an empty string, which the caller
  // checks.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr TemplateItemField kBenchFields[] = {
    {"sky", 1, 1, 0},        {"tmpr", 2, 2, 0},      {"tmprLo", 2, 2, 1},        {"tmprHi", 2, 2, 2},
    {"humidity", 3, 1, 0},   {"pressure", 4, 3, 0},  {"windSpeed", 5, 4, 1},     {"windGustSpeed", 5, 4, 2},
    {"windDirection", 6, 5, 0}, {"probPrecipitation", 7, 1, 0},
};

// The realistic fixture template over its page with the day rows repeated up to 200 KiB.
void BM_RunRealisticTemplateOver200KiBPage(benchmark::State& state) {
  const std::string text = ReadFixture("forecast.tpl");
  const std::string fixture = ReadFixture("forecast.html");
  // The span from the first day row up to the table's end is what gets repeated to enlarge the
  // page.
  const size_t rowsStart = fixture.find("<tr class=\"day\">");
  const size_t rowsEnd = fixture.find("</table>");
  if (text.empty() || rowsStart == std::string::npos || rowsEnd == std::string::npos) {
    state.SkipWithError("fixtures not found");
    return;
  }
  FixedPageHost host(kBenchFields);
  const std::string rows = fixture.substr(rowsStart, rowsEnd - rowsStart);
  host.page = fixture.substr(0, rowsStart);
  while (host.page.size() < 200 * 1024) host.page += rows;
  host.page += fixture.substr(rowsEnd);

  CTemplateVocabulary vocabulary;
  vocabulary.Build();
  CTemplateCompiler compiler(&vocabulary);
  TemplateGlobalScope().ClearScope();
  TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  CTemplateNode* root = nullptr;
  // Compiled once outside the loop, so only interpretation over the page is timed.
  if (compiler.Compile(text.data(), static_cast<int>(text.size()), &root, nullptr) != 0) {
    state.SkipWithError("the fixture template does not compile");
    return;
  }
  size_t items = 0;
  for (auto _ : state) {
    // A new sink and interpreter each pass keep items from piling up; the count kept is the last
    // pass's.
    FakeWeatherData sink;
    CTemplateInterpreter interpreter(0, &host);
    interpreter.Run(root, "ABC", &sink);
    items = sink.items.size();
  }
  state.counters["items"] = static_cast<double>(items);
  // Throughput is page bytes scanned per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(host.page.size()));
}
BENCHMARK(BM_RunRealisticTemplateOver200KiBPage)->Unit(benchmark::kMillisecond);

}  // namespace
