// QueryInterface of the system's own objects. Identifiers are compared as 16 raw bytes; a match
// adds a reference and hands out the face that the identifier names. No match clears the out
// pointer, so that a caller that looks at the pointer rather than the result never uses a stale
// one.
//
//   class CThing : public CComRefCount<CComQueryInterface<IThing, IID_IThing>> { ... };
//   class CPair : public CComRefCount<CComQueryInterface2<IFirst, IID_IFirst,
//                                                         ISecond, IID_ISecond>> { ... };
//
// Further identifiers after the first interface's are answered with the same face (an object
// that is known under several identifiers with one table).
#pragma once

#include <windows.h>

#include <cstring>

namespace qor::com {

inline bool SameIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

template <const IID&... kIids>
bool AnyIid(REFIID iid) {
  return (SameIid(iid, kIids) || ...);
}

}  // namespace qor::com

template <class I, const IID& kIid, const IID&... kAlsoIids>
class CComQueryInterface : public I {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    if (!qor::com::AnyIid<IID_IUnknown, kIid, kAlsoIids...>(iid)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    I* face = this;
    face->AddRef();
    *out = face;
    return S_OK;
  }

 protected:
  CComQueryInterface() = default;
};

// Two faces: IUnknown and the first interface's identifiers give the first face, the second
// interface's identifier the second.
template <class I1, const IID& kIid1, class I2, const IID& kIid2>
class CComQueryInterface2 : public I1, public I2 {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    if (qor::com::AnyIid<IID_IUnknown, kIid1>(iid)) {
      I1* face = this;
      face->AddRef();
      *out = face;
      return S_OK;
    }
    if (qor::com::SameIid(iid, kIid2)) {
      I2* face = this;
      face->AddRef();
      *out = face;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

 protected:
  CComQueryInterface2() = default;
};
