// The dimension edit (379): a picked dimension's text moved beyond the end
// nearer the click, the dimension line continued up to it and a short
// overshoot drawn at the other end, the three kept in one group; or the
// text moved back to the middle and those two lines taken away.
//
// Only lines this command can have made are taken for its own: a prim of
// the dimension's group holding one line that lies on the dimension's line
// and ends at one of its ends. Other members of the group are left alone.
#include <cmath>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/styles.h"
#include "platform/base/crtfmt.h"
#include "core/commands/dimensions.h"
#include "core/commands/lines.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_positions.h"

CAD_SunpoEditComClass SunpoEditCom;

namespace {

constexpr double kNear = 0.001;
constexpr unsigned short kStandOnCentre = 0x42;
constexpr short kAuxStyle = 2;
constexpr short kWidthFont = 2;  // the text width is always measured in this font

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The prim's first dimension geometry and the text element after it.
struct DimensionRead {
  bool geometry = false, text = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, tx = 0, ty = 0;
  std::string shown;
  bool own = false;
};
DimensionRead ReadDimension(LONG prim) {
  DimensionRead d;
  if (CLI_StartPrimData(prim) != 0) return d;
  double v[10];
  for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
    if (kind == 8 && !d.geometry) {
      d.geometry = true;
      d.x1 = v[0], d.y1 = v[1], d.x2 = v[2], d.y2 = v[3];
    } else if (kind == 7 && d.geometry && !d.text) {
      d.text = true;
      d.tx = v[0], d.ty = v[1];
      const char* own = CLI_GetPrimSunpoText();
      const char* shown = own ? own : CLI_GetPrimText();
      d.own = own != nullptr && own[0] != '\0';
      d.shown = shown ? shown : "";
    }
  }
  return d;
}

// The single line a prim holds, if that is all it holds.
bool OnlyLine(LONG prim, double* line) {
  if (CLI_StartPrimData(prim) != 0) return false;
  double v[10];
  int lines = 0;
  for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
    if (kind != 2 || ++lines > 1) return false;
    for (int i = 0; i < 4; ++i) line[i] = v[i];
  }
  return lines == 1;
}

bool OnLine(double x1, double y1, double x2, double y2, double px, double py) {
  double d = 0, fx, fy;
  return SGE_LengthLinPnt_02(x1, y1, x2, y2, px, py, &d, &fx, &fy) >= 0 && std::fabs(d) <= kNear;
}

}  // namespace

CAD_SunpoEditComClass::CAD_SunpoEditComClass() { m_steps = {DRW_Prompt(1765), DRW_Prompt(1766)}; }

int CAD_SunpoEditComClass::Init() {
  double p[7] = {};
  CustmData.GetSunpoParam(p);
  m_overshoot = p[6] * CLI_GetLayerScale(CLI_GetDrawLayer());
  const int answer = DRW_StepComClass::Init();
  CLI_SetSelPointCursor();
  m_prim = m_lines[0] = m_lines[1] = -1;
  m_group = 0;
  m_text.clear();
  m_own = false;
  return answer;
}

bool CAD_SunpoEditComClass::Pick(LONG prim, char kind) {
  if (kind != 7 && kind != 8) return false;
  const DimensionRead d = ReadDimension(prim);
  if (!d.geometry || !d.text) return false;
  m_prim = prim;
  m_x1 = d.x1, m_y1 = d.y1, m_x2 = d.x2, m_y2 = d.y2;
  m_tx = d.tx, m_ty = d.ty;
  double a = 0;
  SGE_Angle2Pnt_02(m_x1, m_y1, m_x2, m_y2, &a);
  m_angle = DRW_ReadingAngle(a);
  m_own = d.own;
  m_text = !d.shown.empty() ? d.shown : DRW_ValueText(Dist(m_x1, m_y1, m_x2, m_y2));
  m_width = double(m_text.size()) * DRW_CharWidth(kWidthFont);
  CLI_SunpoMarker(m_x1, m_y1, m_x2, m_y2, m_tx, m_ty, m_angle, m_text.data(), kStandOnCentre, CLI_GetCurFont(), 1.0);

  m_lines[0] = m_lines[1] = -1;
  m_group = 0;
  if (CLI_SetCurPrim(prim) == 0) m_group = CLI_GetPrimGroup();
  if (m_group > 0) {
    // Gathered first: reading a member's elements moves the walk of none,
    // but the group walk is not to be restarted by them either.
    std::vector<LONG> members;
    CLI_StartGroupPrim(m_group);
    for (LONG p; (p = CLI_GetGroupPrim()) >= 0;)
      if (p != prim) members.push_back(p);
    int recorded = 0;
    for (LONG p : members) {
      double l[4];
      if (!OnlyLine(p, l)) continue;
      if (!OnLine(m_x1, m_y1, m_x2, m_y2, l[0], l[1]) || !OnLine(m_x1, m_y1, m_x2, m_y2, l[2], l[3])) continue;
      bool atEnd = false;
      for (int e = 0; e < 4; e += 2)
        atEnd = atEnd || Dist(l[e], l[e + 1], m_x1, m_y1) <= kNear || Dist(l[e], l[e + 1], m_x2, m_y2) <= kNear;
      if (!atEnd) continue;
      m_lines[recorded == 0 ? 0 : 1] = p;
      ++recorded;
      CLI_LineMarker(l[0], l[1], l[2], l[3], 1.0);
    }
  }
  return true;
}

