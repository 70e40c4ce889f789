// The clock of a city's band: the city's local time from its time zone, as an analogue face
// with rotated hands or as time and date texts.
#include "today_view.h"

#include "cities/favorite_city.h"
#include "dib_ops.h"
#include "today_text.h"

#include <algorithm>

int HourHandAngle(const SYSTEMTIME& time) { return (((time.wHour * 60 + time.wMinute) / 4) * 2 + 270) % 360; }
int MinuteHandAngle(const SYSTEMTIME& time) { return (((time.wMinute * 60 + time.wSecond) / 20) * 2 + 270) % 360; }

namespace {

int Width(HDC dc, const CString& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
  return size.cx;
}

// The first of the long date (where asked), the short date and the short date without its year
// that fits `room` in the device context's font; the shortest there is when none fits (it is
// then cut).
CString DateToFit(HDC dc, const SYSTEMTIME& now, int room, bool longFirst) {
  if (longFirst) {
    const CString longDate = DateText(now, true);
    if (Width(dc, longDate) <= room) return longDate;
  }
  const CString shortDate = DateText(now, false);
  if (Width(dc, shortDate) <= room) return shortDate;
  const CString withoutYear = DateWithoutYear(now);
  return withoutYear.IsEmpty() ? shortDate : withoutYear;
}

}  // namespace

void CTodayView::PaintClock(bool imagePass, HDC dc, const RECT& rect, const CFavoriteCity& city) {
  if (TimeView() == TIME_NONE) return;
  SYSTEMTIME utc{}, now{};
  GetSystemTime(&utc);
  city.GetLocalTime(&now, &utc);
  const int m = ScreenMetric(4, 2, 2);
  const bool analogue = !IsMultiline() && TimeView() == TIME_LEFT && IsAnalogueClock() && m_clockFace.IsLoaded();
  if (imagePass) {
    if (!analogue) return;
    const int centreX = rect.left + m + m_faceX, centreY = rect.top + m + m_faceY;
    DrawCell(m_dib, m_clockFace, 0, rect.left + m, rect.top + m, IsDoubled(m_clockFace));
    if (m_hourHand.IsLoaded() && m_minuteHand.IsLoaded()) {
      DrawRotatedCell(m_dib, m_hourHand, centreX, centreY, HourHandAngle(now), IsDoubled(m_hourHand));
      DrawRotatedCell(m_dib, m_minuteHand, centreX, centreY, MinuteHandAngle(now), IsDoubled(m_minuteHand));
    }
    return;
  }
  const CString time = TimeText(now);
  if (IsMultiline()) {
    PlaceText(dc, time, rect, DT_RIGHT | DT_VCENTER, -1, true);
    return;
  }
  if (analogue) return;
  HGDIOBJ old = SelectObject(dc, m_boldFont);
  if (TimeView() == TIME_TOP) {
    RECT box{rect.left + m, rect.top, rect.right - m, rect.bottom};
    PlaceText(dc, time, box, DT_VCENTER, -1);  // not single-line: the time stays at the top
    SIZE timeSize{};
    GetTextExtentPoint32W(dc, time, time.GetLength(), &timeSize);
    SelectObject(dc, m_normalFont);
    // The long date where it fits beside the time, else the short one, else that without its year.
    const int room = box.right - box.left - timeSize.cx - m;
    const CString date = DateToFit(dc, now, room, true);
    PlaceText(dc, date, RECT{box.right - std::max(0, room), box.top, box.right, box.bottom}, DT_RIGHT | DT_VCENTER, -2, true);
  } else {
    const int middle = (rect.top + rect.bottom) / 2;
    PlaceText(dc, time, RECT{rect.left + m, rect.top, rect.right, middle - m}, DT_BOTTOM, -1, true);
    SelectObject(dc, m_normalFont);
    const CString date = DateToFit(dc, now, rect.right - rect.left - m, false);
    PlaceText(dc, date, RECT{rect.left + m, middle + ScreenMetric(2, 1, 1), rect.right, rect.bottom}, 0, -2, true);
  }
  SelectObject(dc, old);
}
