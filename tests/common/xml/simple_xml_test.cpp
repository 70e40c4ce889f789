/*
 * Tests CSimpleXmlDocument: a table of inputs the parser must accept or reject, then the tree it
 * builds (names, attributes, leading text, text nodes, children and parents), FindChild's search
 * order, the nesting limit, reloading, and CStringFromAnsi. Every parse goes through Parsed, which
 * holds a zero-terminated copy of the text next to the document and records Load's verdict. The
 * tree is read through GetRoot, GetChild, GetText and GetAttribute, with Str turning a null result
 * into a printable string.
 */
#include "xml/simple_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses a copy of the text; the document keeps pointers into the copy.
struct Parsed {
  // buffer is declared before doc, so it is built first and destroyed after doc; the pushed zero
  // ends the text, since Load gets only a pointer and no length.
  explicit Parsed(const std::string& text) : buffer(text.begin(), text.end()) {
    buffer.push_back(0);
    ok = doc.Load(buffer.data());
  }
  std::vector<char> buffer;
  CSimpleXmlDocument doc;
  BOOL ok;
};

// std::string cannot be built from a null pointer, so null names, texts and attributes compare as
// "(null)" and show up readably in a failed EXPECT_EQ.
std::string Str(const char* s) { return s ? s : "(null)"; }

// Each row checks two things: Load's BOOL result, and that a root exists exactly when the text is
// accepted, so a rejected parse leaves no partial tree.
TEST(SimpleXml, AcceptsAndRejectsAsTheReaderShould) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"<a/>", true},
      {"  \r\n\t<a></a>", true},
      {"<?xml version='1.0'?><!-- c --><r/>", true},
      {"<a x='1' y=\"2\"><b/>t</a>", true},
      {"<a><b><c/></b></a  >", true},
      {"<a>&amp;</a>", true},
      {"<a></a", true},  // the end tag may run to the end of the buffer
      {"<a x = '1' />", true},
      {"<a><!-- inner --></a>", true},
      {"", false},
      {"   ", false},
      {"garbage", false},
      {"<a></b>", false},
      {"<a>", false},
      {"<a>text", false},
      {"<a x=1/>", false},
      {"<a x='1/>", false},
      {"<a x/>", false},
      {"<a /x>", false},
      {"<!DOCTYPE a><a/>", false},
      {"<a><![CDATA[x]]></a>", false},
      {"< a/>", false},
      {"<!-- never closed", false},
      {"<?pi never closed", false},
      {"</a>", false},  // no element at all
      {"<a><b></a></b>", false},
      {"<a><!-- c -->text</a>", false},  // a comment leads into element parsing, not text
  };
  for (const auto& c : cases) {
    Parsed p(c.text);
    EXPECT_EQ(p.ok != FALSE, c.accepted) << c.text;
    EXPECT_EQ(p.doc.GetRoot() != nullptr, c.accepted) << c.text;
  }
}

TEST(SimpleXml, TextAfterAChildBecomesATextNode) {
  Parsed p("<a x='1' y='2'><b/>t</a>");
  ASSERT_TRUE(p.ok);
  CSimpleXmlNode* a = p.doc.GetRoot();
  EXPECT_EQ(Str(a->GetName()), "a");
  EXPECT_EQ(Str(a->GetAttribute("x")), "1");
  EXPECT_EQ(Str(a->GetAttribute("y")), "2");
  EXPECT_EQ(a->GetAttribute("z"), nullptr);
  // An empty or null attribute name finds nothing rather than matching some attribute.
  EXPECT_EQ(a->GetAttribute(""), nullptr);
  EXPECT_EQ(a->GetAttribute(nullptr), nullptr);
  // a has no text before its first child, so its own text is null; "t" comes after <b/> and
  // becomes a separate node.
  EXPECT_EQ(a->GetText(), nullptr);
  ASSERT_EQ(a->GetChildCount(), 2u);
  EXPECT_EQ(Str(a->GetChild(0)->GetName()), "b");
  EXPECT_EQ(a->GetChild(0)->GetParent(), a);
  // The text node at index 1 has no name, only text.
  EXPECT_EQ(a->GetChild(1)->GetName(), nullptr);
  EXPECT_EQ(Str(a->GetChild(1)->GetText()), "t");
  // An index past the last child returns null.
  EXPECT_EQ(a->GetChild(2), nullptr);
}

TEST(SimpleXml, LeadingTextIsTrimmedAtBothEndsButKeepsInnerBlanks) {
  Parsed p("<a> hello  world \r\n<b/></a>");
  ASSERT_TRUE(p.ok);
  // " hello  world \r\n" loses its outer blanks and line break but keeps the two inner spaces.
  EXPECT_EQ(Str(p.doc.GetRoot()->GetText()), "hello  world");
  Parsed second("<a>one<b/>two<c/>three</a>");
  ASSERT_TRUE(second.ok);
  CSimpleXmlNode* a = second.doc.GetRoot();
  EXPECT_EQ(Str(a->GetText()), "one");
  // Only the text before the first child stays on the node itself; "two" and "three" become
  // nameless children, placed between b (0) and c (2), which makes four children.
  ASSERT_EQ(a->GetChildCount(), 4u);
  EXPECT_EQ(Str(a->GetChild(1)->GetText()), "two");
  EXPECT_EQ(Str(a->GetChild(3)->GetText()), "three");
}

