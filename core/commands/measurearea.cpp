#include "core/commands/measurearea.h"

#include <cmath>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/measure.h"
#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

CAD_SurveyAreaComClass SurveyAreaCom;

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185307;
constexpr double kNear = 0.001;

bool Apart(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) > kNear || std::fabs(y1 - y2) > kNear;
}

// The area of a closed point list (its first point appended when open).
bool CurveArea(std::vector<double>& x, std::vector<double>& y, double* area) {
  if (x.empty()) return false;
  if (Apart(x.front(), y.front(), x.back(), y.back())) x.push_back(x.front()), y.push_back(y.front());
  int orientation = 0;
  double a = 0;
  if (SGE_AreaPnts_02(x.data(), y.data(), static_cast<int>(x.size()), &a, &orientation) < 0) return false;
  *area = std::fabs(a);
  return true;
}

struct Arc {
  double v[7] = {};
  double sx = 0, sy = 0, ex = 0, ey = 0;  // the points at the start and end angles
  void Take(const double* d) {
    for (int i = 0; i < 7; ++i) v[i] = d[i];
    sx = v[0] + v[2] * std::cos(v[3]), sy = v[1] + v[2] * std::sin(v[3]);
    ex = v[0] + v[2] * std::cos(v[4]), ey = v[1] + v[2] * std::sin(v[4]);
  }
  double Sector() const { return kPi * v[2] * v[2] * std::fabs(v[5]) / kTwoPi; }
};

// One walk over the primitive's elements, stored or displayed. Line-like
// elements go to the pair lists; the curves give their areas (stored walk)
// or their marks (displayed walk). false when the primitive has no area.
bool Walk(bool stored, bool closed, std::vector<double>& px, std::vector<double>& py, double* area, Arc* arc,
          bool* sawArc) {
  px.clear(), py.clear();
  double v[7];
  std::vector<double> xs, ys;
  for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
    switch (kind) {
      case 2:
      case 3:
      case 8:
        px.push_back(v[0]), py.push_back(v[1]), px.push_back(v[2]), py.push_back(v[3]);
        if (closed && px.size() > 2 && !Apart(v[2], v[3], px[0], py[0])) return true;
        break;
      case 4:
        if (stored) *area = kPi * v[2] * v[2];
        else CLI_CircleMarker(v[0], v[1], v[2], 1.0);
        if (closed) return true;
        break;
      case 5:
        arc->Take(v);
        *sawArc = true;
        break;
      case 6:
        if (stored) *area = kPi * v[2] * v[2] * std::fabs(v[5]) / kTwoPi;
        else CLI_FanMarker(v[0], v[1], v[2], v[3], v[4], v[5], 1.0);
        if (closed) return true;
        break;
      case 10:
        if (stored) {
          xs.assign(362, 0.0), ys.assign(362, 0.0);
          if (SGE_SplitEllipse_02(v[0], v[1], v[2], v[3], v[4], 360, xs.data(), ys.data()) < 0) return false;
          xs.resize(361), ys.resize(361);
          if (!CurveArea(xs, ys, area)) return false;
        } else {
          CLI_EllipseMarker(v[0], v[1], v[2], v[3], v[4], 1.0);
        }
        if (closed) return true;
        break;
      case 13:
        xs.assign(1, v[0]), ys.assign(1, v[1]);
        if (!stored) CLI_SplineStartMarker(v[0], v[1], 1.0);
        break;
      case 14:
        xs.push_back(v[0]), ys.push_back(v[1]);
        if (!stored) CLI_SplinePointMarker(v[0], v[1], 1.0);
        break;
      case 12: {
        xs.push_back(v[0]), ys.push_back(v[1]);
        if (!stored) {
          CLI_SplineEndMarker(v[0], v[1], 1.0);
          if (closed) return true;
          break;
        }
        if (Apart(xs.front(), ys.front(), xs.back(), ys.back())) return false;  // an open spline
        const int n = static_cast<int>(xs.size());
        constexpr int kPoints = 1000;
        std::vector<double> ox(kPoints + 1), oy(kPoints + 1);
        std::vector<int> seg(n);
        if (SGE_CreateSplin_02(n, xs.data(), ys.data(), kPoints - 1, ox.data(), oy.data(), seg.data()) < 0)
          return false;
        ox.resize(kPoints), oy.resize(kPoints);
        if (!CurveArea(ox, oy, area)) return false;
        if (closed) return true;
        break;
      }
      default: return false;  // texts, points, elliptic arcs and infinite lines enclose nothing
    }
  }
  return true;
}

void MarkPairs(const std::vector<double>& x, const std::vector<double>& y) {
  for (size_t i = 0; i + 1 < x.size(); i += 2) CLI_LineMarker(x[i], y[i], x[i + 1], y[i + 1], 1.0);
}

}  // namespace

