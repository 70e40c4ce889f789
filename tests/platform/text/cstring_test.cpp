// The class library's string: sharing and copy-on-write, buffers, pieces, edits, Format.
#include <win/cstring.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "text_test_util.h"

using qor::test::Show;

namespace {

// Copies exactly GetLength units, so any embedded or missing terminator shows up in the
// comparison.
std::u16string Text(const CString& s) { return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength())); }

TEST(CString, CopiesShareUntilOneChanges) {
  CString a(u"Helsinki");
  CString b = a;
  // Equal GetString pointers are the test's evidence of sharing: no characters were copied.
  EXPECT_EQ(a.GetString(), b.GetString()) << "a copy shares the block";

  b += u" airport";
  EXPECT_NE(a.GetString(), b.GetString());
  EXPECT_EQ(Text(a), u"Helsinki");
  EXPECT_EQ(Text(b), u"Helsinki airport");

  CString c = a;
  // SetAt on a shared string must first give c its own block, or the change would also show
  // through a.
  c.SetAt(0, u'h');
  EXPECT_EQ(Text(a), u"Helsinki");
  EXPECT_EQ(Text(c), u"helsinki");

  CString d = a;
  d.MakeUpper();
  EXPECT_EQ(Text(a), u"Helsinki");
  LPWSTR buffer = CString(a).GetBuffer();  // a temporary copy's buffer is its own
  EXPECT_NE(buffer, a.GetString());
}

TEST(CString, EmptyStringsShareOneTerminatedBlock) {
  // Covers every way the class offers to make an empty string: default, empty literal, null wide
  // pointer, null 8-bit pointer and a repeat count of zero.
  CString a, b(u""), c(static_cast<LPCWSTR>(nullptr)), d(static_cast<LPCSTR>(nullptr)), e(u'x', 0);
  for (const CString* s : {&a, &b, &c, &d, &e}) {
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->GetString(), a.GetString());
    EXPECT_EQ(s->GetString()[0], u'\0');
  }
  CString f(u"gone");
  f.Empty();
  // Empty() goes back to the one shared empty block instead of keeping its old allocation.
  EXPECT_EQ(f.GetString(), a.GetString());
  f = u"";
  EXPECT_EQ(f.GetLength(), 0);
  // Mid(0) of an empty string hands back that same block rather than a fresh one.
  EXPECT_EQ(a.Mid(0).GetString(), a.GetString());
}

TEST(CString, Constructors) {
  EXPECT_EQ(Text(CString("caf\xE9 \x80")), u"café €") << "8-bit text is Windows-1252";
  EXPECT_EQ(Text(CString(u"abcdef", 3)), u"abc");
  EXPECT_EQ(Text(CString(u'-', 4)), u"----");
  // The u16string holds an embedded null, but c_str() passes only a pointer, so the constructor
  // reads up to the first terminator and keeps u"a".
  EXPECT_EQ(Text(CString(std::u16string(u"a\0b", 3).c_str())), u"a") << "text ends at its terminator";
  CString moved(u"moved");
  CString target(std::move(moved));
  EXPECT_EQ(Text(target), u"moved");
  // The moved-from string is left empty, which a test can rely on.
  EXPECT_TRUE(moved.IsEmpty());
}

TEST(CString, AppendingPartOfItself) {
  CString s(u"abc");
  // Appending a string to itself reads the source while the destination may be reallocated; the
  // result must still be the doubled text.
  s += s;
  EXPECT_EQ(Text(s), u"abcabc");
  for (int i = 0; i < 6; ++i) s += s.GetString() + 1;  // the block moves while growing
  // Each round appends the text minus its first unit, so the length goes 6, 11, 21, 41, 81, 161,
  // 321, and 321 is 6 * 64 - 63.
  EXPECT_EQ(s.GetLength(), 6 * 64 - 63);
  // After the first self-append the text is "abcabc" plus "bcabc", so its first 8 units are
  // "abcabcbc".
  EXPECT_EQ(s.Left(8), u"abcabcbc");
  // Assigning from a pointer into s's own block: the source has to be read before the old text is
  // released; offset 3 of "abcabc..." starts "abc".
  s = s.GetString() + 3;
  EXPECT_EQ(s.Left(3), u"abc");
}

