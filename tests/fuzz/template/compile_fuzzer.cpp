// Fuzz target: the template compiler over arbitrary text. It must never crash, hang or read past
// the length it is given, and whatever it accepts must be a tree of bounded depth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "template/TemplateCompiler.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"

namespace {

CTemplateCompiler& Compiler() {
  static CTemplateVocabulary vocabulary;
  static CTemplateCompiler compiler([] {
    vocabulary.Build();
    return &vocabulary;
  }());
  return compiler;
}

int TreeHeight(const CTemplateNode* root) {
  int highest = 0;
  std::vector<std::pair<const CTemplateNode*, int>> stack{{root, 1}};
  while (!stack.empty()) {
    auto [node, level] = stack.back();
    stack.pop_back();
    if (level > highest) highest = level;
    for (const CTemplateNode* child : node->Children()) {
      if (child == nullptr || child->Parent() == nullptr) std::abort();  // every child hangs from a parent
      stack.emplace_back(child, level + 1);
    }
  }
  return highest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TemplateGlobalScope().ClearScope();
  TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  CTemplateNode* root = nullptr;
  int line = 0;
  int code = Compiler().Compile(reinterpret_cast<const char*>(data), static_cast<int>(size), &root, &line);
  if (code < 0 || code > 15) std::abort();
  if (code != 0) {
    if (root != nullptr || line < 1) std::abort();
    return 0;
  }
  if (root == nullptr) std::abort();
  if (TreeHeight(root) > 4 * CTemplateCompiler::kMaxNesting + 8) std::abort();
  return 0;
}
