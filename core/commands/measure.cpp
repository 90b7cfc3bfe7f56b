#include "core/commands/measure.h"

#include <cmath>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/window.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/measurearea.h"
#include "core/commands/measurecount.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

CAD_SurveyDistanceComClass SurveyDistanceCom;
CAD_SurveyPrimLengthComClass SurveyPrimLengthCom;
CAD_SurveyAngleComClass SurveyAngleCom;
CAD_SurveyRadiusComClass SurveyRadiusCom;
void (*MSR_ShowSurveyResult)() = nullptr;

namespace {

constexpr double kSameClick = 1e-10;

bool LineLike(char kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

// The end of a measurement: the marks shown, the result, the view cleaned
// up and the command waiting for the next.
int Show(CAD_DrawComClass& command) {
  CLI_IndicateMarker();
  if (MSR_ShowSurveyResult) MSR_ShowSurveyResult();
  CLI_RedrawWindow();
  command.Init();
  return 1;
}

double Distance(double x1, double y1, double x2, double y2) {
  double len = 0, dx, dy, ux, uy;
  if (SGE_VectorPntPnt_02(x1, y1, x2, y2, &len, &dx, &dy, &ux, &uy) < 0) return 0.0;
  return len;
}

}  // namespace

namespace {

// The start of each measurement: a new command state, no selection, the
// point cursor for the commands that pick, the first step and its prompt.
int Started(int32_t* state, DWORD prompt, bool pointCursor) {
  CLI_CommandInit();
  const int answer = CLI_ResetSelect();
  if (pointCursor) CLI_SetSelPointCursor();
  *state = 0;
  CLI_OutputMessage(prompt);
  return answer;
}

}  // namespace

MSR_Pick MSR_PickElement(double x, double y, LONG mask) {
  MSR_Pick p;
  p.found = CLI_ScanElementPoint(x, y, &p.prim, &p.element, &p.kind, p.v, mask);
  return p;
}

// ---- Distance ------------------------------------------------------------------

int CAD_SurveyDistanceComClass::Init() { return Started(&m_state, 2270, false); }

int CAD_SurveyDistanceComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    m_x1 = x, m_y1 = y;
    CLI_SetFixPoint(x, y);
    m_state = 1;
    CLI_OutputMessage(2271);
    return 0;
  }
  if (!(std::fabs(x - m_x1) > kSameClick || std::fabs(y - m_y1) > kSameClick)) {
    CLI_OutputMessage(2272);
    return 0;
  }
  CLI_SetFixPoint(x, y);
  m_x2 = x, m_y2 = y;
  CLI_LineMarker(m_x1, m_y1, m_x2, m_y2, 1.0);
  m_length = Distance(m_x1, m_y1, m_x2, m_y2);
  return Show(*this);
}

