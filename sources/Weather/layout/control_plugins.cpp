/*
 * Implements the radio button, check box, text and clock plugins. The buttons read and write one
 * value in the dialog's control values, found through the site's dialog object, by control name
 * when one is set and otherwise by id; the current value picks which strip cell is drawn. Text
 * plugins draw either their fixed text or, when dynamic, what a data source or the control values
 * hold for the control name. The clock draws the time that the process-wide source set by
 * SetFavouriteTimeSource gives for its index.
 */
#include "control_plugins.h"
#include "IDialogDataSource.h"
#include "IDialogObject.h"
#include "dialog_script.h"
#include "display_helpers.h"
#include "window_services.h"

#include "localizer/localizer.h"

#include <mutex>

namespace XmlLayouts {

// Fails by throwing. A site, a dialog object and its IControlValues service are all needed, and
// any success code other than S_OK also counts as failure.
CComPtr<IControlValues> GetControlValues(IDialogSite* site) {
  if (!site) CQorException::ThrowCheckFailed();
  CComPtr<IDialogObject> object;
  HRESULT hr = site->QueryDialogObject(IID_IDialogObject, object.OutVoid());
  if (FAILED(hr)) throw CQorException(hr);
  if (!object) CQorException::ThrowCheckFailed();
  CComPtr<IControlValues> values;
  hr = object->QueryService(IID_IControlValues, values.OutVoid());
  if (FAILED(hr)) throw CQorException(hr);
  if (hr != S_OK || !values) CQorException::ThrowCheckFailed();
  return values;
}

// ---- radio button and check box ----------------------------------------------------------

HRESULT CRadioButtonPlugin::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  CBstr text;
  const HRESULT textResult = Context()->GetString(u"Text", text.Out());
  // Text is required: a missing string turns a success code such as S_FALSE into E_FAIL.
  if (textResult != S_OK) return FAILED(textResult) ? textResult : E_FAIL;
  m_text = LocalizeString(CString(text.Text()));
  // Without a Value attribute, the button's value is its id.
  m_value = m_id;
  ReadInt(u"Value", m_value);
  m_font = nullptr;
  Context()->GetFont(u"Font", &m_font);
  int select = 0;
  // A nonzero Select writes the value at once, so this button starts selected.
  if (ReadInt(u"Select", select) && select != 0) WriteValue(static_cast<UINT>(m_value));
  return S_OK;
}

HRESULT CRadioButtonPlugin::LoadSkin() {
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  if (!skin) CQorException::ThrowCheckFailed();
  CSkinReadScope scope(skin.Get(), true, true);
  m_strip.Reset();
  if (!skin->LoadImageFiles(m_imageFile, m_maskFile, m_strip, m_cacheImage, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED))
    CQorException::ThrowCheckFailed();
  return S_OK;
}

bool CRadioButtonPlugin::ReadValue(UINT& value) {
  try {
    const CComPtr<IControlValues> values = GetControlValues(Site());
    if (!m_control.IsEmpty()) return values->GetInt(m_control, &value) == S_OK;
    // A control name takes priority. With neither a name nor an id other than -1, the value is
    // unreadable.
    return m_id != -1 && values->GetIntById(static_cast<UINT>(m_id), &value) == S_OK;
  } catch (const CQorException&) {
    return false;
  }
}

void CRadioButtonPlugin::WriteValue(UINT value) {
  const CComPtr<IControlValues> values = GetControlValues(Site());
  if (!m_control.IsEmpty()) {
    values->SetInt(m_control, value);
  } else if (m_id != -1) {
    values->SetIntById(static_cast<UINT>(m_id), value);
  }
}

int CRadioButtonPlugin::GetCell() {
  UINT value = 0;
  // Cell 0 when the stored value equals this button's value or can't be read, cell 1 otherwise.
  return ReadValue(value) && value != static_cast<UINT>(m_value) ? 1 : 0;
}

int CCheckBoxPlugin::GetCell() { return IsChecked() ? 1 : 0; }

bool CCheckBoxPlugin::IsChecked() {
  UINT value = 0;
  return ReadValue(value) && value != 0;
}

HRESULT CRadioButtonPlugin::OnActivate(const POINT*) {
  return GuardPlugin([&]() -> HRESULT {
    // Radio activation always stores this button's value, then reports it with the control name as
    // a command event.
    WriteValue(static_cast<UINT>(m_value));
    if (Site()) Site()->SendEvent(DIALOG_EVENT_COMMAND, m_value, const_cast<LPWSTR>(static_cast<LPCWSTR>(m_control)));
    if (Manager()) Manager()->Invalidate(FALSE);
    return S_OK;
  });
}

