// The two-click and picked dimensions: point to point (374), leader (375),
// angle (376), radius (377) and slope (378). Only 374 inserts a dimension
// element; the others draw plain lines, arcs and value texts.
#include <cmath>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/commands/dimensions.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/lines.h"
#include "core/commands/pointtext.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_split.h"

// Five mouse-driven dimension commands, each a small state machine on m_step. A click reaches
// LButtonUp, which checks it, stores what it gives in the command's members and moves the step on;
// the last click draws and ends through Finished(). A rejected click returns early and leaves the
// step as it was, so the user can try again. LButtonUpMove previews the step with the same
// helpers, so a change to the geometry shows in both. The slope command goes further: its click
// draws the triangle left in the members by the last successful preview.
CAD_SunpoPointComClass SunpoPointCom;
CAD_SunpoLeaderComClass SunpoLeaderCom;
CAD_SunpoAngleComClass SunpoAngleCom;
CAD_SunpoRadiusComClass SunpoRadiusCom;
CAD_SunpoSlopeComClass SunpoSlopeCom;

namespace {

// Serves as a distance in drawing units and, in the slope pick, as an angle in radians, where
// 0.001 is about 0.06 degrees.
constexpr double kNear = 0.001;
// These are rounded to nine decimals, so twice kPi is not exactly kTwoPi. Testing whether an angle
// lies on an axis needs a tolerance, not ==.
constexpr double kTwoPi = 6.283185307;
constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;
constexpr double kThreeHalfPi = 4.712388981;
constexpr unsigned short kStandOnCentre = 0x42;
constexpr double kArmOvershoot = 100.0;  // of the angle's extension lines, in drawing units

// Compares x and y separately, so the tolerance is a square around the point, not a circle.
bool Same(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kSamePoint && std::fabs(y1 - y2) < kSamePoint;
}

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The status of the call is not passed on; the angle starts at 0 in case nothing is written to it.
double Angle(double x1, double y1, double x2, double y2) {
  double a = 0;
  SGE_Angle2Pnt_02(x1, y1, x2, y2, &a);
  return a;
}

// The point at distance d from p towards q (beyond q, or behind p when d
// is negative).
void Toward(double px, double py, double qx, double qy, double d, double* x, double* y) {
  SGE_PosPntPnt2_02(px, py, qx, qy, d, x, y);
}

// Callers read v[0] to v[3] of these kinds as the two ends x1, y1, x2, y2, so a kind added here
// must store its ends that way.
bool LineLike(char kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

// The element under the click; found below 0 means several candidates.
struct Picked {
  LONG found = 0;
  char kind = 0;
  // For line-like kinds the first four values are the ends. For kinds 4 and 5 they begin with
  // centre and radius, and kind 5 adds start, end and sweep in v[3] to v[5].
  double v[7] = {};
};
// Keeps only the kind and the values, as these commands measure the picked element and do not
// change it. The mask does not replace the check of the kind, which callers still make.
Picked PickAt(double x, double y, LONG mask) {
  Picked p;
  LONG prim = -1, element = -1;
  p.found = CLI_ScanElementPoint(x, y, &prim, &element, &p.kind, p.v, mask);
  return p;
}

}  // namespace

// Without a current file the width is 0, so any text length computed from it is 0 too.
double DRW_CharWidth(short font) {
  CAD_FontStruct f{};
  if (!CurFile) return 0.0;
  CurFile->GetFontOrDefault(&f, font);  // a missing font measures as the first
  double w = f.Width;
  // Only size type 2 follows the scale of the drawing layer: a width of 3 with a layer scale of
  // 100 gives 300. Other types are used as stored.
  if (f.SizeType == 2) w *= CLI_GetLayerScale(CLI_GetDrawLayer());
  return w;
}

// ---- Point to point ------------------------------------------------------------

CAD_SunpoPointComClass::CAD_SunpoPointComClass() { m_steps = {DRW_Prompt(1720), DRW_Prompt(1721)}; }

int CAD_SunpoPointComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1, false);
  // Coinciding points give no direction for the dimension, so the click is refused and the first
  // point stays.
  if (Same(x, y, m_x1, m_y1)) {
    CLI_OutputMessage(1722);
    return 0;
  }
  m_x2 = x, m_y2 = y;
  // The text goes to the middle of the span: points (0,0) and (200,0) put it at (100,0). The angle
  // passes through DRW_ReadingAngle here and in the preview, so both show the text the same way
  // round.
  DRW_InsertDimension(m_x1, m_y1, m_x2, m_y2, (m_x1 + m_x2) / 2, (m_y1 + m_y2) / 2,
                      DRW_ReadingAngle(Angle(m_x1, m_y1, m_x2, m_y2)));
  CLI_SetFixPoint(x, y);
  return Finished();
}