int CAD_SurveyDistanceComClass::LButtonUpMove(double x, double y) {
  if (m_state == 1 && (std::fabs(x - m_x1) >= kSameClick || std::fabs(y - m_y1) >= kSameClick))
    CLI_LineRubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

int CAD_SurveyDistanceComClass::RButtonDown(double, double) {
  Init();
  return 0;
}

int CAD_SurveyDistanceComClass::BackSpace(double, double) {
  if (m_state == 1) Init();
  return 0;
}

// ---- Primitive length -----------------------------------------------------------

namespace {

constexpr double kTwoPi = 6.283185307;

double Chords(const double* x, const double* y, int n) {
  double sum = 0;
  for (int i = 1; i < n; ++i) sum += Distance(x[i - 1], y[i - 1], x[i], y[i]);
  return sum;
}

}  // namespace

double MSR_PrimLength(LONG prim) {
  CLI_PrimAttrInfoTag attr{};
  const bool closed = CLI_GetPrimAttr(prim, &attr) >= 0 && attr.Pattern > 0;
  if (CLI_StartPrimTrueData(prim) < 0) return 0.0;
  double length = 0, v[7];
  bool started = false;
  double sx = 0, sy = 0;       // the first segment's start
  std::vector<double> xs, ys;  // a spline's points, and the curves' divisions
  for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
    switch (kind) {
      case 2:
      case 3:
      case 8:
        length += Distance(v[0], v[1], v[2], v[3]);
        if (!started) {
          started = true, sx = v[0], sy = v[1];
        } else if (closed && std::fabs(v[2] - sx) <= 0.001 && std::fabs(v[3] - sy) <= 0.001) {
          return length;
        }
        break;
      case 4:
        length += kTwoPi * v[2];
        if (closed) return length;
        break;
      case 5: length += v[2] * std::fabs(v[5]); break;
      case 6:
        length += v[2] * std::fabs(v[5]) + 2.0 * v[2];
        if (closed) return length;
        break;
      case 10:
        xs.assign(362, 0.0), ys.assign(362, 0.0);
        if (SGE_SplitEllipse_02(v[0], v[1], v[2], v[3], v[4], 360, xs.data(), ys.data()) >= 0)
          length += Chords(xs.data(), ys.data(), 361);  // the last point repeats the first
        if (closed) return length;
        break;
      case 11: {
        int n = 360;
        xs.assign(n + 2, 0.0), ys.assign(n + 2, 0.0);
        if (SGE_SplitEArc_02(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &n, xs.data(), ys.data()) >= 0)
          length += Chords(xs.data(), ys.data(), n);
        if (closed) return length;
        break;
      }
      case 13: xs.assign(1, v[0]), ys.assign(1, v[1]); break;
      case 14: xs.push_back(v[0]), ys.push_back(v[1]); break;
      case 12: {
        xs.push_back(v[0]), ys.push_back(v[1]);
        const int n = static_cast<int>(xs.size());
        constexpr int kPoints = 2000;
        std::vector<double> ox(kPoints + 1), oy(kPoints + 1);
        std::vector<int> seg(n);
        if (SGE_CreateSplin_02(n, xs.data(), ys.data(), kPoints - 1, ox.data(), oy.data(), seg.data()) >= 0)
          length += Chords(ox.data(), oy.data(), kPoints);
        else
          length += Chords(xs.data(), ys.data(), n);  // no curve through them: the control polygon
        xs.clear(), ys.clear();
        if (closed) return length;
        break;
      }
      case 15: return CAD_SurveyPrimLengthComClass::kInfinite;
      default: break;  // texts and points have no length
    }
  }
  return length;
}

int CAD_SurveyPrimLengthComClass::Init() { return Started(&m_state, 2280, true); }

int CAD_SurveyPrimLengthComClass::LButtonUp(double x, double y) {
  const MSR_Pick pick = MSR_PickElement(x, y, 0);
  if (pick.found < 0) return 1;
  if (pick.found == 0) return 0;
  const LONG prim = pick.prim;
  CLI_SetCurPrim(prim);
  m_length = MSR_PrimLength(prim);
  CLI_HighlightPrim(prim, 1);
  CLI_FlushWindow();
  if (MSR_ShowSurveyResult) MSR_ShowSurveyResult();
  CLI_CancelHighlight();
  CLI_FlushWindow();
  Init();
  return 1;
}

int CAD_SurveyPrimLengthComClass::RButtonDown(double, double) {
  Init();
  return 0;
}

int CAD_SurveyPrimLengthComClass::BackSpace(double, double) {
  if (m_state != 0) Init();
  return 0;
}

// ---- Angle ---------------------------------------------------------------------

int CAD_SurveyAngleComClass::Init() {
  m_inFirst = m_inSecond = 0;
  return Started(&m_state, 2290, true);
}

