// A device for dialog tests: a program folder with a "layouts" archive and skins made in the
// test, the four factories installed, a chosen screen, and a dialog object that records the
// events it sees.
#pragma once

#include "dialog_manager.h"
#include "dialog_with_controls.h"
#include "engine_plugins.h"
#include "factories.h"
#include "screen_facts.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace layout_test {

// Pictures for skins: RGBA rows, top first.
struct SkinPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
SkinPicture SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// A vertical strip of square cells of one colour each.
SkinPicture StackedPicture(int width, const std::vector<std::array<uint8_t, 3>>& cells);

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();
  ~DialogTest() override;

  // layouts.dat: one entry "<name>.xml" per layout file.
  void WriteLayouts(const std::map<std::string, std::string>& files);
  // <skin>.dat with Index.xml, pictures (converted to the engine's bitmaps: "*_m" names become
  // 8-bit masks) and raw files.
  void WriteSkin(const std::string& skin, const std::string& indexXml,
                 const std::map<std::string, SkinPicture>& pictures = {},
                 const std::map<std::string, std::vector<uint8_t>>& files = {});
  void SetScreen(int width, int height, int dpi);
  // Opens one layout file under a fresh name in a new manager; the top content or null.
  CRefPtr<XmlLayouts::CDialogContent> OpenLayout(const std::string& layoutXml, IDialogObject* object,
                                                int width = 240, int height = 320);
  // The plugin of that name in the content, as its class.
  template <class T>
  T* PluginAs(XmlLayouts::CDialogContent& content, const char16_t* name) {
    const int index = content.FindEntry(name);
    return index < 0 ? nullptr : dynamic_cast<T*>(content.GetEntry(index).plugin.Get());
  }
  CRefPtr<XmlLayouts::CDialogManager> layoutManager_;  // the manager of OpenLayout

  // A manager with a window size, dialogs opened through it.
  CRefPtr<XmlLayouts::CDialogManager> MakeManager(int width, int height);

  qor::test::TempDevice device_;
};

// Records "<tag>:<code>" of every event, and answers S_FALSE so the plugins see them too.
class CRecordingDialog : public XmlLayouts::CDialogWithControls {
 public:
  CRecordingDialog(std::string tag, std::vector<std::string>* log) : m_tag(std::move(tag)), m_log(log) {}
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  std::map<std::string, int> ints;  // data-source integers it answers
  std::map<std::string, std::u16string> strings;
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  // Which plugins (by ID) answer the selection type themselves.
  bool ownSelection = false;
  // Names of the plugins activated through the object (plugins with an ID).
  std::vector<std::string> activated;
  STDMETHOD(OnActivate)(const DIALOG_OBJECT_INFO* info, const POINT* point) override;
  STDMETHOD(GetSelectionType)(const DIALOG_OBJECT_INFO* info, int mode, int* type) override;
  // How many times its dialog was laid out.
  int layouts = 0;
  STDMETHOD(OnLayout)(const DIALOG_OBJECT_INFO* info, int phase, DIALOG_LAYOUT* layout) override;

 private:
  std::string m_tag;
  std::vector<std::string>* m_log;
};

std::string Narrow(LPCWSTR text);
// A layout file with one layout "L" of these plugin elements, chosen by a Default rule.
std::string SingleLayout(const std::string& plugins, const std::string& general = "");

}  // namespace layout_test
