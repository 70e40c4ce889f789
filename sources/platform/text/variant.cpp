// VARIANT values: what a variant owns is freed when it is cleared and duplicated when copied.
#include <win/variant.h>

#include <cstring>

// VariantInit empties a variant without freeing anything. VariantClear frees an owned string or
// releases an interface, then empties the variant. VariantCopy gives the destination its own
// string or an added reference before clearing what the destination held.
void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  if (v->vt == VT_UNKNOWN && v->punkVal) v->punkVal->Release();
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  // The source's string is duplicated and its interface referenced before dest is cleared, so a
  // failed allocation returns E_OUTOFMEMORY with dest untouched.
  VARIANT copy = *source;
  if (source->vt == VT_BSTR && source->bstrVal) {
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  }
  if (source->vt == VT_UNKNOWN && source->punkVal) source->punkVal->AddRef();
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}
