/*
 * Runs three short input modes beside the current command and tells the view which of them takes
 * the input. DRW_StartMode raises a flag in ViewInput, and DRW_ActiveMode turns the flags back
 * into the object that gets the events. The two pick modes leave their result as the file's snap
 * point, which DRW_TakeModePoint passes on as a pending pick. The zoom mode keeps its two corners
 * in its own object, where DRW_ApplyZoom reads them after the second click.
 */
#include "core/commands/pickmodes.h"
#include "core/commands/hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/rubber.h"
#include "core/api/state.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_prim.h"

CAD_PickCrossComClass PickCrossCom;
CAD_PickMidComClass PickMidCom;
CAD_ZoomRectComClass ZoomRectCom;

namespace {

const char kMidFirst[] = "[２点間ﾋﾟｯｸ]２点間の１点目を指定して下さい。";
const char kMidSecond[] = "[２点間ﾋﾟｯｸ]２点間の２点目を指定して下さい。";
const char kMidDone[] = "[２点間ﾋﾟｯｸ]左ｸﾘｯｸ/Returnで交点確定。右ﾎﾞﾀﾝでｷｬﾝｾﾙ";
const char kCrossDone[] = "[２要素交点]左ｸﾘｯｸ/Returnで交点確定。右ﾎﾞﾀﾝでｷｬﾝｾﾙ";

// The kinds whose first four values are used as two points, x and y of each.
bool LineLike(char k) { return k == 2 || k == 3 || k == 8 || k == 15; }

// The crossing of the two elements nearest (x, y): lines are taken as
// their infinite carriers, so that two lines that would meet beyond their
// ends still give their crossing.
bool NearestCrossing(char ka, const double* a, char kb, const double* b, double x, double y, double* ox, double* oy) {
  if (LineLike(ka) && LineLike(kb)) {
    // Solves a + t * d1 for the point on b's carrier. For a from (0, 0) to (1, 0) and b from (5,
    // 1) to (5, 2), den is 1 and t is 5, so the crossing is (5, 0), beyond both ends.
    double dx1 = a[2] - a[0], dy1 = a[3] - a[1], dx2 = b[2] - b[0], dy2 = b[3] - b[1];
    double den = dx1 * dy2 - dy1 * dx2;
    double scale = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
    // den / scale is the sine of the angle between the lines, so the parallel test does not depend
    // on their lengths. A line of zero length makes scale 0 and is refused as well.
    if (scale <= 0 || std::fabs(den) <= 1e-12 * scale) return false;
    double t = ((b[0] - a[0]) * dy2 - (b[1] - a[1]) * dx2) / den;
    *ox = a[0] + t * dx1, *oy = a[1] + t * dy1;
    return true;
  }
  double aa[7], bb[7], xs[4], ys[4], ts[4];
  std::memcpy(aa, a, sizeof aa);
  std::memcpy(bb, b, sizeof bb);
  int n = 0;
  if (!GEO_InterElemElem(ka, aa, kb, bb, xs, ys, ts, &n) || n <= 0) {
    // The second try swaps the two elements and starts from fresh copies, as the first call was
    // given writable arrays.
    std::memcpy(aa, a, sizeof aa);
    std::memcpy(bb, b, sizeof bb);
    n = 0;
    if (!GEO_InterElemElem(kb, bb, ka, aa, xs, ys, ts, &n) || n <= 0) return false;
  }
  int best = 0;
  // Of several crossings the one nearest the click wins; the limit of 4 is the size of the arrays.
  for (int i = 1; i < n && i < 4; ++i)
    if (std::hypot(xs[i] - x, ys[i] - y) < std::hypot(xs[best] - x, ys[best] - y)) best = i;
  if (std::hypot(xs[best] - x, ys[best] - y) > 1e10) return false;
  *ox = xs[best], *oy = ys[best];
  return true;
}

}  // namespace

// ---- Intersection of two elements -------------------------------------------------

int CAD_PickCrossComClass::Init() {
  CLI_SetSelPointCursor();
  CLI_OutputMessage(1145);
  m_kind1 = m_kind2 = 0;
  m_count = 0;
  m_prim1 = m_element1 = -1;
  ViewInput.crossPickOn = 1;
  CLI_InitMarker();
  return 0;
}

int CAD_PickCrossComClass::Cancel() {
  CLI_ResetSelPointCursor();
  ViewInput.crossPickOn = 0;
  return 0;
}

