// CDialogManager: the stack of layout dialogs of one host window. It opens dialogs by the name
// of their layout script, closes them, paints the top one into an off-screen image and routes
// the window's input to it. Plugins and dialog objects hold only its proxy (GetHandler), whose
// calls fail with E_FAIL once the manager is gone.
#pragma once

#include "bitmap_buffer.h"
#include "dialog_stack.h"

namespace XmlLayouts {

class CDialogManagerProxy;

class CDialogManager : public CBaseRefCount {
 public:
  CDialogManager();
  ~CDialogManager() override;

  void SetWindow(HWND window);
  HWND GetWindow() const { return m_window; }

  BOOL OpenDialog(LPCWSTR name, int mode, IDialogObject* object);
  BOOL CloseDialog(BOOL closeLast);
  void CloseToBottom(BOOL all);
  void Refresh();
  BOOL ProcessPaint();
  BOOL PaintTo(HDC dc, POINT origin, const RECT* clip);
  void Invalidate(BOOL update);
  void InvalidatePlugin(IDialogPlugin* plugin, BOOL update, const RECT* rect);
  // The proxy with a reference added.
  IDialogManager* GetHandler();

  void OnKey(int key, bool up);
  void OnPenDown(int x, int y, int flag);
  void OnPenUp(int x, int y);
  void OnSoftKey(int key, int flags);
  void OnActivate(bool active);
  // Event 21 to the top dialog; true when it was answered.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Event (id << 16) to the top dialog; true when it was answered.
  bool OnCommand(int id, LPARAM lParam);
  // A typed character as event 19 to the top dialog (forms run their accelerators on it); true
  // when it was answered.
  bool OnCharacter(WCHAR character);
  void Resize(int width, int height);

  CDialogStack& Stack() { return m_stack; }
  bool IsDirty() const { return m_dirty; }
  void SetDirty() { m_dirty = true; }
  // The off-screen image (null before the first paint).
  CBitmapBufferPtr GetImage() const { return m_image; }
  // Hands the image over and forgets it; the next paint makes a new one.
  CBitmapBufferPtr TakeImage();
  void DropImage() { m_image.reset(); }

 private:
  // The top dialog is a pop-up over another one.
  bool IsPopupOver();
  // Back for an Escape that nothing on a screen over another took.
  void GoBack(CDialogContent& top);
  void TrackPen(CDialogContent& content, POINT down, DWORD downTime);
  void ActivateAfterRelease(CDialogContent& content, POINT point);

  HWND m_window = nullptr;
  CDialogManagerProxy* m_proxy = nullptr;  // one reference held
  CDialogStack m_stack;
  bool m_dirty = true;
  CBitmapBufferPtr m_image;
  SIZE m_size{0, 0};
  DWORD m_secondTapTime = 0;
  bool m_secondTapQueued = false;
  bool m_clickPending = false;
  int m_releaseLeftBehind = 0;  // a key whose press closed the screen it was pressed on
  bool m_opening = false;        // a dialog is being put on the stack; it is laid out once there
  // what the last pen tracking saw
  struct {
    bool released = false;
    bool cancelClick = false;
    bool quit = false;
    POINT last{0, 0};
  } m_track;
  std::recursive_mutex m_lock;
};

// A new manager with one reference.
HRESULT CreateDialogManager(CDialogManager** manager);

class CDialogManagerProxy
    : public CComRefCount<CComQueryInterface<IDialogManager, IID_IDialogManager>> {
 public:
  explicit CDialogManagerProxy(CDialogManager* manager) : m_manager(manager) {}
  void Detach();

  STDMETHOD(OpenDialog)(LPCWSTR name, int mode, IDialogObject* object) override;
  STDMETHOD(CloseDialog)() override;
  STDMETHOD(GetWindow)(HWND* window) override;
  STDMETHOD(Invalidate)(BOOL update) override;
  STDMETHOD(InvalidatePlugin)(IDialogPlugin* plugin, BOOL update, const RECT* rect) override;
  STDMETHOD(Refresh)() override;
  STDMETHOD(SetDoneButton)(int state) override;

 private:
  std::recursive_mutex m_lock;
  CDialogManager* m_manager;
};

// Virtual keys of the soft keys and the key-up bit of their hot-key messages.
enum : int { SOFT_KEY_LEFT = 112, SOFT_KEY_RIGHT = 113, SOFT_KEY_LEFT_ALIAS = 194, SOFT_KEY_RIGHT_ALIAS = 195 };
#define SOFT_KEY_UP_FLAG 0x1000

}  // namespace XmlLayouts
