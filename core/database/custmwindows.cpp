// The settings that the settings object hands to the drawing windows.
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/database/custmdata.h"

namespace {

// Windows are found by position and then by id, and an id that finds no window is skipped. The
// count is read again on each pass.
template <class Fn>
void ForEachWindow(Fn fn) {
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i)
    if (CAD_WindowData* w = FileWindowList.FindWindow(FileWindowList.GetWindowId(i))) fn(*w);
}

}  // namespace

void CAD_CustmData::SetZoomMax(double v) {
  // Refused values reach neither the field nor the windows, so the two keep agreeing.
  if (v <= 0) return;
  m_zoomMax = v;
  ForEachWindow([v](CAD_WindowData& w) { w.SetZoomMax(v); });
}

void CAD_CustmData::SetZoomMin(double v) {
  if (v <= 0) return;
  m_zoomMin = v;
  ForEachWindow([v](CAD_WindowData& w) { w.SetZoomMin(v); });
}

void CAD_CustmData::ApplyToWindows() {
  ForEachWindow([](CAD_WindowData& w) { w.ApplySettings(); });
}