int CAD_SunpoPointComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  if (!Same(x, y, m_x1, m_y1))
    CLI_SunpoRubber(m_x1, m_y1, x, y, (m_x1 + x) / 2, (m_y1 + y) / 2, DRW_ReadingAngle(Angle(m_x1, m_y1, x, y)),
                    nullptr, kStandOnCentre, CLI_GetCurFont(), 1.0);
  return 0;
}

// ---- Leader ------------------------------------------------------------------------

CAD_SunpoLeaderComClass::CAD_SunpoLeaderComClass() { m_steps = {DRW_Prompt(1760), DRW_Prompt(1761)}; }

// Chooses the anchor by the side the leader points to. With equal x the y decides: from (0,0) to
// (0,10) counts as right and gives 0x41. LButtonUp repeats this test as "right" for the line under
// the text, so the two must change together.
unsigned short CAD_SunpoLeaderComClass::Flags(double qx, double qy) const {
  return (m_x1 > qx || (m_x1 == qx && m_y1 > qy)) ? 0x44 : 0x41;
}

// Counts bytes, so a multi-byte character adds one for each of its bytes. CR and LF both restart
// the count: "AB\r\nCDE" gives 3. Null or empty text gives 0.
int CAD_SunpoLeaderComClass::LongestLine(const char* text) {
  int longest = 0, run = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      run = 0;
      continue;
    }
    if (++run > longest) longest = run;
  }
  return longest;
}

int CAD_SunpoLeaderComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    // The member is a pointer, not a copy made here, so the text behind it must stay valid until
    // the second click has drawn it.
    m_text = TextCom.Text();
    return TakePoint(x, y, &m_x1, &m_y1, false);
  }
  if (Same(x, y, m_x1, m_y1)) {
    CLI_OutputMessage(1762);
    return 0;
  }
  m_x2 = x, m_y2 = y;
  m_flags = Flags(x, y);
  const char* text = m_text ? m_text : "";
  const double w = LongestLine(text) * DRW_CharWidth(CLI_GetCurFont());
  // The exact opposite of the left case in Flags, since identical points were refused above. The
  // line under the text therefore runs the way the anchor expects.
  const bool right = m_x2 > m_x1 || (m_x2 == m_x1 && m_y2 > m_y1);
  if (DRW_BeginFigure()) CLI_DrawLine(m_x1, m_y1, m_x2, m_y2);
  // The line under the text shares the text's figure, while the leader line has its own. If one
  // figure cannot be begun, the other is still attempted.
  if (DRW_BeginTextFigure()) {
    CLI_SetLStyle(2);
    CLI_DrawLine(m_x2, m_y2, right ? m_x2 + w : m_x2 - w, m_y2);
    // A writable copy, because the drawing call takes a non-const pointer.
    std::string copy = text;
    CLI_DrawText(m_x2, m_y2, 0, copy.data(), m_flags);
  }
  CLI_SetFixPoint(x, y);
  return Finished();
}

int CAD_SunpoLeaderComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  CLI_LineRubber(m_x1, m_y1, x, y, 1.0);
  if (m_text && m_text[0]) CLI_TextRubber(x, y, 0.0, m_text, Flags(x, y), CLI_GetCurFont(), 1.0);
  return 0;
}

