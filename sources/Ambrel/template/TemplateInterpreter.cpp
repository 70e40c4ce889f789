/*
 * Runs a compiled template against one city code. Run finds the top-level `main` statement,
 * declares `CityCode` in the global scope and walks the body; ExecuteStatement and
 * EvaluateExpression recurse through the tree, and every expression yields text, empty meaning
 * false. The page being scanned lives in m_page: m_cursor points into it, m_remaining bounds the
 * current area and m_mark holds the `begin_var` position, so the page may only change through
 * ReplacePage. Storage for variables is keyed first by the scope node that FindTemplateVariable
 * resolves and then by name. A nonzero m_status makes every walk stop at its next check.
 */
#include "template/TemplateInterpreter.h"

#include <cstring>
#include <utility>

#include "template/HtmlScan.h"
#include "template/TemplateBuiltins.h"
#include "template/TemplateVocabulary.h"
#include "template/TextScan.h"

namespace {

// Operators answer "." for true and the empty text for false; any nonempty text counts as true.
const std::string kTrue = ".";
const std::string kEmpty;
const char kBlanks[] = " \t\r\n";

// Returns a reference to one of the two namespace constants, so the result outlives the call.
const std::string& Truth(bool value) { return value ? kTrue : kEmpty; }

}  // namespace

// ---- argument lists ---------------------------------------------------------------------------

void CTemplateInterpreter::CTemplateList::Add(std::string text, int boolean, const CTemplateNode* pointer) {
  // One value per keyword argument, in argument order; only the field that matches the argument's
  // kind carries meaning.
  m_values.push_back(Value{std::move(text), boolean, pointer});
}

// Checks both the keyword's argument list and the values added. An index past either, or a
// statement without a keyword, reads as absent.
bool CTemplateInterpreter::CTemplateList::Is(size_t i, int kind) const {
  const CTemplateKeyword* keyword = m_statement != nullptr ? m_statement->Keyword() : nullptr;
  return keyword != nullptr && i < keyword->arguments.size() && i < m_values.size() && keyword->arguments[i] == kind;
}

int CTemplateInterpreter::CTemplateList::Boolean(size_t i) const {
  // Asking for the wrong kind gives 0, the shared empty text or null, never another field's value.
  return Is(i, kTemplateArgBoolean) ? m_values[i].boolean : 0;
}

const std::string& CTemplateInterpreter::CTemplateList::Text(size_t i) const {
  return Is(i, kTemplateArgExpression) ? m_values[i].text : kEmpty;
}

const CTemplateNode* CTemplateInterpreter::CTemplateList::Pointer(size_t i) const {
  return Is(i, kTemplateArgIdentifier) ? m_values[i].pointer : nullptr;
}

// ---- the run ----------------------------------------------------------------------------------

CTemplateInterpreter::CTemplateInterpreter(DWORD runMode, ITemplateHost* host)
    : m_runMode(runMode), m_host(host), m_cursor(m_page.data()), m_traceFile(INVALID_HANDLE_VALUE) {}

CTemplateInterpreter::~CTemplateInterpreter() { CloseTrace(); }

// Variables are cleared and today's date is taken before the checks, so a rejected run still
// leaves fresh status and date. A null root, sink or host returns with status 0.
void CTemplateInterpreter::Run(const CTemplateNode* root, const char* cityCode, IWeatherData* sink) {
  m_variables.clear();
  m_status = 0;
  if (m_host != nullptr) m_host->GetLocalTime(&m_today);
  if (root == nullptr || sink == nullptr || m_host == nullptr) return;
  if (cityCode == nullptr) {
    m_status = 11;
    return;
  }

  const CTemplateNode* main = nullptr;
  auto isMain = [](const CTemplateNode* n) {
    return n != nullptr && n->Kind() == kNodeKeywordOrReference && n->IsStatement() && n->Keyword() != nullptr &&
           n->Keyword()->index == kKeywordMain;
  };
  // The root is either a single statement or a block. Only a top-level `main` counts, and in a
  // block the first one wins.
  if (root->Kind() == kNodeKeywordOrReference && root->IsStatement()) {
    if (isMain(root)) main = root;
  } else if (root->IsBlock()) {
    for (const CTemplateNode* child : root->Children()) {
      if (isMain(child)) {
        main = child;
        break;
      }
    }
  }
  // The body of `main` is its first child. A missing `main` or an empty `main` gives status 5.
  const CTemplateNode* body = main != nullptr ? main->Child(0) : nullptr;
  if (body == nullptr) {
    m_status = 5;
    return;
  }

  m_sink = sink;
  // The order matters: Declare adds the name to the scope, DeclareVariable creates its storage,
  // and SetVariable writes only to storage that already exists with string type.
  CTemplateNode& global = TemplateGlobalScope();
  global.Declare("CityCode", kTemplateStringType);
  DeclareVariable(&global, "CityCode");
  SetVariable(&global, "CityCode", cityCode);

  // Per-run state is reset only after the checks pass: form fields, an empty page with a zero
  // area, the item flag, the shared loop budget and the trace.
  m_formParams.clear();
  ReplacePage(std::string());
  m_itemsMade = false;
  m_loopPasses = 0;
  m_trace = false;
  m_traceFailed = false;

  ExecuteStatement(body);

  // A body that ended without a failure status gives 3 when at least one item was made and 2
  // otherwise.
  if (m_status == 0) m_status = m_itemsMade ? 3 : 2;
  CloseTrace();
  m_trace = false;
  m_sink = nullptr;
}

