/*
 * Compiles template source into a tree of CTemplateNode objects by recursive descent over the
 * lexer's tokens, with operators and keywords taken from the vocabulary. Every node is created
 * through the parser but owned by the compiler's m_nodes, so the tree stays valid until the next
 * Compile or DeleteNodes. Any error is thrown as CompileFailure and caught in Compile, which then
 * frees every node made so far and turns the lexer's position into a line number. Depth is bounded
 * by the Nesting guard and by a height check on operator chains.
 */
#include "template/TemplateCompiler.h"

#include <new>
#include <string>
#include <utility>

#include "template/TextScan.h"

namespace {

// Unwinds the recursive descent to Compile with the code of the first error.
struct CompileFailure {
  // One of the error codes; GetErrorText turns it into text.
  int code;
};

// GetErrorText indexes this by code, so entries must stay in the order of the error codes.
const WCHAR* const kErrorTexts[] = {
    u"",
    u"No vocabulary",
    u"Unrecognized symbol found",
    u"Statement expected",
    u"\"{\" expected",
    u"\"}\" expected",
    u"\"(\" expected",
    u"\")\" expected",
    u"\"[\" expected",
    u"\"]\" expected",
    u"Boolean constant expected",
    u"String constant expected",
    u"Identifier expected",
    u"Undeclared identifier",
    u"\",\" expected",
    u"Error in expression",
};

}  // namespace

// Recursive descent over the lexer's tokens. Every rule that consumes a token reads the next one
// at once, so the current token is always the first one not yet used.
class CTemplateCompiler::Parser {
 public:
  // Compile builds the parser only after checking the vocabulary for null, so the dereference here
  // has an object behind it.
  explicit Parser(CTemplateCompiler& owner)
      : m_owner(owner), m_lexer(owner.m_lexer), m_vocabulary(*owner.m_vocabulary) {}

  CTemplateNode* Program() {
    // Reads the first token before anything looks at the current one.
    if (m_lexer.NextToken() == kTokenUnrecognised) Fail(kErrorUnrecognizedSymbol);
    // Only a keyword statement or the empty statement may stand at the top; what follows it is
    // not looked at.
    if (m_lexer.Kind() == kTokenKeyword || m_lexer.IsSymbol(kSymbolSemicolon)) return Statement(nullptr);
    Fail(kErrorStatementExpected);
  }

 private:
  // Counts nesting on the way down; past the bound the construct is refused with `code`.
  class Nesting {
   public:
    Nesting(Parser& parser, int code) : m_parser(parser) {
      // The destructor does not run when the constructor throws, so the count is undone here
      // before failing.
      if (++m_parser.m_depth > kMaxNesting) {
        --m_parser.m_depth;
        m_parser.Fail(code);
      }
    }
    ~Nesting() { --m_parser.m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& m_parser;
  };

  [[noreturn]] void Fail(int code) { throw CompileFailure{code}; }

  void Advance() {
    if (m_lexer.NextToken() == kTokenUnrecognised) Fail(kErrorUnrecognizedSymbol);
  }

  // The compiler's list owns the node; the pointer returned stays valid until DeleteNodes, and if
  // push_back throws, the unique_ptr frees the node and Compile reports the failure.
  CTemplateNode* NewNode(int kind, int statement) {
    m_owner.m_nodes.push_back(std::make_unique<CTemplateNode>(kind, statement));
    return m_owner.m_nodes.back().get();
  }

  CTemplateNode* NewNamedNode(int kind, int statement, std::string_view name) {
    m_owner.m_nodes.push_back(std::make_unique<CTemplateNamedNode>(kind, statement, name));
    return m_owner.m_nodes.back().get();
  }

