/*
 * Draws axes with their marks: the whole grid at one click, or a single axis between two points or
 * beside a picked line. For the grid, Init reads spacings and marks from AxisData, Geometry lays
 * out the lines from the clicked point, and both preview and Create place dimensions and marks
 * through At. The offset base class rebuilds its steps at each Init, since they depend on the
 * offset. Its preview move also writes the end points that the release uses in offset mode. The
 * single axis adds the mark dialog and its own drawing.
 */
#include "core/elements/axes.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/database/custmdata.h"
#include "core/database/styletables.h"
#include "core/elements/axisdata.h"
#include "core/elements/elemcom.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_positions.h"

CAD_AxisBundleComClass AxisBundleCom;
CAD_AxisIndvComClass AxisIndvCom;

namespace {

constexpr char kAxisSection[] = "通り芯(個別)";
constexpr char kAxisType[] = "TKMD:通り芯";
constexpr double kNone = 1e-10;
constexpr double kLittle = 0.001;
constexpr short kLabelStyle = 2;
constexpr short kLabelFont = 6;

// Mode 1 pairs the X axes with Y; in other modes X goes with FL.
bool Plan() { return CLI_GetBildDrawMode() == 1; }

// The mark size: 4, or 4 times the drawing layer's scale when the system
// font gives its sizes on paper.
double MarkSize() {
  CAD_FontStruct font{};
  // At a layer scale of 100 the mark size is 400.
  if (SystemFontTable.GetCurData(&font) >= 0 && font.SizeType == 2) return 4.0 * CLI_GetLayerScale(CLI_GetDrawLayer());
  return 4.0;
}

// A negative style falls back to the current one, while a negative font sets none. NewPrim selects
// its prim first, so that the styles reach the new prim.
void Styled(short lstyle, short font) {
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (lstyle >= 0)
    CLI_SetLStyle(lstyle);
  else if (CLI_GetCurLStyle() >= 0)
    CLI_SetLStyle(CLI_GetCurLStyle());
  if (font >= 0) CLI_SetFont(font);
}

// A new prim of the current object with the styles; false when refused.
bool NewPrim(short lstyle = -1, short font = -1) {
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  Styled(lstyle, font);
  return true;
}

void AxisAttributes(const char* mark, const char* direction) {
  ELM_SetAttribute(kAxisType, "オブジェクト名", "AXIS:", 1, 1, 1);
  ELM_SetAttribute(kAxisType, "通り符号", mark, 1, 1, 0);
  ELM_SetAttribute(kAxisType, "通り芯方向", direction, 1, 1, 0);
}

}  // namespace

// Moves the point onto the nearer of the two parallels of the base line and returns that parallel
// in a and b. For base (0,0)-(100,0), distance 10 and point (30,7), the parallel is y = 10 and the
// point becomes (30,10). On false the point is unchanged.
bool ELM_SnapToOffsetLine(const double* base, double distance, double* x, double* y, double* a, double* b) {
  const double dx = base[2] - base[0], dy = base[3] - base[1], len = std::hypot(dx, dy);
  if (len < kNone) return false;
  // The base direction turned clockwise, so side 1 is the right of the line for a positive
  // distance.
  const double rx = dy / len * distance, ry = -dx / len * distance;
  double best[4] = {}, bestDist = 0;
  for (int side = 1; side <= 2; ++side) {
    const double s = side == 1 ? 1.0 : -1.0;
    const double l[4] = {base[0] + s * rx, base[1] + s * ry, base[2] + s * rx, base[3] + s * ry};
    double d = 0, nx = 0, ny = 0;
    int code = 0;
    if (SGE_MinLenLinPnt_02(l[0], l[1], l[2], l[3], *x, *y, &d, &code, &nx, &ny) < 0) return false;
    // Side 1 always fills best; on a tie, as for a point on the base line itself, side 2 wins.
    if (side == 1 || d <= bestDist) {
      bestDist = d;
      std::memcpy(best, l, sizeof best);
    }
  }
  const double ux = dx / len, uy = dy / len;
  // The foot is not held between the ends: a point at x = 130 beside a base ending at 100 stays at
  // 130.
  const double t = (*x - best[0]) * ux + (*y - best[1]) * uy;
  *x = best[0] + ux * t, *y = best[1] + uy * t;
  a[0] = best[0], a[1] = best[1], b[0] = best[2], b[1] = best[3];
  return true;
}

// ---- The whole grid --------------------------------------------------------------------

