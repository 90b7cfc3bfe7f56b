/*
 * Each click goes through LButtonUp, which stores the point in m_p and the matching side vertices
 * in m_r and m_l, all three sharing the index and the count m_n. The newest vertex pair is only a
 * square end; the next click moves it to the mitre with Join, and Term replaces it with the
 * extended wall end before Insert draws the outlines. LButtonUpMove previews the same geometry on
 * local copies of the unsettled corner. Init must have run first: it allocates the lists, and the
 * other methods test m_p to learn whether that succeeded.
 */
#include "core/elements/bentwall.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

namespace {

constexpr char kSection[] = "折れ壁";
constexpr char kType[] = "TKMD:壁（平面）";
// kNone is how close a click must be to the last point to count as the same point; extensions up
// to kLittle are ignored.
constexpr double kNone = 1e-10, kLittle = 0.001;
constexpr int kRight = 1, kLeft = 2;

bool g_failMemory = false;

// Moves p back along the line from p towards q by the extension.
void Extend(double* p, const double* q, double ext) {
  // The negated distance moves p away from q: a wall from (0,0) to (1000,0) with start 50 and end
  // 30 runs from -50 to 1030. A negative result from the call leaves p as it was.
  if (std::fabs(ext) <= kLittle) return;
  double out[2];
  // A point beyond the segment's ends answers 1 and is what is wanted here.
  if (SGE_PosPntPnt_02(p, const_cast<double*>(q), -ext, out) >= 0) p[0] = out[0], p[1] = out[1];
}

// The line a0-a1 meets b0-b1: a1 becomes the meeting point.
void Join(const double* a0, double* a1, const double* b0, const double* b1) {
  // When no usable meeting point is reported, a1 keeps its place, so the square segment end serves
  // as the corner.
  double m[2];
  const int rel = SGE_InterLinLin_02(const_cast<double*>(a0), a1, const_cast<double*>(b0), const_cast<double*>(b1), m);
  if (rel >= 1 && rel <= 10) a1[0] = m[0], a1[1] = m[1];
}

// The callers use the result as a two-element array, so y must directly follow x in ELM_PointRec.
double* Xy(ELM_PointRec& r) { return &r.x; }

}  // namespace

void* ELM_CommandMemory(unsigned size) { return g_failMemory ? nullptr : CLI_AllocateMemory(size); }
void ELM_FailCommandMemory(bool fail) { g_failMemory = fail; }
void ELM_NoCommandMemory() { CLI_OutputError(const_cast<char*>("作業領域が確保できません。"), 0); }

CAD_BentWallComClass BentWallCom;

CAD_BentWallComClass::CAD_BentWallComClass()
    : ELM_ElementComClass(kSection, 1, "壁", {{"厚:%.0f)", 3, 0}}, "ATTR_WALL_PLANE", 0) {
  // The indexes 0, 1 and 2 must agree with those read by Thickness, StartExt and EndExt.
  m_fields = {DRW_OnSetting(DRW_Above("壁厚", nullptr, 0.0), &ELM_ParamAt<kSection, 0>),
              DRW_Shown(nullptr, nullptr),
              DRW_OnSetting(DRW_Typed("１点目出", nullptr), &ELM_ParamAt<kSection, 1>),
              DRW_OnSetting(DRW_Typed("２点目出", nullptr), &ELM_ParamAt<kSection, 2>)};
  m_steps = {DRW_Prompt(2060)};
}

// values[1] is left untouched although the returned count of 4 includes it.
int CAD_BentWallComClass::GetParam(double* values) {
  values[0] = Thickness();
  values[2] = StartExt();
  values[3] = EndExt();
  return 4;
}

int CAD_BentWallComClass::Init() {
  CLI_CommandInit();
  const int answer = CLI_ResetSelect();
  m_step = 0;
  m_n = 0;
  const unsigned size = kPoints * sizeof(ELM_PointRec);
  m_p = static_cast<ELM_PointRec*>(ELM_CommandMemory(size));
  m_r = static_cast<ELM_PointRec*>(ELM_CommandMemory(size));
  m_l = static_cast<ELM_PointRec*>(ELM_CommandMemory(size));
  // One failed allocation clears all three pointers, so a test of m_p alone covers every list.
  if (!m_p || !m_r || !m_l) {
    m_p = m_r = m_l = nullptr;
    ELM_NoCommandMemory();
    return answer;
  }
  CLI_OutputMessage(2060);
  return answer;
}

bool CAD_BentWallComClass::Sides(const ELM_PointRec& a, const ELM_PointRec& b, double* rs, double* re, double* ls,
                                 double* le) {
  const double h = Thickness() / 2;
  return SGE_PosLeaveLin_02(a.x, a.y, b.x, b.y, h, kRight, &rs[0], &rs[1], &re[0], &re[1]) == 0 &&
         SGE_PosLeaveLin_02(a.x, a.y, b.x, b.y, h, kLeft, &ls[0], &ls[1], &le[0], &le[1]) == 0;
}