CAD_SunpoEditComClass::Placement CAD_SunpoEditComClass::PlacementFor(double x, double y) const {
  Placement p;
  double d = 0, fx = x, fy = y;
  SGE_LengthLinPnt_02(m_x1, m_y1, m_x2, m_y2, x, y, &d, &fx, &fy);
  p.fx = fx, p.fy = fy;
  double off = 0, nx, ny;
  int code = 0;
  if (SGE_MinLenLinPnt_02(m_x1, m_y1, m_x2, m_y2, fx, fy, &off, &code, &nx, &ny) < 0 || off <= kNear) return p;
  p.mode = 1;
  const bool nearSecond = Dist(fx, fy, m_x2, m_y2) <= Dist(fx, fy, m_x1, m_y1);
  p.nx = nearSecond ? m_x2 : m_x1, p.ny = nearSecond ? m_y2 : m_y1;
  p.ox = nearSecond ? m_x1 : m_x2, p.oy = nearSecond ? m_y1 : m_y2;
  SGE_PosPntPnt2_02(p.ox, p.oy, p.nx, p.ny, -m_overshoot, &p.ex, &p.ey);
  SGE_PosPntPnt2_02(fx, fy, p.nx, p.ny, m_width / 2 + m_overshoot, &p.tx, &p.ty);
  return p;
}

int CAD_SunpoEditComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    LONG prim = -1, element = -1;
    char kind = 0;
    double v[7];
    const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 0);
    if (found < 0) return 1;  // several candidates: the first is marked
    if (found == 0 || !Pick(prim, kind)) return 0;
    CLI_ResetSelPointCursor();
    Advance(x, y);
    return 0;
  }
  Edit(x, y);
  CLI_SetFixPoint(x, y);
  return Finished();
}

int CAD_SunpoEditComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  const Placement p = PlacementFor(x, y);
  if (p.mode == 0) {
    CLI_SunpoRubber(m_x1, m_y1, m_x2, m_y2, (m_x1 + m_x2) / 2, (m_y1 + m_y2) / 2, m_angle, m_text.data(),
                    kStandOnCentre, CLI_GetCurFont(), 1.0);
    CLI_LineRubber(m_x1, m_y1, m_x2, m_y2, 1.0);
    return 0;
  }
  CLI_LineRubber(p.nx, p.ny, p.fx, p.fy, 1.0);
  CLI_LineRubber(p.ox, p.oy, p.ex, p.ey, 1.0);
  CLI_TextRubber(p.tx, p.ty, m_angle, m_text.data(), kStandOnCentre, CLI_GetCurFont(), 1.0);
  return 0;
}

namespace {

// The prim replaced by an empty copy that becomes current, in the current
// colour (and line style and font when asked); false when it cannot be.
bool Rewrite(LONG prim, bool styled) {
  const LONG copy = CLI_MovePrim(prim);
  if (copy < 0 || CLI_SetCurPrim(copy) != 0) return false;
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (styled) {
    if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
    if (CLI_GetCurFont() >= 0) CLI_SetFont(CLI_GetCurFont());
  }
  return true;
}

// One of the extra lines: its earlier prim rewritten, or a new one.
void ExtraLine(LONG earlier, LONG group, double x1, double y1, double x2, double y2) {
  if (earlier >= 0 ? !Rewrite(earlier, false) : !DRW_BeginFigure()) return;
  CLI_SetLStyle(kAuxStyle);
  CLI_DrawLine(x1, y1, x2, y2);
  CLI_SetGroupPrim(group);
}

}  // namespace

void CAD_SunpoEditComClass::Edit(double x, double y) {
  const Placement p = PlacementFor(x, y);
  // A text of the dimension's own is kept; a derived one is derived again.
  char* text = m_own ? m_text.data() : nullptr;
  if (p.mode == 0) {
    if (Rewrite(m_prim, true))
      CLI_DrawSunpo(m_x1, m_y1, m_x2, m_y2, (m_x1 + m_x2) / 2, (m_y1 + m_y2) / 2, m_angle, text, kStandOnCentre);
    for (LONG line : m_lines)
      if (line >= 0) CLI_DeletePrim(line);
    if (m_group > 0) CLI_ResetGroup(m_group);
    return;
  }
  if (m_group < 1 && CurFile) m_group = CurFile->InsertGroup(crt_format("%s%ld", "グループ", long(m_prim)).c_str());
  if (Rewrite(m_prim, true)) {
    CLI_DrawSunpo(m_x1, m_y1, m_x2, m_y2, p.tx, p.ty, m_angle, text, kStandOnCentre);
    CLI_SetGroupPrim(m_group);
  }
  ExtraLine(m_lines[0], m_group, p.nx, p.ny, p.fx, p.fy);
  if (m_overshoot > kNear)
    ExtraLine(m_lines[1], m_group, p.ox, p.oy, p.ex, p.ey);
  else if (m_lines[1] >= 0)
    CLI_DeletePrim(m_lines[1]);
}
