// The plugin base with the common layout attributes: selection shape and type, conditions on
// the dialog's values, alignment, growth and the soft keys.
#pragma once

#include "base_dialog_plugin.h"
#include "skin_image.h"

namespace XmlLayouts {

// Operators of an IntCondition.
enum : int {
  INT_CONDITION_NONE = 0,
  INT_CONDITION_EQUAL = 1,
  INT_CONDITION_GREATER = 2,
  INT_CONDITION_GREATER_EQUAL = 3,
  INT_CONDITION_LESS = 4,
  INT_CONDITION_LESS_EQUAL = 5,
};

struct INT_CONDITION {
  int op = INT_CONDITION_NONE;
  CString name;
  int value = 0;
};

// "name op number" with the operators looked for in the order ==, >=, <=, >, <.
INT_CONDITION ParseIntCondition(const CString& text);

class CSmartDialogPlugin : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  explicit CSmartDialogPlugin(int selectionType = SELECTION_BY_DIALOG)
      : CBaseDialogPlugin(selectionType) {}

  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  // With a selection image, *imageBits receives the CBitmapBuffer whose non-zero pixels shape
  // the selection (the image's mask when it has one).
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) override;
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) override;
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) override;

  HRESULT ReadAttributes() override;
  virtual HRESULT Reserved21() { return S_OK; }       // 21
  virtual HRESULT IsActive(int mode, int* active);    // 22
  virtual BOOL TestCondition();                       // 23

  int GetAlign() const { return m_align; }
  int GetVAlign() const { return m_valign; }
  int GetIndex() const { return m_index; }
  int GetPosition() const { return m_position; }
  int GetPluginId() const { return m_id; }
  const CString& GetControl() const { return m_control; }
  bool IsPressed() const { return m_pressed; }

  bool IsShown() override { return TestCondition() != FALSE; }

 protected:
  int m_id = -1;
  int m_index = 0;
  int m_position = 0;
  RECT m_attributeRect{0, 0, 0, 0};
  RECT m_selectionRect{0, 0, 0, 0};
  bool m_hasSelectionRect = false;
  CSkinImage m_selectionImage;
  int m_align = 1;
  int m_valign = 4;
  POINT m_extraSize{0, 0};
  CString m_control;
  CString m_condition;
  INT_CONDITION m_intCondition;
  bool m_pressed = false;
};

// Sets the DC's text style from a plugin's context: transparent background, the context's font
// colour, and its default font (useDefault) or its bold or regular one. The font it replaces in
// the DC is not restored. A null context throws CQorException 0x84000001.
void ApplyTextStyle(HDC dc, IDialogPluginCtx* context, BOOL useDefault);

}  // namespace XmlLayouts
