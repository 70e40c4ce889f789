/*
 * Links template nodes into a tree and keeps block scopes. AddChild builds the tree bottom-up, and
 * Declare fills a block's scope. FindTemplateVariable walks parent links to the nearest declaring
 * block, then to the process-wide global block.
 */
#include "template/TemplateNode.h"

void CTemplateNode::AddChild(CTemplateNode* child) {
  if (child == nullptr) return;
  // A child that already has a parent keeps it.
  if (child->m_parent == nullptr) child->m_parent = this;
  m_children.push_back(child);
  // Height is one more than the tallest child at append time: two leaves of height 1 give 2.
  if (child->m_height + 1 > m_height) m_height = child->m_height + 1;
}

const std::string& CTemplateNode::Name() const {
  static const std::string kNoName;
  return kNoName;
}

void CTemplateNode::Declare(std::string_view name, int type) {
  auto it = m_scope.find(name);
  if (it != m_scope.end()) {
    it->second = type;
  } else {
    m_scope.emplace(std::string(name), type);
  }
}

int CTemplateNode::DeclaredType(std::string_view name) const {
  auto it = m_scope.find(name);
  return it == m_scope.end() ? kTemplateNoType : it->second;
}

CTemplateNode& TemplateGlobalScope() {
  static CTemplateNode global(kNodeBlockOrOperator, 1);
  return global;
}

int FindTemplateVariable(const CTemplateNode* from, std::string_view name,
                         const CTemplateNode** declaringScope) {
  for (const CTemplateNode* n = from; n != nullptr; n = n->Parent()) {
    if (!n->IsBlock()) continue;
    int type = n->DeclaredType(name);
    if (type != kTemplateNoType) {
      if (declaringScope != nullptr) *declaringScope = n;
      return type;
    }
  }
  const CTemplateNode& global = TemplateGlobalScope();
  int type = global.DeclaredType(name);
  // When no scope declares the name, *declaringScope becomes null.
  if (declaringScope != nullptr) *declaringScope = type != kTemplateNoType ? &global : nullptr;
  return type;
}