TEST(CString, BuffersAndLengths) {
  CString s(u"abc");
  CString shared = s;
  // s is shared with `shared`, so GetBuffer(10) gives s a private block with room for 10 units and
  // a terminator, which the 11-unit wcscpy needs.
  LPWSTR buffer = s.GetBuffer(10);
  EXPECT_NE(buffer, shared.GetString()) << "writing through a buffer never touches a copy";
  wcscpy(buffer, u"abcdefghij");
  // ReleaseBuffer with no length finds the terminator to set the length: 10 here.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(Text(shared), u"abc");

  // GetBuffer() with no size keeps the current length; the terminator written at 2 then makes
  // ReleaseBuffer cut the length to 2.
  s.GetBuffer()[2] = u'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(Text(s), u"ab");

  // GetBufferSetLength sets the length to 5 at once and places a terminator at index 5;
  // ReleaseBuffer(3) then takes the given length instead of scanning, so "12345" becomes "123".
  LPWSTR fixed = s.GetBufferSetLength(5);
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(fixed[5], u'\0');
  wcsncpy(fixed, u"12345", 5);
  s.ReleaseBuffer(3);
  EXPECT_EQ(Text(s), u"123");

  CString empty;
  empty.ReleaseBuffer();  // no buffer taken: nothing happens to the shared empty block
  EXPECT_TRUE(empty.IsEmpty());
  // Asking the empty string for a buffer allocates a new block, so writing "full" leaves the
  // shared empty block empty for every other string.
  LPWSTR room = empty.GetBuffer(4);
  wcscpy(room, u"full");
  empty.ReleaseBuffer();
  EXPECT_EQ(Text(empty), u"full");
  EXPECT_TRUE(CString().IsEmpty());
}

TEST(CString, IndexesOutOfRangeThrow) {
  CString s(u"ab");
  EXPECT_EQ(s[1], u'b');
  // GetAt accepts indexes 0 through GetLength inclusive; for "ab" that is 0..2, so 3 and -1 are
  // out of range.
  EXPECT_EQ(s.GetAt(2), u'\0') << "the terminator may be read";
  EXPECT_THROW(s.GetAt(3), qor::text::StringException);
  EXPECT_THROW(s.GetAt(-1), qor::text::StringException);
  // SetAt stops one short of GetAt: the terminator's position may be read but not written.
  EXPECT_THROW(s.SetAt(2, u'x'), qor::text::StringException);
  // The catch block checks the exception's code; the string must come through every rejected call
  // unchanged.
  try {
    s.SetAt(-1, u'x');
  } catch (const qor::text::StringException& e) {
    EXPECT_EQ(e.Code(), E_INVALIDARG);
  }
  EXPECT_EQ(Text(s), u"ab");
}

TEST(CString, SearchAndPieces) {
  // In this path the backslashes sit at 0 and 8, "Ambrel" starts at 9 and the dot is at 15; the
  // expected values below follow from these.
  CString s(u"\\Windows\\Ambrel.dll");
  EXPECT_EQ(s.Find(u'\\'), 0);
  EXPECT_EQ(s.Find(u'\\', 1), 8);
  EXPECT_EQ(s.Find(u'\\', 100), -1);
  EXPECT_EQ(s.Find(u"Ambrel"), 9);
  EXPECT_EQ(s.Find(u"ambrel"), -1);
  EXPECT_EQ(s.ReverseFind(u'\\'), 8);
  // FindOneOf returns the earliest position holding any unit of the set: 'A' at 9 comes before '.'
  // at 15.
  EXPECT_EQ(s.FindOneOf(u".A"), 9);

  struct Case {
    CString got;
    const char16_t* expected;
  };
  // Ranges are clamped, not rejected: Mid(-5, 3) starts at 0 and keeps 3 units, Mid(15, 100) keeps
  // the 4 that remain, and negative counts give empty strings.
  const Case cases[] = {
      {s.Mid(9), u"Ambrel.dll"},   {s.Mid(9, 6), u"Ambrel"}, {s.Mid(-5, 3), u"\\Wi"},
      {s.Mid(100), u""},           {s.Mid(15, 100), u".dll"}, {s.Mid(3, -1), u""},
      {s.Left(8), u"\\Windows"},   {s.Left(100), u"\\Windows\\Ambrel.dll"}, {s.Left(-1), u""},
      {s.Right(3), u"dll"},        {s.Right(100), u"\\Windows\\Ambrel.dll"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.got), c.expected) << Show(Text(c.got));
}