// Starts from an empty text, and a dialog that leaves EDT_PlaceFlag at 0 cancels the command
// before any point is taken.
int CAD_SunpoLeaderComClass::Exec() {
  TextCom.ClearText();
  CMD_TextEditDialog();
  if (EDT_PlaceFlag == 0) CLI_CancelCommand(0);
  return 0;
}

// Reopens the dialog without clearing the text first, unlike Exec. Leaving it with the flag at 0
// cancels the whole command.
int CAD_SunpoLeaderComClass::RButtonDown(double, double) {
  CMD_TextEditDialog();
  if (EDT_PlaceFlag == 0) CLI_CancelCommand(0);
  return 0;
}

// ---- Angle -------------------------------------------------------------------------

CAD_SunpoAngleComClass::CAD_SunpoAngleComClass() {
  m_steps = {DRW_Prompt(1730), DRW_Prompt(1731), DRW_Prompt(1732)};
  m_repaintOnRestart = true, m_restartAnswer = 1;
}

int CAD_SunpoAngleComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  CLI_SetSelPointCursor();
  std::memset(m_pick1, 0, sizeof m_pick1), std::memset(m_line1, 0, sizeof m_line1);
  std::memset(m_pick2, 0, sizeof m_pick2), std::memset(m_line2, 0, sizeof m_line2);
  m_cx = m_cy = m_qx = m_qy = m_r = m_start = m_end = 0.0;
  return answer;
}

// Of a line's two ends, the one on the arm's side of the meeting point.
static void ArmPoint(const double* line, const double* pick, double cx, double cy, double* ax, double* ay) {
  // Measured from the first end: if the meeting point is no farther than the pick, the pick lies
  // beyond it and the second end is on the arm. For a line from (0,0) to (100,0) meeting at
  // (40,0), a pick at (70,0) gives (100,0) and a pick at (20,0) gives (0,0). With the meeting
  // point outside the line both ends lie in the same direction, so either serves for the angle.
  const bool second = Dist(line[0], line[1], cx, cy) <= Dist(line[0], line[1], pick[0], pick[1]);
  *ax = second ? line[2] : line[0];
  *ay = second ? line[3] : line[1];
}

void CAD_SunpoAngleComClass::Arc(double qx, double qy) {
  double x1, y1, x2, y2;
  ArmPoint(m_line1, m_pick1, m_cx, m_cy, &x1, &y1);
  ArmPoint(m_line2, m_pick2, m_cx, m_cy, &x2, &y2);
  const double a1 = Angle(m_cx, m_cy, x1, y1), a2 = Angle(m_cx, m_cy, x2, y2);
  const double lo = a2 <= a1 ? a2 : a1, hi = a2 <= a1 ? a1 : a2;
  const double aq = Angle(m_cx, m_cy, qx, qy);
  // The arc is the one of the two that contains the click. Arms at 10 and 350 degrees with a click
  // at 180 give 10 to 350; a click at 5 gives 350 to 370. m_end may thus exceed a full turn but
  // stays above m_start, which the sweep m_end - m_start relies on. A click exactly on an arm
  // takes the outer arc.
  if (aq <= lo || aq >= hi)
    m_start = hi, m_end = lo + kTwoPi;
  else
    m_start = lo, m_end = hi;
}

namespace {

// Converts the sweep from radians to degrees; an arc from 350 to 370 degrees passes 20 to
// DRW_ValueText.
std::string AngleText(double start, double end) { return DRW_ValueText((end - start) / kTwoPi * 360.0) + "°"; }

// Sets the text along the arc, at right angles to the radius through the click. Folding the lower
// half turn onto the upper keeps the result between -90 and 90 degrees, so it is not upside down:
// clicks at 90 and at 270 degrees both give 0.
double AngleTextAngle(double cx, double cy, double qx, double qy) {
  double t = Angle(cx, cy, qx, qy);
  if (t > kPi) t -= kPi;
  return t - kHalfPi;
}

}  // namespace

