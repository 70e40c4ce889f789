// Reading a skin's files as the weather program's start does: 73 reads, each in its own short
// read scope (a plugin asks for its bitmap, the scope ends), beside the baseline of the same reads
// in one scope, where the archive is opened and its directory read once. The skin is the
// generated "WeatherDouble.dat"; its entries are read in their directory order, over and over.
#include "skin.h"
#include "test_paths.h"

#include <win/device.h>
#include <win/text.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t kReads = 73;

struct SkinDevice {
  std::filesystem::path root;
  std::vector<std::u16string> entries;
  SkinDevice() {
    root = std::filesystem::temp_directory_path() / ("skin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Skins");
    std::filesystem::copy_file(qor::test::BuildOutput("skins/default/WeatherDouble.dat"), root / "Skins" / "Weather.dat",
                               std::filesystem::copy_options::overwrite_existing);
    qor::device::SetRoot(root);
    CUnzippo archive;
    const std::string passphrase = GetSkinArchivePassphrase();
    if (archive.Open(u"\\Skins\\Weather.dat", passphrase.c_str())) {
      DWORD cursor = 1;
      while (const char* name = archive.GetNextEntry(&cursor)) entries.emplace_back(name, name + std::strlen(name));
    }
  }
  ~SkinDevice() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

SkinDevice& TheSkin() {
  static SkinDevice device;
  return device;
}

void ReadAll(benchmark::State& state, bool scopeEach) {
  SkinDevice& device = TheSkin();
  if (device.entries.empty()) return state.SkipWithError("the skin archive does not open");
  size_t bytes = 0;
  for (auto _ : state) {
    CRefPtr<UniformSkin::CSkin> skin(new UniformSkin::CSkin(new CZipDataReader2(u"\\Skins\\Weather.dat")));
    {
      std::optional<CSkinReadScope> outer;
      if (!scopeEach) outer.emplace(skin.Get(), false, true);
      for (size_t i = 0; i < kReads; ++i) {
        const auto& name = device.entries[i % device.entries.size()];
        CSkinReadScope scope(skin.Get(), false, true);
        CSharedBytes data;
        if (skin->GetFile(reinterpret_cast<LPCWSTR>(name.c_str()), data, false) && data) bytes += data->size();
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["entries"] = static_cast<double>(device.entries.size());
}

void BM_SkinFilesEachInItsOwnReadScope(benchmark::State& state) { ReadAll(state, true); }
BENCHMARK(BM_SkinFilesEachInItsOwnReadScope)->Unit(benchmark::kMillisecond);

void BM_BaselineSkinFilesInOneReadScope(benchmark::State& state) { ReadAll(state, false); }
BENCHMARK(BM_BaselineSkinFilesInOneReadScope)->Unit(benchmark::kMillisecond);

}  // namespace
