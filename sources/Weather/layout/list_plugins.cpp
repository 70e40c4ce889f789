/*
 * Lists of rows inside a dialog plugin. CBaseListPlugin keeps each row's top and height in cached
 * vectors that UpdateGeometry rebuilds only after the list is marked stale; hit tests, item
 * rectangles, extra size and painting all read them. Selection moves through SelectItem, OnSelect
 * and OnKey, skipping rows that IsItemSelectable rejects, and AfterSelect runs after SelectItem
 * and each arrow step. The clip and popup variants paint rows cut to the bound rectangle, the
 * popup one through its own inner scroll. CScrollListPlugin fills its rows from the dialog object
 * at Layout and hands height, paint and clicks to each item.
 */
#include "list_plugins.h"
#include "dialog_content.h"
#include "screen_facts.h"
#include "smart_dialog_plugin.h"
#include "window_services.h"

#include <algorithm>

namespace XmlLayouts {

// ---- geometry and selection --------------------------------------------------------------

HRESULT CBaseListPlugin::ReadAttributes() {
  m_removeSeparator = 0;
  ReadInt(u"RemoveSeparator", m_removeSeparator);
  return S_OK;
}

int CBaseListPlugin::SeparatorHeight() const {
  // The height is 2 pixels per 96 dpi, rounded: 2 at 96 dpi and 4 at 192 dpi. It is 0 unless
  // RemoveSeparator is set.
  return m_removeSeparator ? 2 * ((qor::layout::GetScreenFacts().dpiY + 48) / 96) : 0;
}

void CBaseListPlugin::UpdateGeometry() {
  if (!m_stale) return;
  m_stale = false;
  RECT bound{0, 0, 0, 0};
  ReadBoundRect(bound);
  const int count = GetItemCount();
  // With m_clipToBound set, a row is never taller than the bound rectangle; -1 means no limit.
  const int limit = m_clipToBound ? static_cast<int>(bound.bottom - bound.top) : -1;
  m_tops.assign(count, 0);
  m_heights.assign(count, 0);
  m_total = 0;
  for (int i = 0; i < count; ++i) {
    int height = std::max(0, GetItemHeight(i, bound.right - bound.left, 0));
    if (limit >= 0) height = std::min(height, limit);
    m_tops[i] = m_total;
    m_heights[i] = height;
    m_total += height;
  }
  // A selection past the new end moves to the last row, or to -1 when the list is empty.
  if (m_selected >= count) m_selected = count - 1;
}

HRESULT CBaseListPlugin::GetExtraSize(HDC, SIZE* size) {
  if (!size) return E_INVALIDARG;
  UpdateGeometry();
  // Every row height counts as extra, less one separator height, and the result never goes below
  // 0.
  m_extraHeight = std::max(0, m_total - SeparatorHeight());
  *size = SIZE{0, m_extraHeight};
  return S_OK;
}

bool CBaseListPlugin::GetItemRect(int index, RECT& rect) {
  UpdateGeometry();
  if (index < 0 || index >= static_cast<int>(m_tops.size())) return false;
  RECT bound;
  if (!ReadBoundRect(bound)) return false;
  // The rectangle leaves out the last SeparatorHeight pixels of the row.
  rect = RECT{bound.left, bound.top + m_tops[index], bound.right, bound.top + m_tops[index] + m_heights[index] - SeparatorHeight()};
  return true;
}

int CBaseListPlugin::ItemAt(int y) {
  UpdateGeometry();
  for (size_t i = 0; i < m_tops.size(); ++i) {
    // y is relative to the bound top. The first row whose bottom lies below y is chosen, so a y
    // past the last row gives -1 and a negative y gives row 0.
    if (m_tops[i] + m_heights[i] > y) return static_cast<int>(i);
  }
  return -1;
}

// Nonzero means selectable, so the base accepts every row.
HRESULT CBaseListPlugin::IsItemSelectable(int) { return S_FALSE; }

HRESULT CBaseListPlugin::SelectItem(int index) {
  UpdateGeometry();
  const int count = GetItemCount();
  if (count == 0) {
    m_selected = -1;
  } else {
    index = std::clamp(index, 0, count - 1);
    m_selected = -1;
    // The search spreads out from the clamped index, trying the row after before the row before at
    // each distance. With 5 rows and index 2, it tries 2, 3, 1, 4, 0. If no row is selectable, the
    // selection is -1.
    for (int distance = 0; distance < count && m_selected < 0; ++distance) {
      if (index + distance < count && IsItemSelectable(index + distance) != 0)
        m_selected = index + distance;
      else if (distance > 0 && index - distance >= 0 && IsItemSelectable(index - distance) != 0)
        m_selected = index - distance;
    }
  }
  m_selectedWhole = m_selected != -1;
  AfterSelect();
  return S_OK;
}

HRESULT CBaseListPlugin::OnSelect(int key, const POINT* point, const RECT*) {
  UpdateGeometry();
  const int count = GetItemCount();
  // An empty whole-list plugin is selected as one block.
  if (m_wholeList && count == 0) {
    m_selectedWhole = true;
    return S_OK;
  }
  int index;
  if (point) {
    RECT bound{0, 0, 0, 0};
    ReadBoundRect(bound);
    index = ItemAt(point->y - bound.top);
    if (index < 0) return S_FALSE;
  } else if (m_entersFromEdge && key == 38) {
    index = count - 1;
  } else if (m_entersFromEdge && key == 40) {
    index = 0;
  } else {
    index = m_selected < 0 ? 0 : std::min(m_selected, count - 1);
  }
  SelectItem(index);
  return m_selected >= 0 ? S_OK : S_FALSE;
}

HRESULT CBaseListPlugin::OnKey(int key, BOOL* handled) {
  if (!handled) throw CQorException(E_INVALIDARG);
  *handled = FALSE;
  const int count = GetItemCount();
  if (m_wholeList && count == 0) return S_OK;
  if (key == 38 || key == 40) {
    const int step = key == 38 ? -1 : 1;
    // The step starts from the current row and needs an existing selection. When no selectable row
    // is left in that direction, the selection is dropped and the key stays unhandled.
    for (int i = m_selected + step; m_selected >= 0 && i >= 0 && i < count; i += step) {
      if (IsItemSelectable(i) != 0) {
        m_selected = i;
        m_selectedWhole = true;
        AfterSelect();
        *handled = TRUE;
        return S_OK;
      }
    }
    m_selected = -1;
    m_selectedWhole = false;
    return S_OK;
  }
  *handled = m_selected >= 0;
  return S_OK;
}

HRESULT CBaseListPlugin::GetRect(int, int flag, RECT* rect, void** imageBits, HDC* imageDc) {
  if (imageBits) *imageBits = nullptr;
  if (imageDc) *imageDc = nullptr;
  if (!rect) return E_INVALIDARG;
  RECT bound;
  if (!ReadBoundRect(bound)) return E_FAIL;
  // A nonzero flag, or an empty whole list, asks for the whole list: the bound rectangle grown by
  // the extra height from the last GetExtraSize.
  if (flag || (m_wholeList && GetItemCount() == 0)) {
    UpdateGeometry();
    *rect = bound;
    rect->bottom += m_extraHeight;
    return S_OK;
  }
  return GetItemRect(m_selected, *rect) ? S_OK : E_FAIL;
}

HRESULT CBaseListPlugin::OnActivate(const POINT* point) {
  if (point) {
    RECT bound{0, 0, 0, 0};
    ReadBoundRect(bound);
    const int index = ItemAt(point->y - bound.top);
    if (index < 0) return E_FAIL;
    SelectItem(index);
  }
  if (m_selected < 0 || m_selected >= GetItemCount()) return E_FAIL;
  return ActivateItem(m_selected, point);
}

HRESULT CBaseListPlugin::ActivateItem(int index, const POINT*) { return ItemActivated(index); }
HRESULT CBaseListPlugin::ItemActivated(int) { return S_OK; }

// ---- painting ----------------------------------------------------------------------------

HRESULT CBaseListPlugin::PaintBackground(const DIALOG_PAINT& paint, CBitmapBuffer& image) {
  if (m_selectedWhole && paint.mode != DIALOG_PAINT_PLAIN && GetItemCount() == 0) {
    RECT rect;
    // An empty whole list shows its selection as a white fill of opacity 100 over its rectangle,
    // scrolled like the rows.
    if (GetRect(0, 1, &rect, nullptr, nullptr) == S_OK) {
      OffsetRect(&rect, paint.origin.x - paint.scroll.x, paint.origin.y - paint.scroll.y);
      CBitmapBuffer::FillRect(image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0xFFFFFF, 100);
    }
  }
  return S_OK;
}

HRESULT CBaseListPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  return GuardPlugin([&]() -> HRESULT {
    CBitmapBuffer target;
    RECT bound;
    if (!AttachPaintTarget(target, paint->dc) || !ReadBoundRect(bound)) return S_OK;
    if (m_wholeList) PaintBackground(*paint, target);
    PaintRows(*paint, bound, 0, false, false);
    return S_OK;
  });
}