// Works out the piece that carries a picked line to the arc, and answers false when none is to be
// drawn; out is then unwritten. It reads m_r and the meeting point, so both must be set first. A
// line with an end at the meeting point gets no piece.
bool CAD_SunpoAngleComClass::Extension(const double* line, const double* pick, double* out) const {
  const double d1 = Dist(m_cx, m_cy, line[0], line[1]), d2 = Dist(m_cx, m_cy, line[2], line[3]);
  if (d1 <= kNear || d2 <= kNear) return false;
  const double len = Dist(line[0], line[1], line[2], line[3]);
  // True when the meeting point is outside the line. Ends 100 and 300 away on the same side give a
  // length of 200, not more than 300; ends 100 and 200 away on opposite sides give 300, more than
  // either.
  if (len <= d1 || len <= d2) {
    const bool firstNear = d1 <= d2;
    const double nx = firstNear ? line[0] : line[2], ny = firstNear ? line[1] : line[3];
    const double fx = firstNear ? line[2] : line[0], fy = firstNear ? line[3] : line[1];
    const double dn = firstNear ? d1 : d2, df = firstNear ? d2 : d1;
    // The arc already crosses the line between its ends.
    if (dn <= m_r && m_r <= df) return false;
    if (dn <= m_r) {
      // The arc lies beyond the far end. The piece starts a gap of 100 after the line and runs 100
      // past the arc: a far end at 300 and a radius of 500 give 400 to 600.
      Toward(m_cx, m_cy, fx, fy, df + kArmOvershoot, &out[0], &out[1]);
      Toward(m_cx, m_cy, fx, fy, m_r + kArmOvershoot, &out[2], &out[3]);
    } else {
      // The arc lies short of the near end, so gap and overshoot turn towards the meeting point: a
      // near end at 300 and a radius of 150 give 50 to 200.
      Toward(m_cx, m_cy, nx, ny, m_r - kArmOvershoot, &out[0], &out[1]);
      Toward(m_cx, m_cy, nx, ny, dn - kArmOvershoot, &out[2], &out[3]);
    }
    return true;
  }
  double ax, ay;
  // The lines cross inside this one, so only the half that was picked counts. It is extended when
  // its end falls short of the arc.
  ArmPoint(line, pick, m_cx, m_cy, &ax, &ay);
  const double da = Dist(m_cx, m_cy, ax, ay);
  if (!(da < m_r)) return false;
  Toward(m_cx, m_cy, ax, ay, da + kArmOvershoot, &out[0], &out[1]);
  Toward(m_cx, m_cy, ax, ay, m_r + kArmOvershoot, &out[2], &out[3]);
  return true;
}

