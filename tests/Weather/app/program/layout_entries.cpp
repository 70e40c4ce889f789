#include "layout_entries.h"

#include "com/qor_exception.h"
#include "data_bag.h"
#include "dialog_script.h"
#include "popup_menu.h"
#include "screen_facts.h"
#include "skin.h"
#include "zip_data_reader.h"

#include <win/cstring.h>
#include <win/gdi.h>

#include <pugixml.hpp>

#include <algorithm>

namespace qor::test {
namespace {

using namespace XmlLayouts;

// The screen's task bar, in 96-dpi units, above the program's window.
constexpr int kTaskBarHeight = 26;

// Sets the facts of the screen for the engine in this process for as long as it lives.
class ScreenFactsScope {
 public:
  ScreenFactsScope(int width, int height, int dpi) {
    layout::ScreenFacts facts;
    facts.width = width, facts.height = height, facts.dpiX = facts.dpiY = dpi;
    layout::SetScreenFacts(facts);
  }
  // Resetting on exit keeps one call's screen from reaching a later call or test; the deleted
  // copies below ensure the reset runs once.
  ~ScreenFactsScope() { layout::ResetScreenFacts(); }
  ScreenFactsScope(const ScreenFactsScope&) = delete;
  ScreenFactsScope& operator=(const ScreenFactsScope&) = delete;
};

CRefPtr<CDialogScript> ReadDocument(const char16_t* document) {
  const CRefPtr<UniformSkin::CSkin> archive(
      new UniformSkin::CSkin(new CZipDataReader2(u"\\Program Files\\Qor Weather\\skins\\default\\layouts.dat")));
  CSharedBytes bytes;
  {
    CSkinReadScope scope(archive.Get(), false, false);
    // Any missing or empty file gives a null script, which ChosenLayout turns into a null layout;
    // for example "Globe" is looked up as "Globe.xml".
    if (!archive->GetFile(CString(document) + u".xml", bytes, false) || !bytes) return {};
  }
  pugi::xml_document xml;
  if (!xml.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8)) return {};
  return LoadDialogScript(xml);
}

// The layout the document's rules choose for the screen set now, or null.
const CLayout* ChosenLayout(const CRefPtr<CDialogScript>& script) {
  CString chosen;
  // Null when the script, its rules or its layouts are absent, or when the rules fail to evaluate.
  if (!script || !script->m_rules || !script->m_layouts || !script->m_rules->Evaluate(nullptr, chosen)) return nullptr;
  return script->m_layouts->Find(chosen);
}

// The screens whose buttons open pop-up menus.
const char16_t* const kScreens[] = {u"Weather", u"City", u"Globe", u"WeatherDetails", u"WeatherSources"};

// How far the engine moves the entries of `menu` when a button of a screen opens it as a pop-up
// menu (none for a menu that no screen's button opens), in a window of `window`.
POINT MenuShift(const char16_t* menu, const CLayout& layout, SIZE window) {
  // Builds the union of the bound rectangles of every entry of the menu's layout, skipping entries
  // without one; the first rectangle seeds it so the zero rectangle is never joined in. Example:
  // {10,20,50,40} and {0,30,60,80} give {0,20,60,80}.
  RECT bounds{0, 0, 0, 0};
  bool haveBounds = false;
  for (const auto& plugin : layout.m_plugins) {
    RECT r;
    if (!GetDataBagRect(plugin->m_bag, DataBagId(LAYOUT_ID_BOUND_RECT), r)) continue;
    if (!haveBounds) {
      bounds = r;
      haveBounds = true;
      continue;
    }
    bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
  }
  // Screens are searched in kScreens order, and the first entry whose Popup names this menu (case
  // ignored) decides the shift.
  for (const char16_t* screen : kScreens) {
    const CRefPtr<CDialogScript> script = ReadDocument(screen);
    const CLayout* screenLayout = ChosenLayout(script);
    if (!screenLayout) continue;
    for (const auto& plugin : screenLayout->m_plugins) {
      CString popup;
      if (!GetDataBagString(plugin->m_bag, u"Popup", popup) || popup.CompareNoCase(menu) != 0) continue;
      POPUP_ANCHOR anchor;
      GetDataBagRect(plugin->m_bag, DataBagId(LAYOUT_ID_BOUND_RECT), anchor.button);
      int key = 0;
      // A nonzero LeftSoftKey anchors the menu to the left end; failing that, a nonzero
      // RightSoftKey anchors it to the right; otherwise it goes to the nearer end.
      anchor.side = GetDataBagInt(plugin->m_bag, u"LeftSoftKey", key) && key ? POPUP_ANCHOR::LEFT_END
                    : GetDataBagInt(plugin->m_bag, u"RightSoftKey", key) && key ? POPUP_ANCHOR::RIGHT_END
                                                                                  : POPUP_ANCHOR::NEARER_END;
      CPopupMenuObject placement(nullptr, anchor);
      return placement.PlaceContent(bounds, window);
    }
  }
  return POINT{0, 0};
}

}  // namespace