// Rows wholly inside the clip are painted straight; with clipRows, a row that crosses the bound
// rectangle's top or bottom is painted into a row image of its own over a copy of what lies
// under it, and only its part inside the rectangle is copied back.
void CBaseListPlugin::PaintRows(const DIALOG_PAINT& paint, const RECT& bound, int shift, bool clipRows, bool whiteText) {
  CBitmapBuffer target;
  if (!AttachPaintTarget(target, paint.dc)) return;
  UpdateGeometry();
  const int dx = paint.origin.x - paint.scroll.x, dy = paint.origin.y - paint.scroll.y;
  RECT visible = bound;
  OffsetRect(&visible, dx, dy);
  for (int i = 0; i < GetItemCount() && i < static_cast<int>(m_tops.size()); ++i) {
    RECT row{bound.left, bound.top + m_tops[i] - shift, bound.right, bound.top + m_tops[i] - shift + m_heights[i]};
    OffsetRect(&row, dx, dy);
    if (row.bottom <= paint.clip.top || row.top >= paint.clip.bottom) continue;
    const int state = paint.mode != DIALOG_PAINT_PLAIN && i == m_selected ? 2 : 0;
    const bool crosses = row.top < visible.top || row.bottom > visible.bottom;
    if (!clipRows || !crosses) {
      // With clipRows set, a row lying wholly outside the bound rectangle is not painted.
      if (clipRows && (row.bottom <= visible.top || row.top >= visible.bottom)) continue;
      PaintItem(i, target, paint.dc, state, row);
      continue;
    }
    if (row.bottom <= visible.top || row.top >= visible.bottom) continue;
    const int w = row.right - row.left, h = row.bottom - row.top;
    CBitmapBuffer image;
    if (w <= 0 || h <= 0 || !image.Create(w, h, BB_FORMAT_RGB565)) continue;
    CBitmapBuffer::Copy(image, 0, 0, w, h, target, row.left, row.top);
    HDC dc = image.GetDC();
    if (!dc) continue;
    if (Context()) ApplyTextStyle(dc, Context(), FALSE);
    if (whiteText) {
      SetTextColor(dc, 0xFFFFFF);
      SetBkMode(dc, TRANSPARENT);
    }
    PaintItem(i, image, dc, state, RECT{0, 0, w, h});
    const int top = std::max(row.top, visible.top), bottom = std::min(row.bottom, visible.bottom);
    CBitmapBuffer::Copy(target, row.left, top, w, bottom - top, image, 0, top - row.top);
  }
}

