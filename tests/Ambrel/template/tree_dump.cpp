/*
 * Renders a compiled template tree as one line of text, recursing through each node's children so
 * a test can compare a whole tree with one string. Each node's form is picked from its kind and
 * statement flag, and child dumps are joined by single spaces inside the parent's brackets.
 */
#include "tree_dump.h"

#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"

namespace {

// An id not listed prints as "?" instead of failing.
const char* OperatorText(int id) {
  switch (id) {
    case kOperatorConcat: return "+";
    case kOperatorNot: return "!";
    case kOperatorEqual: return "==";
    case kOperatorNotEqual: return "!=";
    case kOperatorLess: return "<";
    case kOperatorGreater: return ">";
    case kOperatorGreaterEqual: return ">=";
    case kOperatorLessEqual: return "<=";
    case kOperatorAnd: return "&&";
    case kOperatorOr: return "||";
    default: return "?";
  }
}

void AppendChildren(std::string& out, const CTemplateNode& node) {
  for (const CTemplateNode* child : node.Children()) {
    out += ' ';
    out += DumpTemplateTree(child);
  }
}

}  // namespace

std::string DumpTemplateTree(const CTemplateNode* node) {
  if (node == nullptr) return "null";
  std::string out;
  // Kind times two, plus one for a statement: kind 2 as a statement gives 5, the declaration form,
  // and as an expression gives 4, a quoted string.
  switch (node->Kind() * 2 + (node->IsStatement() ? 1 : 0)) {
    case 1:  // block or empty statement
      if (node->ChildCount() == 0) return ";";
      out = "{";
      for (size_t i = 0; i < node->ChildCount(); ++i) {
        if (i > 0) out += ' ';
        out += DumpTemplateTree(node->Child(i));
      }
      return out + "}";
    case 0:
      out = "(";
      out += node->Operator() != nullptr ? OperatorText(node->Operator()->id) : "?";
      AppendChildren(out, *node);
      return out + ")";
    case 3:
      out = "(";
      out += node->Keyword() != nullptr ? TemplateKeywordName(node->Keyword()->index) : "?";
      AppendChildren(out, *node);
      return out + ")";
    case 2:
      out = node->Name();
      // Only the first child is shown, as the index of a map entry.
      if (node->ChildCount() > 0) out += "[" + DumpTemplateTree(node->Child(0)) + "]";
      return out;
    case 5:
      out = "(decl " + node->Name();
      AppendChildren(out, *node);
      return out + ")";
    case 4:
      return "\"" + node->Name() + "\"";
    case 7:
      out = "(= " + node->Name();
      AppendChildren(out, *node);
      return out + ")";
    case 6:
      return node->Value() ? "true" : "false";
    default:
      return "?";
  }
}