int CAD_SunpoAngleComClass::LButtonUp(double x, double y) {
  if (m_step == 0 || m_step == 1) {
    const Picked p = PickAt(x, y, 6);
    // Several candidates leave the step unchanged; this is reported with 1, a miss or an
    // unsuitable element with 0.
    if (p.found < 0) return 1;
    if (p.found == 0 || !LineLike(p.kind)) return 0;
    if (m_step == 0) {
      std::memcpy(m_line1, p.v, sizeof m_line1);
      m_pick1[0] = x, m_pick1[1] = y;
    } else {
      double cx = 0, cy = 0;
      // Lines without an intersection, such as parallel ones, have no angle. The result goes to
      // locals first, so a refused second line leaves the stored data alone and the first line
      // stays picked.
      if (SGE_InterLinLin_02(m_line1[0], m_line1[1], m_line1[2], m_line1[3], p.v[0], p.v[1], p.v[2], p.v[3], &cx, &cy) <
          1) {
        CLI_OutputMessage(1733);
        return 0;
      }
      m_cx = cx, m_cy = cy;
      std::memcpy(m_line2, p.v, sizeof m_line2);
      m_pick2[0] = x, m_pick2[1] = y;
      CLI_ResetSelPointCursor();
    }
    CLI_LineMarker(p.v[0], p.v[1], p.v[2], p.v[3], 1.0);
    Next();
    return 0;
  }
  m_qx = x, m_qy = y;
  m_r = Dist(m_cx, m_cy, x, y);
  // A click on the meeting point gives neither a radius nor a direction for the arc and its text.
  if (m_r <= kNear) {
    CLI_OutputMessage(1734);
    return 0;
  }
  // Worked out again for the click itself, which need not match the last preview. Extension below
  // reads the m_r just stored.
  Arc(x, y);
  double ext[4];
  if (Extension(m_line1, m_pick1, ext)) DRW_AuxLine(ext[0], ext[1], ext[2], ext[3]);
  if (Extension(m_line2, m_pick2, ext)) DRW_AuxLine(ext[0], ext[1], ext[2], ext[3]);
  if (DRW_BeginFigure()) CLI_DrawArc(m_cx, m_cy, m_r, m_start, m_end, m_end - m_start);
  std::string text = AngleText(m_start, m_end);
  if (DRW_BeginTextFigure()) CLI_DrawText(x, y, AngleTextAngle(m_cx, m_cy, x, y), text.data(), kStandOnCentre);
  return Finished();
}

int CAD_SunpoAngleComClass::LButtonUpMove(double x, double y) {
  if (m_step != 2) return 0;
  // A local radius: the preview updates m_start and m_end through Arc, but m_r is left for the
  // click.
  const double r = Dist(m_cx, m_cy, x, y);
  if (r <= kNear) return 0;
  Arc(x, y);
  CLI_ArcRubber(m_cx, m_cy, r, m_start, m_end, m_end - m_start, 1.0);
  std::string text = AngleText(m_start, m_end);
  CLI_TextRubber(x, y, AngleTextAngle(m_cx, m_cy, x, y), text.data(), kStandOnCentre, CLI_GetCurFont(), 1.0);
  return 0;
}

// Goes back one pick. From the last step the first line is kept and marked again after the markers
// are wiped, and the second must be picked anew. From the second step the command starts over
// through Init.
int CAD_SunpoAngleComClass::BackSpace(double x, double y) {
  if (m_step == 2) {
    m_step = 1;
    Prompt(1);
    CLI_InitMarker();
    CLI_LineMarker(m_line1[0], m_line1[1], m_line1[2], m_line1[3], 1.0);
    CLI_IndicateMarker();  // also where no event of the view follows
    CLI_SetSelPointCursor();
    LButtonUpMove(x, y);
  } else if (m_step == 1) {
    Init();
  }
  return 0;
}

// ---- Radius ------------------------------------------------------------------------

CAD_SunpoRadiusComClass::CAD_SunpoRadiusComClass() {
  m_steps = {DRW_Prompt(1740), DRW_Prompt(1741, 0), DRW_Prompt(1742, 1), DRW_Prompt(1743, 2)};
  m_repaintOnRestart = true;
}

// The measured values are not cleared, since a step stores what the later ones read. A new step
// must keep that order.
int CAD_SunpoRadiusComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  CLI_SetSelPointCursor();
  return answer;
}

// The inner end has to be closer to the centre than the start point, otherwise the line would not
// run inwards.
bool CAD_SunpoRadiusComClass::Nearer(double x, double y) const {
  return Dist(m_cx, m_cy, x, y) < Dist(m_cx, m_cy, m_x1, m_y1);
}

// Drops the pointer onto the line through centre and start, stopping at the centre. With centre
// (0,0) and start (100,0), a pointer at (30,20) gives (30,0); one at (-20,10) falls past the
// centre and gives (0,0), as does a failed projection. Callers test Nearer first, which keeps the
// result from passing the start point.
void CAD_SunpoRadiusComClass::InnerEnd(double x, double y, double* px, double* py) const {
  double d = 0, fx = m_cx, fy = m_cy;
  if (SGE_LengthLinPnt_02(m_cx, m_cy, m_x1, m_y1, x, y, &d, &fx, &fy) < 0) fx = m_cx, fy = m_cy;
  const bool between = Dist(m_x1, m_y1, fx, fy) <= Dist(m_x1, m_y1, m_cx, m_cy);
  *px = between ? fx : m_cx;
  *py = between ? fy : m_cy;
}