int CAD_SurveyAngleComClass::LButtonUp(double x, double y) {
  MSR_Pick pick = MSR_PickElement(x, y, 6);
  const LONG found = pick.found, prim = pick.prim, element = pick.element;
  const char kind = pick.kind;
  double* v = pick.v;
  if (found < 0) return 1;  // several candidates: the first is marked
  if (found == 0 || !LineLike(kind)) return 0;
  if (m_state == 0) {
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
    m_pick1[0] = x, m_pick1[1] = y;
    CLI_SetFixPoint(x, y);
    for (int i = 0; i < 4; ++i) m_line1[i] = v[i];
    m_prim = prim, m_element = element;
    m_state = 1;
    CLI_OutputMessage(2291);
    return 0;
  }
  if (prim == m_prim && element == m_element) {
    CLI_OutputMessage(2292);
    return 0;
  }
  double px, py;
  if (SGE_InterLinLin_02(m_line1[0], m_line1[1], m_line1[2], m_line1[3], v[0], v[1], v[2], v[3], &px, &py) < 0) {
    CLI_OutputMessage(2293);
    return 0;
  }
  CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
  m_pick2[0] = x, m_pick2[1] = y;
  CLI_SetFixPoint(x, y);
  for (int i = 0; i < 4; ++i) m_line2[i] = v[i];
  Measure();
  return Show(*this);
}

void CAD_SurveyAngleComClass::Measure() {
  double p0[2] = {};
  const int code = SGE_InterLinLin_02(m_line1, m_line1 + 2, m_line2, m_line2 + 2, p0);
  m_inFirst = (code == 1 || code == 2 || code == 3) ? 1 : 0;
  m_inSecond = (code == 1 || code == 5 || code == 6) ? 1 : 0;
  CLI_InitMarker();
  if (code == SGE_LLI_COLLINEAR_TOUCH) {
    m_inFirst = m_inSecond = -1;
    m_angle = 180.0;
    CLI_LineMarker(m_line1[0], m_line1[1], m_line1[2], m_line1[3], 1.0);
    CLI_LineMarker(m_line2[0], m_line2[1], m_line2[2], m_line2[3], 1.0);
    return;
  }
  // The end of a line the angle's ray runs to: inside the other line, the
  // end on the side where the line was picked; else the far end.
  auto RayEnd = [&](const double* line, const double* pick, const double* other, bool inside, double* out) {
    if (inside) {
      const bool startSide = SGE_RelLinPnt_02(other[0], other[1], other[2], other[3], pick[0], pick[1]) ==
                             SGE_RelLinPnt_02(other[0], other[1], other[2], other[3], line[0], line[1]);
      out[0] = startSide ? line[0] : line[2], out[1] = startSide ? line[1] : line[3];
      return;
    }
    const double d1 = Distance(p0[0], p0[1], line[0], line[1]), d2 = Distance(p0[0], p0[1], line[2], line[3]);
    const bool start = d1 > d2;
    out[0] = start ? line[0] : line[2], out[1] = start ? line[1] : line[3];
  };
  double a[2], b[2];
  RayEnd(m_line1, m_pick1, m_line2, m_inFirst == 1, a);
  RayEnd(m_line2, m_pick2, m_line1, m_inSecond == 1, b);
  double angle = 0, signedAngle = 0;
  SGE_Angle3Pnt_02(p0[0], p0[1], a[0], a[1], b[0], b[1], &angle, &signedAngle);
  m_angle = angle / 6.283185307 * 360.0;
  CLI_LineMarker(p0[0], p0[1], a[0], a[1], 1.0);
  CLI_LineMarker(p0[0], p0[1], b[0], b[1], 1.0);
}

int CAD_SurveyAngleComClass::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 0;
}

int CAD_SurveyAngleComClass::BackSpace(double, double) {
  if (m_state == 1) Init();
  return 0;
}

// ---- Radius --------------------------------------------------------------------

int CAD_SurveyRadiusComClass::Init() { return Started(&m_state, 2310, true); }