CAD_AxisBundleComClass::CAD_AxisBundleComClass() {
  m_fields = {DRW_AtLeast("Ｘ方向出", &m_xExt, 0.0), DRW_AtLeast("Ｙ方向出", &m_yExt, 0.0)};
  m_steps = {DRW_Prompt(1000)};
}

int CAD_AxisBundleComClass::ParamList(char** labels) {
  // The label is set at each call because the drawing mode can change after construction.
  m_fields[1].label = Plan() ? "Ｙ方向出" : "FL方向出";
  return DRW_StepComClass::ParamList(labels);
}

int CAD_AxisBundleComClass::GetParam(double* values) {
  DRW_StepComClass::GetParam(values);
  return 2;
}

int CAD_AxisBundleComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  const bool plan = Plan();
  // These count the spacings, so there is one axis more than that in each direction.
  m_nx = AxisData.CountX();
  m_ny = plan ? AxisData.CountY() : AxisData.CountFL();
  if (m_nx == 0 || m_ny == 0) {
    // With either direction empty both counts become 0, which is what the move and the release
    // test before doing anything.
    m_nx = m_ny = 0;
    return answer;
  }
  m_xs.assign(m_nx, 0.0), m_ys.assign(m_ny, 0.0);
  AxisData.GetX(m_xs.data());
  plan ? AxisData.GetY(m_ys.data()) : AxisData.GetFL(m_ys.data());
  // Marks the store lacks are empty texts, never read past its lists.
  auto marks = [](int count, void (CAD_AxisData::*get)(char**), int axes) {
    std::vector<char*> p(count > 0 ? count : 1, nullptr);
    if (count > 0) (AxisData.*get)(p.data());
    std::vector<std::string> out(axes);
    for (int i = 0; i < axes && i < count; ++i) out[i] = p[i] ? p[i] : "";
    return out;
  };
  // One mark per axis, not per spacing; Create indexes the marks by axis and depends on this
  // length.
  m_xMarks = marks(AxisData.CountXMark(), &CAD_AxisData::GetXMarks, m_nx + 1);
  m_yMarks = plan ? marks(AxisData.CountYMark(), &CAD_AxisData::GetYMarks, m_ny + 1)
                  : marks(AxisData.CountFLMark(), &CAD_AxisData::GetFLMarks, m_ny + 1);
  m_totalX = m_totalY = 0;
  for (double v : m_xs) m_totalX += v;
  for (double v : m_ys) m_totalY += v;
  CLI_OutputMessage(2240);
  return answer;
}

// Fills seven dimension distances and brings them to the drawing layer's scale; d must have room
// for all seven.
void CAD_AxisBundleComClass::Scaled(double* d) const {
  CustmData.GetSunpoParam(d);
  const double s = CLI_GetLayerScale(CLI_GetDrawLayer());
  for (int i = 0; i < 7; ++i) d[i] *= s;
}

// The given point is where the first axes of both directions cross. Spacings 3000 and 4000 from py
// = 0 put the horizontal axes at 0, 3000 and 7000. Each axis runs past the grid at both ends by
// the extension of its direction.
void CAD_AxisBundleComClass::Geometry(double px, double py, std::vector<Line>* h, std::vector<Line>* v) const {
  h->clear(), v->clear();
  double y = py;
  for (int i = 0; i <= m_ny; ++i) {
    h->push_back({px - m_xExt, y, px + m_totalX + m_xExt, y});
    if (i < m_ny) y += m_ys[i];
  }
  double x = px;
  for (int i = 0; i <= m_nx; ++i) {
    v->push_back({x, py - m_yExt, x, py + m_totalY + m_yExt});
    if (i < m_nx) x += m_xs[i];
  }
}