HRESULT CCheckBoxPlugin::OnActivate(const POINT*) {
  return GuardPlugin([&]() -> HRESULT {
    // An unreadable value counts as 0, so the first click writes 1.
    UINT value = 0;
    ReadValue(value);
    WriteValue(value == 0 ? 1 : 0);
    if (Manager()) Manager()->Invalidate(FALSE);
    return S_OK;
  });
}

HRESULT CRadioButtonPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  try {
    ApplyTextStyle(paint->dc, Context(), FALSE);
    if (m_font) SelectObject(paint->dc, m_font);
    RECT rect;
    // A paint rect that can't be found fails the paint here, while the text and clock plugins skip
    // the paint instead.
    if (!GetPaintRect(*paint, rect)) return E_FAIL;
    RECT icon = rect;
    // With text, the icon takes a square as wide as the rect is high at its left, and the text
    // takes the rest.
    if (!m_text.IsEmpty()) icon.right = icon.left + (rect.bottom - rect.top);
    CBitmapBuffer target;
    if (!AttachPaintTarget(target, paint->dc)) CQorException::ThrowCheckFailed();
    DrawCenteredStripIcon(target, m_strip, icon, GetCell());
    if (!m_text.IsEmpty()) {
      RECT text = rect;
      text.left = icon.right;
      SetTextColor(paint->dc, GetSysColor(COLOR_WINDOW));
      DrawTextW(paint->dc, m_text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    return S_OK;
  } catch (const CQorException&) {
    return E_FAIL;
  }
}

// ---- smart text --------------------------------------------------------------------------

HRESULT CSmartTextPlugin::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  int dynamic = 0;
  m_dynamic = ReadInt(u"IsDynamic", dynamic) && dynamic != 0;
  m_text.Empty();
  ReadString(u"Text", m_text);
  return S_OK;
}

CString CSmartTextPlugin::CurrentText() {
  CString text = m_text;
  // The data source is asked first; if it fails, the control values are asked. If both fail, the
  // attribute text stays, and the result is localized in every case.
  if (m_dynamic && !m_control.IsEmpty() && Site()) {
    CComPtr<IDialogDataSource> source;
    CBstr value;
    if (Site()->QueryDialogObject(IID_IDialogDataSource, source.OutVoid()) == S_OK && source &&
        source->GetString(m_control, value.Out()) == S_OK) {
      text = value.Text();
    } else {
      try {
        const CComPtr<IControlValues> values = GetControlValues(Site());
        CBstr controlValue;
        if (values->GetString(m_control, controlValue.Out()) == S_OK) text = controlValue.Text();
      } catch (const CQorException&) {
      }
    }
  }
  return LocalizeString(text);
}

HRESULT CSmartTextPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    RECT rect;
    if (!GetPaintRect(*paint, rect)) return S_OK;
    ApplyTextStyle(paint->dc, Context(), FALSE);
    const CString text = CurrentText();
    DrawTextFitted(paint->dc, text, -1, &rect,
                            static_cast<UINT>(m_align | m_valign) | DT_WORDBREAK | DT_NOPREFIX);
    return S_OK;
  });
}

// ---- clock -------------------------------------------------------------------------------

namespace {

std::mutex g_timeSourceLock;
FavouriteTimeSource& TimeSource() {
  static FavouriteTimeSource source;
  return source;
}

}  // namespace

void SetFavouriteTimeSource(FavouriteTimeSource source) {
  std::lock_guard<std::mutex> lock(g_timeSourceLock);
  TimeSource() = std::move(source);
}

HRESULT CTimePlugin::GetRect(int, int, RECT* rect, void** imageBits, HDC* imageDc) {
  if (imageBits) *imageBits = nullptr;
  if (imageDc) *imageDc = nullptr;
  // A plugin with no readable bound rect reports an empty rect, and no image is offered.
  if (rect && !ReadBoundRect(*rect)) *rect = RECT{0, 0, 0, 0};
  return S_OK;
}

HRESULT CTimePlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !TestCondition()) return S_OK;
  FavouriteTimeSource source;
  {
    // The source is copied under the lock and called outside it. This way a slow source doesn't
    // hold the lock, and a source that sets a new source doesn't lock it again.
    std::lock_guard<std::mutex> lock(g_timeSourceLock);
    source = TimeSource();
  }
  SYSTEMTIME local{};
  if (!source || !source(m_index, local)) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    RECT rect;
    if (!GetPaintRect(*paint, rect)) return S_OK;
    ApplyTextStyle(paint->dc, Context(), FALSE);
    CString text;
    ::FormatTime(text, local, false);  // the user's locale, without seconds
    DrawTextW(paint->dc, text, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    return S_OK;
  });
}

}  // namespace XmlLayouts
