// COM basics: GUID creation and text, per-thread initialisation, BSTR layout.
#include <win/com.h>
#include <win/text.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

TEST(Guid, TextIsBracedUpperCaseHex) {
  const GUID guid = {0x0123ABCD, 0x45EF, 0x6789, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
  char16_t text[39];
  // The returned count of 39 includes the terminator; the text itself is 38 characters.
  EXPECT_EQ(StringFromGUID2(guid, text, 39), 39);
  // Data1 to Data3 print as numbers and Data4 prints byte by byte, split after its first 2 bytes.
  EXPECT_EQ(std::u16string(text), u"{0123ABCD-45EF-6789-ABCD-EF0123456789}");
  EXPECT_EQ(wcslen(text), 38u);

  char16_t iunknown[64];
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, iunknown, 64), 39);
  EXPECT_EQ(std::u16string(iunknown), u"{00000000-0000-0000-C000-000000000046}");

  char16_t shortBuffer[38];
  std::fill(std::begin(shortBuffer), std::end(shortBuffer), u'#');
  // A 38-unit buffer has no room for the terminator, so the call returns 0 and writes nothing.
  EXPECT_EQ(StringFromGUID2(guid, shortBuffer, 38), 0);
  EXPECT_EQ(shortBuffer[0], u'#') << "a short buffer is left alone";
  EXPECT_EQ(StringFromGUID2(guid, nullptr, 39), 0);
}

TEST(Guid, CreatedGuidsAreRandomVersion4) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid;
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    // The top 4 bits of Data3 hold version 4, and the top 2 bits of Data4[0] hold the variant,
    // binary 10.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    char16_t text[39];
    StringFromGUID2(guid, text, 39);
    // The set gives an insertion failure on any repeat among the 64 GUIDs.
    EXPECT_TRUE(seen.insert(text).second);
  }
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(ComInit, CountedPerThread) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "another thread starts at zero";
    CoUninitialize();
  }).join();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "one initialisation is still open";
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
  CoUninitialize();  // one too many: harmless
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

// Reads the 4 bytes just before the BSTR pointer with memcpy, so no aligned load of a uint32_t is
// needed.
uint32_t Prefix(BSTR text) {
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
  return prefix;
}

TEST(Bstr, LengthPrefixAndTerminator) {
  BSTR text = SysAllocString(u"Weather");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 7u);
  // The byte length is 7 characters × 2 = 14.
  EXPECT_EQ(SysStringByteLen(text), 14u);
  EXPECT_EQ(Prefix(text), 14u) << "the 4 bytes before the text hold its length in bytes";
  EXPECT_EQ(text[7], u'\0');
  SysFreeString(text);

  BSTR embedded = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(embedded), 3u);
  EXPECT_EQ(embedded[2], u'b');
  EXPECT_EQ(embedded[3], u'\0');
  SysFreeString(embedded);

  BSTR zeroed = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(zeroed), 4u);
  EXPECT_EQ(zeroed[0], u'\0');
  SysFreeString(zeroed);

  BSTR bytes = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // 3 bytes hold one whole char16_t, so the length in characters is 1.
  EXPECT_EQ(SysStringLen(bytes), 1u);
  SysFreeString(bytes);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

TEST(Bstr, ReallocateFromItsOwnText) {
  BSTR text = SysAllocString(u"Helsinki-Vantaa");
  // text + 9 points at "Vantaa" inside the old string, so the text must be copied before the old
  // string is freed.
  ASSERT_TRUE(SysReAllocString(&text, text + 9));  // the source lies inside the old string
  EXPECT_EQ(std::u16string(text), u"Vantaa");
  EXPECT_EQ(SysStringLen(text), 6u);
  ASSERT_TRUE(SysReAllocStringLen(&text, u"abcdef", 2));
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  SysFreeString(text);
}

// Counts references without ever deleting, because the test keeps the object on the stack. refs
// starts at 1, and QueryInterface sets the out pointer to null on failure.
struct Counted : IUnknown {
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(IUnknownLayout, ThreeSlotsInOrder) {
  // IUnknown has only virtual functions, so its sole member is the pointer to its function table.
  static_assert(sizeof(IUnknown) == sizeof(void*), "only the table pointer");
  Counted object;
  IUnknown* unknown = &object;
  // Call through the table by slot number, as a module built elsewhere would.
  using AddRefSlot = ULONG (*)(IUnknown*);
  // The object's first word is the table: slot 0 is QueryInterface, slot 1 is AddRef and slot 2 is
  // Release. Calling slot 1 raises refs to 2 and calling slot 2 lowers it to 1.
  void** table = *reinterpret_cast<void***>(unknown);
  EXPECT_EQ(reinterpret_cast<AddRefSlot>(table[1])(unknown), 2u);
  EXPECT_EQ(reinterpret_cast<AddRefSlot>(table[2])(unknown), 1u);
  void* out = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, unknown);
  EXPECT_EQ(unknown->QueryInterface(GUID_NULL, &out), E_NOINTERFACE);
}

}  // namespace