// Needs two points. The corners are worked out afresh from the clicked points, so repeated calls
// do not add the extension up, and a changed start extension takes effect.
void CAD_BentWallComClass::StartCorners() {
  double rs[2], re[2], ls[2], le[2];
  if (!Sides(m_p[0], m_p[1], rs, re, ls, le)) return;
  Extend(rs, re, StartExt());
  Extend(ls, le, StartExt());
  m_r[0].x = rs[0], m_r[0].y = rs[1], m_l[0].x = ls[0], m_l[0].y = ls[1];
}

// Needs two points, p and q being the last segment. The point is refused if it lies on p's side of
// the square line through q and also within one full thickness of the segment's line. With a 200
// wall from (0,0) to (1000,0), (500,100) is refused and (500,300) is accepted.
bool CAD_BentWallComClass::FoldsBack(double x, double y) {
  const ELM_PointRec &p = m_p[m_n - 2], &q = m_p[m_n - 1];
  const double t = Thickness();
  double r1s[2], r1e[2], l1s[2], l1e[2];
  if (SGE_PosLeaveLin_02(p.x, p.y, q.x, q.y, t, kRight, &r1s[0], &r1s[1], &r1e[0], &r1e[1]) != 0 ||
      SGE_PosLeaveLin_02(p.x, p.y, q.x, q.y, t, kLeft, &l1s[0], &l1s[1], &l1e[0], &l1e[1]) != 0)
    return false;
  const int a = SGE_RelLinPnt_02(r1e[0], r1e[1], l1e[0], l1e[1], p.x, p.y);
  const int b = SGE_RelLinPnt_02(r1e[0], r1e[1], l1e[0], l1e[1], x, y);
  if (a != b) return false;
  const int c = SGE_RelLinPnt_02(r1s[0], r1s[1], r1e[0], r1e[1], x, y);
  const int d = SGE_RelLinPnt_02(l1s[0], l1s[1], l1e[0], l1e[1], x, y);
  return c == 2 && d == 1;
}

// Returns 1 only when a click on the last point again ends a chain of two or more points;
// otherwise the command goes on.
int CAD_BentWallComClass::LButtonUp(double x, double y) {
  if (!m_p) {
    ELM_NoCommandMemory();
    return 0;
  }
  if (m_n > 0 && std::fabs(x - m_p[m_n - 1].x) <= kNone && std::fabs(y - m_p[m_n - 1].y) <= kNone) {
    if (m_n < 2) {
      CLI_OutputMessage(2064);
      return 0;
    }
    Term();
    return 1;
  }
  if (m_n >= kMaxPoints) {
    CLI_OutputMessage(2062);
  } else {
    ELM_PointRec pt{0, x, y};
    if (m_n == 0) {
      m_p[0] = pt;
      m_n = 1;
    } else {
      double rs[2], re[2], ls[2], le[2];
      // Both checks come before anything is stored, so a refused point leaves the lists and m_n
      // unchanged.
      if (!Sides(m_p[m_n - 1], pt, rs, re, ls, le)) return 0;
      if (m_n >= 2 && FoldsBack(x, y)) {
        CLI_OutputMessage(2061);
        return 0;
      }
      m_p[m_n] = pt;
      m_r[m_n] = {0, re[0], re[1]};
      m_l[m_n] = {0, le[0], le[1]};
      if (m_n == 1) {
        Extend(rs, re, StartExt());
        Extend(ls, le, StartExt());
        m_r[0] = {0, rs[0], rs[1]};
        m_l[0] = {0, ls[0], ls[1]};
      } else {
        // The corner at the previous point: where the side lines meet.
        Join(Xy(m_r[m_n - 2]), Xy(m_r[m_n - 1]), rs, re);
        // With a 200 wall through (0,0), (1000,0) and (1000,1000), the right corner moves from
        // (1000,-100) to (1100,-100) and the left one from (1000,100) to (900,100).
        Join(Xy(m_l[m_n - 2]), Xy(m_l[m_n - 1]), ls, le);
      }
      ++m_n;
    }
    CLI_SetFixPoint(x, y);
  }
  if (m_n > 0) {
    CLI_OutputMessage(2063);
    LButtonUpMove(x, y);
    if (m_n == 2) CLI_OpenTerminateButton("壁(折れ壁)", "終了");
  }
  return 0;
}

