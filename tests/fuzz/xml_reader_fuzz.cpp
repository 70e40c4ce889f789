// Fuzz entry for the XML reader: the input becomes a zero-terminated buffer parsed in place,
// and the tree is walked.
#include "xml/simple_xml.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
size_t Walk(const CSimpleXmlNode* node) {
  size_t n = 1;
  if (node->GetName()) n += std::strlen(node->GetName());
  if (node->GetText()) n += std::strlen(node->GetText());
  DWORD cursor = node->GetAttributes().GetStartPosition();
  while (const auto* entry = node->GetAttributes().NextEntry(cursor)) n += std::strlen(entry->key) + std::strlen(entry->value);
  for (size_t i = 0; i < node->GetChildCount(); ++i) n += Walk(node->GetChild(i));
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> buffer(data, data + size);
  buffer.push_back(0);
  CSimpleXmlDocument doc;
  if (!doc.Load(buffer.data())) return 0;
  CSimpleXmlNode* root = doc.GetRoot();
  root->FindChild("a", TRUE);
  root->GetAttribute("x");
  volatile size_t total = Walk(root);
  (void)total;
  return 0;
}