namespace {

// The positions beside one end of the axes, outward from the end e along
// the axes' own direction (sign -1 at the start, +1 at the end).
struct Positions {
  // Extension lines start at d and reach f, or f2 for the inner axes. The overall dimension lies
  // at e, the chain of single spacings at e2. The leader runs from g to k, and label is the centre
  // of the mark.
  double d, e, f, e2, f2, g, k, label;
};
// With end 0, sign -1, h 4 and D starting 10, 8, 8, 2, 5, 6: d is -10, e2 -18, f2 -20, e -26, f
// -28, g -33, k -39 and label -43. The mark's centre lies h past k, so a circle of that radius
// touches the leader.
Positions At(double end, double sign, const double* D, double h) {
  Positions p;
  p.d = end + sign * D[0];
  p.e = p.d + sign * (D[1] + D[2]);
  p.f = p.e + sign * D[3];
  p.e2 = p.d + sign * D[1];
  p.f2 = p.e2 + sign * D[3];
  p.g = end + sign * (D[0] + D[1] + D[2] + D[3] + D[4]);
  p.k = p.g + sign * D[5];
  p.label = p.k + sign * h;
  return p;
}

// A point at the position along the axis direction: horizontal axes run
// along x at their y, vertical ones along y at their x.
void Point(bool horizontal, double along, double at, double* x, double* y) {
  if (horizontal)
    *x = along, *y = at;
  else
    *x = at, *y = along;
}

void ExtensionLine(bool horizontal, double at, double from, double to) {
  if (!NewPrim(kLabelStyle)) return;
  double x1, y1, x2, y2;
  Point(horizontal, from, at, &x1, &y1);
  Point(horizontal, to, at, &x2, &y2);
  CLI_DrawLine(x1, y1, x2, y2);
}

// Measures from axis a to axis b at the position e, with the text halfway. Between horizontal axes
// the dimension runs vertically, so its text is turned by a quarter turn.
void Dimension(bool horizontal, double a, double b, double e) {
  if (!NewPrim(8, CLI_GetCurFont())) return;
  double x1, y1, x2, y2, tx, ty;
  Point(horizontal, e, a, &x1, &y1);
  Point(horizontal, e, b, &x2, &y2);
  Point(horizontal, e, (a + b) / 2, &tx, &ty);
  CLI_DrawSunpo(x1, y1, x2, y2, tx, ty, horizontal ? 1.570796327 : 0.0, nullptr, 66);
}

// Mark side 1 is the start, 2 the end and 3 both; other values give neither marks nor dimensions.
bool Starts(int side) { return side == 1 || side == 3; }
bool Ends(int side) { return side == 2 || side == 3; }

}  // namespace

void CAD_AxisBundleComClass::Create(double px, double py) {
  double D[7];
  Scaled(D);
  const double h = MarkSize();
  const bool plan = Plan();
  const int xSide = AxisData.GetXMarkSide(), ySide = plan ? AxisData.GetYMarkSide() : AxisData.GetFLMarkSide();
  std::vector<Line> hs, vs;
  Geometry(px, py, &hs, &vs);
  const short layer = CLI_GetDrawLayer();
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kAxisType));
  // Checked before anything is inserted, so a missing layer or object type leaves the drawing as
  // it was.
  if (layer < 0 || type == 0 || CLI_SetCurLayer(layer) != 0) return;
  // One direction: the axes with their marks, then the dimension chains
  // outside any axis object.
  auto direction = [&](bool horizontal, const std::vector<Line>& lines, const std::vector<std::string>& marks,
                       int side, const char* text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      const LONG object = CLI_InsertObject(type);
      // A refused axis is skipped and the remaining ones are still drawn.
      if (object < 0 || CLI_SetCurObject(object) != 0) continue;
      if (!NewPrim()) {
        CLI_DeleteObject(object);  // no empty axis object
        continue;
      }
      CLI_DrawLine(l.x1, l.y1, l.x2, l.y2);
      const double at = horizontal ? l.y1 : l.x1;
      for (int end = 0; end < 2; ++end) {
        if (end == 0 ? !Starts(side) : !Ends(side)) continue;
        const Positions p = At(end == 0 ? (horizontal ? l.x1 : l.y1) : (horizontal ? l.x2 : l.y2),
                               end == 0 ? -1.0 : 1.0, D, h);
        // Without a leader length no prim is made, but the mark is still drawn.
        if (std::fabs(D[5]) >= kLittle && NewPrim()) {
          double x1, y1, x2, y2;
          Point(horizontal, p.g, at, &x1, &y1);
          Point(horizontal, p.k, at, &x2, &y2);
          CLI_DrawLine(x1, y1, x2, y2);
        }
        if (NewPrim(kLabelStyle, kLabelFont)) {
          double x, y;
          Point(horizontal, p.label, at, &x, &y);
          // A copy, because the text goes in through a writable pointer and the marks are const
          // here.
          std::string m = marks[i];
          CLI_DrawText(x, y, 0.0, &m[0], 0x22);
        }
      }
      AxisAttributes(marks[i].c_str(), text);
    }
    // Leaves the last axis object; without this the dimensions would be added to it.
    CLI_SetCurObject(0);
    for (int end = 0; end < 2; ++end) {
      if (end == 0 ? !Starts(side) : !Ends(side)) continue;
      const Line& l0 = lines.front();
      // The axes of one direction share the same ends, so the first one serves for the whole
      // chain.
      const Positions p = At(end == 0 ? (horizontal ? l0.x1 : l0.y1) : (horizontal ? l0.x2 : l0.y2),
                             end == 0 ? -1.0 : 1.0, D, h);
      auto at = [&](size_t i) { return horizontal ? lines[i].y1 : lines[i].x1; };
      const size_t last = lines.size() - 1;
      ExtensionLine(horizontal, at(0), p.d, p.f);
      ExtensionLine(horizontal, at(last), p.d, p.f);
      Dimension(horizontal, at(0), at(last), p.e);
      // With a single spacing the chain would only repeat the overall dimension. Three axes give
      // the chain 0 to 1 and 1 to 2, plus one shorter extension line at axis 1; the outer two
      // already have theirs.
      if (last > 1)
        for (size_t i = 0; i < last; ++i) {
          Dimension(horizontal, at(i), at(i + 1), p.e2);
          if (i + 1 < last) ExtensionLine(horizontal, at(i + 1), p.d, p.f2);
        }
    }
  };
  direction(true, hs, m_yMarks, ySide, plan ? "Ｙ方向" : "ＦＬ方向");
  direction(false, vs, m_xMarks, xSide, "Ｘ方向");
}

