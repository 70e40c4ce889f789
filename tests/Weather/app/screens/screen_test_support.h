// What the screen tests share: a dialog manager that notes the dialogs opened and closed, a host
// window that notes the transition messages it is sent, a list that keeps the rows it is given,
// and a device with favourites and day-part objects.
#pragma once

#include "IDialogManager.h"
#include "IScrollListParent.h"
#include "cities/favorites_list.h"
#include "data/WeatherInfo.h"
#include "forecast/day_parts.h"
#include "screen_facts.h"
#include "temp_device.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace screens_test {

// Messages WM_APP+501 and +502 the host window was sent, with their wParam.
std::vector<std::pair<UINT, WPARAM>>& HostMessages();

class CRecordingManager : public CComRefCount<CComQueryInterface<IDialogManager, IID_IDialogManager>> {
 public:
  explicit CRecordingManager(HWND host) : m_host(host) {}
  STDMETHOD(OpenDialog)(LPCWSTR name, int mode, IDialogObject*) override {
    opened.push_back(std::u16string(name) + u":" + static_cast<char16_t>(u'0' + mode));
    return S_OK;
  }
  STDMETHOD(CloseDialog)() override {
    ++closed;
    return S_OK;
  }
  STDMETHOD(GetWindow)(HWND* window) override {
    *window = m_host;
    return m_host ? S_OK : E_FAIL;
  }
  STDMETHOD(Invalidate)(BOOL) override { return S_OK; }
  STDMETHOD(InvalidatePlugin)(IDialogPlugin*, BOOL, const RECT*) override { return S_OK; }
  STDMETHOD(Refresh)() override { return S_OK; }
  STDMETHOD(SetDoneButton)(int) override { return S_OK; }
  std::vector<std::u16string> opened;
  int closed = 0;

 private:
  HWND m_host;
};

class CItemCounter : public IListItemSink {
 public:
  ~CItemCounter() { ClearItems(); }
  void AddItem(CListItem* item) override {
    item->AddRef();
    items.push_back(item);
  }
  void ClearItems() override {
    for (CListItem* item : items) item->Release();
    items.clear();
  }
  std::vector<CListItem*> items;
};

// A device with a host window and a recording manager; day parts made from the service's own
// period objects; a 480 x 640 screen.
class ScreenTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // `count` favourites with ids 100, 101, ... (added straight to the list: they have no source).
  void Follow(int count);
  DIALOG_OBJECT_INFO Info() {
    DIALOG_OBJECT_INFO info;
    info.manager = manager_;
    return info;
  }

  HWND host_ = nullptr;
  CRecordingManager* manager_ = nullptr;
};

}  // namespace screens_test