TEST(SimpleXml, RepeatedAttributeKeepsTheLastValueAndEntitiesStayAsWritten) {
  Parsed p("<obs temp='1' temp=\"2\" note='a &amp; b'>x &lt; y</obs>");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(Str(p.doc.GetRoot()->GetAttribute("temp")), "2");
  EXPECT_EQ(Str(p.doc.GetRoot()->GetAttribute("note")), "a &amp; b");
  EXPECT_EQ(Str(p.doc.GetRoot()->GetText()), "x &lt; y");
  // Two names (temp, note) give two attributes: the second temp replaces the first instead of
  // adding an entry.
  EXPECT_EQ(p.doc.GetRoot()->GetAttributes().GetCount(), 2u);
}

TEST(SimpleXml, FindChildLooksDeeperOnlyWhenRecursive) {
  Parsed p("<a><b><c id='first'/></b><c id='second'/><d><c id='third'/></d></a>");
  ASSERT_TRUE(p.ok);
  CSimpleXmlNode* a = p.doc.GetRoot();
  // FindChild tests the node itself first, so searching a for "a" returns a.
  EXPECT_EQ(a->FindChild("a", FALSE), a);
  EXPECT_EQ(Str(a->FindChild("c", FALSE)->GetAttribute("id")), "second");
  // Depth-first: the c inside b comes before the direct child c.
  EXPECT_EQ(Str(a->FindChild("c", TRUE)->GetAttribute("id")), "first");
  EXPECT_EQ(a->FindChild("", TRUE), nullptr);
  EXPECT_EQ(a->FindChild(nullptr, TRUE), nullptr);

  Parsed deep("<a><b><c/></b>tail</a>");
  ASSERT_TRUE(deep.ok);
  // Without recursion only a's direct children are searched, and c sits under b.
  EXPECT_EQ(deep.doc.GetRoot()->FindChild("c", FALSE), nullptr);
  ASSERT_NE(deep.doc.GetRoot()->FindChild("c", TRUE), nullptr);
  EXPECT_EQ(deep.doc.GetRoot()->FindChild("nothing", TRUE), nullptr) << "text nodes have no name";
}

TEST(SimpleXml, ParsesATypicalObservationDocument) {
  Parsed p(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<!-- current observation -->\n"
      "<current_observation version=\"1.0\">\n"
      "  <location>New York City, Central Park, NY</location>\n"
      "  <temp_f>41.0</temp_f>\n"
      "  <icon_url_name>ovc.png</icon_url_name>\n"
      "</current_observation>\n");
  ASSERT_TRUE(p.ok);
  CSimpleXmlNode* root = p.doc.GetRoot();
  EXPECT_EQ(Str(root->GetName()), "current_observation");
  EXPECT_EQ(Str(root->FindChild("temp_f", FALSE)->GetText()), "41.0");
  EXPECT_EQ(Str(root->FindChild("location", FALSE)->GetText()), "New York City, Central Park, NY");
}

// 100000 unclosed levels must fail instead of recursing that deep, while 100 balanced levels
// parse, so the depth limit lies between the two.
TEST(SimpleXml, HostileNestingFailsInsteadOfExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  Parsed p(deep);
  EXPECT_FALSE(p.ok);
  std::string fine;
  for (int i = 0; i < 100; ++i) fine += "<a>";
  for (int i = 0; i < 100; ++i) fine += "</a>";
  EXPECT_TRUE(Parsed(fine).ok);
}

TEST(SimpleXml, ReloadingReplacesTheTree) {
  std::vector<char> first = {'<', 'a', '/', '>', 0};
  std::vector<char> bad = {'<', 'a', '>', 0};
  CSimpleXmlDocument doc;
  ASSERT_TRUE(doc.Load(first.data()));
  EXPECT_FALSE(doc.Load(bad.data()));
  // A failed Load leaves no root, including when the previous Load succeeded, and a null text
  // fails outright.
  EXPECT_EQ(doc.GetRoot(), nullptr);
  EXPECT_FALSE(doc.Load(nullptr));
}

TEST(CStringFromAnsi, ConvertsFromTheAnsiCodePage) {
  // Bytes E9 and 80 are read through the ANSI code page, and the expected text is é and the euro
  // sign.
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(CStringFromAnsi("caf\xE9 \x80"))), u"caf\u00E9 \u20AC");
  // A null pointer and an empty string both give an empty CString.
  EXPECT_EQ(CStringFromAnsi(nullptr).GetLength(), 0);
  EXPECT_EQ(CStringFromAnsi("").GetLength(), 0);
}

}  // namespace