// The cursor moves to the start of the new page but the area is left at zero; OpenUrl sets
// m_remaining itself once a page has come.
void CTemplateInterpreter::ReplacePage(std::string page) {
  m_page = std::move(page);
  m_cursor = m_page.data();
  m_remaining = 0;
  m_mark = nullptr;  // a mark into the old page must not be read against the new one
}

// ---- statements -------------------------------------------------------------------------------

void CTemplateInterpreter::ExecuteStatement(const CTemplateNode* node) {
  // Statements stop on a nonzero status, and the loop below checks again between children, so a
  // failing statement also skips its later siblings.
  if (m_status != 0 || node == nullptr || !node->IsStatement()) return;
  switch (node->Kind()) {
    case kNodeBlockOrOperator:
      for (const CTemplateNode* child : node->Children()) {
        if (m_status != 0) break;
        ExecuteStatement(child);
      }
      break;
    case kNodeKeywordOrReference:
      ExecuteKeyword(node);
      break;
    case kNodeDeclarationOrString:
      // Running a declaration again re-creates the variable and drops its old value.
      DeclareVariable(node, node->Name());
      break;
    case kNodeAssignmentOrBoolean: {
      // SetVariable ignores targets that are not string variables, but the expression is still
      // evaluated and may move the cursor.
      std::string value = EvaluateExpression(node->Child(0));
      SetVariable(node, node->Name(), value);
      break;
    }
    default:
      break;
  }
}

// Child i is read according to the keyword's argument kind i. Booleans take the node's literal
// value, identifiers resolve to a pointer variable's declaration node, and every other kind is
// evaluated as an expression, which can move the cursor. A missing child gives that kind's
// default.
CTemplateInterpreter::CTemplateList CTemplateInterpreter::EvaluateArguments(const CTemplateNode* statement) {
  CTemplateList list(statement);
  const CTemplateKeyword* keyword = statement->Keyword();
  if (keyword == nullptr) return list;
  for (size_t i = 0; i < keyword->arguments.size(); ++i) {
    const CTemplateNode* argument = statement->Child(i);
    const int kind = keyword->arguments[i];
    switch (kind) {
      case kTemplateArgBoolean:
        list.Add(std::string(), argument != nullptr ? argument->Value() : 0, nullptr);
        break;
      case kTemplateArgIdentifier: {
        const CTemplateNode* pointer = nullptr;
        if (argument != nullptr) {
          Variable* variable = GetVariableObject(statement, argument->Name());
          // Only pointer-type variables yield a node; anything else gives null, which
          // `select_area` checks before it runs.
          if (variable != nullptr && variable->type == kTemplatePointerType) pointer = variable->pointer;
        }
        list.Add(std::string(), 0, pointer);
        break;
      }
      default:
        list.Add(EvaluateExpression(argument), 0, nullptr);
        break;
    }
  }
  return list;
}

std::string CTemplateInterpreter::EndVar() const {
  // Gives empty text when there was no `begin_var` since the last page change, or when the cursor
  // now stands before the mark.
  if (m_mark == nullptr || m_cursor == nullptr || m_cursor < m_mark) return std::string();
  char text[256];
  // The capture cannot exceed the 256-byte buffer before trimming.
  CopyStringToBuffer(m_mark, static_cast<int>(m_cursor - m_mark), text, sizeof text);
  TrimChars(text, kBlanks);
  return text;
}

