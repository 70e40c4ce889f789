/*
 * Supplies one weather source's name, home page and logo pictures, keyed by source identifier.
 * LoadSource is the single entry point: it keeps the last identifier and its image and mask
 * buffers, so LoadBitmap and GetFittedLogo both call it first and then read those shared buffers.
 * For a library source it loads the provider component, asks its provider object for name, home
 * page and logo handles, and hands the handles to the buffers; a template source yields only its
 * name. FitBitmap and ReadPixel turn the held logo into a scaled 16-bit picture or 8-bit mask of
 * any requested size.
 */
#include "sources/provider_logos_cache.h"

#include "binding/weather_globals.h"
#include "component/qor_component.h"
#include "interfaces/IWeatherProvider.h"
#include "interfaces/IWeatherSourceManager.h"

#include <win/text.h>

#include <algorithm>

namespace {

enum : int { CODE_TYPE_LIBRARY = 0, CODE_TYPE_TEMPLATE = 1 };

// One pixel of any buffer the engine makes, as red, green and blue.
void ReadPixel(const CBitmapBuffer& buffer, int x, int y, int& r, int& g, int& b) {
  // Only 8, 16, 24 and 32 bits per pixel are read; any other depth reads as black.
  const BYTE* row = buffer.Row(y);
  switch (buffer.GetBpp()) {
    case 16: {
      const WORD p = reinterpret_cast<const WORD*>(row)[x];
      // Each 565 field is stretched to 0..255: a full 5-bit red of 31 gives 31*255/31 = 255, and a
      // 6-bit green of 32 gives 32*255/63 = 129.
      r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
      return;
    }
    // Three- and four-byte pixels are stored blue first, then green, then red.
    case 24: b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2]; return;
    case 32: b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2]; return;
    case 8: r = g = b = row[x]; return;
    default: r = g = b = 0; return;
  }
}

}  // namespace

CBitmapBufferPtr FitBitmap(const CBitmapBuffer& source, int width, int height, bool asMask) {
  if (source.IsEmpty() || width < 1 || height < 1) return nullptr;
  const int sw = source.GetWidth(), sh = source.GetHeight();
  int w = sw, h = sh;
  if (w > width || h > height) {
    // the smaller of the two shrink factors keeps the whole picture inside
    if (static_cast<long long>(width) * sh <= static_cast<long long>(height) * sw) {
      w = width, h = std::max(1, static_cast<int>(static_cast<long long>(sh) * width / sw));
    } else {
      h = height, w = std::max(1, static_cast<int>(static_cast<long long>(sw) * height / sh));
    }
  }
  auto fitted = std::make_shared<CBitmapBuffer>();
  if (!fitted->Create(w, h, asMask ? BB_FORMAT_8BPP : BB_FORMAT_RGB565)) return nullptr;
  for (int y = 0; y < h; ++y) {
    BYTE* row = fitted->Row(y);
    // Nearest-pixel sampling: output row y reads source row y*sh/h, so halving 100 rows to 50
    // takes every second source row; columns are picked the same way.
    const int sy = static_cast<int>(static_cast<long long>(y) * sh / h);
    for (int x = 0; x < w; ++x) {
      int r, g, b;
      ReadPixel(source, static_cast<int>(static_cast<long long>(x) * sw / w), sy, r, g, b);
      if (asMask)
        row[x] = static_cast<BYTE>((r + g + b) / 3);
      else
        reinterpret_cast<WORD*>(row)[x] = static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
  }
  return fitted;
}

CWeatherProviderLogosCache::CWeatherProviderLogosCache()
    : m_image(std::make_shared<CBitmapBuffer>()), m_mask(std::make_shared<CBitmapBuffer>()) {}

CWeatherProviderLogosCache::~CWeatherProviderLogosCache() = default;

bool CWeatherProviderLogosCache::LoadBitmap(LPCWSTR name, bool isMask, CBitmapBufferPtr& buffer) {
  unsigned id = 0;
  char16_t extra = 0;
  // The "%c" catches anything after the number: "12" gives one conversion and passes, while "12a"
  // gives two and is refused.
  if (!name || swscanf(name, u"%u%c", &id, &extra) != 1) return false;
  if (!LoadSource(id)) return false;
  // The caller shares the cached buffer itself, which the next LoadSource for another identifier
  // destroys and may refill.
  buffer = isMask ? m_mask : m_image;
  return buffer && !buffer->IsEmpty();
}

bool CWeatherProviderLogosCache::GetFittedLogo(DWORD sourceId, int width, int height, CBitmapBufferPtr& image,
                                               CBitmapBufferPtr& mask) {
  // Both pictures must hold pixels, so a template source, which brings no logo, fails here.
  if (!LoadSource(sourceId) || m_image->IsEmpty() || m_mask->IsEmpty()) return false;
  image = FitBitmap(*m_image, width, height, false);
  mask = FitBitmap(*m_mask, width, height, true);
  return image && mask;
}

bool CWeatherProviderLogosCache::LoadSource(DWORD sourceId) {
  // The identifier is stored before anything can fail, so a failed identifier answers true on the
  // next call without a retry.
  if (sourceId == m_sourceId) return true;
  m_sourceId = sourceId;
  m_name.Empty();
  m_homePage.Empty();
  m_image->Destroy();
  m_mask->Destroy();
  if (sourceId == 0) return false;
  auto* manager = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  if (!manager) return false;
  manager->Reload();
  IWeatherSource* source = manager->GetSourceById(static_cast<INT32>(sourceId));
  if (!source) return false;
  const INT32 codeType = source->GetCodeType();
  // A template source gives only its name; true is returned with both pictures left empty.
  if (codeType == CODE_TYPE_TEMPLATE) {
    source->LoadProviderInfo();
    m_name = source->GetName();
    return true;
  }
  if (codeType != CODE_TYPE_LIBRARY) return false;

  CQorComponent library;
  // Counted before Load, so a library that fails to load is still counted.
  ++m_loads;
  if (library.Load(source->GetFile(), COMPONENT_LOAD_BY_PATH) != S_OK) return false;
  IUnknown* object = library.CreateObject(u"WeatherProvider");
  if (!object) return false;
  object->AddRef();
  IWeatherProvider* weather = nullptr;
  bool loaded = false;
  if (object->QueryInterface(IID_IWeatherProvider, reinterpret_cast<void**>(&weather)) == S_OK && weather) {
    m_name = weather->GetName();
    if (LPCWSTR home = weather->GetHomePage()) m_homePage = home;
    HBITMAP logo = nullptr, logoMask = nullptr;
    if (weather->GetLogo(&logo, &logoMask) == S_OK) {
      // Attach takes the handle when it succeeds; when it fails, the handle is still held here and
      // is deleted.
      const bool image = logo && m_image->Attach(logo, true);
      if (!image && logo) DeleteObject(logo);
      const bool mask = logoMask && m_mask->Attach(logoMask, true);
      if (!mask && logoMask) DeleteObject(logoMask);
      // Logo and mask come as a pair: if either is missing, both buffers are emptied and the load
      // reports false.
      loaded = image && mask;
      if (!loaded) {
        m_image->Destroy();
        m_mask->Destroy();
      }
    }
    weather->Release();
  }
  object->Release();
  return loaded;
}
