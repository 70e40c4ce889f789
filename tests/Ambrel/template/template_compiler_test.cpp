/*
 * Tests for the template compiler. Failed compiles are checked for their error code and the line
 * where compilation stopped. Successful compiles are checked by the tree DumpTemplateTree prints
 * as text, and by variable lookup along parent links. The fixture builds the vocabulary and resets
 * the shared global scope before each test, declaring only CityCode, because that scope outlives
 * any single compiler; it clears the scope again afterwards. The later tests cover text limits,
 * length-bounded input, replacing the previous program, and refusing deep nesting without running
 * out of stack.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "template/TemplateCompiler.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"
#include "tree_dump.h"

namespace {

class CompilerFixture {
 protected:
  // m_vocabulary is declared before m_compiler, so it is constructed first and the pointer handed
  // over refers to a live object. Build() runs before any compile.
  CompilerFixture() : m_compiler(&m_vocabulary) {
    m_vocabulary.Build();
    // Clearing the scope first keeps declarations made by an earlier test from leaking into this
    // one.
    TemplateGlobalScope().ClearScope();
    TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  }
  ~CompilerFixture() { TemplateGlobalScope().ClearScope(); }

  int Compile(const std::string& text, int* line = nullptr) {
    // A non-null placeholder lets the error tests confirm that Compile overwrote the root with
    // nullptr.
    m_root = reinterpret_cast<CTemplateNode*>(this);  // must be replaced
    return m_compiler.Compile(text.data(), static_cast<int>(text.size()), &m_root, line);
  }

  // The dump of a program that must compile.
  std::string Tree(const std::string& text) {
    // The line is read only to report where an unexpected error was found.
    int line = 0;
    int code = Compile(text, &line);
    EXPECT_EQ(code, 0) << "error " << code << " at line " << line << " in: " << text;
    return DumpTemplateTree(m_root);
  }

  CTemplateVocabulary m_vocabulary;
  CTemplateCompiler m_compiler;
  CTemplateNode* m_root = nullptr;
};

// ---- errors: code and line ------------------------------------------------------------------

struct ErrorCase {
  const char* text;
  int code;
  int line;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.code << " at line " << c.line; }

class CompileErrorTest : public CompilerFixture, public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrorTest, GivesCodeAndLine) {
  const ErrorCase& c = GetParam();
  // Starting at -1 proves the compiler wrote a line number, since every expected value is at least
  // 1.
  int line = -1;
  EXPECT_EQ(Compile(c.text, &line), c.code) << c.text;
  EXPECT_EQ(m_root, nullptr) << c.text;
  EXPECT_EQ(line, c.line) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CompileErrorTest,
    ::testing::Values(
        // 2: a character no rule knows, a lone '&' or '|', an identifier not followed by '='
        ErrorCase{"main {\n  go_start\n  #\n}", 2, 3}, ErrorCase{"main { skip_tags & }", 2, 1},
        ErrorCase{"main { skip_tags | go_start }", 2, 1}, ErrorCase{"#", 2, 1},
        ErrorCase{"main {\n string s;\n s \"a\"\n}", 2, 3}, ErrorCase{"main { string s; s", 2, 1},
        // 2: an initialised declaration needs an enclosing block; so does an assignment body
        ErrorCase{"string x = \"a\"", 2, 1}, ErrorCase{"main x = \"a\"", 2, 1},
        // 3: nothing, only a comment, an empty block, a block or an identifier at the top
        ErrorCase{"", 3, 1}, ErrorCase{"// nothing here\n", 3, 2}, ErrorCase{"main {}", 3, 1},
        ErrorCase{"main\n{\n}", 3, 3}, ErrorCase{"{ go_start }", 3, 1}, ErrorCase{"Main { go_start }", 3, 1},
        ErrorCase{"main { go_start (\n}", 3, 1}, ErrorCase{"main\n{\n  go_start\n  (\n}", 3, 4},
        ErrorCase{"main", 3, 1}, ErrorCase{"main { \"text\" }", 3, 1}, ErrorCase{"main {\n  true\n}", 3, 2},
        // 5: a block that runs out of text
        ErrorCase{"main {\n  go_start\n", 5, 3}, ErrorCase{"main { { go_start }", 5, 1},
        // 6, 7: parentheses of arguments; 7 also closes a parenthesised expression
        ErrorCase{"main { if \"a\" go_start }", 6, 1}, ErrorCase{"main { skip_chars \"a\" }", 6, 1},
        ErrorCase{"main { skip_chars(\"a\" go_start }", 7, 1},
        ErrorCase{"main { if ((\"a\" == \"b\" go_start }", 7, 1},
        // 8, 9: brackets after a map variable
        ErrorCase{"main { map m { key_value(\"a\", \"1\") } string s; s = m }", 8, 1},
        ErrorCase{"main { map m { key_value(\"a\", \"1\") } string s; s = m[\"a\" }", 9, 1},
        // 10: a Boolean argument
        ErrorCase{"main { skip_to_text(\"a\", \"b\") }", 10, 1},
        ErrorCase{"main { skip_to_text_between_tags(\"a\", yes) }", 10, 1},
        // 12: identifier arguments and declared names
        ErrorCase{"main { select_area(\"p\", \"q\") }", 12, 1}, ErrorCase{"main { string }", 12, 1},
        ErrorCase{"main { pointer { go_start } }", 12, 1},
        // 13: undeclared names, declared too late, or declared in a block that has closed
        ErrorCase{"main\n{\n  x = \"a\"\n}", 13, 3}, ErrorCase{"main { x = \"a\"; string x; }", 13, 1},
        ErrorCase{"main { { string x; } x = \"a\" }", 13, 1},
        ErrorCase{"main { string s; s = y }", 13, 1}, ErrorCase{"main { if (y) go_start }", 13, 1},
        // 14: a comma between arguments
        ErrorCase{"main { skip_to_text(\"a\" true) }", 14, 1},
        ErrorCase{"main { open_url(\"u\"; \"GET\") }", 14, 1},
        // 15: a missing or unusable operand
        ErrorCase{"main { string s; s = }", 15, 1}, ErrorCase{"main { string s; s = true }", 15, 1},
        ErrorCase{"main { if () go_start }", 15, 1}, ErrorCase{"main { string s; s = \"a\" + }", 15, 1},
        ErrorCase{"main { string s; s = ! }", 15, 1}, ErrorCase{"main { string s; s = go_start }", 15, 1},
        ErrorCase{"main { pointer p { go_start } string s; s = p }", 15, 1},
        ErrorCase{"main if (x) go_start", 15, 1},  // a variable needs an enclosing block
        ErrorCase{"main { string s; s = \"unterminated }", 15, 1},
        ErrorCase{"main { string s; s = == \"a\" }", 15, 1},
        ErrorCase{"main { map m { go_start } string s; s = m[] }", 15, 1},
        // line numbers count line feeds only
        ErrorCase{"main {\r\n go_start\r\n x = \"a\" }", 13, 3}, ErrorCase{"main {\r\r\r x = \"a\" }", 13, 1},
        ErrorCase{"main { // x = \"a\"\n // still a comment\n x = \"a\" }", 13, 3}));

TEST(CompilerWithoutVocabularyTest, FailsWithCodeOne) {
  CTemplateCompiler compiler(nullptr);
  CTemplateNode* root = nullptr;
  int line = 0;
  // 17 is the exact length of "main { go_start }". Without a vocabulary the code is 1, the root is
  // null and the line is 1.
  EXPECT_EQ(compiler.Compile("main { go_start }", 17, &root, &line), 1);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(line, 1);
}

TEST(CompilerErrorTextTest, EveryCodeHasItsText) {
  const std::u16string expected[] = {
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
  // Codes 0 to 15 each have a text, and codes outside that range give an empty text.
  for (int code = 0; code < 16; ++code) EXPECT_EQ(CTemplateCompiler::GetErrorText(code), expected[code]) << code;
  EXPECT_EQ(std::u16string(CTemplateCompiler::GetErrorText(16)), u"");
  EXPECT_EQ(std::u16string(CTemplateCompiler::GetErrorText(-1)), u"");
}

// ---- trees --------------------------------------------------------------------------------

class CompileTreeTest : public CompilerFixture, public ::testing::Test {};

TEST_F(CompileTreeTest, SmallestPrograms) {
  EXPECT_EQ(Tree("main { go_start }"), "(main {(go_start)})");
  EXPECT_EQ(Tree("main { go_start; skip_tags; }"), "(main {(go_start) (skip_tags)})");
  // A lone empty statement compiles; it is running it that finds no main.
  EXPECT_EQ(Tree(";"), ";");  // compiles; running it finds no main
  EXPECT_EQ(Tree("main ;"), "(main ;)");
  EXPECT_EQ(Tree("main { ; ; }"), "(main {; ;})");
  // As the whole program, a statement is all that is read.
  EXPECT_EQ(Tree("go_start ( whatever follows"), "(go_start)");
  // Only the first top-level statement is read, so the second main block is dropped.
  EXPECT_EQ(Tree("main { go_start } main { skip_tags }"), "(main {(go_start)})");
}

struct PrecedenceCase {
  const char* expression;
  const char* tree;
};

void PrintTo(const PrecedenceCase& c, std::ostream* out) { *out << c.tree; }

class PrecedenceTest : public CompilerFixture, public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(PrecedenceTest, BuildsTheTree) {
  const PrecedenceCase& c = GetParam();
  // x, y and z are declared so that every name in the expressions resolves, and the expression is
  // the condition of an if.
  std::string program = std::string("main { string x; string y; string z; if (") + c.expression + ") go_start }";
  EXPECT_EQ(Tree(program), std::string("(main {(decl x (string)) (decl y (string)) (decl z (string)) (if ") +
                               c.tree + " (go_start))})");
}

// From lowest to highest binding: ||, &&, the comparisons (left to right), +, then unary !. ~ and
// $ produce the same nodes as == and !=, and redundant parentheses leave no trace in the tree.
INSTANTIATE_TEST_SUITE_P(
    Expressions, PrecedenceTest,
    ::testing::Values(
        PrecedenceCase{"x == \"a\" + \"b\" && !is_today(\"c\")", R"((&& (== x (+ "a" "b")) (! (is_today "c"))))"},
        PrecedenceCase{"x || y && z", "(|| x (&& y z))"}, PrecedenceCase{"x && y || z", "(|| (&& x y) z)"},
        PrecedenceCase{"x + y + z", "(+ (+ x y) z)"}, PrecedenceCase{"x == y != z", "(!= (== x y) z)"},
        PrecedenceCase{"x ~ y $ z", "(!= (== x y) z)"}, PrecedenceCase{"x<y", "(< x y)"},
        PrecedenceCase{"x>=y<=z>x", "(> (<= (>= x y) z) x)"}, PrecedenceCase{"!x + y", "(+ (! x) y)"},
        PrecedenceCase{"!!x", "(! (! x))"}, PrecedenceCase{"!(x + y)", "(! (+ x y))"},
        PrecedenceCase{"x + (y || z)", "(+ x (|| y z))"}, PrecedenceCase{"((x))", "x"},
        PrecedenceCase{"x == y + z && y", "(&& (== x (+ y z)) y)"},
        PrecedenceCase{"locase(x + y) == upcase(get_file_name(z))",
                       "(== (locase (+ x y)) (upcase (get_file_name z)))"},
        PrecedenceCase{"skip_to_text_between_tags(\"Hum\" + x, true)",
                       R"((skip_to_text_between_tags (+ "Hum" x) true))"},
        PrecedenceCase{"end_var", "(end_var)"}, PrecedenceCase{"get_day(\"\")==x", R"((== (get_day "") x))"}));

TEST_F(CompileTreeTest, DeclarationsAssignmentsAndBodies) {
  // An initialised declaration becomes its own block holding the declaration and then the
  // assignment.
  EXPECT_EQ(Tree("main { string x = \"a\" }"), R"((main {{(decl x (string)) (= x "a")}}))");
  EXPECT_EQ(Tree("main { string x; x = \"a\"; x = x + CityCode; }"),
            R"((main {(decl x (string)) (= x "a") (= x (+ x CityCode))}))");
  // A pointer declaration carries a body, either a block or just ';'.
  EXPECT_EQ(Tree("main { pointer p { skip_to_text(\"<td\", false) } pointer q ; select_area(p, q) }"),
            R"((main {(decl p (pointer {(skip_to_text "<td" false)})) (decl q (pointer ;)) (select_area p q)}))");
  // Identifier arguments are names only: they are not looked up.
  EXPECT_EQ(Tree("main { select_area(nowhere, nothing) }"), "(main {(select_area nowhere nothing)})");
  // A map's body lists its key_value pairs, and an index may be any string expression.
  EXPECT_EQ(Tree("main { map m { key_value(\"n\", \"0\") key_value(\"e\", \"90\") } string s; s = m[s + \"x\"] }"),
            R"((main {(decl m (map {(key_value "n" "0") (key_value "e" "90")})) (decl s (string)) (= s m[(+ s "x")])}))");
  EXPECT_EQ(Tree("main { while (skip_to_text_between_tags(\"a\", false)) { add_day } }"),
            R"((main {(while (skip_to_text_between_tags "a" false) {(add_day)})}))");
  EXPECT_EQ(Tree("main { if (\"a\") if (\"b\") ; }"), R"((main {(if "a" (if "b" ;))}))");
  EXPECT_EQ(Tree("main { string s; { s = \"inner\" } }"), R"((main {(decl s (string)) {(= s "inner")}}))");
}

TEST_F(CompileTreeTest, TheGlobalScopeIsClearedAndRefilledByItsOwner) {
  // Name lookup reads the global scope at compile time, so after ClearScope the same text reports
  // CityCode as undeclared.
  EXPECT_EQ(Compile("main { CityCode = \"x\" }"), 0);
  TemplateGlobalScope().ClearScope();
  EXPECT_EQ(Compile("main { CityCode = \"x\" }"), kErrorUndeclaredIdentifier);
}

TEST_F(CompileTreeTest, ParentsLeadToTheDeclaringBlock) {
  ASSERT_EQ(Compile("main { string x; { if (x) go_start } }"), 0);
  // The root is main, and Child(0) is its block. In that block, Child(1) is the inner block,
  // because Child(0) is the declaration of x.
  const CTemplateNode* outer = m_root->Child(0);
  const CTemplateNode* inner = outer->Child(1);
  const CTemplateNode* reference = inner->Child(0)->Child(0);
  ASSERT_EQ(DumpTemplateTree(reference), "x");
  const CTemplateNode* scope = nullptr;
  // The lookup climbs parent links from the reference to the block that declares x and reports
  // that block as the scope.
  EXPECT_EQ(FindTemplateVariable(reference, "x", &scope), kTemplateStringType);
  EXPECT_EQ(scope, outer);
  // A name not declared in any block is found in the global scope object itself.
  EXPECT_EQ(FindTemplateVariable(reference, "CityCode", &scope), kTemplateStringType);
  EXPECT_EQ(scope, &TemplateGlobalScope());
  // An unknown name gives kTemplateNoType and sets the scope to nullptr.
  EXPECT_EQ(FindTemplateVariable(reference, "y", &scope), kTemplateNoType);
  EXPECT_EQ(scope, nullptr);
}

TEST_F(CompileTreeTest, TextsAreCutAt255Characters) {
  std::string longName(300, 'n');
  std::string cut(255, 'n');
  std::string longText(400, 't');
  // Names and string constants are both cut to 255 characters. The cut assignment target still
  // resolves, because the declared name was cut the same way.
  EXPECT_EQ(Tree("main { string " + longName + "; " + cut + " = \"" + longText + "\" }"),
            "(main {(decl " + cut + " (string)) (= " + cut + " \"" + std::string(255, 't') + "\")})");
}

TEST_F(CompileTreeTest, StringConstantsTakeBackslashedCharactersAsTheyAre) {
  // A backslash makes the next character literal, so \n becomes a plain 'n' rather than a line
  // feed.
  EXPECT_EQ(Tree(R"(main { skip_to_text("a\"b\\c\n", true) })"), R"((main {(skip_to_text "a"b\cn" true)}))");
}

TEST_F(CompileTreeTest, OnlyTheGivenLengthIsRead) {
  const std::string text = "main { go_start }garbage #";
  int line = 0;
  // Only the first 17 characters are read, so the garbage and the '#' after them are never seen.
  EXPECT_EQ(m_compiler.Compile(text.data(), 17, &m_root, &line), 0);
  EXPECT_EQ(DumpTemplateTree(m_root), "(main {(go_start)})");
  // Cut before its closing brace, the template is incomplete.
  EXPECT_EQ(m_compiler.Compile(text.data(), 15, &m_root, &line), kErrorCloseBraceExpected);
}

TEST_F(CompileTreeTest, ANewCompileReplacesTheOldProgram) {
  ASSERT_EQ(Compile("main { go_start }"), 0);
  // Each compile replaces the previous tree.
  ASSERT_EQ(Compile("main { skip_tags }"), 0);
  EXPECT_EQ(DumpTemplateTree(m_root), "(main {(skip_tags)})");
  // A failed compile leaves no program, and the root is null.
  EXPECT_EQ(Compile("main {"), kErrorStatementExpected);
  EXPECT_EQ(m_root, nullptr);
}

// ---- hostile nesting ------------------------------------------------------------------------

TEST_F(CompileTreeTest, ReasonableNestingCompiles) {
  // A depth of 100 parentheses, blocks or '!' operators is within the limits.
  std::string deep = "main { string x; if (" + std::string(100, '(') + "x" + std::string(100, ')') + ") go_start }";
  EXPECT_EQ(Compile(deep), 0);
  std::string blocks = "main " + std::string(100, '{') + " go_start " + std::string(100, '}');
  EXPECT_EQ(Compile(blocks), 0);
  std::string nots = "main { string x; if (" + std::string(100, '!') + "x) go_start }";
  EXPECT_EQ(Compile(nots), 0);
}

TEST_F(CompileTreeTest, ExcessiveNestingIsRefusedWithoutExhaustingTheStack) {
  const int huge = 200000;
  // At a depth of 200000, parentheses and '!' are refused with code 15 and braces with code 3,
  // each instead of recursing until the stack runs out.
  EXPECT_EQ(Compile("main { if (" + std::string(huge, '(') + "\"x\"" + std::string(huge, ')') + ") go_start }"),
            kErrorInExpression);
  EXPECT_EQ(Compile("main { if (" + std::string(huge, '!') + "\"x\") go_start }"), kErrorInExpression);
  EXPECT_EQ(Compile("main " + std::string(huge, '{') + " go_start " + std::string(huge, '}')),
            kErrorStatementExpected);
  std::string ifs = "main { ";
  for (int i = 0; i < huge / 10; ++i) ifs += "if (\"a\") ";
  // Deeply nested ifs only have to fail; no particular code is required.
  EXPECT_NE(Compile(ifs + "go_start }"), kCompileSucceeded);
  // A flat chain of operators builds a tree as deep as the chain is long.
  std::string chain = "main { string s; s = \"a\"";
  // "+" groups to the left, so 20000 terms make a tree 20000 levels deep, and the chain is refused
  // just like nesting.
  for (int i = 0; i < huge / 10; ++i) chain += " + \"a\"";
  EXPECT_EQ(Compile(chain + " }"), kErrorInExpression);
}

TEST_F(CompileTreeTest, LongFlatProgramsAreFine) {
  std::string program = "main { string s; ";
  // Depth, not length, is limited: 40000 statements side by side in one block compile.
  for (int i = 0; i < 20000; ++i) program += "s = s + \"a\"; skip_tags; ";
  EXPECT_EQ(Compile(program + "}"), 0);
}

}  // namespace
