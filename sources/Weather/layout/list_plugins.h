// Lists: a vertical run of items inside the plugin's rectangle, an item selection moved with the
// up and down keys and the pen. The scroll list takes its items from the dialog object and grows
// the dialog by their height; the navigation, clip and popup lists vary entering, sizing and
// painting.
#pragma once

#include "IScrollListParent.h"
#include "base_dialog_plugin.h"

#include <vector>

namespace XmlLayouts {

class CBaseListPlugin : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  CBaseListPlugin() : CBaseDialogPlugin(SELECTION_BY_PLUGIN) {}

  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) override;
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) override;
  STDMETHOD(OnSelect)(int key, const POINT* point, const RECT* previous) override;
  STDMETHOD(OnKey)(int key, BOOL* handled) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  HRESULT ReadAttributes() override;

  // Slots 21-28.
  virtual HRESULT PaintBackground(const DIALOG_PAINT& paint, CBitmapBuffer& image);
  virtual HRESULT SelectItem(int index);
  virtual int GetSelectedIndex() const { return m_selected; }
  virtual int GetItemHeight(int index, int width, int flag) = 0;
  virtual HRESULT PaintItem(int index, CBitmapBuffer& image, HDC dc, int state, const RECT& rect) = 0;
  virtual HRESULT ItemActivated(int index);
  virtual HRESULT ActivateItem(int index, const POINT* point);
  virtual HRESULT IsItemSelectable(int index);

  virtual int GetItemCount() const = 0;
  // The item's rectangle in content coordinates (separator taken off); false out of range.
  bool GetItemRect(int index, RECT& rect);
  int GetTotalHeight() { UpdateGeometry(); return m_total; }

 protected:
  void MarkStale() { m_stale = true; }
  void UpdateGeometry();
  int SeparatorHeight() const;
  // The first item whose bottom lies below y (relative to the list's top), -1 when none.
  int ItemAt(int y);
  bool EntersFromEdge() const { return m_entersFromEdge; }
  void PaintRows(const DIALOG_PAINT& paint, const RECT& bound, int shift, bool clipRows, bool whiteText);
  virtual void AfterSelect() {}

  bool m_entersFromEdge = false;
  bool m_clipToBound = false;
  std::vector<int> m_tops;
  std::vector<int> m_heights;
  int m_total = 0;
  bool m_stale = true;
  int m_selected = -1;
  bool m_wholeList = false;
  bool m_selectedWhole = false;
  int m_removeSeparator = 0;
  int m_extraHeight = 0;
};

class CScrollListPlugin : public CBaseListPlugin, public IListItemSink {
 public:
  ~CScrollListPlugin() override;
  STDMETHOD(LoadProperties)(IDialogPluginCtx* context) override;
  STDMETHOD(Layout)(DIALOG_LAYOUT* layout, HDC dc) override;
  int GetItemHeight(int index, int width, int flag) override;
  HRESULT PaintItem(int index, CBitmapBuffer& image, HDC dc, int state, const RECT& rect) override;
  HRESULT ItemActivated(int index) override;
  HRESULT ActivateItem(int index, const POINT* point) override;
  HRESULT IsItemSelectable(int index) override;
  int GetItemCount() const override { return static_cast<int>(m_items.size()); }

  void AddItem(CListItem* item) override;
  void ClearItems() override;

 protected:
  CListItem& Item(int index);
  std::vector<CListItem*> m_items;  // one reference each
};

class CNavigationListPlugin : public CScrollListPlugin {
 public:
  CNavigationListPlugin() { m_entersFromEdge = true; }
};

class CClipListPlugin : public CScrollListPlugin {
 public:
  CClipListPlugin() {
    m_entersFromEdge = true;
    m_clipToBound = true;
  }
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) override;
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
};

class CPopupListPlugin : public CScrollListPlugin {
 public:
  CPopupListPlugin() { m_entersFromEdge = true; }
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) override;
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) override;
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  int GetInnerScroll() const { return m_innerScroll; }

 protected:
  void AfterSelect() override;

 private:
  int m_innerScroll = 0;
};

}  // namespace XmlLayouts