int CAD_AxisBundleComClass::LButtonUp(double x, double y) {
  if (m_nx == 0 || m_ny == 0) return 0;
  CLI_SetFixPoint(x, y);
  Create(x, y);
  Init();
  // Has to follow Init, which has just read the counts again.
  m_nx = m_ny = 0;  // one placement per start
  CLI_OutputMessage(1000);
  CLI_SetFixPoint(x, y);
  return 1;
}

int CAD_AxisBundleComClass::LButtonUpMove(double x, double y) {
  if (m_nx == 0 || m_ny == 0) return 0;
  double D[7];
  Scaled(D);
  const double h = MarkSize();
  const bool plan = Plan();
  std::vector<Line> hs, vs;
  Geometry(x, y, &hs, &vs);
  for (const Line& l : hs) CLI_LineRubber(l.x1, l.y1, l.x2, l.y2, 1.0);
  for (const Line& l : vs) CLI_LineRubber(l.x1, l.y1, l.x2, l.y2, 1.0);
  auto direction = [&](bool horizontal, const std::vector<Line>& lines, int side) {
    for (int end = 0; end < 2; ++end) {
      if (end == 0 ? !Starts(side) : !Ends(side)) continue;
      // The preview shows marks and extension lines for the outermost axes only, and no chain of
      // single spacings.
      for (size_t i : {size_t(0), lines.size() - 1}) {
        const Line& l = lines[i];
        const double at = horizontal ? l.y1 : l.x1;
        const Positions p = At(end == 0 ? (horizontal ? l.x1 : l.y1) : (horizontal ? l.x2 : l.y2),
                               end == 0 ? -1.0 : 1.0, D, h);
        double x1, y1, x2, y2;
        Point(horizontal, p.d, at, &x1, &y1);
        Point(horizontal, p.f, at, &x2, &y2);
        CLI_LineRubber(x1, y1, x2, y2, 1.0);
        if (std::fabs(D[5]) >= kLittle) {
          Point(horizontal, p.g, at, &x1, &y1);
          Point(horizontal, p.k, at, &x2, &y2);
          CLI_LineRubber(x1, y1, x2, y2, 1.0);
        }
        Point(horizontal, p.label, at, &x1, &y1);
        CLI_CircleRubber(x1, y1, h, 1.0);
      }
      const Line& a = lines.front();
      const Line& b = lines.back();
      const Positions p = At(end == 0 ? (horizontal ? a.x1 : a.y1) : (horizontal ? a.x2 : a.y2),
                             end == 0 ? -1.0 : 1.0, D, h);
      double x1, y1, x2, y2;
      Point(horizontal, p.e, horizontal ? a.y1 : a.x1, &x1, &y1);
      Point(horizontal, p.e, horizontal ? b.y1 : b.x1, &x2, &y2);
      CLI_LineRubber(x1, y1, x2, y2, 1.0);
    }
  };
  direction(true, hs, plan ? AxisData.GetYMarkSide() : AxisData.GetFLMarkSide());
  direction(false, vs, AxisData.GetXMarkSide());
  return 0;
}

