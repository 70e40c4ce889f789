// CDialogContent: one open layout dialog. It lays its plugins out from the layout that the
// script's rules choose, paints them with the selection highlight, dispatches events, keys and
// pen input to the dialog object and the plugins, moves the selection with the arrow keys and
// scrolls. CDialogSiteProxy is its IDialogSite face; it answers E_FAIL once the content is gone.
#pragma once

#include "IDialogManager.h"
#include "IDialogObject.h"
#include "IDialogSite.h"
#include "com/com_ptr.h"
#include "dialog_script.h"
#include "plugin_context.h"

#include <memory>
#include <mutex>
#include <vector>

namespace XmlLayouts {

class CDialogSiteProxy;

class CDialogContent : public CBaseRefCount {
 public:
  struct CEntry {
    CString name;
    CString className;
    int id = -1;
    CDataBag bag;
    CComPtr<CPluginCtxImpl> context;
    CComPtr<IDialogPlugin> plugin;
  };

  // Both are required (CQorException 0x84000001 otherwise).
  CDialogContent(CDialogScript* script, IDialogManager* manager);
  ~CDialogContent() override;

  // Gives the content its dialog object (may be null) and makes its site.
  void AttachDialogObject(IUnknown* object);
  IDialogObject* GetDialogObject() const { return m_object.Get(); }
  IDialogSite* GetSite() const;
  IDialogManager* GetManager() const { return m_manager.Get(); }

  // One layout pass; false when the rules choose no layout. Throws CQorException when a plugin
  // can't be made or loaded.
  bool Layout(DIALOG_LAYOUT& record);
  // Paints every plugin, or only `only`. paint.origin, scroll and content are filled in here.
  void Paint(DIALOG_PAINT& paint, IDialogPlugin* only = nullptr);
  // True when some receiver took the event.
  bool SendEvent(int code, LPARAM parameter, void* record);
  // The same without the dialog object: for a form whose inner dialog shares the object of the
  // dialog that holds it, which has seen the event already.
  bool SendEventToPlugins(int code, LPARAM parameter, void* record);

  void OnKey(int key, BOOL* handled, bool noWrap);
  // Selects the plugin under a window point; true when one was hit.
  bool HitTest(int x, int y, BOOL* handled);
  bool Click(const POINT* point, BOOL* handled, int flag);
  bool ActivateSelected(const POINT* point);
  bool SelectPluginInDirection(const RECT& rect, int key, bool includeCurrent);
  bool SelectEdgePlugin(int key);
  bool SelectEntry(int index, int key, const POINT* point, const RECT* previous);
  void ClearSelection() { m_selected = -1; }
  void EnsureVisible(const RECT& rect);
  void SetScrollPos(POINT position);

  // Vertical pen scrolling (events 8 and 9).
  bool OnDrag(const struct DIALOG_DRAG& drag);
  void OnDragEnd();

  // Plain accessors for the site, the manager, forms and tests.
  int GetPluginCount() const { return static_cast<int>(m_entries.size()); }
  const CEntry& GetEntry(int index) const { return *m_entries[index]; }
  int FindEntry(LPCWSTR name) const;  // last of that name, -1 when none
  // Some plugin of the layout is bound to the left soft key ("LeftSoftKey" not 0).
  bool HasLeftSoftKey() const;
  int GetSelected() const { return m_selected; }
  POINT GetScrollPos() const { return m_scroll; }
  POINT GetOrigin() const { return m_origin; }
  // Moves the content in the window without a new layout (a form's content as its host scrolls).
  void SetOrigin(POINT origin) { m_origin = origin; }
  SIZE GetWindowSize() const { return m_window; }
  RECT GetBounds() const { return m_bounds; }
  const CLayout* GetLayout() const { return m_layout.Get(); }
  bool IsSelectable(int index, int mode);
  bool GetEntryRect(int index, int mode, int flag, RECT& rect, void** image = nullptr);
  DIALOG_OBJECT_INFO Info(int index) const;
  DIALOG_OBJECT_INFO DialogInfo() const;
  // Repaints at once after a scroll step (the manager's invalidate with update).
  void RepaintNow();

