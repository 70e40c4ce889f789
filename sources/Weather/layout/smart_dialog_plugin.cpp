/*
 * Reads a layout plugin's common attributes, decides from the dialog's data source whether the
 * plugin is shown, and shapes its selection rectangle and soft-key handling. ReadAttributes fills
 * the fields that TestCondition, GetRect and GetExtraSize consult later. IsActive,
 * GetSelectionType and GetExtraSize all go through TestCondition, so a plugin whose condition
 * fails reports no selection type and no extra size. A string Condition is tested before an
 * IntCondition and, when present, decides alone.
 */
#include "smart_dialog_plugin.h"
#include "IDialogDataSource.h"
#include "dialog_script.h"

#include "com/qor_exception.h"

#include <win/text.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace XmlLayouts {

namespace {

// Digits build up in a 64-bit total that is clamped once it passes the int maximum, so a long run
// of digits cannot overflow the accumulator. Anything after the digits is ignored: "-12x" gives
// -12.
bool ParseDecimal(LPCWSTR text, int& value) {
  // leading blanks, an optional sign and at least one digit, as "%d" reads
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  if (*text < u'0' || *text > u'9') return false;
  long long number = 0;
  while (*text >= u'0' && *text <= u'9') {
    number = number * 10 + (*text++ - u'0');
    if (number > 0x7FFFFFFFLL) number = 0x80000000LL;
  }
  value = static_cast<int>(negative ? -number : number);
  return true;
}

}  // namespace

// Operators are tried in table order, and the first one found anywhere in the text wins. ">=" is
// tried before ">", so "x>=5" is not read as ">" followed by "=5", which would fail to parse. The
// name is everything left of the operator, untrimmed. A number that fails to parse, or text with
// no operator, yields op NONE.
INT_CONDITION ParseIntCondition(const CString& text) {
  static const struct {
    LPCWSTR token;
    int op;
  } kOperators[] = {{u"==", INT_CONDITION_EQUAL},
                    {u">=", INT_CONDITION_GREATER_EQUAL},
                    {u"<=", INT_CONDITION_LESS_EQUAL},
                    {u">", INT_CONDITION_GREATER},
                    {u"<", INT_CONDITION_LESS}};
  INT_CONDITION condition;
  for (const auto& candidate : kOperators) {
    const int at = text.Find(candidate.token);
    if (at < 0) continue;
    int number = 0;
    if (!ParseDecimal(static_cast<LPCWSTR>(text) + at + wcslen(candidate.token), number)) return {};
    condition.op = candidate.op;
    condition.name = text.Left(at);
    condition.value = number;
    return condition;
  }
  return condition;
}

// Each field gets its default before its attribute is read, so a second read keeps nothing from an
// earlier pass when an attribute is missing. SelectionType is the exception: it keeps its previous
// value when absent.
HRESULT CSmartDialogPlugin::ReadAttributes() {
  m_id = -1;
  ReadInt(DataBagId(LAYOUT_ID_ID), m_id);
  m_index = 0;
  ReadInt(u"Index", m_index);
  m_position = 0;
  ReadInt(u"Position", m_position);
  m_attributeRect = RECT{0, 0, 0, 0};
  ReadBoundRect(m_attributeRect);
  RECT selection;
  // A selection rectangle whose four coordinates sum to zero counts as absent.
  m_hasSelectionRect = ReadRect(u"SelectionRect", selection) &&
                       selection.left + selection.top + selection.right + selection.bottom != 0;
  m_selectionRect = m_hasSelectionRect ? selection : RECT{0, 0, 0, 0};
  m_control.Empty();
  ReadString(u"Control", m_control);
  m_condition.Empty();
  ReadString(u"Condition", m_condition);
  CString intCondition;
  m_intCondition = ReadString(u"IntCondition", intCondition) ? ParseIntCondition(intCondition) : INT_CONDITION{};
  int selectionType = 0;
  if (ReadInt(u"SelectionType", selectionType)) m_selectionType = selectionType;
  m_selectionImage.Reset();
  CString selectionImage;
  // The selection picture is mandatory once named. A missing skin or image throws, leaving the
  // attributes after it unread. The scope keeps the archive open for the index load and the image
  // lookup.
  if (ReadString(u"Selection", selectionImage)) {
    const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
    if (!skin) CQorException::ThrowCheckFailed();
    CSkinReadScope scope(skin.Get(), true, true);
    if (!skin->GetImage(selectionImage, m_selectionImage, true, SKIN_IMAGE_REQUIRED))
      CQorException::ThrowCheckFailed();
  }
  CString align;
  m_align = 1;
  // Comparisons ignore case. Any other value, or no value, leaves the centre codes 1 and 4.
  if (ReadString(u"Align", align)) m_align = _wcsicmp(align, u"Left") == 0 ? 0 : _wcsicmp(align, u"Right") == 0 ? 2 : 1;
  m_valign = 4;
  if (ReadString(u"VAlign", align)) m_valign = _wcsicmp(align, u"Top") == 0 ? 0 : _wcsicmp(align, u"Bottom") == 0 ? 8 : 4;
  m_extraSize = POINT{0, 0};
  ReadPoint(u"ExtraSize", m_extraSize);
  return S_OK;
}

