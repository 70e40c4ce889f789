// Language files: the line format with its escapes, replacing a language, and the translation
// rules for untranslated texts and texts with a context word.
#include "localizer/localizer.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class LanguageFile : public qor::test::DeviceTest {
 protected:
  // Writes a language file in UTF-8 (or UTF-16LE with its byte-order mark) and loads it.
  BOOL LoadUtf8(const std::string& text, const WCHAR* name = u"\\lang.txt") {
    std::ofstream(device_.HostPath(Narrow(name)), std::ios::binary) << text;
    return localizer_.Load(name);
  }
  BOOL LoadUtf16(const std::u16string& text) {
    std::ofstream out(device_.HostPath("\\lang16.txt"), std::ios::binary);
    out.write("\xFF\xFE", 2);
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
    out.close();
    return localizer_.Load(u"\\lang16.txt");
  }
  static std::string Narrow(const WCHAR* s) { return std::string(s, s + std::char_traits<char16_t>::length(s)); }
  std::u16string T(const std::u16string& text) { return localizer_.Translate(text.c_str()); }

  CQorLocalizerAPI localizer_;
};

TEST_F(LanguageFile, LinesEscapesAndEmptyFields) {
  ASSERT_TRUE(LoadUtf8(
      "Open|Ouvrir\n"
      "Close\n"                              // no '|': ignored
      "Save|\r\n|Enregistrer\r\n"            // an empty side adds nothing
      "Line\\nbreak|Zeile\\nUmbruch\n"       // \n is a real line feed
      "A\\|B|C|ignored after a second bar\n"  // \| is a literal bar
      "Back\\\\slash|Revers\\\\oblique\r\r\n\n"
      "Menu^Open|Datei \xC3\xB6" "ffnen\n"    // ^ is the context marker (BEL)
      "Open|Ouvrir encore"));                 // a later entry replaces, and the last line needs no end
  const struct {
    std::u16string text, expected;
  } table[] = {
      {u"Open", u"Ouvrir encore"},
      {u"Close", u"Close"},
      {u"Save", u"Save"},
      {u"", u""},
      {u"Line\nbreak", u"Zeile\nUmbruch"},
      {u"A|B", u"C"},
      {u"Back\\slash", u"Revers\\oblique"},
      {u"Menu\u0007Open", u"Datei \u00F6ffnen"},
      {u"File\u0007Open", u"Open"},  // untranslated: the part after the context marker
      {u"Unknown", u"Unknown"},
  };
  for (const auto& row : table) EXPECT_EQ(T(row.text), row.expected) << std::string(row.text.begin(), row.text.end());
  EXPECT_EQ(std::u16string(localizer_.Translate(nullptr)), u"");
}

TEST_F(LanguageFile, Utf16FilesAndRunsOfLineEnds) {
  ASSERT_TRUE(LoadUtf16(u"\r\n\r\nWind|Vent\r\r\r\nRain|Pluie"));
  EXPECT_EQ(T(u"Wind"), u"Vent");
  EXPECT_EQ(T(u"Rain"), u"Pluie");
}

TEST_F(LanguageFile, ASecondLoadReplacesTheFirstAndAMissingFileEmptiesIt) {
  ASSERT_TRUE(LoadUtf8("Open|Ouvrir\nClose|Fermer\n"));
  ASSERT_TRUE(LoadUtf8("Open|Offnen\n", u"\\lang2.txt"));
  EXPECT_EQ(T(u"Open"), u"Offnen");
  EXPECT_EQ(T(u"Close"), u"Close");
  EXPECT_FALSE(localizer_.Load(u"\\missing.txt"));
  EXPECT_EQ(T(u"Open"), u"Open");
  EXPECT_TRUE(LoadUtf8("", u"\\empty.txt"));  // an empty language is not an error
  EXPECT_EQ(T(u"Open"), u"Open");
}

TEST_F(LanguageFile, TranslationsIntoBuffersAreCutAndTerminated) {
  ASSERT_TRUE(LoadUtf8("Open|Ouvrir\n"));
  WCHAR buffer[8];
  EXPECT_EQ(localizer_.TranslateToBuffer(u"Open", nullptr, 8), 0);
  EXPECT_EQ(localizer_.TranslateToBuffer(u"Open", buffer, 0), 0);
  EXPECT_EQ(localizer_.TranslateToBuffer(u"Open", buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(localizer_.TranslateToBuffer(u"Open", buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Ouv");
  EXPECT_EQ(localizer_.TranslateToBuffer(u"Open", buffer, 8), 6);
  std::u16string longText(2000, u'x');
  EXPECT_EQ(localizer_.TranslateText(longText.c_str()).GetLength(), 1023);  // the 1024-character buffer
}

TEST_F(LanguageFile, ResourceStringsAreTranslatedWhenLoaded) {
  ASSERT_TRUE(LoadUtf8("Open|Ouvrir\n"));
  WCHAR buffer[64];
  EXPECT_EQ(localizer_.LoadString(GetModuleHandleW(nullptr), 101, buffer, 64), 6);
  EXPECT_EQ(std::u16string(buffer), u"Ouvrir");
  EXPECT_EQ(localizer_.LoadString(GetModuleHandleW(nullptr), 102, buffer, 64), 20);
  EXPECT_EQ(localizer_.LoadString(GetModuleHandleW(nullptr), 999, buffer, 64), 0);
  EXPECT_EQ(std::u16string(localizer_.LoadStringById(101).GetString()), u"Ouvrir");
}

TEST_F(LanguageFile, TheProcessLocalizerServesTheFreeWrappers) {
  std::ofstream(device_.HostPath("\\Nimbra.txt"), std::ios::binary) << "Sunny|Ensoleill\xC3\xA9\n";
  ASSERT_TRUE(GetLocalizer().Load(u"\\Nimbra.txt"));
  EXPECT_EQ(std::u16string(LocalizeText(u"Sunny").GetString()), u"Ensoleill\u00E9");
  EXPECT_EQ(std::u16string(LocalizeString(CString(u"Rain")).GetString()), u"Rain");
  EXPECT_EQ(std::u16string(LoadLocalizedString(101).GetString()), u"Open");
  GetLocalizer().Unload();
}

}  // namespace