namespace {

std::string RadiusText(double r) { return "R=" + DRW_ValueText(r); }

}  // namespace

int CAD_SunpoRadiusComClass::LButtonUp(double x, double y) {
  switch (m_step) {
    case 0: {
      const Picked p = PickAt(x, y, 1);
      if (p.found < 0) return 1;
      if (p.found == 0 || !(p.kind == 4 || p.kind == 5)) return 0;
      m_cx = p.v[0], m_cy = p.v[1], m_r = p.v[2];
      if (p.kind == 4)
        CLI_ArcMarker(m_cx, m_cy, m_r, 0.0, kTwoPi, kTwoPi, 1.0);
      else
        CLI_ArcMarker(m_cx, m_cy, m_r, p.v[3], p.v[4], p.v[5], 1.0);
      CLI_ResetSelPointCursor();
      Next();
      return 0;
    }
    case 1: {
      double px = x, py = y;
      // A start inside the circle is pushed out to it along the ray from the centre: with radius
      // 50, a click 20 away moves to 50, while one 80 away stays. The call is reached only for
      // inside points and can fail when the click gives no direction, as at the centre.
      if (Dist(m_cx, m_cy, x, y) < m_r && SGE_PosPntPnt_02(m_cx, m_cy, x, y, m_r, &px, &py) < 0) {
        CLI_OutputMessage(1744);
        return 0;
      }
      m_x1 = px, m_y1 = py;
      // Passes on the moved point rather than the raw click.
      Advance(px, py);
      return 0;
    }
    case 2:
      if (!Nearer(x, y)) return 0;
      InnerEnd(x, y, &m_x2, &m_y2);
      m_angle = DRW_ReadingAngle(Angle(m_cx, m_cy, m_x1, m_y1));
      Next();
      return 0;
    default: break;
  }
  m_tx = x, m_ty = y;
  // A start point moved onto the circle is not outside it, whatever the
  // last bit of the arithmetic says.
  if (Dist(m_cx, m_cy, m_x1, m_y1) > m_r + kNear) {
    double ox, oy;
    // Splits the line at the circle. With radius 50 and a start 80 from the centre, the main line
    // runs inwards from 50 and an auxiliary line covers 80 to 50.
    Toward(m_cx, m_cy, m_x1, m_y1, m_r, &ox, &oy);
    if (DRW_BeginFigure()) CLI_DrawLine(ox, oy, m_x2, m_y2);
    DRW_AuxLine(m_x1, m_y1, ox, oy);
  } else if (DRW_BeginFigure()) {
    CLI_DrawLine(m_x1, m_y1, m_x2, m_y2);
  }
  std::string text = RadiusText(m_r);
  if (DRW_BeginTextFigure()) CLI_DrawText(x, y, m_angle, text.data(), kStandOnCentre);
  return Finished();
}

int CAD_SunpoRadiusComClass::LButtonUpMove(double x, double y) {
  if (m_step == 2 && Nearer(x, y)) {
    double px, py;
    InnerEnd(x, y, &px, &py);
    CLI_LineRubber(m_x1, m_y1, px, py, 1.0);
    CLI_DotRubber(m_cx, m_cy, 1.0);
  } else if (m_step == 3) {
    // Shown as one line even where the click will split it at the circle.
    CLI_LineRubber(m_x1, m_y1, m_x2, m_y2, 1.0);
    std::string text = RadiusText(m_r);
    CLI_TextRubber(x, y, m_angle, text.data(), kStandOnCentre, CLI_GetCurFont(), 1.0);
  }
  return 0;
}

// ---- Slope -------------------------------------------------------------------------