// ---- Lines between two points or along a picked line ---------------------------------

ELM_OffsetPickComClass::ELM_OffsetPickComClass(double& (*offset)(), DWORD pick, DWORD first, DWORD second)
    : m_offset(offset), m_pick(pick), m_first(first), m_second(second) {
  // The field works on the setting through the function, so it has no variable of its own.
  m_fields = {DRW_OnSetting(DRW_AtLeast("ｵﾌｾｯﾄ", nullptr, 0.0), offset)};
}

bool ELM_OffsetPickComClass::OffsetMode() const { return std::fabs(m_offset()) > kLittle; }

int ELM_OffsetPickComClass::Init() {
  const bool offset = OffsetMode();
  // Step 0 picks the base line in offset mode but is the first point without one, so handlers must
  // check OffsetMode before reading m_step.
  m_steps = offset ? std::vector<DRW_Step>{DRW_Prompt(m_pick), DRW_Prompt(m_first), DRW_Prompt(m_second)}
                   : std::vector<DRW_Step>{DRW_Prompt(m_first), DRW_Prompt(m_second)};
  const int answer = DRW_StepComClass::Init();
  if (offset)
    CLI_SetSelPointCursor();
  else
    CLI_ResetSelPointCursor();
  return answer;
}

void ELM_OffsetPickComClass::SetParam(double* values) {
  // Kept for Tab, which compares the offset before and after the edit.
  m_previous = m_offset();
  DRW_StepComClass::SetParam(values);
}

int ELM_OffsetPickComClass::GetParam(double* values) {
  values[0] = m_offset();
  return 1;
}

int ELM_OffsetPickComClass::SaveParams(char* buffer) {
  std::memcpy(buffer, &m_offset(), 8);
  return 8;
}

int ELM_OffsetPickComClass::LoadParams(char* buffer, int) {
  std::memcpy(&m_offset(), buffer, 8);
  return 8;
}

int ELM_OffsetPickComClass::Tab(double x, double y) {
  const bool was = std::fabs(m_previous) > kLittle, is = OffsetMode();
  m_previous = m_offset();
  // Switching between zero and nonzero offset changes the number of steps, so the command
  // restarts; from one nonzero offset to another only the preview is refreshed.
  if (was != is) {
    Init();
    CLI_RedrawWindow();
    return 1;
  }
  return LButtonUpMove(x, y);
}

int ELM_OffsetPickComClass::PickBase(double x, double y) {
  LONG prim = -1, element = -1;
  double v[7] = {};
  const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, 6);
  // Finding nothing answers 1 and an unsuitable element 0; in both cases the step stays and the
  // user can pick again.
  if (kind == 0) return 1;
  if (kind != 2 && kind != 3 && kind != 8 && kind != 15) return 0;
  std::memcpy(m_base, v, sizeof m_base);
  CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
  CLI_ResetSelPointCursor();
  // Kept for the preview at step 1, which shows a copy as long as the base line.
  m_baseLength = std::hypot(v[2] - v[0], v[3] - v[1]);
  Next();
  return 0;
}

int ELM_OffsetPickComClass::LButtonUpMove(double x, double y) {
  if (!OffsetMode()) {
    if (m_step >= 1) CLI_LineRubber(m_x1, m_y1, x, y, 1.0);
    return 0;
  }
  const double offset = m_offset();
  double a[2], b[2];
  if (m_step == 1) {
    // A copy of the base line on the cursor's side, slid to start there.
    double qx = x, qy = y;
    if (!ELM_SnapToOffsetLine(m_base, offset, &qx, &qy, a, b)) return 0;
    double ex = qx, ey = qy;
    SGE_PosPntPnt_02(qx, qy, qx + b[0] - a[0], qy + b[1] - a[1], m_baseLength, &ex, &ey);
    CLI_LineRubber(qx, qy, ex, ey, 1.0);
  } else if (m_step == 2) {
    // From the first point's foot to the cursor's on the same parallel.
    double qx = m_x1, qy = m_y1;
    // The first point, not the cursor, chooses the side here. Since m_x1 and m_y1 are then
    // replaced by their foot on that parallel, later moves find the same foot again.
    if (!ELM_SnapToOffsetLine(m_base, offset, &qx, &qy, a, b)) return 0;
    const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
    // For the parallel (0,10)-(100,10) and the cursor at (80,3), t is 0.8 and the end becomes
    // (80,10).
    const double t = ((x - a[0]) * dx + (y - a[1]) * dy) / len2;
    const double fx = a[0] + dx * t, fy = a[1] + dy * t;
    // A shorter line is neither shown nor stored, so the ends of the last usable move stay.
    if (std::hypot(fx - qx, fy - qy) >= kLittle) {
      CLI_LineRubber(qx, qy, fx, fy, 1.0);
      m_x1 = qx, m_y1 = qy, m_x2 = fx, m_y2 = fy;
    }
  }
  return 0;
}

