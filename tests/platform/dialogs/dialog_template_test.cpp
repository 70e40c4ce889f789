// Reading templates: classic and extended layouts, and bytes that are not a whole template.
#include "dialog_template.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qor::dialogs::ReadTemplate;

struct Bytes {
  std::vector<unsigned char> out;
  Bytes& W(unsigned v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
  }
  Bytes& D(unsigned v) { return W(v & 0xFFFF).W(v >> 16); }
  Bytes& T(const char16_t* text) {
    for (; *text; ++text) W(*text);
    return W(0);
  }
  Bytes& Align() {
    while (out.size() % 4) out.push_back(0);
    return *this;
  }
};

// An extended template: one edit (ordinal class 0x81) with a DWORD id and creation data.
Bytes ExtendedSample() {
  Bytes b;
  b.W(1).W(0xFFFF).D(0).D(0x80).D(DS_SETFONT | WS_POPUP).W(1).W(0).W(0).W(150).W(150);
  b.W(0).W(0).T(u"Save").W(8).W(700).W(0x0001).T(u"MS Shell Dlg");
  b.Align().D(0).D(0x200).D(WS_CHILD | WS_TABSTOP).W(5).W(6).W(70).W(12).D(0x12345).W(0xFFFF).W(0x81).T(u"x");
  b.W(3).W(0xAABB).out.push_back(0xCC);
  return b;
}

TEST(DialogTemplate, ExtendedLayoutIsRead) {
  Bytes b = ExtendedSample();
  auto layout = ReadTemplate(b.out.data(), b.out.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->exStyle, 0x80u);
  EXPECT_EQ(layout->cx, 150);
  EXPECT_EQ(layout->caption, u"Save");
  ASSERT_TRUE(layout->font);
  EXPECT_EQ(layout->font->pointSize, 8);
  EXPECT_EQ(layout->font->weight, 700);
  EXPECT_TRUE(layout->font->italic);
  EXPECT_EQ(layout->font->face, u"MS Shell Dlg");
  ASSERT_EQ(layout->items.size(), 1u);
  const auto& item = layout->items[0];
  EXPECT_EQ(item.exStyle, 0x200u);
  EXPECT_EQ(item.id, 0x12345u);
  EXPECT_EQ(item.className, u"Edit");
  EXPECT_EQ(item.text.text, u"x");
  EXPECT_EQ(item.creationData, (std::vector<BYTE>{0xBB, 0xAA, 0xCC}));
}

TEST(DialogTemplate, IncompleteOrImpossibleTemplatesAreRefused) {
  Bytes whole = ExtendedSample();
  // Every cut inside the template fails cleanly.
  for (size_t size = 0; size < whole.out.size(); ++size)
    EXPECT_FALSE(ReadTemplate(whole.out.data(), size)) << size;
  // A count of items that the bytes cannot hold.
  Bytes many;
  many.D(WS_POPUP).D(0).W(60000).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
  EXPECT_FALSE(ReadTemplate(many.out.data(), many.out.size()));
  // An unknown ordinal class, and an extended version other than 1.
  Bytes unknownClass;
  unknownClass.D(WS_POPUP).D(0).W(1).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
  unknownClass.Align().D(WS_CHILD).D(0).W(0).W(0).W(5).W(5).W(1).W(0xFFFF).W(0x99).W(0).W(0);
  EXPECT_FALSE(ReadTemplate(unknownClass.out.data(), unknownClass.out.size()));
  Bytes version2 = ExtendedSample();
  version2.out[0] = 2;
  EXPECT_FALSE(ReadTemplate(version2.out.data(), version2.out.size()));
  EXPECT_FALSE(ReadTemplate(nullptr, 100));
}

}  // namespace