CAD_SunpoSlopeComClass::CAD_SunpoSlopeComClass() {
  m_fields = {DRW_Above("斜辺長", &m_hypotenuse, 1.0), DRW_Above("距離", &m_distance, 1.0)};
  m_steps = {DRW_Prompt(1750), DRW_Prompt(1751)};
  m_repaintOnRestart = true;
}

int CAD_SunpoSlopeComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  CLI_SetSelPointCursor();
  std::memset(m_line, 0, sizeof m_line);
  m_a = m_value1 = m_value2 = 0.0;
  // Makes the first click compute its own triangle instead of drawing one left from an earlier
  // run.
  m_ready = 0;
  m_side = 0;
  return answer;
}

// Builds a right triangle whose long side lies on a parallel to the picked line, m_distance away
// on the pointer's side. The members are written only after the last check has passed, so a failed
// call keeps the previous triangle and m_ready, and a click can still draw it.
bool CAD_SunpoSlopeComClass::Triangle(double x, double y) {
  if (!(m_hypotenuse > 1e-10 && m_distance > 1e-10)) return false;
  // A pointer on the line itself has no side and gives no triangle.
  const int side = SGE_RelLinPnt_02(m_line[0], m_line[1], m_line[2], m_line[3], x, y);
  if (side != 1 && side != 2) return false;
  double q1x, q1y, q2x, q2y;
  if (SGE_PosLeaveLin_02(m_line[0], m_line[1], m_line[2], m_line[3], m_distance, side, &q1x, &q1y, &q2x, &q2y) != 0)
    return false;
  double t0x, t0y;
  // The first corner is where the level line through the pointer meets the parallel. The 1000 only
  // gives that line a direction. They do meet, as level lines are refused at the pick.
  if (SGE_InterLinLin_02(q1x, q1y, q2x, q2y, x, y, x + 1000.0, y, &t0x, &t0y) < 1) return false;
  const double a = m_a;
  const bool rising = a < kHalfPi || (kPi < a && a < kThreeHalfPi);
  // The second corner is h along the level, turned about the first by the line's angle: at 30
  // degrees, h = 1000 ends about 866 across and 500 up, and h = -1000 the same amounts the other
  // way. The sign of h and the side k belong together: a negative h reverses the direction from
  // which k is judged, so the right-angled corner lands on the pointer's side of the long side.
  // Changing one alone would turn the triangle towards the picked line.
  const double h = (side == 1) == rising ? m_hypotenuse : -m_hypotenuse;
  const int k = rising ? 1 : 2;
  double t1x, t1y;
  SGE_PosRotPnt_02(t0x, t0y, t0x + h, t0y, a, &t1x, &t1y);
  double t2x, t2y;
  if (SGE_RelLinPnt_02(t0x, t0y, t1x, t1y, t0x, t1y) == k)
    t2x = t0x, t2y = t1y;
  else if (SGE_RelLinPnt_02(t0x, t0y, t1x, t1y, t1x, t0y) == k)
    t2x = t1x, t2y = t0y;
  else
    return false;
  m_side = side;
  m_t0[0] = t0x, m_t0[1] = t0y, m_t1[0] = t1x, m_t1[1] = t1y, m_t2[0] = t2x, m_t2[1] = t2y;
  // With the right angle at (t1x, t0y), these two points are the middles of the level and the
  // upright leg.
  m_text1[0] = (t0x + t2x) / 2, m_text1[1] = t0y;
  m_text2[0] = t1x, m_text2[1] = (t1y + t2y) / 2;
  // Sides 1 and 2 swap when the same line runs the other way. Pairing angle ranges with sides
  // cancels this: 30 degrees with side 1 and 210 degrees with side 2 get the same flags.
  const bool top = ((a < kHalfPi || (kThreeHalfPi < a && a < kTwoPi)) && side == 1) ||
                   (((kHalfPi <= a && a <= kThreeHalfPi) || a >= kTwoPi) && side == 2);
  m_flags1 = top ? 0x12 : 0x42;
  m_flags2 = ((a < kPi && side == 1) || (a > kPi && side == 2)) ? 0x21 : 0x24;
  m_ready = 1;
  return true;
}

