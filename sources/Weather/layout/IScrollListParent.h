// What a scroll list asks of its dialog object for its items, and the items' own interface.
#pragma once

#include "IDialogManager.h"
#include "IDialogPluginCtx.h"
#include "IDialogSite.h"
#include "bitmap_buffer.h"

// {69BC94A5-FDA8-4007-AA51-47ADAEDBBE26}
DEFINE_GUID(IID_IScrollListParent, 0x69BC94A5, 0xFDA8, 0x4007, 0xAA, 0x51, 0x47, 0xAD, 0xAE, 0xDB,
            0xBE, 0x26);

class CListItem;

// Filled through the list plugin's item array.
struct IListItemSink {
  virtual void AddItem(CListItem* item) = 0;
  virtual void ClearItems() = 0;

 protected:
  ~IListItemSink() = default;
};

struct IScrollListParent : public IUnknown {
  STDMETHOD(FillList)(IListItemSink* list, LPARAM extra) = 0;  // 3
};

// An item of a scroll list, reference-counted; slots after the count are the list's calls.
class CListItem {
 public:
  virtual ULONG AddRef() = 0;                                                        // 0
  virtual HRESULT OnActivated() = 0;                                                 // 1
  // Non-zero (and no failure) when the click activates the item.
  virtual HRESULT OnClick(int index, const RECT* itemRect, const POINT* point) = 0;  // 2
  virtual int GetHeight(int width, int flag) = 0;                                    // 3
  virtual BOOL IsSelectable(int index) = 0;                                          // 4
  virtual HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) = 0;  // 5
  virtual HRESULT Attach(IDialogManager* manager, IDialogSite* site) = 0;            // 6
  virtual HRESULT SetContext(IDialogPluginCtx* context) = 0;                         // 7
  virtual ULONG Release() = 0;                                                       // 8

 protected:
  virtual ~CListItem() = default;
};