void CTemplateInterpreter::RunWhile(const CTemplateNode* statement) {
  int idlePasses = 0;
  // Two limits apply: m_loopPasses is shared by every `while` of the run, while idlePasses counts
  // only this loop's passes without progress.
  while (m_status == 0 && m_loopPasses < kMaxLoopPasses) {
    ++m_loopPasses;
    // A pass is the condition and the body: a condition that searches forward and a body that
    // returns to the start make no progress together.
    const char* cursorBefore = m_cursor;
    const int remainingBefore = m_remaining;
    CTemplateList arguments = EvaluateArguments(statement);
    // An empty condition ends the loop, and so does a failure status raised while the condition
    // was evaluated.
    if (m_status != 0 || arguments.Text(0).empty()) break;
    ExecuteStatement(statement->Child(1));
    // Progress means a change in the cursor or in the area. A condition that finds text, followed
    // by a body that runs `go_start`, ends after 1000 such passes.
    if (m_cursor == cursorBefore && m_remaining == remainingBefore) {
      if (++idlePasses >= kMaxIdlePasses) break;
    } else {
      idlePasses = 0;
    }
  }
}

// Both arguments are pointer declarations, and the lambda takes the body of the keyword under each
// one. The first body runs over the rest of the page and its cursor becomes the area's start; the
// second body then runs from there and its cursor becomes the end. Example: cursor 100 on a
// 1000-byte page gives area 900; first stops at 150, second at 400, so cursor 150 and area 250. An
// end at or before the start gives area 0.
void CTemplateInterpreter::SelectArea(const CTemplateNode* first, const CTemplateNode* second) {
  auto body = [](const CTemplateNode* declaration) {
    const CTemplateNode* keyword = declaration->Child(0);
    return keyword != nullptr ? keyword->Child(0) : nullptr;
  };
  const char* pageEnd = m_page.data() + m_page.size();
  // Widening the area to the page end lets both searches look past a narrower earlier area.
  m_remaining = static_cast<int>(pageEnd - m_cursor);
  ExecuteStatement(body(first));
  const char* start = m_cursor;
  ExecuteStatement(body(second));
  const char* end = m_cursor;
  m_cursor = start;
  m_remaining = end > start ? static_cast<int>(end - start) : 0;
}

// ---- expressions ------------------------------------------------------------------------------

std::string CTemplateInterpreter::EvaluateExpression(const CTemplateNode* node) {
  if (node == nullptr) return std::string();
  // Used as expressions, only keyword statements give a value (for example `end_var` or
  // `get_day`); other statements give empty text and do not run.
  if (node->IsStatement()) {
    return node->Kind() == kNodeKeywordOrReference ? ExecuteKeyword(node) : std::string();
  }
  switch (node->Kind()) {
    case kNodeBlockOrOperator:
      return EvaluateOperator(node);
    // A reference gives the text of a string variable or, for a map, the entry keyed by the value
    // of child 0; an unknown key or any other type gives empty text.
    case kNodeKeywordOrReference: {
      Variable* variable = GetVariableObject(node, node->Name());
      if (variable == nullptr) return std::string();
      if (variable->type == kTemplateStringType) return variable->text;
      if (variable->type != kTemplateMapType) return std::string();
      std::string key = EvaluateExpression(node->Child(0));
      variable = GetVariableObject(node, node->Name());  // the index may have redeclared it
      if (variable == nullptr || variable->map == nullptr) return std::string();
      auto it = variable->map->find(key);
      return it == variable->map->end() ? std::string() : it->second;
    }
    case kNodeDeclarationOrString:
      // A string literal keeps its text as the node's name.
      return node->Name();
    default:
      return std::string();
  }
}