  CTemplateNode* Statement(CTemplateNode* scope) {
    Nesting nesting(*this, kErrorStatementExpected);
    if (m_lexer.IsSymbol(kSymbolSemicolon)) {
      // The empty statement becomes a block node with no children.
      CTemplateNode* empty = NewNode(kNodeBlockOrOperator, 1);
      Advance();
      return empty;
    }
    if (m_lexer.IsSymbol(kSymbolOpenBrace)) return Block(scope);
    if (m_lexer.Kind() == kTokenIdentifier) return AssignmentStatement(scope);
    if (m_lexer.Kind() == kTokenKeyword) return KeywordStatement(scope);
    Fail(kErrorStatementExpected);
  }

  CTemplateNode* Block(CTemplateNode* scope) {
    if (!m_lexer.IsSymbol(kSymbolOpenBrace)) Fail(kErrorOpenBraceExpected);
    Advance();
    CTemplateNode* block = NewNode(kNodeBlockOrOperator, 1);
    block->SetParent(scope);
    // The do-while demands at least one statement, so "{}" fails as statement expected; the block
    // is passed as scope, so declarations inside it are registered on the block.
    do {
      block->AddChild(Statement(block));
    } while (m_lexer.Kind() != kTokenEnd && !m_lexer.IsSymbol(kSymbolCloseBrace));
    if (!m_lexer.IsSymbol(kSymbolCloseBrace)) Fail(kErrorCloseBraceExpected);
    Advance();
    return block;
  }

  CTemplateNode* AssignmentStatement(CTemplateNode* scope) {
    std::string name = m_lexer.Text();
    Advance();
    CTemplateNode* assignment = Assignment(scope, name);
    if (m_lexer.IsSymbol(kSymbolSemicolon)) Advance();
    return assignment;
  }

  // At the token after the name: `=` and the value.
  CTemplateNode* Assignment(CTemplateNode* scope, const std::string& name) {
    // Without a scope no variable can be found, so an assignment outside any block is refused.
    if (!m_lexer.IsSymbol(kSymbolAssign) || scope == nullptr) Fail(kErrorUnrecognizedSymbol);
    if (FindTemplateVariable(scope, name) == kTemplateNoType) Fail(kErrorUndeclaredIdentifier);
    Advance();
    CTemplateNode* value = Expression(scope, 0);
    CTemplateNode* assignment = NewNamedNode(kNodeAssignmentOrBoolean, 1, name);
    assignment->AddChild(value);
    return assignment;
  }

  // Parses, in order: the keyword, its parenthesised arguments, the declared name, a body
  // statement, "= value", and a semicolon, each only where the keyword or the next token calls for
  // it.
  CTemplateNode* KeywordStatement(CTemplateNode* scope) {
    const CTemplateKeyword* keyword = m_vocabulary.Keyword(m_lexer.KeywordIndex());
    if (keyword == nullptr) Fail(kErrorStatementExpected);
    CTemplateNode* statement = NewNode(kNodeKeywordOrReference, 1);
    statement->SetKeyword(keyword);
    Advance();

    if (!keyword->arguments.empty()) Arguments(*keyword, statement, scope);

    CTemplateNode* result = statement;
    CTemplateNode* declaration = nullptr;
    if (keyword->declares != kTemplateNoType) {
      if (m_lexer.Kind() != kTokenIdentifier) Fail(kErrorIdentifierExpected);
      declaration = NewNamedNode(kNodeDeclarationOrString, 1, m_lexer.Text());
      declaration->AddChild(statement);
      // The name is declared before the body and the assignment are read, so both can use it; with
      // no scope it is not declared and a following "=" fails.
      if (scope != nullptr) scope->Declare(declaration->Name(), keyword->declares);
      Advance();
      result = declaration;
    }

    if (keyword->body) statement->AddChild(Statement(scope));

    if (declaration != nullptr && m_lexer.IsSymbol(kSymbolAssign)) {
      CTemplateNode* assignment = Assignment(scope, declaration->Name());
      // A declaration with a value yields a block holding both, the declaration first and the
      // assignment second.
      CTemplateNode* both = NewNode(kNodeBlockOrOperator, 1);
      both->SetParent(scope);
      both->AddChild(declaration);
      both->AddChild(assignment);
      result = both;
    }

    if (m_lexer.IsSymbol(kSymbolSemicolon)) Advance();
    return result;
  }