int MSR_CalcArea(LONG prim, double* area) {
  *area = 0;
  CLI_SetCurPrim(prim);
  CLI_PrimAttrInfoTag attr{};
  const bool closed = CLI_GetPrimAttr(prim, &attr) >= 0 && attr.Pattern > 0;
  std::vector<double>& sx = SurveyAreaCom.m_sx;
  std::vector<double>& sy = SurveyAreaCom.m_sy;
  std::vector<double>& px = SurveyAreaCom.m_px;
  std::vector<double>& py = SurveyAreaCom.m_py;
  Arc arc;
  bool sawArc = false, shownArc = false;
  double shown = 0;
  if (CLI_StartPrimTrueData(prim) < 0 || !Walk(true, closed, sx, sy, area, &arc, &sawArc)) return 0;
  Arc displayed;
  if (CLI_StartPrimData(prim) < 0 || !Walk(false, closed, px, py, &shown, &displayed, &shownArc)) return 0;
  const size_t segments = sx.size() / 2;
  bool ok = true;
  if (segments > 0) {
    ok = SGE_AreaCrsPnts_02(sx.data(), sy.data(), static_cast<int>(sx.size()), area) >= 0;
    if (ok) MarkPairs(px, py);
  }
  if (!sawArc) return ok ? 1 : 0;
  const Arc& a = shownArc ? displayed : arc;
  auto MarkArc = [&] { CLI_ArcMarker(a.v[0], a.v[1], a.v[2], a.v[3], a.v[4], a.v[5], 1.0); };
  if (segments == 2) {
    // A fan drawn as an arc and its two radii.
    double ix, iy;
    if (SGE_InterLinLin_02(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], &ix, &iy) < 0) return ok ? 1 : 0;
    const bool firstAtMeet = !Apart(px[0], py[0], ix, iy);
    const double e1x = firstAtMeet ? px[1] : px[0], e1y = firstAtMeet ? py[1] : py[0];
    const bool secondAtMeet = !Apart(px[2], py[2], ix, iy);
    const double e2x = secondAtMeet ? px[3] : px[2], e2y = secondAtMeet ? py[3] : py[2];
    const bool ends = (!Apart(a.sx, a.sy, e1x, e1y) && !Apart(a.ex, a.ey, e2x, e2y)) ||
                      (!Apart(a.sx, a.sy, e2x, e2y) && !Apart(a.ex, a.ey, e1x, e1y));
    if (!ends) return 0;
    *area = arc.Sector();
    MarkArc();
    MarkPairs(px, py);
    return 1;
  }
  if (segments == 1) {
    // A circular segment: the chord must run from the arc's end to its start.
    if (!(std::fabs(px[0] - a.ex) < kNear && std::fabs(py[0] - a.ey) < kNear && std::fabs(px[1] - a.sx) < kNear &&
          std::fabs(py[1] - a.sy) < kNear))
      return 0;
    const double r = arc.v[2], theta = std::fabs(arc.v[5]);
    const double chord = std::hypot(arc.sx - arc.ex, arc.sy - arc.ey);
    const double sector = arc.Sector();
    *area = theta >= kPi ? sector + chord * r / 2 * std::sin((-kPi - theta) / 2)
                         : sector - chord * r / 2 * std::sin((kPi - theta) / 2);
    MarkArc();
    MarkPairs(px, py);
    return 1;
  }
  return 0;
}

int CAD_SurveyAreaComClass::Init() {
  CLI_CommandInit();
  const int answer = CLI_ResetSelect();
  m_count = 0;
  m_area = 0;
  CLI_SetAccelerator(1365);
  m_px.clear(), m_py.clear(), m_sx.clear(), m_sy.clear();
  if (m_mode == kSingle) {
    CLI_OutputMessage(2300);
    CLI_SetSelPointCursor();
  } else {
    CLI_OutputMessage(m_mode == kRegion ? 2301 : 2302);
    CLI_ResetSelPointCursor();
  }
  return answer;
}

int CAD_SurveyAreaComClass::Result() {
  CLI_CloseTerminateButton();
  API_UpdateFinishButton();
  CLI_IndicateMarker();
  if (MSR_ShowSurveyResult) MSR_ShowSurveyResult();
  CLI_RedrawWindow();
  Init();
  return 1;
}

int CAD_SurveyAreaComClass::LButtonUp(double x, double y) {
  if (m_mode == kSingle) {
    const MSR_Pick pick = MSR_PickElement(x, y, 0);
    if (pick.found < 0) return 1;
    if (pick.found == 0) return 0;
    if (!MSR_CalcArea(pick.prim, &m_area)) {
      CLI_OutputMessage(2303);
      return 0;
    }
    return Result();
  }
  if (m_mode == kRegion) {
    if (m_count > 0 && !(std::fabs(x - m_px.back()) > 1e-10 || std::fabs(y - m_py.back()) > 1e-10)) return 0;
    if (m_count >= kMaxEntries) {
      CLI_OutputMessage(2304);
      return 0;
    }
    m_px.push_back(x), m_py.push_back(y), ++m_count;
    CLI_SetFixPoint(x, y);
    if (m_count % 2 == 0) m_px.push_back(x), m_py.push_back(y), ++m_count;
    CLI_OutputMessage(2305);
    if (m_count == 5) CLI_OpenTerminateButton("計測", "終了");
    LButtonUpMove(x, y);  // the edges show at once, not only after the pointer moves
    return 0;
  }
  if (m_count == 0) {
    m_x1 = x, m_y1 = y, m_count = 1;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(2306);
    LButtonUpMove(x, y);
    return 0;
  }
  m_x2 = x, m_y2 = y;
  CLI_SetFixPoint(x, y);
  double sum = 0;
  int measured = 0;
  if (CLI_SelectPrimRect(m_x1, m_y1, m_x2, m_y2, 1) == 1) {
    std::vector<LONG> prims;
    CLI_StartSelectPrim();
    for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims) {
      double a = 0;
      if (MSR_CalcArea(p, &a)) sum += a, ++measured;
    }
  }
  CLI_ResetSelect();
  if (measured == 0) {
    CLI_OutputMessage(2307);
    return 0;
  }
  m_area = sum;
  return Result();
}