HRESULT CClipListPlugin::GetExtraSize(HDC, SIZE* size) {
  if (!size) return E_INVALIDARG;
  UpdateGeometry();
  RECT bound{0, 0, 0, 0};
  ReadBoundRect(bound);
  // Only the part beyond the bound rectangle is extra. With rows totalling 300, a separator of 2
  // and a bound 100 high, the extra height is 198.
  m_extraHeight = std::max<int>(0, m_total - SeparatorHeight() - (bound.bottom - bound.top));
  *size = SIZE{0, m_extraHeight};
  return S_OK;
}

HRESULT CClipListPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  return GuardPlugin([&]() -> HRESULT {
    RECT bound;
    if (!ReadBoundRect(bound)) return S_OK;
    bound.bottom += m_extraHeight;
    PaintRows(*paint, bound, 0, true, false);
    return S_OK;
  });
}

HRESULT CPopupListPlugin::GetExtraSize(HDC, SIZE* size) {
  if (!size) return E_INVALIDARG;
  // Popup rows scroll inside the bound rectangle, so the popup adds no height.
  UpdateGeometry();
  *size = SIZE{0, 0};
  return S_OK;
}

HRESULT CPopupListPlugin::GetSelectionType(int, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = SELECTION_BY_DIALOG;
  return S_OK;
}

void CPopupListPlugin::AfterSelect() {
  RECT bound{0, 0, 0, 0};
  if (m_selected < 0 || !ReadBoundRect(bound)) return;
  const int height = bound.bottom - bound.top;
  // The inner scroll moves just enough to show the selected row. A bound 100 high, a row from 150
  // to 190 and a scroll of 0 give a scroll of 90.
  const int top = m_tops[m_selected], bottom = top + m_heights[m_selected];
  if (top < m_innerScroll) m_innerScroll = top;
  if (bottom > m_innerScroll + height) m_innerScroll = bottom - height;
  m_innerScroll = std::max(0, m_innerScroll);
}