 private:
  void RebuildPlugins(const CLayout& layout);
  // Steps 4-7 of a pass: the plugin list for the layout, then positions, growth and bounds, every
  // plugin moved by `shift` (where the dialog's object places the dialog).
  void LayOutPlugins(CLayout& chosen, DIALOG_LAYOUT& record, POINT shift = POINT{0, 0});
  void PaintSelection(DIALOG_PAINT& paint, int index);
  struct GLIDE {
    enum { SPENT, AT_BOUND, TAPPED } end = SPENT;
    int remaining = 0;  // speed left at a bound
    DWORD took = 0;     // ms on the clock
  };
  GLIDE Glide(int velocity, int deceleration, int low, int high, int limit);
  void AnimateTo(int target, int duration);
  void Fling(int velocity, int deceleration, int top, int bottom, bool overshoot);
  bool ScrollsVertically() const;
  static bool CountsInBounds(const CEntry& entry);
  LONG UncoveredHeight();
  // A plugin whose "Position" is not 0: it stays where it is in the window, whatever scrolls.
  static bool FixedToWindow(const CEntry& entry);

  CRefPtr<CDialogScript> m_script;
  CComPtr<IDialogManager> m_manager;
  CComPtr<IDialogObject> m_object;
  CComPtr<IUnknown> m_rawObject;
  CDialogSiteProxy* m_site = nullptr;  // one reference held
  CRefPtr<CLayout> m_layout;
  std::vector<std::shared_ptr<CEntry>> m_entries;
  int m_selected = -1;
  RECT m_bounds{0, 0, 0, 0};
  POINT m_origin{0, 0};
  SIZE m_window{0, 0};
  POINT m_scroll{0, 0};
};

class CDialogSiteProxy : public CComRefCount<CComQueryInterface<IDialogSite, IID_IDialogSite>> {
 public:
  explicit CDialogSiteProxy(CDialogContent* content) : m_content(content) {}
  void Detach();

  STDMETHOD(QueryDialogObject)(REFIID iid, void** out) override;
  STDMETHOD(GetPluginCount)(int* count) override;
  STDMETHOD(GetPluginByIndex)(int index, IDialogPlugin** plugin, IDialogPluginCtx** context) override;
  STDMETHOD(GetPluginByName)(LPCWSTR name, IDialogPlugin** plugin, IDialogPluginCtx** context) override;
  STDMETHOD(SendEvent)(int code, LPARAM parameter, void* record) override;
  STDMETHOD(SelectPlugin)(LPCWSTR name) override;
  STDMETHOD(GetSelectedName)(BSTR* name) override;
  STDMETHOD(SetScrollPos)(const POINT* position) override;
  STDMETHOD(GetScrollPos)(POINT* position) override;
  STDMETHOD(EnsureVisible)(const RECT* rect) override;
  STDMETHOD(ClientToContent)(POINT* point) override;
  STDMETHOD(ContentToClient)(POINT* point) override;

 private:
  std::recursive_mutex m_lock;
  CDialogContent* m_content;
};

// The values layout rules read: the dialog's own source first, then the environment.
class CDataSourceAdapter
    : public CComRefCount<CComQueryInterface<IDialogDataSource, IID_IDialogDataSource>> {
 public:
  CDataSourceAdapter(IDialogDataSource* source, const CDataBag& environment)
      : m_source(source), m_environment(environment) {}
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  STDMETHOD(GetPoint)(LPCWSTR name, POINT* value) override;
  STDMETHOD(GetRect)(LPCWSTR name, RECT* value) override;
  STDMETHOD(GetFont)(LPCWSTR name, HFONT* value) override;
  STDMETHOD(Check)(DWORD flag) override;

 private:
  CComPtr<IDialogDataSource> m_source;
  CDataBag m_environment;
};

// The arrow keys.
enum : int { KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40, KEY_ENTER = 13, KEY_ACTION = -1 };

}  // namespace XmlLayouts