bool LayoutEntryOnScreen(const char16_t* document, const char16_t* entry, int width, int height, int dpi, RECT* rect) {
  // Held for the whole call, so MenuShift's reads of the other screens' documents see the same
  // screen.
  const ScreenFactsScope screen(width, height, dpi);
  // A CQorException from reading or evaluating ends in a false return.
  try {
    const CRefPtr<CDialogScript> script = ReadDocument(document);
    const CLayout* layout = ChosenLayout(script);
    if (!layout) return false;
    // Rounded to the nearest pixel: 26 at 192 dpi gives 52, and at 131 dpi 35.48 gives 35.
    const int taskBar = layout::MulDivNearest(kTaskBarHeight, dpi, 96);
    for (const auto& plugin : layout->m_plugins) {
      if (plugin->m_name.CompareNoCase(entry) != 0) continue;
      if (!GetDataBagRect(plugin->m_bag, DataBagId(LAYOUT_ID_BOUND_RECT), *rect)) return false;
      // A pop-up menu stands where the engine puts it, on the button that opens it.
      const POINT shift = MenuShift(document, *layout, SIZE{width, height - taskBar});
      // Adding taskBar turns window coordinates into screen coordinates.
      OffsetRect(rect, shift.x, shift.y + taskBar);
      return true;
    }
  } catch (const CQorException&) {
  }
  return false;
}

bool ChoosableEntries(const char16_t* document, int width, int height, int dpi, std::vector<ChoosableEntry>* entries) {
  const ScreenFactsScope screen(width, height, dpi);
  // Cleared before reading, so entries from an earlier call never remain.
  entries->clear();
  try {
    const CRefPtr<CDialogScript> script = ReadDocument(document);
    const CLayout* layout = ChosenLayout(script);
    if (!layout) return false;
    for (const auto& plugin : layout->m_plugins) {
      // type starts at 1, so an entry without SelectionType counts as selectable.
      int id = -1, flag = 0, type = 1;
      if (!GetDataBagInt(plugin->m_bag, DataBagId(LAYOUT_ID_ID), id)) continue;
      if ((GetDataBagInt(plugin->m_bag, u"LeftSoftKey", flag) && flag) || (GetDataBagInt(plugin->m_bag, u"RightSoftKey", flag) && flag))
        continue;
      if (GetDataBagInt(plugin->m_bag, u"SelectionType", type) && type == 0) continue;
      ChoosableEntry entry;
      entry.name = static_cast<LPCWSTR>(plugin->m_name);
      GetDataBagInt(plugin->m_bag, u"SelectionColor", entry.colour);
      GetDataBagInt(plugin->m_bag, u"SelectionOpacity", entry.opacity);
      entries->push_back(entry);
    }
    return true;
  } catch (const CQorException&) {
  }
  return false;
}

std::string TapEntry(const char16_t* document, const char16_t* entry, int width, int height, int dpi) {
  RECT rect{};
  if (!LayoutEntryOnScreen(document, entry, width, height, dpi, &rect)) return "no such entry";
  // Integer centre: {10,100,51,130} gives "tap 30 115".
  return "tap " + std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2);
}

}  // namespace qor::test