int CAD_SurveyAreaComClass::Term() {
  if (m_mode != kRegion || m_count < 3) return 0;
  m_px.pop_back(), m_py.pop_back(), --m_count;  // the trailing duplicate
  const int open = m_count;
  if (Apart(m_px.front(), m_py.front(), m_px.back(), m_py.back())) {
    m_px.push_back(m_px.back()), m_py.push_back(m_py.back());
    m_px.push_back(m_px.front()), m_py.push_back(m_py.front());
    m_count += 2;
  }
  CLI_CloseTerminateButton();
  if (SGE_AreaCrsPnts_02(m_px.data(), m_py.data(), m_count, &m_area) < 0) {
    // The outline encloses nothing (its edges overlap, all points on one
    // line): the user is told, and the clicked points stay as they were,
    // without the closing edge, so that the next click or BackSpace goes on
    // from the last point instead of from an edge that was never clicked.
    m_px.resize(size_t(open)), m_py.resize(size_t(open));
    m_px.push_back(m_px.back()), m_py.push_back(m_py.back());
    m_count = open + 1;
    m_area = 0;
    if (m_count >= 5) CLI_OpenTerminateButton("計測", "終了");
    CLI_OutputMessage(2308);
    return 0;
  }
  for (int i = 0; i + 1 < m_count; ++i) CLI_LineMarker(m_px[i], m_py[i], m_px[i + 1], m_py[i + 1], 1.0);
  CLI_IndicateMarker();
  if (MSR_ShowSurveyResult) MSR_ShowSurveyResult();
  CLI_RedrawWindow();
  Init();
  return 1;
}

int CAD_SurveyAreaComClass::LButtonUpMove(double x, double y) {
  if (m_mode == kRegion && m_count == 1) {
    CLI_MoveRubber(m_px[0], m_py[0], 1.0);
    CLI_LineRubber(m_px[0], m_py[0], x, y, 1.0);
  } else if (m_mode == kRegion && m_count > 1) {
    for (int i = 0; i + 1 < m_count; i += 2) CLI_LineRubber(m_px[i], m_py[i], m_px[i + 1], m_py[i + 1], 1.0);
    CLI_LineRubber(m_px.back(), m_py.back(), x, y, 1.0);
    CLI_DotLineRubber(m_px.back(), m_py.back(), m_px[0], m_py[0], 1.0);
  } else if (m_mode == kRectangle && m_count == 1) {
    CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  }
  return 0;
}

int CAD_SurveyAreaComClass::RButtonDown(double, double) {
  CLI_CreateShortCutMenu();
  CLI_SetShortCutMenuItem(5000, const_cast<char*>("取り消し"));
  CLI_SetShortCutMenuSeparator();
  CLI_SetShortCutMenuItem(5001, const_cast<char*>("単一ﾌﾟﾘﾐﾃｨﾌﾞ"));
  CLI_SetShortCutMenuItem(5002, const_cast<char*>("複数座標で構成される閉領域"));
  CLI_SetShortCutMenuItem(5003, const_cast<char*>("指定領域内の全ﾌﾟﾘﾐﾃｨﾌﾞ"));
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
  return 0;
}

int CAD_SurveyAreaComClass::ShortCut(int item) {
  if (item == 2011) return 1;
  if (item == 1365)
    m_mode = m_mode % 3 + 1;
  else if (item >= 5001 && item <= 5003)
    m_mode = item - 5000;
  Init();
  return 1;
}

int CAD_SurveyAreaComClass::BackSpace(double x, double y) {
  if (m_mode == kRectangle && m_count > 0) {
    Init();
    return 0;
  }
  if (m_mode != kRegion || m_count == 0) return 0;
  if (m_count == 1) {
    Init();
    return 0;
  }
  m_px.resize(m_count - 2), m_py.resize(m_count - 2);
  m_count -= 2;
  CLI_OutputMessage(2305);
  if (m_count < 5)
    CLI_CloseTerminateButton();
  else
    CLI_OpenTerminateButton("計測", "終了");
  LButtonUpMove(x, y);
  return 0;
}