int CAD_BentWallComClass::LButtonUpMove(double x, double y) {
  if (!m_p || m_n <= 0) return 0;
  CLI_DotRubber(m_p[0].x, m_p[0].y, 1.0);
  CLI_InitMarker();
  if (m_n == 2) CLI_DotRubber(m_p[1].x, m_p[1].y, 1.0);
  // Markers show only the corners up to m_n - 2. The corner at the last point still depends on the
  // cursor, so it is drawn as rubber lines below.
  if (m_n >= 3) {
    StartCorners();
    CLI_MoveMarker(m_r[0].x, m_r[0].y, 1.0);
    for (int j = 1; j <= m_n - 2; ++j) {
      CLI_DotRubber(m_p[j].x, m_p[j].y, 1.0);
      CLI_LineMarker(m_r[j].x, m_r[j].y, 1.0);
    }
    CLI_MoveMarker(m_l[0].x, m_l[0].y, 1.0);
    for (int j = 1; j <= m_n - 2; ++j) CLI_LineMarker(m_l[j].x, m_l[j].y, 1.0);
    CLI_DotRubber(m_p[m_n - 1].x, m_p[m_n - 1].y, 1.0);
  }
  double rs[2], re[2], ls[2], le[2];
  if (!Sides(m_p[m_n - 1], {0, x, y}, rs, re, ls, le)) return 0;
  if (m_n == 1) {
    Extend(rs, re, StartExt());
    Extend(ls, le, StartExt());
    Extend(re, rs, EndExt());
    Extend(le, ls, EndExt());
    CLI_MoveRubber(rs[0], rs[1], 1.0);
    CLI_LineRubber(ls[0], ls[1], 1.0);
    CLI_LineRubber(rs[0], rs[1], re[0], re[1], 1.0);
    CLI_LineRubber(ls[0], ls[1], le[0], le[1], 1.0);
  } else {
    CLI_LineRubber(m_r[0].x, m_r[0].y, m_l[0].x, m_l[0].y, 1.0);
    // Copies are joined here because the cursor is not yet a point; joining the stored vertices
    // would alter the chain on every mouse move.
    double r0[2] = {m_r[m_n - 2].x, m_r[m_n - 2].y}, r1[2] = {m_r[m_n - 1].x, m_r[m_n - 1].y};
    double l0[2] = {m_l[m_n - 2].x, m_l[m_n - 2].y}, l1[2] = {m_l[m_n - 1].x, m_l[m_n - 1].y};
    Join(r0, r1, rs, re);
    Join(l0, l1, ls, le);
    Extend(re, rs, EndExt());
    Extend(le, ls, EndExt());
    CLI_LineRubber(r0[0], r0[1], r1[0], r1[1], 1.0);
    CLI_LineRubber(r1[0], r1[1], re[0], re[1], 1.0);
    CLI_LineRubber(l0[0], l0[1], l1[0], l1[1], 1.0);
    CLI_LineRubber(l1[0], l1[1], le[0], le[1], 1.0);
  }
  CLI_LineRubber(re[0], re[1], le[0], le[1], 1.0);
  return 0;
}

// StartCorners reads m_p[1], hence the test for more than one point.
int CAD_BentWallComClass::Tab(double x, double y) {
  if (m_p && m_n > 1) StartCorners();
  return LButtonUpMove(x, y);
}

int CAD_BentWallComClass::BackSpace(double x, double y) {
  if (!m_p || m_n <= 0) return 0;
  // Only the count drops. The vertex now last may still be mitred to the removed segment, but it
  // lies on the same side line, and Term computes it again.
  --m_n;
  if (m_n == 0) {
    Init();
    return 0;
  }
  if (m_n == 1) {
    CLI_CloseTerminateButton();
    return 0;
  }
  LButtonUpMove(x, y);
  return 0;
}

int CAD_BentWallComClass::Term() {
  if (!m_p) return 1;
  CLI_CloseTerminateButton();
  CLI_InitMarker();
  double rs[2], re[2], ls[2], le[2];
  // With fewer than two points nothing is inserted; the chain starts over.
  if (m_n >= 2 && Sides(m_p[m_n - 2], m_p[m_n - 1], rs, re, ls, le)) {
    // The last vertices are set again from the clicked points before the extension is applied,
    // which discards any mitre left by BackSpace.
    m_r[m_n - 1] = {0, re[0], re[1]};
    m_l[m_n - 1] = {0, le[0], le[1]};
    Extend(Xy(m_r[m_n - 1]), Xy(m_r[m_n - 2]), EndExt());
    Extend(Xy(m_l[m_n - 1]), Xy(m_l[m_n - 2]), EndExt());
  }
  // Insert has to come before Init, which sets m_n to 0 and starts an empty chain.
  Insert();
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

void CAD_BentWallComClass::Insert() {
  if (m_n < 2) return;
  // The two texts follow the order of 壁厚 and 寄寸 in the catalogue entry for this type: a thickness
  // of 200 gives 200 and 100.
  const std::vector<std::string> values = {ELM_Size(Thickness()), ELM_Size(Thickness() / 2)};
  for (int i = 0; i + 1 < m_n; ++i) {
    // A segment that cannot be made is skipped; the next is tried.
    if (ELM_BeginElement(kType, 1, 1) < 0) continue;
    // Neighbouring outlines share the vertex pair at their common point, so the mitres meet
    // without a gap; four points give three closed outlines.
    CLI_DrawMove(m_r[i].x, m_r[i].y);
    CLI_DrawLine(m_r[i + 1].x, m_r[i + 1].y);
    CLI_DrawLine(m_l[i + 1].x, m_l[i + 1].y);
    CLI_DrawLine(m_l[i].x, m_l[i].y);
    CLI_DrawLine(m_r[i].x, m_r[i].y);
    ELM_WriteAttributes(kType, values);
  }
}