int CAD_PickCrossComClass::LButtonUp(double x, double y) {
  LONG prim = -1, element = -1;
  char kind = 0;
  double data[7] = {};
  CLI_ScanElementPoint(x, y, &prim, &element, &kind, data, 0);
  // A first click that finds nothing leaves m_count at 0, so the mode goes on waiting.
  if (m_count == 0) {
    if (kind > 0) {
      m_kind1 = kind;
      std::memcpy(m_data1, data, sizeof data);
      m_prim1 = static_cast<int32_t>(prim), m_element1 = static_cast<int32_t>(element);
      m_count = 1;
      CLI_PrimMarker(kind, data);
      CLI_OutputMessage(1146);
    }
    return 1;
  }
  // Prim and element must both match to count as the same pick, so two elements of one prim can
  // still be crossed. A refused click keeps the first pick.
  if (kind <= 0 || (prim == m_prim1 && element == m_element1)) {
    CLI_OutputMessage(1147);
    return 1;
  }
  m_kind2 = kind;
  std::memcpy(m_data2, data, sizeof data);
  CLI_PrimMarker(kind, data);
  // The flag goes down whether or not a crossing is found; the picked data stays readable for the
  // call below.
  Cancel();
  double px, py;
  if (CurFile && NearestCrossing(m_kind1, m_data1, m_kind2, m_data2, x, y, &px, &py)) {
    CurFile->SetSnapPoint(px, py);
    CLI_OutputPrompt(const_cast<char*>(kCrossDone), 0);
  } else {
    CLI_OutputMessage(1147);
  }
  return 1;
}

// ---- Point between two points ---------------------------------------------------------

int CAD_PickMidComClass::Init() {
  CLI_ResetSelPointCursor();
  CLI_OutputPrompt(const_cast<char*>(kMidFirst), 0);
  m_count = 0;
  ViewInput.midPickOn = 1;
  CLI_InitMarker();
  return 0;
}

int CAD_PickMidComClass::Cancel() {
  ViewInput.midPickOn = 0;
  return 0;
}

int CAD_PickMidComClass::LButtonUp(double x, double y) {
  if (m_count == 0) {
    m_x1 = x, m_y1 = y;
    m_count = 1;
    CLI_OutputPrompt(const_cast<char*>(kMidSecond), 0);
    return 1;
  }
  // Clicks at (10, 0) and (30, 40) leave the snap point (20, 20).
  if (CurFile) CurFile->SetSnapPoint((m_x1 + x) / 2, (m_y1 + y) / 2);
  CLI_OutputPrompt(const_cast<char*>(kMidDone), 0);
  Cancel();
  return 1;
}

int CAD_PickMidComClass::LButtonUpMove(double x, double y) {
  if (m_count == 1) {
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_LineRubber(m_x1, m_y1, x, y, 1.0);
  }
  return 0;
}

// ---- Rectangle zoom ----------------------------------------------------------------------

int CAD_ZoomRectComClass::Init() {
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  m_count = 0;
  return 0;
}

int CAD_ZoomRectComClass::Cancel() {
  Init();
  ViewInput.zoomRectOn = 0;
  return 0;
}

int CAD_ZoomRectComClass::LButtonUp(double x, double y) {
  if (m_count == 0) {
    m_x1 = x, m_y1 = y;
    m_count = 1;
    return 0;
  }
  // The corners are kept after the flag drops, because DRW_ApplyZoom still needs them. The answer
  // 1 marks the second click; the first answers 0.
  m_x2 = x, m_y2 = y;
  ViewInput.zoomRectOn = 0;
  return 1;
}

int CAD_ZoomRectComClass::LButtonUpMove(double x, double y) {
  if (m_count == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

int CAD_ZoomRectComClass::BackSpace(double, double) {
  // Drops the first corner only: the flag stays up and the mode waits for a new one.
  if (m_count) Init();
  return 0;
}

void CAD_ZoomRectComClass::GetRect(double* xmin, double* ymin, double* xmax, double* ymax) const {
  *xmin = std::min(m_x1, m_x2), *ymin = std::min(m_y1, m_y2);
  *xmax = std::max(m_x1, m_x2), *ymax = std::max(m_y1, m_y2);
}

// The caller's buffer must hold the longer of the two prompts and its terminator.
void CAD_ZoomRectComClass::GetPrompt(char* result) const {
  std::strcpy(result,
              m_count ? "［矩形拡大］矩形の対角点を指定してください。" : "［矩形拡大］矩形の１点を指定してください。");
}

// ---- The modes in the view ----------------------------------------------------------------

CAD_DrawComClass* DRW_ActiveMode() {
  if (ViewInput.zoomRectOn) return &ZoomRectCom;
  if (ViewInput.crossPickOn) return &PickCrossCom;
  if (ViewInput.midPickOn) return &PickMidCom;
  if (ViewInput.angleInputOn) return CMD_AngleCommand();
  return nullptr;
}

int DRW_StartMode(int id) {
  switch (id) {
    case 1212:
      // Unlike the two pick modes, the zoom's Init does not raise its own flag, so that is done
      // here.
      ViewInput.zoomRectOn = 1;
      ZoomRectCom.Init();
      return 1;
    case 1329: PickCrossCom.Init(); return 1;
    case 1330: PickMidCom.Init(); return 1;
    default: return 0;
  }
}

int DRW_TakeModePoint(double* x, double* y) {
  if (!CurFile || CurFile->GetSnapPoint(x, y) == 0) return 0;
  ViewInput.pickX = *x, ViewInput.pickY = *y;
  CAD_MouseState = 1;
  return 1;
}

void DRW_ApplyZoom() {
  double x1, y1, x2, y2;
  // Must run before the next ZoomRectCom.Init, which sets the corners to zero.
  ZoomRectCom.GetRect(&x1, &y1, &x2, &y2);
  if (CurWindow) CurWindow->ZoomRect(x1, y1, x2, y2);
  CLI_RedrawWindow();
}
