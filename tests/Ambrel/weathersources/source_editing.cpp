/*
 * Drives one process's edits of the shared source list and predicts what they leave: EditSources
 * adds, renames, deletes and rereads by round number, ExpectedNames replays the same round rules
 * without a manager, and ListText prints the list so two processes can compare it. NameOf builds
 * the names for both, so a round rule changed in one must change in the other.
 */
#include "source_editing.h"

#include "weathersources/WeatherSource.h"

#include <vector>

namespace qor::test {

namespace {

// Copies each byte into one UTF-16 unit, which leaves ASCII names unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

std::string NameOf(const std::string& prefix, int k, bool renamed) {
  return prefix + " " + std::to_string(k) + (renamed ? " renamed" : "");
}

}  // namespace

bool EditSources(IWeatherSourceManager& manager, const std::string& prefix, int rounds) {
  std::vector<INT32> ids;
  for (int k = 0; k < rounds; ++k) {
    auto* source = new CWeatherSource();
    source->AddRef();
    source->SetName(Wide(NameOf(prefix, k, false)).c_str());
    source->SetFile(Wide("\\Templates\\" + prefix + "-" + std::to_string(k) + ".tpl").c_str());
    const HRESULT added = manager.AddSource(source);
    ids.push_back(source->GetId());
    source->Release();
    if (FAILED(added) || ids.back() == 0) return false;

    if (k % 2 == 0) {
      IWeatherSource* own = manager.GetSourceById(ids[static_cast<size_t>(k)]);
      if (!own) return false;
      own->SetName(Wide(NameOf(prefix, k, true)).c_str());
      if (FAILED(manager.AddSource(own))) return false;
    }
    if (k % 3 == 0 && FAILED(manager.DeleteSourceById(ids[static_cast<size_t>(k)]))) return false;
    if (k % 5 == 4 && FAILED(manager.Reload())) return false;
  }
  return true;
}

std::set<std::string> ExpectedNames(const std::string& prefix, int rounds) {
  std::set<std::string> names;
  // Rounds divisible by 3 were deleted, even ones renamed: round 2 leaves "<prefix> 2 renamed",
  // round 3 nothing, round 5 "<prefix> 5".
  for (int k = 0; k < rounds; ++k)
    if (k % 3 != 0) names.insert(NameOf(prefix, k, k % 2 == 0));
  return names;
}

std::string ListText(IWeatherSourceManager& manager) {
  std::string text;
  for (INT32 i = 0; i < manager.GetCount(); ++i) {
    IWeatherSource* source = manager.GetSource(i);
    text += std::to_string(source->GetId()) + "|" + Narrow(source->GetName()) + "|" + Narrow(source->GetFile()) + "\n";
  }
  return text;
}

}  // namespace qor::test