  void Arguments(const CTemplateKeyword& keyword, CTemplateNode* statement, CTemplateNode* scope) {
    if (!m_lexer.IsSymbol(kSymbolOpenParen)) Fail(kErrorOpenParenExpected);
    Advance();
    // Exactly as many arguments as the keyword lists, comma-separated; booleans must be constants,
    // identifiers are stored by name without a declaration check, and any other kind is an
    // expression.
    for (size_t i = 0; i < keyword.arguments.size(); ++i) {
      if (i > 0) {
        if (!m_lexer.IsSymbol(kSymbolComma)) Fail(kErrorCommaExpected);
        Advance();
      }
      switch (keyword.arguments[i]) {
        case kTemplateArgBoolean: {
          if (m_lexer.Kind() != kTokenConstant) Fail(kErrorBooleanExpected);
          CTemplateNode* constant = NewNode(kNodeAssignmentOrBoolean, 0);
          constant->SetValue(m_lexer.ConstantValue());
          statement->AddChild(constant);
          Advance();
          break;
        }
        case kTemplateArgIdentifier: {
          if (m_lexer.Kind() != kTokenIdentifier) Fail(kErrorIdentifierExpected);
          statement->AddChild(NewNamedNode(kNodeKeywordOrReference, 0, m_lexer.Text()));
          Advance();
          break;
        }
        default:
          statement->AddChild(Expression(scope, 0));
          break;
      }
    }
    if (!m_lexer.IsSymbol(kSymbolCloseParen)) Fail(kErrorCloseParenExpected);
    Advance();
  }

  // Returns the vocabulary's operator for the current symbol only when it sits at this level with
  // this arity; otherwise the caller moves on to the next level.
  const CTemplateOperator* CurrentOperator(int level, int arity) const {
    if (m_lexer.Kind() != kTokenSymbol) return nullptr;
    const CTemplateOperator* op = m_vocabulary.Operator(m_lexer.SymbolId());
    return op != nullptr && op->level == level && op->arity == arity ? op : nullptr;
  }

  CTemplateNode* Operation(const CTemplateOperator* op, CTemplateNode* left, CTemplateNode* right) {
    CTemplateNode* node = NewNode(kNodeBlockOrOperator, 0);
    node->SetOperator(op);
    node->AddChild(left);
    node->AddChild(right);
    return node;
  }

  // Never returns null: a missing operand is an error in expression.
  CTemplateNode* Expression(CTemplateNode* scope, int level) {
    // Higher levels bind tighter: each level reads its operands at level + 1, and past
    // kHighestLevel only a primary remains.
    if (level > CTemplateVocabulary::kHighestLevel) {
      CTemplateNode* primary = Primary(scope);
      if (primary == nullptr) Fail(kErrorInExpression);
      return primary;
    }
    if (const CTemplateOperator* prefix = CurrentOperator(level, 1)) {
      Nesting nesting(*this, kErrorInExpression);
      Advance();
      // A prefix operand is read at the same level, so "- - x" nests, with the Nesting guard
      // counting each step.
      return Operation(prefix, Expression(scope, level), nullptr);
    }
    CTemplateNode* left = Expression(scope, level + 1);
    while (const CTemplateOperator* infix = CurrentOperator(level, 2)) {
      Advance();
      // The loop makes chains left-associative: "a - b - c" builds (a - b) - c.
      left = Operation(infix, left, Expression(scope, level + 1));
      // A long chain builds a deep tree without nesting in the text; it counts the same.
      if (m_depth + left->Height() > kMaxNesting) Fail(kErrorInExpression);
    }
    return left;
  }