std::string CTemplateInterpreter::EvaluateOperator(const CTemplateNode* node) {
  const CTemplateOperator* op = node->Operator();
  if (op == nullptr) return std::string();
  // `not`, `and` and `or` short-circuit: the right operand runs only when the left one does not
  // decide, so any cursor moves on the right may be skipped.
  switch (op->id) {
    case kOperatorNot:
      return Truth(EvaluateExpression(node->Child(0)).empty());
    case kOperatorAnd:
      if (EvaluateExpression(node->Child(0)).empty()) return std::string();
      return Truth(!EvaluateExpression(node->Child(1)).empty());
    case kOperatorOr:
      if (!EvaluateExpression(node->Child(0)).empty()) return kTrue;
      return Truth(!EvaluateExpression(node->Child(1)).empty());
    default:
      break;
  }
  // The right operand first: visible when both move the cursor.
  std::string right = EvaluateExpression(node->Child(1));
  std::string left = EvaluateExpression(node->Child(0));
  // Ordering compares bytes up to the first NUL, so "10" sorts before "9"; equality compares the
  // whole strings.
  const int order = std::strcmp(left.c_str(), right.c_str());
  switch (op->id) {
    case kOperatorConcat:
      // Example: a left side of 65,530 bytes and a right side of 20 bytes give 65,536 bytes, which
      // is kMaxTextLength.
      if (left.size() >= kMaxTextLength) return left.substr(0, kMaxTextLength);
      return left + right.substr(0, kMaxTextLength - left.size());
    case kOperatorEqual: return Truth(left == right);
    case kOperatorNotEqual: return Truth(left != right);
    case kOperatorLess: return Truth(order < 0);
    case kOperatorGreater: return Truth(order > 0);
    case kOperatorGreaterEqual: return Truth(order >= 0);
    case kOperatorLessEqual: return Truth(order <= 0);
    default: return std::string();
  }
}

// ---- variables --------------------------------------------------------------------------------

void CTemplateInterpreter::DeclareVariable(const CTemplateNode* node, const std::string& name) {
  // The name resolves to the scope node that declares it, so the same name in two scopes gets
  // separate storage. Declaring again resets every field.
  const CTemplateNode* scope = nullptr;
  const int type = FindTemplateVariable(node, name, &scope);
  if (type == kTemplateNoType || scope == nullptr) return;
  Variable& variable = m_variables[scope][name];
  variable.type = type;
  variable.text.clear();
  variable.map.reset();
  variable.pointer = nullptr;
  if (type == kTemplateMapType) {
    variable.map = std::make_unique<TemplateNameMap<std::string>>();
    FillMap(node, variable);
  } else if (type == kTemplatePointerType) {
    // A pointer stores its own declaration node, from which SelectArea later reads the body.
    variable.pointer = node;
  }
}

// Fills the map only from a declaration whose first child is a `map` keyword with a single
// nonempty block. Each `key_value` line gives its first two arguments as key and value, a repeated
// key keeps its last value, and other lines are skipped.
void CTemplateInterpreter::FillMap(const CTemplateNode* declaration, Variable& variable) {
  if (declaration->Kind() != kNodeDeclarationOrString || !declaration->IsStatement()) return;
  const CTemplateNode* keyword = declaration->Child(0);
  if (keyword == nullptr || keyword->Keyword() == nullptr || keyword->Keyword()->index != kKeywordMap ||
      keyword->ChildCount() != 1) {
    return;
  }
  const CTemplateNode* block = keyword->Child(0);
  if (block == nullptr || !block->IsBlock() || block->ChildCount() == 0) return;
  for (const CTemplateNode* line : block->Children()) {
    if (m_status != 0) return;
    if (line == nullptr || line->Kind() != kNodeKeywordOrReference || !line->IsStatement() ||
        line->Keyword() == nullptr || line->Keyword()->index != kKeywordKeyValue) {
      continue;
    }
    CTemplateList pair = EvaluateArguments(line);
    if (variable.map != nullptr) (*variable.map)[pair.Text(0)] = pair.Text(1);
  }
}

// Gives null when the name is not declared, or when its declaration has not yet run and the scope
// therefore has no storage.
CTemplateInterpreter::Variable* CTemplateInterpreter::GetVariableObject(const CTemplateNode* node,
                                                                        const std::string& name) {
  const CTemplateNode* scope = nullptr;
  if (FindTemplateVariable(node, name, &scope) == kTemplateNoType || scope == nullptr) return nullptr;
  auto scopeIt = m_variables.find(scope);
  if (scopeIt == m_variables.end()) return nullptr;
  auto it = scopeIt->second.find(name);
  return it == scopeIt->second.end() ? nullptr : &it->second;
}

void CTemplateInterpreter::SetVariable(const CTemplateNode* node, const std::string& name, const std::string& value) {
  Variable* variable = GetVariableObject(node, name);
  if (variable == nullptr || variable->type != kTemplateStringType) return;
  variable->text = value;
  // A trace line is written only for assignments that took effect.
  if (m_trace && !name.empty()) WriteTraceLine(name + " = \"" + value + "\"");
}

std::string CTemplateInterpreter::GetStringVariable(const CTemplateNode* node, const std::string& name) {
  Variable* variable = GetVariableObject(node, name);
  // Undeclared and non-string variables read as empty text, which the item code treats as absent.
  return variable != nullptr && variable->type == kTemplateStringType ? variable->text : std::string();
}