int CAD_SurveyRadiusComClass::LButtonUp(double x, double y) {
  MSR_Pick pick = MSR_PickElement(x, y, 0);
  const LONG found = pick.found, prim = pick.prim, element = pick.element;
  const char kind = pick.kind;
  double* v = pick.v;
  if (found < 0) return 1;
  if (found == 0 || !(kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 11)) return 0;
  switch (kind) {
    case 4: CLI_CircleMarker(v[0], v[1], v[2], 1.0); break;
    case 5: CLI_ArcMarker(v[0], v[1], v[2], v[3], v[4], v[5], 1.0); break;
    case 10: CLI_EllipseMarker(v[0], v[1], v[2], v[3], v[4], 1.0); break;
    case 11: CLI_EllipseArcMarker(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 1.0); break;
    default: break;  // a fan gets no mark
  }
  // The values as stored, not as the window shows them.
  double stored[7];
  CLI_StartPrimTrueData(prim);
  for (LONG i = 0; i <= element; ++i) {
    const char k = CLI_GetPrimData(stored);
    if (k == 0) break;
    if (i == element && k == kind)
      for (int j = 0; j < 7; ++j) v[j] = stored[j];
  }
  if (kind == 10 || kind == 11) {
    const double e = kind == 10 ? v[4] : v[6];
    m_first = 2.0 * std::sqrt(v[2] * v[2] + v[3] * v[3]);
    m_second = m_first * std::sqrt(std::fmax(0.0, 1.0 - e * e));
    m_kind = kAxes;
  } else {
    m_first = v[2];
    m_second = 0;
    m_kind = kRadius;
  }
  return Show(*this);
}

int CAD_SurveyRadiusComClass::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 0;
}

// ---- The group's dispatcher ------------------------------------------------------

namespace {

CAD_DrawComClass* MeasureCommandOf(int id) {
  switch (id) {
    case 602: return &SurveyCountCom;
    case 603: return &SurveyDistanceCom;
    case 604: return &SurveyPrimLengthCom;
    case 605: return &SurveyAngleCom;
    case 606: return &SurveyAreaCom;
    case 607: return &SurveyRadiusCom;
    default: return nullptr;
  }
}

}  // namespace

// Whether the id has its measuring command (the menu greys the others).
int MSR_IsMeasureCommandBuilt(int id) { return id == 608 || id == 609 || id == 610 || MeasureCommandOf(id) ? 1 : 0; }

// A measuring command cannot refuse its start and brings no defaults.
int MSR_DispatchMeasureCommand(int id) {
  if (id == 608) {
    // The information of one primitive; the running command stays.
    const LONG prims = CLI_CountSelectPrim();
    C_WINDOW* main = APP_LibMainWindow();
    if (prims == 1)
      CMD_ShowPrimInfo();
    else if (prims >= 2 && main)
      main->InformationO("複数のプリミティブが選択されています");
    return 0;
  }
  if (id == 609) return CMD_ShowAreaSum();  // the running command is cancelled first
  if (id == 610) {
    // The counts of the whole project; no command runs after it.
    CMD_ShowElementCount();
    CLI_CancelCommand(0);
    return 0;
  }
  CAD_DrawComClass* command = MeasureCommandOf(id);
  if (!command) return 0;
  if (id == 602) {
    // The count's options are asked while the running command still runs.
    if (!CMD_AskCountOptions()) {
      CLI_CancelCommand(0);
      return 0;
    }
    SurveyCountCom.m_armed = 1;
  }
  CAD_DrawComClass* previous = CommandState.Command;
  CommandState.Command = command;
  CAD_CommandState = 1;
  if (previous) {
    previous->Init();
    previous->EndCommand();
    API_RepaintWithCommand(previous);
  }
  command->Id(static_cast<unsigned>(id));
  DRW_InitShown(command);
  if (CommandState.Command == command) DRW_FillParamBox(command);
  return 1;
}
