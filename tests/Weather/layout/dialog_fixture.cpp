/*
 * Builds a program folder on the test device for dialog tests: layout XML and skin pictures are
 * packed into zip archives under the app path, with pictures turned into mask or RGB565 bitmaps.
 * DialogTest's constructor sets the app path, a 240x320 screen at 96 dpi and the four factories,
 * and its destructor clears them and the screen facts, so no test inherits another's setup.
 * OpenLayout writes a layout under a fresh name and opens it in a new manager kept in
 * layoutManager_. CRecordingDialog logs each event, counts layout passes, records activations and
 * answers data-source lookups from its maps.
 */
#include "dialog_fixture.h"
#include "skin_packer.h"
#include "zip_builder.h"

#include "config/app_path.h"

#include <filesystem>
#include <fstream>

namespace layout_test {

namespace {

const char kAppPath[] = "\\Program Files\\Qor Weather\\";

void WriteArchive(const std::filesystem::path& path, const std::vector<zipwrite::ZipEntry>& entries) {
  // The folder may not exist yet, and the ofstream cannot open a file in a missing folder.
  std::filesystem::create_directories(path.parent_path());
  // The per-entry callback maps index to index * 7 + 1, so entry 0 gets 1 and entry 2 gets 15.
  const std::vector<uint8_t> zip = zipwrite::BuildZip(entries, "", [](int index) { return static_cast<uint8_t>(index * 7 + 1); });
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

SkinPicture StackedPicture(int width, const std::vector<std::array<uint8_t, 3>>& cells) {
  // The height is the width times the cell count: width 4 with three cells gives 4x12. Cells are
  // written in order, top first, each width * width opaque pixels.
  SkinPicture picture{width, width * static_cast<int>(cells.size()), {}};
  for (const auto& cell : cells)
    for (int i = 0; i < width * width; ++i) picture.rgba.insert(picture.rgba.end(), {cell[0], cell[1], cell[2], 255});
  return picture;
}

SkinPicture SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  SkinPicture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) picture.rgba.insert(picture.rgba.end(), {r, g, b, a});
  return picture;
}

DialogTest::DialogTest() {
  // This must match kAppPath, since the archives are written under that folder.
  GetAppPath(u"\\Program Files\\Qor Weather\\");
  SetScreen(240, 320, 96);
  XmlLayouts::SetSkinFactory(new XmlLayouts::CUniformSkinFactoryImpl);
  XmlLayouts::SetPluginFactory(new XmlLayouts::CPluginFactoryImpl);
  XmlLayouts::SetEnvironmentFactory(new XmlLayouts::CEnviromentFactoryImpl);
  XmlLayouts::SetDialogScriptFactory(new XmlLayouts::CDialogScriptFactoryImpl);
}

DialogTest::~DialogTest() {
  XmlLayouts::ClearSkinFactory();
  XmlLayouts::ClearPluginFactory();
  XmlLayouts::ClearEnvironmentFactory();
  XmlLayouts::ClearDialogScriptFactory();
  qor::layout::ResetScreenFacts();
}

void DialogTest::SetScreen(int width, int height, int dpi) {
  qor::layout::ScreenFacts facts;
  facts.width = width;
  facts.height = height;
  facts.dpiX = facts.dpiY = dpi;
  qor::layout::SetScreenFacts(facts);
}

void DialogTest::WriteLayouts(const std::map<std::string, std::string>& files) {
  std::vector<zipwrite::ZipEntry> entries;
  // std::map yields names in sorted order, so the archive's entries are sorted too.
  for (const auto& [name, xml] : files) entries.emplace_back(name + ".xml", Bytes(xml));
  // The ofstream truncates the file, so each call replaces the whole archive and drops layouts not
  // passed again.
  WriteArchive(device_.HostPath(std::string(kAppPath) + "skins\\default\\layouts.dat"), entries);
}

void DialogTest::WriteSkin(const std::string& skin, const std::string& indexXml,
                           const std::map<std::string, SkinPicture>& pictures,
                           const std::map<std::string, std::vector<uint8_t>>& files) {
  std::vector<zipwrite::ZipEntry> entries;
  entries.emplace_back("Index.xml", Bytes(indexXml));
  for (const auto& [key, picture] : pictures) {
    // "grey:" pictures are 8-bit grey like masks
    const bool grey = key.rfind("grey:", 0) == 0;
    const std::string name = grey ? key.substr(5) : key;
    // For example, "arrow_m" becomes the mask "arrow_m.bmp" and "grey:sun" the mask "sun.bmp". A
    // name of just "_m" is too short and stays RGB565.
    const bool mask = grey || (name.size() > 2 && name.compare(name.size() - 2, 2, "_m") == 0);
    entries.emplace_back(name + ".bmp", mask ? skinpack::WriteMaskBmp(picture.width, picture.height, picture.rgba)
                                             : skinpack::WriteRgb565Bmp(picture.width, picture.height, picture.rgba));
  }
  for (const auto& [name, bytes] : files) entries.emplace_back(name, bytes);
  WriteArchive(device_.HostPath(std::string(kAppPath) + "skins\\default\\" + skin + ".dat"), entries);
}

CRefPtr<XmlLayouts::CDialogManager> DialogTest::MakeManager(int width, int height) {
  XmlLayouts::CDialogManager* raw = nullptr;
  EXPECT_EQ(S_OK, XmlLayouts::CreateDialogManager(&raw));
  CRefPtr<XmlLayouts::CDialogManager> manager(raw);
  raw->Release();  // the CRefPtr holds it now
  manager->Resize(width, height);
  return manager;
}

CRefPtr<XmlLayouts::CDialogContent> DialogTest::OpenLayout(const std::string& layoutXml, IDialogObject* object,
                                                          int width, int height) {
  // The counter is shared by every call in the process, so names run Layout1, Layout2 and so on
  // across tests and never repeat.
  static int serial = 0;
  const std::string name = "Layout" + std::to_string(++serial);
  WriteLayouts({{name, layoutXml}});
  XmlLayouts::GetSkinFactory()->Clear();  // read the new archive
  // Assigning here drops the manager from any earlier OpenLayout.
  layoutManager_ = MakeManager(width, height);
  // Each char is widened on its own, which suits the ASCII serial names.
  const std::u16string wide(name.begin(), name.end());
  // Gives an empty pointer when the open fails.
  if (!layoutManager_->OpenDialog(wide.c_str(), DIALOG_PUSH_CLEAR, object)) return {};
  return layoutManager_->Stack().Top();
}

std::string SingleLayout(const std::string& plugins, const std::string& general) {
  // The general text goes before the layout, and the Default rule picks layout "L".
  return "<Layouts>" + general + "<Layout Name='L'><Plugins>" + plugins +
         "</Plugins></Layout><Rules><Default><UseLayout Name='L'/></Default></Rules></Layouts>";
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  // Keeps only the low byte of each character; a null text gives an empty string.
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

HRESULT CRecordingDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // A tag "A" and code 1 log "A:1".
  if (m_log) m_log->push_back(m_tag + ":" + std::to_string(code));
  CDialogWithControls::OnEvent(info, code, parameter, record);
  return S_FALSE;
}

HRESULT CRecordingDialog::OnLayout(const DIALOG_OBJECT_INFO* info, int phase, DIALOG_LAYOUT* layout) {
  // Only phase 0 is counted, so one layout pass counts once however many phases it has.
  if (phase == 0) ++layouts;
  return CDialogWithControls::OnLayout(info, phase, layout);
}

HRESULT CRecordingDialog::OnActivate(const DIALOG_OBJECT_INFO* info, const POINT*) {
  // Names "?" when there is no info or no name.
  activated.push_back(info && info->name ? Narrow(info->name) : "?");
  return S_FALSE;  // the plugin goes on with its own activation
}

HRESULT CRecordingDialog::GetInt(LPCWSTR name, int* value) {
  const auto found = ints.find(Narrow(name));
  // Unknown names leave *value untouched.
  if (found == ints.end()) return S_FALSE;
  *value = found->second;
  return S_OK;
}

HRESULT CRecordingDialog::GetString(LPCWSTR name, BSTR* value) {
  *value = nullptr;
  const auto found = strings.find(Narrow(name));
  if (found == strings.end()) return S_FALSE;
  *value = SysAllocString(found->second.c_str());
  return S_OK;
}

HRESULT CRecordingDialog::GetSelectionType(const DIALOG_OBJECT_INFO* info, int mode, int* type) {
  // With ownSelection false, S_FALSE leaves the answer to the plugins.
  if (ownSelection) return CDialogWithControls::GetSelectionType(info, mode, type);
  return S_FALSE;  // let the plugins say
}

}  // namespace layout_test
