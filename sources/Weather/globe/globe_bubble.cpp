// The current city's bubble: a copy of the skin's bubble with the city's texts drawn on it once
// per selection, then blended onto each frame with its tip at the city.
#include "globe_scene.h"

#include "config/client_config.h"
#include "display_helpers.h"
#include "factories.h"
#include "forecast/day_parts.h"
#include "forecast/weather_texts.h"
#include "image_scaler.h"
#include "scene_text.h"

#include <algorithm>

namespace qor::globe {

void CGlobeScene::BuildBubble(const GlobeCity& city, BubbleKind kind, const GlobeTripEntry* entry) {
  m_bubbleImage.Reset();
  if (!m_bubble.Image() || !m_bubble.Mask()) return;
  m_bubbleImage = CSkinImage(CopyOf(*m_bubble.Image()), m_bubble.Mask());
  if (!m_bubbleImage.Image()) return;
  CBitmapBuffer& image = *m_bubbleImage.Image();
  switch (kind) {
    case BubbleKind::kTripCity:
      DrawTripCity(image, city);
      return;
    case BubbleKind::kTripEntry:
      DrawNameWithCountry(image, city);
      if (entry) {
        DrawWhiteText(image, m_tempFont, entry->line1, m_tripLine1Rect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        DrawWhiteText(image, m_tempFont, entry->line2, m_tripLine2Rect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      }
      return;
    case BubbleKind::kForecast:
      break;
  }
  DrawNameWithCountry(image, city);
  const SYSTEMTIME local = CityLocalTime(city);
  CString timeText;
  FormatTime(timeText, local, false);
  DrawWhiteText(image, m_timeFont, timeText, m_timeRect, DT_RIGHT | DT_SINGLELINE);
  const CString date = FormatLocaleDate(local, false);
  if (!date.IsEmpty()) DrawWhiteText(image, m_dateFont, date, m_dateRect, DT_RIGHT | DT_SINGLELINE);
  DrawForecast(image, city, local);
}

void CGlobeScene::DrawNameWithCountry(CBitmapBuffer& image, const GlobeCity& city) {
  // The name is shortened on its own so that ", DE" always stays readable.
  CString suffix;
  if (!city.shortCountry.IsEmpty()) {
    CString upper = city.shortCountry;
    upper.MakeUpper();
    suffix = CString(u", ") + upper;
  }
  const SIZE suffixSize = MeasureText(image, m_cityNameFont, suffix);
  CString name = city.name;
  const int room = (m_cityNameRect.right - m_cityNameRect.left) - suffixSize.cx;
  while (name.GetLength() > 1 && MeasureText(image, m_cityNameFont, name).cx > room)
    name = name.Left(name.GetLength() - 2) + u"\u2026";
  DrawWhiteText(image, m_cityNameFont, name + suffix, m_cityNameRect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

// The first day of the city's forecast from its local date on: its condition's icon and its
// highest and lowest temperatures. Nothing when the forecast has no such day or value.
void CGlobeScene::DrawForecast(CBitmapBuffer& image, const GlobeCity& city, const SYSTEMTIME& local) {
  if (!city.forecast) return;
  CDayParts days[FORECAST_DAYS];
  if (!GroupForecastByDay(local, days, city.forecast.Get())) return;
  for (const CDayParts& day : days) {
    if (day.Count() == 0) continue;
    const CComPtr<IWeatherInfo> summary = MakeWeatherInfo();
    if (!summary || !day.MergeToDay(summary.Get())) return;
    const UINT32 units = GetClientConfig().m_dwUnits;
    INT32 condition = -1;
    if (summary->GetValue(1, units, &condition) && !m_weatherIcons.IsEmpty())
      DrawCenteredStripIcon(image, m_weatherIcons, m_iconRect, condition);
    int low = 0, high = 0;
    if (GetValueRange(summary.Get(), 2, units, &low, &high)) {
      WCHAR text[32];
      swprintf(text, 32, u"%d%s", high, TemperatureUnitName(units));
      DrawWhiteText(image, m_tempFont, CString(text), m_tempHiRect, DT_RIGHT | DT_SINGLELINE);
      swprintf(text, 32, u"%d%s", low, TemperatureUnitName(units));
      DrawWhiteText(image, m_tempFont, CString(text), m_tempLoRect, DT_RIGHT | DT_SINGLELINE);
    }
    return;
  }
}

// A trip's city: its name, its country's name over as many lines as it needs, and its flag.
void CGlobeScene::DrawTripCity(CBitmapBuffer& image, const GlobeCity& city) {
  DrawWhiteText(image, m_cityNameFont, city.name, m_cityNameRect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  DrawWhiteText(image, m_tempFont, city.country, m_gameCountryRect, DT_CENTER | DT_WORDBREAK);
  const int w = m_gameFlagRect.right - m_gameFlagRect.left, h = m_gameFlagRect.bottom - m_gameFlagRect.top;
  // The country's own flag, else the skin's flag for a country without one of its own.
  CBitmapsCache::BITMAP_VALUE flag;
  bool found = false;
  for (const CString& name : {city.shortCountry, m_flags.GetDefaultName()})
    if (!found && !name.IsEmpty()) found = FlagFor(name, w, h, flag);
  if (!found) return;
  const int x = m_gameFlagRect.left + static_cast<int>(flag.data1), y = m_gameFlagRect.top + static_cast<int>(flag.data2);
  const int fw = flag.image->GetWidth(), fh = flag.image->GetHeight();
  if (flag.mask) CBitmapBuffer::BlendMasked(image, x, y, fw, fh, *flag.image, 0, 0, *flag.mask, 255);
  else CBitmapBuffer::Copy(image, x, y, fw, fh, *flag.image, 0, 0);
}

bool CGlobeScene::FlagFor(const CString& name, int width, int height, CBitmapsCache::BITMAP_VALUE& flag) {
  if (width <= 0 || height <= 0) return false;
  const CBitmapsCache::BITMAP_KEY key{name, width, height};
  if (m_flags.Lookup(key, flag)) return flag.image != nullptr;
  CBitmapBufferPtr image, mask;
  if (!m_flags.LoadBitmap(name, false, image) || !image) return false;
  m_flags.LoadBitmap(name, true, mask);  // a flag without a mask is copied as it is
  RECT placed{0, 0, 0, 0};
  flag = CBitmapsCache::BITMAP_VALUE{};
  flag.image = ScaleBitmap(*image, width, height, FitCode(kFitWhole, 0), &placed);
  if (!flag.image) return false;
  if (mask && mask->GetBpp() == 8) flag.mask = ScaleBitmap(*mask, width, height, FitCode(kFitWhole, 0), nullptr);
  flag.data1 = static_cast<DWORD>(placed.left);
  flag.data2 = static_cast<DWORD>(placed.top);
  m_flags.SetAt(key, flag);
  return true;
}

void CGlobeScene::DrawBubble(CBitmapBuffer& frame, const GlobeCity& city, int cityIndex, const SceneInputs& in, int x,
                             int y, int alpha) {
  if (m_bubbleBuiltFor != cityIndex || m_bubbleBuiltKind != in.bubble || !m_bubbleImage.Image()) {
    BuildBubble(city, in.bubble, in.trips ? in.trips->Entry(cityIndex) : nullptr);
    m_bubbleBuiltFor = cityIndex;
    m_bubbleBuiltKind = in.bubble;
  }
  if (!m_bubbleImage.Image()) return;
  // The tip points at the city, but a city near the site's edge would push part of the text
  // off the screen: the bubble then slides inwards, keeping its whole face readable. On the right
  // it stays left of the zoom control's column too, which the control covers while the pen zooms
  // (and as the screen opens): always, so that the bubble does not jump aside when zooming begins.
  const int w = m_bubbleImage.GetWidth(), h = m_bubbleImage.GetHeight();
  const int zoomColumn = m_zoomControl.IsEmpty() ? 0 : m_zoomControl.GetWidth();
  const int left = std::clamp(x - m_bubbleEdge.x, 0, std::max(0, frame.GetWidth() - zoomColumn - w));
  const int top = std::clamp(y - m_bubbleEdge.y, 0, std::max(0, frame.GetHeight() - h));
  CBitmapBuffer::BlendMasked(frame, left, top, w, h, *m_bubbleImage.Image(), 0, 0, *m_bubbleImage.Mask(), alpha);
  m_bubbleRect = RECT{left, top, left + w, top + h};
  m_bubbleCity = cityIndex;
}

}  // namespace qor::globe
