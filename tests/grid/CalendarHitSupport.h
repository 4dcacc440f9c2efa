// Finding a point of a month calendar by what lies under it, for the tests and the check apps.
#pragma once

#include "ui/ComCtrls.h"

#include <algorithm>
#include <initializer_list>

/// The first client point of the calendar, from row `fromY` down, whose hit code is one of
/// `wanted`, or (-1, -1).
inline TPoint FirstCalendarHit(TMonthCalendar* calendar, std::initializer_list<UINT> wanted, int fromY = 0) {
  const TRect cr = calendar->GetClientRect();
  for (int y = fromY; y < cr.Bottom; y += 2)
    for (int x = 0; x < cr.Right; x += 2) {
      TMCHitTestInfo info;
      info.Pt = TPoint(x, y);
      const UINT hit = calendar->HitTest(info);
      if (std::find(wanted.begin(), wanted.end(), hit) != wanted.end()) return info.Pt;
    }
  return TPoint(-1, -1);
}
