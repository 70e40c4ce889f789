// The tree a compiled template is made of, and the scopes that name its variables.
//
// Node forms (kind, statement flag):
//   0/1 block, empty statement, or a declaration with initialiser (declaration, assignment)
//   0/0 operator application (payload: the operator; operand, or left and right)
//   1/1 keyword statement or a value keyword used as an operand (payload: the keyword;
//       arguments, then the body when the keyword has one)
//   1/0 variable reference, named (a map reference has its index expression as child); also an
//       identifier argument
//   2/1 declaration, named (child: the `pointer`, `map` or `string` keyword statement)
//   2/0 string constant, named (the name holds the text)
//   3/1 assignment, named (child: the value expression)
//   3/0 Boolean constant (payload: 0 or 1)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "template/TemplateNameMap.h"
#include "template/TemplateVocabulary.h"

enum TemplateNodeKind : int {
  kNodeBlockOrOperator = 0,
  kNodeKeywordOrReference = 1,
  kNodeDeclarationOrString = 2,
  kNodeAssignmentOrBoolean = 3,
};

class CTemplateNode {
 public:
  CTemplateNode(int kind, int statement) : m_statement(statement), m_kind(kind) {}
  virtual ~CTemplateNode() = default;
  CTemplateNode(const CTemplateNode&) = delete;
  CTemplateNode& operator=(const CTemplateNode&) = delete;

  int Kind() const { return m_kind; }
  bool IsStatement() const { return m_statement != 0; }
  bool IsBlock() const { return m_kind == kNodeBlockOrOperator && m_statement != 0; }

  CTemplateNode* Parent() const { return m_parent; }
  void SetParent(CTemplateNode* parent) { m_parent = parent; }

  const std::vector<CTemplateNode*>& Children() const { return m_children; }
  size_t ChildCount() const { return m_children.size(); }
  CTemplateNode* Child(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
  // Appends a child; a child without a parent takes this node as its parent.
  void AddChild(CTemplateNode* child);
  // Levels below and including this node, as far as children were complete when appended (exact
  // for expressions, which are built bottom-up).
  int Height() const { return m_height; }

  // Payload, by form: the operator (0/0), the keyword (1/1), the Boolean value (3/0).
  const CTemplateOperator* Operator() const { return m_operator; }
  const CTemplateKeyword* Keyword() const { return m_keyword; }
  int Value() const { return m_value; }
  void SetOperator(const CTemplateOperator* op) { m_operator = op; }
  void SetKeyword(const CTemplateKeyword* keyword) { m_keyword = keyword; }
  void SetValue(int value) { m_value = value; }

  virtual bool IsNamed() const { return false; }
  virtual const std::string& Name() const;

  // Scope of a block: the variables it declares, name -> TemplateVariableType.
  void Declare(std::string_view name, int type);
  int DeclaredType(std::string_view name) const;  // kTemplateNoType when absent
  void ClearScope() { m_scope.clear(); }

 private:
  int m_statement;
  CTemplateNode* m_parent = nullptr;
  std::vector<CTemplateNode*> m_children;
  TemplateNameMap<int> m_scope;
  int m_kind;
  const CTemplateOperator* m_operator = nullptr;
  const CTemplateKeyword* m_keyword = nullptr;
  int m_value = 0;
  int m_height = 1;
};

class CTemplateNamedNode : public CTemplateNode {
 public:
  CTemplateNamedNode(int kind, int statement, std::string_view name)
      : CTemplateNode(kind, statement), m_name(name) {}

  bool IsNamed() const override { return true; }
  const std::string& Name() const override { return m_name; }

 private:
  std::string m_name;
};

// The block whose scope holds the names every template may use undeclared (`CityCode`). It lives
// for the whole process; the template loader clears it and declares what it offers before each
// compile. Used from the service's worker thread only.
CTemplateNode& TemplateGlobalScope();

// Finds the variable `name` as seen from `from`: the nearest enclosing block that declares it,
// then the global scope. Returns its type (kTemplateNoType when undeclared) and, when asked, the
// scope node that declares it.
int FindTemplateVariable(const CTemplateNode* from, std::string_view name,
                         const CTemplateNode** declaringScope = nullptr);
