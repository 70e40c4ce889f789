#include "weathersources/WeatherSource.h"

#include "weathersources/ProviderLibrary.h"
#include "weathersources/SourceKeys.h"

#include <win/imagelist.h>
#include <win/text.h>

using qor::ambrel::CProviderLibrary;

void CWeatherSource::EnsureInfo() {
  if (!m_infoLoaded) LoadProviderInfo();
}

INT32 CWeatherSource::GetProviderCaps() {
  EnsureInfo();
  return m_providerCaps;
}

LPCWSTR CWeatherSource::GetProviderDescription() {
  EnsureInfo();
  return m_providerDescription;
}

UINT32 CWeatherSource::GetCodeTypeMask() {
  EnsureInfo();
  return m_codeTypeMask;
}

INT32 CWeatherSource::GetCodeType() {
  if (m_codeType == WEATHER_CODE_TYPE_UNKNOWN) {
    const int dot = m_file.ReverseFind(u'.');
    if (dot >= 0) {
      CString extension = m_file.Mid(dot + 1);
      extension.MakeLower();
      if (extension == u"dll") {
        m_codeType = WEATHER_CODE_TYPE_DLL;
      } else if (extension == u"tpl") {
        m_codeType = WEATHER_CODE_TYPE_TPL;
      }
    }
  }
  return m_codeType;
}

INT32 CWeatherSource::GetDefaultCodeType() {
  if (m_defaultCodeType != -1) return m_defaultCodeType;
  EnsureInfo();
  INT32 lowest = qor::ambrel::kNoCodeType;
  for (INT32 bit = 0; bit < 32; ++bit) {
    if (m_codeTypeMask & (1u << bit)) {
      lowest = bit;
      break;
    }
  }
  m_defaultCodeType = lowest;
  return m_defaultCodeType;
}

HRESULT CWeatherSource::SetId(INT32 id) {
  m_id = id;
  return S_OK;
}

HRESULT CWeatherSource::SetName(LPCWSTR name) {
  m_name = name ? name : u"";
  return S_OK;
}

HRESULT CWeatherSource::SetFile(LPCWSTR file) {
  m_file = file ? file : u"";
  m_codeType = WEATHER_CODE_TYPE_UNKNOWN;
  return S_OK;
}

HRESULT CWeatherSource::SetDefaultCodeType(INT32 codeType) {
  m_defaultCodeType = codeType;
  return S_OK;
}

HRESULT CWeatherSource::LoadProviderInfo() {
  switch (GetCodeType()) {
    case WEATHER_CODE_TYPE_TPL:
      // A template declares nothing about itself here. Its name stays: the name is the
      // source's key in every list and in the clash check, and a nameless source could never
      // be stored again.
      m_providerCaps = 0;
      m_providerDescription.Empty();
      m_codeTypeMask = 0;
      m_infoLoaded = TRUE;
      return S_OK;
    case WEATHER_CODE_TYPE_DLL: {
      CProviderLibrary library(m_file);
      if (IWeatherProvider* provider = library.Provider()) {
        m_providerCaps = provider->GetCaps();
        if (m_name.IsEmpty()) {
          LPCWSTR name = provider->GetName();
          m_name = name ? name : u"";
        }
        LPCWSTR description = provider->GetDescription();
        m_providerDescription = description ? description : u"";
        m_codeTypeMask = provider->GetCodeTypes();
      }
      // A library that can't be loaded, or has no provider, leaves the fields as they were.
      m_infoLoaded = TRUE;
      return S_OK;
    }
    default:
      return E_FAIL;
  }
}

HICON CWeatherSource::GetIcon(INT32 cx, INT32 cy) {
  if (GetCodeType() != WEATHER_CODE_TYPE_DLL) return nullptr;
  CProviderLibrary library(m_file);
  IWeatherProvider* provider = library.Provider();
  if (!provider) return nullptr;
  HICON providerIcon = provider->GetIcon(cx, cy);
  if (!providerIcon) return nullptr;
  // The image list brings the provider's icon, whatever its size, to cx by cy with its mask.
  HICON icon = nullptr;
  HIMAGELIST list = ImageList_Create(cx, cy, ILC_MASK, 1, 1);
  if (list) {
    ImageList_SetImageCount(list, 1);
    ImageList_ReplaceIcon(list, 0, providerIcon);
    DestroyIcon(providerIcon);
    providerIcon = nullptr;
    icon = ImageList_GetIcon(list, 0, ILD_TRANSPARENT);
    ImageList_Destroy(list);
  }
  // The provider's icon is ours to destroy even when no list could be made.
  if (providerIcon) DestroyIcon(providerIcon);
  return icon;
}