TEST(CString, EditsTable) {
  struct Case {
    CString got;
    const char16_t* expected;
  };
  // Each row starts from its own fresh CString, so rows cannot affect one another.
  auto edit = [](const char16_t* start, auto change) {
    CString s(start);
    change(s);
    return s;
  };
  // Replace scans left to right without overlap: in "aaaa" it matches at 0 and 2, making 2 changes
  // and "aa". A null replacement deletes the match and an empty search text changes nothing.
  // Insert returns the new length, appends past the end and puts negative indexes at 0. Delete
  // clamps its count and returns the length.
  const Case cases[] = {
      {edit(u"  \t Oslo \r\n", [](CString& s) { s.Trim(); }), u"Oslo"},
      {edit(u"  Oslo  ", [](CString& s) { s.TrimLeft(); }), u"Oslo  "},
      {edit(u"  Oslo  ", [](CString& s) { s.TrimRight(); }), u"  Oslo"},
      {edit(u"xxOsloxx", [](CString& s) { s.Trim(u'x'); }), u"Oslo"},
      {edit(u"-=Oslo=-", [](CString& s) { s.Trim(u"=-"); }), u"Oslo"},
      {edit(u"     ", [](CString& s) { s.Trim(); }), u""},
      {edit(u"a.b.c", [](CString& s) { EXPECT_EQ(s.Replace(u'.', u'/'), 2); }), u"a/b/c"},
      {edit(u"aXXbXXc", [](CString& s) { EXPECT_EQ(s.Replace(u"XX", u"-"), 2); }), u"a-b-c"},
      {edit(u"aaaa", [](CString& s) { EXPECT_EQ(s.Replace(u"aa", u"a"), 2); }), u"aa"},
      {edit(u"abc", [](CString& s) { EXPECT_EQ(s.Replace(u"b", nullptr), 1); }), u"ac"},
      {edit(u"abc", [](CString& s) { EXPECT_EQ(s.Replace(u"", u"x"), 0); }), u"abc"},
      {edit(u"a b c", [](CString& s) { EXPECT_EQ(s.Remove(u' '), 2); }), u"abc"},
      {edit(u"ac", [](CString& s) { EXPECT_EQ(s.Insert(1, u'b'), 3); }), u"abc"},
      {edit(u"ac", [](CString& s) { EXPECT_EQ(s.Insert(99, u"de"), 4); }), u"acde"},
      {edit(u"ac", [](CString& s) { s.Insert(-3, u"_"); }), u"_ac"},
      {edit(u"abcdef", [](CString& s) { EXPECT_EQ(s.Delete(1, 2), 4); }), u"adef"},
      {edit(u"abcdef", [](CString& s) { EXPECT_EQ(s.Delete(4, 99), 4); }), u"abcd"},
      {edit(u"abcdef", [](CString& s) { EXPECT_EQ(s.Delete(9), 6); }), u"abcdef"},
      {edit(u"ÅLESUND", [](CString& s) { s.MakeLower(); }), u"ålesund"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.got), c.expected) << Show(Text(c.got));

  CString original(u"a.b");
  CString copy = original;
  // Every edit below must first split copy from the block it shares with original.
  copy.Replace(u'.', u',');
  copy.Remove(u'a');
  copy.Delete(0);
  copy.TrimLeft(u'b');
  EXPECT_EQ(Text(original), u"a.b") << "edits of a copy never reach the original";
}

TEST(CString, ComparisonOperators) {
  CString oslo(u"Oslo"), bergen(u"Bergen");
  EXPECT_TRUE(oslo == u"Oslo");
  EXPECT_TRUE(u"Oslo" == oslo);
  EXPECT_TRUE(oslo == CString(u"Oslo"));
  EXPECT_TRUE(oslo != bergen);
  EXPECT_TRUE(bergen < oslo);
  EXPECT_TRUE(oslo > u"Bergen");
  EXPECT_TRUE(oslo <= u"Oslo" && oslo >= u"Oslo");
  // Against a null pointer a non-empty string is unequal, while an empty one compares equal.
  EXPECT_FALSE(oslo == static_cast<LPCWSTR>(nullptr));
  EXPECT_TRUE(CString() == static_cast<LPCWSTR>(nullptr));
  EXPECT_EQ(oslo.Compare(u"Oslo"), 0);
  EXPECT_LT(bergen.Compare(u"Oslo"), 0);
  EXPECT_EQ(oslo.CompareNoCase(u"OSLO"), 0);
  EXPECT_EQ(Text(oslo + u", " + bergen + u'!'), u"Oslo, Bergen!");
  EXPECT_EQ(Text(u'[' + oslo + u']'), u"[Oslo]");
}

TEST(CString, FormatAndAppendFormat) {
  CString city(u"Tromsø");
  CString s;
  // The CString object itself is passed for %s, not GetString().
  s.Format(u"%s: %d°/%d°", city, -3, 4);
  EXPECT_EQ(Text(s), u"Tromsø: -3°/4°");
  // %S takes 8-bit text even in a wide format.
  s.AppendFormat(u" (%S)", "NO");
  EXPECT_EQ(Text(s), u"Tromsø: -3°/4° (NO)");

  // The string itself as an argument: formatting happens before the old text is released.
  s.Format(u"<%s>", s);
  EXPECT_EQ(Text(s), u"<Tromsø: -3°/4° (NO)>");

  std::u16string longText(5000, u'z');
  // The output is not capped at a small size: 5000 z's plus the digit 7 make 5001 units.
  s.Format(u"%s%u", longText.c_str(), 7u);
  EXPECT_EQ(s.GetLength(), 5001);
  EXPECT_EQ(s.Right(2), u"z7");
}

TEST(CString, CopiesOnManyThreads) {
  CString shared(u"shared between threads");
  std::vector<std::thread> threads;
  // Four threads copy the same string 20000 times each, so every change to its reference count
  // races with the others.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        CString copy = shared;
        CString other(copy);
        // Every hundredth round appends to other, which makes it split off a block of its own and
        // later release it.
        if (i % 100 == 0) other += u"!";
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Text(shared), u"shared between threads");
  // The Data header sits just before the characters, so stepping back one Data from GetString
  // reaches it; with all copies gone, refs must be back to 1.
  const CString::Data* header = reinterpret_cast<const CString::Data*>(shared.GetString()) - 1;
  EXPECT_EQ(header->refs, 1) << "every copy gave its reference back";
}

}  // namespace