// With no condition at all the plugin is always shown. With a condition but no site or data source
// it is hidden. For Condition "Mode==Edit", the source's string Mode must equal "Edit" exactly; a
// Condition without "==" compares the value against an empty string.
BOOL CSmartDialogPlugin::TestCondition() {
  if (m_condition.IsEmpty() && m_intCondition.op == INT_CONDITION_NONE) return TRUE;
  CComPtr<IDialogDataSource> source;
  if (!Site() || Site()->QueryDialogObject(IID_IDialogDataSource, source.OutVoid()) != S_OK || !source)
    return FALSE;
  if (!m_condition.IsEmpty()) {
    const int at = m_condition.Find(u"==");
    const CString name = at < 0 ? m_condition : m_condition.Left(at);
    const CString expected = at < 0 ? CString() : m_condition.Mid(at + 2);
    CBstr value;
    if (source->GetString(name, value.Out()) != S_OK) return FALSE;
    return wcscmp(value.Text(), expected) == 0;
  }
  // Reached only when an IntCondition is set; a failed GetInt hides the plugin.
  int value = 0;
  if (source->GetInt(m_intCondition.name, &value) != S_OK) return FALSE;
  switch (m_intCondition.op) {
    case INT_CONDITION_EQUAL: return value == m_intCondition.value;
    case INT_CONDITION_GREATER: return value > m_intCondition.value;
    case INT_CONDITION_GREATER_EQUAL: return value >= m_intCondition.value;
    case INT_CONDITION_LESS: return value < m_intCondition.value;
    case INT_CONDITION_LESS_EQUAL: return value <= m_intCondition.value;
    default: return FALSE;
  }
}

HRESULT CSmartDialogPlugin::IsActive(int, int* active) {
  if (!active) throw CQorException(E_INVALIDARG);
  *active = TestCondition();
  return S_OK;
}

// An inactive plugin reports SELECTION_NONE whatever type was read.
HRESULT CSmartDialogPlugin::GetSelectionType(int mode, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  int active = 0;
  IsActive(mode, &active);
  *type = active ? m_selectionType : SELECTION_NONE;
  return S_OK;
}

HRESULT CSmartDialogPlugin::GetExtraSize(HDC, SIZE* size) {
  if (!size) return E_INVALIDARG;
  int active = 0;
  IsActive(0, &active);
  *size = active ? SIZE{m_extraSize.x, m_extraSize.y} : SIZE{0, 0};
  return S_OK;
}

// The base class's rectangle is the starting point. With a selection picture, a rectangle of the
// picture's size is centred on it, with its top-left kept non-negative; the mask, or else the
// picture, is handed out as the shape. Otherwise SelectionRect is moved by the base rect's offset
// from the attribute rect: attribute left 10, base left 30 and selection left 12 give 32.
HRESULT CSmartDialogPlugin::GetRect(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) {
  const HRESULT hr = CBaseDialogPlugin::GetRect(mode, flag, rect, imageBits, imageDc);
  if (hr != S_OK) return hr;
  if (!m_selectionImage.IsEmpty() && m_selectionImage.Image()) {
    const int w = m_selectionImage.GetWidth(), h = m_selectionImage.GetHeight();
    const int cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
    const int left = std::max(0, cx - w / 2), top = std::max(0, cy - h / 2);
    *rect = RECT{left, top, left + w, top + h};
    const CBitmapBufferPtr& shape = m_selectionImage.Mask() ? m_selectionImage.Mask() : m_selectionImage.Image();
    if (imageBits) *imageBits = shape.get();
    if (imageDc) *imageDc = shape->GetDC();
  } else if (m_hasSelectionRect) {
    const int dx = rect->left - m_attributeRect.left, dy = rect->top - m_attributeRect.top;
    *rect = m_selectionRect;
    OffsetRect(rect, dx, dy);
  }
  return S_OK;
}

// StepSoftKey updates m_pressed. A press or a drop repaints, and an activation calls OnActivate
// and returns S_OK. Every other outcome, including a caught CQorException, returns S_FALSE.
HRESULT CSmartDialogPlugin::OnEvent(int code, LPARAM, void*) {
  try {
    switch (StepSoftKey(code, m_pressed)) {
      case SoftKeyStep::Pressed:
        if (Manager()) Manager()->Invalidate(TRUE);
        break;
      case SoftKeyStep::Act: OnActivate(nullptr); return S_OK;
      case SoftKeyStep::Dropped:
        if (Manager()) Manager()->Invalidate(FALSE);
        break;
      case SoftKeyStep::None: break;
    }
  } catch (const CQorException&) {
  }
  return S_FALSE;
}

void ApplyTextStyle(HDC dc, IDialogPluginCtx* context, BOOL useDefault) {
  if (!context) CQorException::ThrowCheckFailed();
  SetBkMode(dc, TRANSPARENT);
  // -1 means the context gave no colour, so the DC keeps its current text colour.
  int colour = -1;
  context->GetFontColor(&colour);
  if (colour != -1) SetTextColor(dc, static_cast<COLORREF>(colour));
  HFONT font = nullptr;
  if (useDefault) {
    context->GetDefaultFont(&font);
  } else if (context->IsBoldFontOff()) {
    context->GetRegularFont(&font);
  } else {
    context->GetBoldFont(&font);
  }
  if (font) SelectObject(dc, font);
}

}  // namespace XmlLayouts