// ---- A single axis ---------------------------------------------------------------------

CAD_AxisIndvComClass::CAD_AxisIndvComClass()
    : ELM_OffsetPickComClass(&ELM_ParamAt<kAxisSection, 0>, 2251, 2250, 2252) {}

int CAD_AxisIndvComClass::Second(double x, double y) {
  // Compares the release point with the first point, in offset mode with its foot on the parallel;
  // on a match the command stays at this step.
  if (std::fabs(m_x1 - x) < kNone && std::fabs(m_y1 - y) < kNone) {
    CLI_OutputMessage(2253);
    return 0;
  }
  if (!OffsetMode()) m_x2 = x, m_y2 = y;
  CLI_SetFixPoint(m_x2, m_y2);
  if (!ELM_RunAxisMarkDialog()) return 0;  // waits for the second point again
  Create(AxisData.GetLastMark());
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}

int CAD_AxisIndvComClass::LButtonUp(double x, double y) {
  const int last = OffsetMode() ? 2 : 1;
  if (m_step == 0 && OffsetMode()) return PickBase(x, y);
  // In offset mode this point is provisional: the moves of the next step put it on the parallel.
  if (m_step < last) {
    m_x1 = x, m_y1 = y;
    Advance(x, y);
    return 0;
  }
  return Second(x, y);
}

// Draws the axis, a circled mark at the chosen ends and the attributes. A null or empty mark
// leaves out the circles and texts, but the axis is still inserted.
void CAD_AxisIndvComClass::Create(const char* mark) {
  const std::string m = mark ? mark : "";
  double angle = 0;
  SGE_Angle2Pnt_02(m_x1, m_y1, m_x2, m_y2, &angle);
  // In degrees: an axis from (0,0) to (0,5000) has 90 and falls in the X group, one to (5000,0)
  // has 0 and belongs to Y or FL.
  const double a = angle / 6.283185307 * 360;
  const char* direction =
      (a >= 45 && a <= 135) || (a >= 225 && a <= 315) ? "Ｘ方向" : (Plan() ? "Ｙ方向" : "ＦＬ方向");
  const double r = MarkSize();
  const double len = std::hypot(m_x2 - m_x1, m_y2 - m_y1);
  if (len < kNone) return;
  const double ux = (m_x2 - m_x1) / len, uy = (m_y2 - m_y1) / len;
  // The mark centres lie one radius beyond the ends, so the circles touch the line: with r = 400
  // an axis from x = 0 to 5000 gets them at -400 and 5400.
  double e1[2] = {m_x1 - ux * r, m_y1 - uy * r}, e2[2] = {m_x2 + ux * r, m_y2 + uy * r};
  const double dx = m_x2 - m_x1;
  // Makes e1 the left end, or the lower one on a vertical axis, so the mark side does not depend
  // on the order of the points. Drawn from 5000 to 0, e1 starts as 5400 and becomes -400.
  if ((std::fabs(dx) > kLittle && m_x2 < m_x1) || (std::fabs(dx) <= kLittle && m_y2 < m_y1)) std::swap(e1, e2);
  if (ELM_BeginElement(kAxisType, 0, 0, false) < 0) return;
  CLI_DrawLine(m_x1, m_y1, m_x2, m_y2);
  const int side = AxisData.GetIndvMarkSide();
  for (int end = 0; end < 2 && !m.empty(); ++end) {
    if (end == 0 ? !Starts(side) : !Ends(side)) continue;
    const double* e = end == 0 ? e1 : e2;
    if (!NewPrim(kLabelStyle, CLI_GetCurFont())) continue;
    std::string text = m;
    CLI_DrawText(e[0], e[1], 0.0, &text[0], 0x22);
    CLI_DrawCircle(e[0], e[1], r);
  }
  AxisAttributes(m.c_str(), direction);
}