  // Null when the token starts no operand.
  CTemplateNode* Primary(CTemplateNode* scope) {
    Nesting nesting(*this, kErrorInExpression);
    if (m_lexer.IsSymbol(kSymbolOpenParen)) {
      Advance();
      CTemplateNode* inner = Expression(scope, 0);
      if (!m_lexer.IsSymbol(kSymbolCloseParen)) Fail(kErrorCloseParenExpected);
      Advance();
      return inner;
    }
    switch (m_lexer.Kind()) {
      case kTokenKeyword: {
        const CTemplateKeyword* keyword = m_vocabulary.Keyword(m_lexer.KeywordIndex());
        // Only keywords marked as values may stand in an expression; they are read by the same
        // rule as keyword statements.
        if (keyword == nullptr || keyword->value != CTemplateKeyword::kValueKeyword) Fail(kErrorInExpression);
        return KeywordStatement(scope);
      }
      case kTokenIdentifier:
        return VariableReference(scope);
      case kTokenString: {
        CTemplateNode* text = NewNamedNode(kNodeDeclarationOrString, 0, m_lexer.Text());
        Advance();
        return text;
      }
      default:
        return nullptr;
    }
  }

  CTemplateNode* VariableReference(CTemplateNode* scope) {
    if (scope == nullptr) Fail(kErrorInExpression);
    int type = FindTemplateVariable(scope, m_lexer.Text());
    if (type == kTemplateNoType) Fail(kErrorUndeclaredIdentifier);
    // Only string and map variables can be read as values; a map must be followed by an index in
    // brackets, as in "m[k]".
    if (type != kTemplateStringType && type != kTemplateMapType) Fail(kErrorInExpression);
    CTemplateNode* reference = NewNamedNode(kNodeKeywordOrReference, 0, m_lexer.Text());
    Advance();
    if (type == kTemplateMapType) {
      if (!m_lexer.IsSymbol(kSymbolOpenBracket)) Fail(kErrorOpenBracketExpected);
      Advance();
      reference->AddChild(Expression(scope, 0));
      if (!m_lexer.IsSymbol(kSymbolCloseBracket)) Fail(kErrorCloseBracketExpected);
      Advance();
    }
    return reference;
  }

  CTemplateCompiler& m_owner;
  CTemplateLexer& m_lexer;
  const CTemplateVocabulary& m_vocabulary;
  int m_depth = 0;
};

CTemplateCompiler::CTemplateCompiler(const CTemplateVocabulary* vocabulary)
    : m_vocabulary(vocabulary), m_lexer(vocabulary) {}

CTemplateCompiler::~CTemplateCompiler() = default;

// Frees every node, so each root handed out earlier becomes invalid.
void CTemplateCompiler::DeleteNodes() { m_nodes.clear(); }

int CTemplateCompiler::Compile(const char* text, int length, CTemplateNode** root, int* errorLine) {
  DeleteNodes();
  if (root != nullptr) *root = nullptr;
  if (m_vocabulary == nullptr) {
    if (errorLine != nullptr) *errorLine = 1;
    return kErrorNoVocabulary;
  }
  // A null text is read as empty.
  if (text == nullptr) length = 0;
  m_lexer.Start(text, length);

  int code = kCompileSucceeded;
  CTemplateNode* program = nullptr;
  try {
    Parser parser(*this);
    program = parser.Program();
  } catch (const CompileFailure& failure) {
    code = failure.code;
  } catch (const std::bad_alloc&) {
    code = kErrorStatementExpected;  // a statement left without its node
  }

  if (code != kCompileSucceeded) {
    DeleteNodes();
    if (errorLine != nullptr) {
      // The error line is the number of newlines before the lexer stopped, plus one: a failure on
      // the third line follows two newlines and reports 3.
      const char* start = text != nullptr ? text : "";
      *errorLine = CountCharSet(start, static_cast<int>(m_lexer.Position() - start), "\n") + 1;
    }
    return code;
  }
  if (root != nullptr) *root = program;
  return kCompileSucceeded;
}

const WCHAR* CTemplateCompiler::GetErrorText(int code) {
  // Codes outside the table, including 0 and negatives, give an empty text.
  if (code <= 0 || code >= static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]))) return u"";
  return kErrorTexts[code];
}