int CAD_SunpoSlopeComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    const Picked p = PickAt(x, y, 6);
    if (p.found < 0) return 1;
    if (p.found == 0 || !LineLike(p.kind)) return 0;
    const double a = Angle(p.v[0], p.v[1], p.v[2], p.v[3]);
    const double square[] = {kHalfPi, kPi, kThreeHalfPi, kTwoPi};
    // Level and upright lines are refused: they would make dx or dy zero in the ratio below, and a
    // level line would not meet the level line used in Triangle. Angles just under a full turn are
    // level too, hence kTwoPi in the list.
    bool upright = a <= kNear;
    for (double s : square) upright = upright || std::fabs(a - s) <= kNear;
    if (upright) {
      CLI_OutputMessage(1752);
      return 0;
    }
    std::memcpy(m_line, p.v, sizeof m_line);
    m_a = a;
    const double dx = std::fabs(m_line[0] - m_line[2]), dy = std::fabs(m_line[1] - m_line[3]);
    // The shorter leg becomes 1 and the other its multiple: 300 across and 100 up give 3 and 1,
    // 100 across and 250 up give 1 and 2.5. The tolerance above keeps the ratio to about 1000 at
    // most.
    if (dy <= dx)
      m_value1 = dx / dy, m_value2 = 1.0;
    else
      m_value1 = 1.0, m_value2 = dy / dx;
    CLI_LineMarker(m_line[0], m_line[1], m_line[2], m_line[3], 1.0);
    Next();
    CLI_ResetSelPointCursor();
    return 0;
  }
  // The triangle of the last pointer move; a click before any move takes
  // its own, and one that gives none waits for another.
  if (!m_ready && !Triangle(x, y)) return 0;
  // The three sides share one figure; the two values get one each.
  if (DRW_BeginFigure()) {
    CLI_SetLStyle(2);
    CLI_DrawLine(m_t0[0], m_t0[1], m_t1[0], m_t1[1]);
    CLI_DrawLine(m_t1[0], m_t1[1], m_t2[0], m_t2[1]);
    CLI_DrawLine(m_t2[0], m_t2[1], m_t0[0], m_t0[1]);
  }
  std::string t1 = DRW_ValueText(m_value1), t2 = DRW_ValueText(m_value2);
  if (DRW_BeginTextFigure()) CLI_DrawText(m_text1[0], m_text1[1], 0, t1.data(), m_flags1);
  if (DRW_BeginTextFigure()) CLI_DrawText(m_text2[0], m_text2[1], 0, t2.data(), m_flags2);
  return Finished();
}

int CAD_SunpoSlopeComClass::LButtonUpMove(double x, double y) {
  // When no triangle fits this pointer position nothing is previewed, but the last good one
  // remains for the click.
  if (m_step != 1 || !Triangle(x, y)) return 0;
  CLI_LineRubber(m_t0[0], m_t0[1], m_t1[0], m_t1[1], 1.0);
  CLI_LineRubber(m_t1[0], m_t1[1], m_t2[0], m_t2[1], 1.0);
  CLI_LineRubber(m_t2[0], m_t2[1], m_t0[0], m_t0[1], 1.0);
  // The preview rounds the values itself, while the click uses DRW_ValueText. A change in number
  // format has to be made for both.
  const int decimals = CustmData.GetRoundSunpo();
  std::string t1 = SGE_RoundOff2_02(m_value1, decimals);
  std::string t2 = SGE_RoundOff2_02(m_value2, decimals);
  CLI_TextRubber(m_text1[0], m_text1[1], 0.0, t1.data(), m_flags1, CLI_GetCurFont(), 1.0);
  CLI_TextRubber(m_text2[0], m_text2[1], 0.0, t2.data(), m_flags2, CLI_GetCurFont(), 1.0);
  return 0;
}