HRESULT CPopupListPlugin::GetRect(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) {
  const HRESULT hr = CBaseListPlugin::GetRect(mode, flag, rect, imageBits, imageDc);
  // Item rectangles are moved up by the inner scroll; the whole-list rectangle is not.
  if (hr == S_OK && !flag) OffsetRect(rect, 0, -m_innerScroll);
  return hr;
}

HRESULT CPopupListPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  return GuardPlugin([&]() -> HRESULT {
    RECT bound;
    if (!ReadBoundRect(bound)) return S_OK;
    // Rows are painted shifted by the inner scroll, cut to the bound rectangle, and with white
    // transparent text.
    PaintRows(*paint, bound, m_innerScroll, true, true);
    return S_OK;
  });
}

// ---- items from the dialog object --------------------------------------------------------

CScrollListPlugin::~CScrollListPlugin() { ClearItems(); }

void CScrollListPlugin::AddItem(CListItem* item) {
  if (!item) return;
  // The list holds one reference per item, released in ClearItems.
  item->AddRef();
  m_items.push_back(item);
  MarkStale();
}

void CScrollListPlugin::ClearItems() {
  std::vector<CListItem*> items;
  // m_items is already empty before any item is released.
  items.swap(m_items);
  for (CListItem* item : items) item->Release();
  MarkStale();
}

CListItem& CScrollListPlugin::Item(int index) {
  if (index < 0 || index >= GetItemCount()) throw CQorException(E_INVALIDARG);
  return *m_items[index];
}

HRESULT CScrollListPlugin::LoadProperties(IDialogPluginCtx* context) {
  const HRESULT hr = CBaseListPlugin::LoadProperties(context);
  if (FAILED(hr)) return hr;
  for (CListItem* item : m_items) {
    const HRESULT itemResult = item->SetContext(context);
    if (FAILED(itemResult)) return itemResult;
  }
  return hr;
}

HRESULT CScrollListPlugin::Layout(DIALOG_LAYOUT*, HDC) {
  return GuardPlugin([&]() -> HRESULT {
    if (!Site()) return E_FAIL;
    CComPtr<IScrollListParent> parent;
    if (Site()->QueryDialogObject(IID_IScrollListParent, parent.OutVoid()) != S_OK || !parent) {
      // dialog objects may hand the interface out as a service rather than a face
      CComPtr<IDialogObject> object;
      if (Site()->QueryDialogObject(IID_IDialogObject, object.OutVoid()) != S_OK || !object ||
          object->QueryService(IID_IScrollListParent, parent.OutVoid()) != S_OK || !parent)
        return E_FAIL;
    }
    // The old items are released before the parent is handed this plugin to fill. Each filled item
    // is then attached and given the context, and the geometry is rebuilt before OnLayout.
    ClearItems();
    const HRESULT hr = parent->FillList(this, 0);
    if (FAILED(hr)) return hr;
    for (CListItem* item : m_items) {
      item->Attach(Manager(), Site());
      item->SetContext(Context());
    }
    MarkStale();
    UpdateGeometry();
    return OnLayout();
  });
}

int CScrollListPlugin::GetItemHeight(int index, int width, int flag) { return Item(index).GetHeight(width, flag); }

HRESULT CScrollListPlugin::PaintItem(int index, CBitmapBuffer& image, HDC dc, int state, const RECT& rect) {
  return Item(index).Paint(&image, dc, state, &rect);
}

HRESULT CScrollListPlugin::ItemActivated(int index) { return Item(index).OnActivated(); }

// An item's click answer activates it when it is a success other than S_OK's 0; a failure (a
// row that can't be clicked) never does.
HRESULT CScrollListPlugin::ActivateItem(int index, const POINT* point) {
  RECT rect;
  if (!GetItemRect(index, rect)) return E_FAIL;
  const HRESULT hr = Item(index).OnClick(index, &rect, point);
  if (FAILED(hr)) return hr;
  if (hr != 0) ItemActivated(index);
  return S_OK;
}

// A selectable item gives S_FALSE, which the base treats as selectable; any other item gives 0.
HRESULT CScrollListPlugin::IsItemSelectable(int index) { return Item(index).IsSelectable(index) ? S_FALSE : 0; }

}  // namespace XmlLayouts
