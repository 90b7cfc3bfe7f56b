#include "core/commands/mirror.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/commands/move.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/plainrun.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_positions.h"

CAD_MirrorComClass MirrorCom;

namespace {

constexpr DWORD kAxis = 1300, kCannot = 1301, kConfirm = 1304, kNotAxis = 1305;
constexpr double kTwoPi = 6.283185307, kPi = 3.141592654, kHalfPi = 1.570796327, kThreeHalfPi = 4.712388981;
constexpr double kSmall = 0.001, kSnap = 0.01;
constexpr unsigned kNoCurves = 14;  // the scan leaves circles, arcs and ellipses out

double Direction(double cx, double cy, double x, double y) {
  double a = 0;
  SGE_Angle2Pnt_02(cx, cy, x, y, &a);
  return a;
}

double Wrapped(double a) {
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  return a;
}

int Swapped(int digit) { return digit == 1 ? 4 : digit == 4 ? 1 : digit; }
bool Placement(int digit) { return digit == 1 || digit == 2 || digit == 4; }

}  // namespace

void EDT_NormalizeArcData(double* arc) {
  if (arc[3] > kTwoPi) arc[3] -= kTwoPi;
  if (arc[4] > kTwoPi) arc[4] -= kTwoPi;
  if (arc[2] <= 0) return;
  double span = arc[4] - arc[3];
  if (span < 0) span += kTwoPi;
  if (std::fabs(span - arc[5]) >= 5.73 / arc[2] * 0.01) arc[5] = span;
}

CAD_MirrorComClass::CAD_MirrorComClass() {
  m_steps = {DRW_Prompt(kAxis), DRW_Prompt(kConfirm)};
  m_repaintOnRestart = true, m_restartAnswer = 1;
}

int CAD_MirrorComClass::Init() {
  // The selection is what is mirrored: it stays.
  CLI_CommandInit();
  m_step = 0;
  CLI_SetSelPointCursor();
  Prompt(0);
  return 1;
}

int CAD_MirrorComClass::BackSpace(double, double) {
  if (m_step == 1) {
    m_step = 0;
    CLI_InitMarker();
    // Back at the axis step: its cursor again, the axis click's is a point's.
    CLI_SetSelPointCursor();
    Prompt(0);
    return 1;
  }
  Init();
  return 1;
}

int CAD_MirrorComClass::LButtonUp(double x, double y) {
  if (m_step == 1) {
    Apply();
    return Finished();
  }
  double v[7] = {};
  LONG prim = -1, element = -1;
  const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, kNoCurves);
  if (kind < 0) return 0;
  if (kind != 2 && kind != 15) {
    CLI_OutputMessage(kNotAxis);
    return 0;
  }
  m_axisPrim = prim, m_axisElement = element;
  std::memcpy(m_axis, v, sizeof m_axis);
  if (kind == 2)
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
  else
    CLI_RayMarker(v[0], v[1], v[2], v[3], 1.0);
  if (!Preview()) {
    CLI_OutputMessage(kCannot);
    return 1;
  }
  m_step = 1;
  Prompt(1);
  CLI_ResetSelPointCursor();
  return 1;
}

namespace {

// The axis as a point's mirror reads it.
struct Axis {
  double x1, y1, dx, dy, d2;
  bool none;  // of no length: every point stays
  explicit Axis(const double* a)
      : x1(a[0]),
        y1(a[1]),
        dx(a[2] - a[0]),
        dy(a[3] - a[1]),
        d2(dx * dx + dy * dy),
        none(std::fabs(dx) <= SGE_EPS_LEN && std::fabs(dy) <= SGE_EPS_LEN) {}
};

// The foot on the axis as SGE_LengthLinPnt_02 finds it, worked out here: a
// preview mirrors every point of the selection.
inline void Mirrored(const Axis& a, double* x, double* y) {
  if (a.none) return;
  const double t = ((*x - a.x1) * a.dx + (*y - a.y1) * a.dy) / a.d2;
  const double fx = a.x1 + t * a.dx, fy = a.y1 + t * a.dy;
  if (std::fabs(*x - fx) <= SGE_EPS_LEN && std::fabs(*y - fy) <= SGE_EPS_LEN) return;
  // On the axis it stays; the distance's root is taken only near that limit.
  const double ex = (*x - a.x1) - t * a.dx, ey = (*y - a.y1) - t * a.dy, e2 = ex * ex + ey * ey;
  if (e2 < kSmall * kSmall && 2 * std::hypot(ex, ey) < kSmall) return;
  *x += 2 * (fx - *x), *y += 2 * (fy - *y);
}

}  // namespace

void CAD_MirrorComClass::Point(double* x, double* y) const { Mirrored(Axis(m_axis), x, y); }

void CAD_MirrorComClass::MirrorPoints(double* xy, int count) const {
  // The axis read once: a preview mirrors every segment end here.
  const Axis a(m_axis);
  for (int i = 0; i < count; ++i) Mirrored(a, &xy[2 * i], &xy[2 * i + 1]);
}

void CAD_MirrorComClass::MirrorArc(double* a) const {
  if (a[5] <= -kSmall) {
    std::swap(a[3], a[4]);
    a[5] = -a[5];
  }
  EDT_NormalizeArcData(a);
  double s[2], e[2];
  SGE_EndpArc_02(a[0], a[1], a[2], a[3], a[5], s, e);
  Point(&a[0], &a[1]);
  Point(&s[0], &s[1]);
  Point(&e[0], &e[1]);
  // Reflection turns the sense: the old end is where the new arc starts.
  a[3] = Direction(a[0], a[1], e[0], e[1]);
  a[4] = Direction(a[0], a[1], s[0], s[1]);
  if (a[4] < a[3]) a[4] += kTwoPi;
  a[5] = a[4] - a[3];
}

void CAD_MirrorComClass::MirrorEllipse(double* el) const {
  double tip[2] = {el[0] + el[2], el[1] + el[3]};
  Point(&el[0], &el[1]);
  Point(&tip[0], &tip[1]);
  el[2] = tip[0] - el[0], el[3] = tip[1] - el[1];
  if (el[3] < -kSmall) el[2] = -el[2], el[3] = -el[3];
}

void CAD_MirrorComClass::MirrorEllipseArc(double* el) const {
  double sx, sy, ex, ey;
  SGE_EndpEArc_02(el[0], el[1], el[2], el[3], el[4], el[5], el[6], &sx, &sy, &ex, &ey);
  MirrorEllipse(el);
  Point(&sx, &sy);
  Point(&ex, &ey);
  const double start = Direction(el[0], el[1], ex, ey), end = Direction(el[0], el[1], sx, sy);
  double sweep = end - start;
  if (sweep < 0) sweep += kTwoPi;
  el[4] = start, el[5] = sweep;
}

bool CAD_MirrorComClass::MirrorText(double* t, bool keepCode) const {
  const double* ax = m_axis;
  if (std::fabs(ax[2] - ax[0]) < kSmall && std::fabs(ax[3] - ax[1]) < kSmall) return false;
  const double phi = Direction(ax[0], ax[1], ax[2], ax[3]);
  Point(&t[0], &t[1]);
  // An angle outside one turn is read as the same direction within it.
  const double theta = Wrapped(t[2]);
  const int code = static_cast<int>(t[5]);
  const int V = (code >> 4) & 0xF, H = code & 0xF;
  const int steep = std::fabs(ax[2] - ax[0]) < std::fabs(ax[3] - ax[1]) ? 1 : 0;
  int flag;
  if (H == 4)
    flag = theta < kHalfPi || theta > kThreeHalfPi ? 1 : 0;
  else
    flag = theta > kHalfPi && theta < kThreeHalfPi ? 1 : 0;
  double twoPhi = 2 * phi;
  if (twoPhi >= kTwoPi) twoPhi -= kTwoPi;
  double r = twoPhi - theta;
  if (std::fabs(r) < kSnap) r = 0;
  if (r < 0) r += kTwoPi;
  double a = r;
  if (H == 4) {
    a = r + kPi;
    if (a >= kTwoPi) a -= kTwoPi;
  }
  const double marks[5] = {0, kHalfPi, kPi, kThreeHalfPi, kTwoPi};
  bool onMark = false;
  for (double m : marks)
    if (std::fabs(a - m) < kSnap) a = m, onMark = true;
  int v = onMark ? steep : flag;
  if ((a == 0 || a == kPi) && std::fabs(theta - kThreeHalfPi) < kSnap) v = !v;
  const int g = (a >= kHalfPi && a < kPi) || (a > kPi && a <= kThreeHalfPi) ? 1 : 0;
  double angle = a;
  int newV = V, newH = H;
  if (Placement(V) && Placement(H)) {
    if (v == g) {
      angle = H != 4 ? a : a + kPi;
      newV = Swapped(V);
    } else {
      angle = H != 4 ? a + kPi : a;
      newH = Swapped(H);
    }
  }
  angle = Wrapped(angle);
  t[2] = angle;
  if (!keepCode) t[5] = static_cast<double>((newV << 4) | newH);
  return true;
}

bool CAD_MirrorComClass::MirrorElement(char kind, double* v, bool afterDimension) const {
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: MirrorPoints(v, 2); return true;
    case 4:
    case 9:
    case 12:
    case 13:
    case 14: MirrorPoints(v, 1); return true;
    case 5:
    case 6: MirrorArc(v); return true;  // a fan mirrors as its arc does, radii and all
    case 7: return MirrorText(v, afterDimension);
    case 10: MirrorEllipse(v); return true;
    case 11: MirrorEllipseArc(v); return true;
    default: return false;
  }
}

bool CAD_MirrorComClass::Preview() {
  if (!CurFile) return true;
  CAD_FileData& f = *CurFile;
  const EDT_SelectionPrims sel = EDT_GatherSelection();
  std::vector<double> xs, ys;  // a spline's points, shown as one marker
  std::string text;
  // A prim's elements are read first and the ends of its segments mirrored
  // in one run: each point's mirror waits on a division, and points taken
  // one by one between reads and markers waited on each in turn.
  struct Read {
    Read() {}  // left as it is: the reader fills it, and zeroing each cost more than reading it
    char kind;
    double in[10];
    size_t text;  // a text element's text in `texts`
  };
  std::vector<Read> elements;
  std::vector<std::string> texts;
  std::vector<double> ends;  // the segments' mirrored ends, in order
  const bool upright = !CurWindow || CurWindow->GetDrawAngle() == 0.0;
  // The segments of the prim begun, as the general read gives them (its
  // moves give none; the values past a segment's ends are the zeros it
  // starts from); false at a record of another kind.
  auto readPlain = [&f, &elements] {
    CAD_PlainRun run = CAD_PrimDataInPlace(f);
    if (!run.usable) return false;
    for (LONG k = 0; k < run.count; ++k) {
      double e[4];
      const int kind = CAD_PlainPoint(run, run[k], e);
      if (kind == 0) return false;
      if (kind == 1) continue;
      Read& r = elements.emplace_back();
      r.kind = 2;
      std::memcpy(r.in, e, sizeof e);
      r.in[4] = r.in[5] = r.in[6] = 0;
      r.text = 0;
    }
    CAD_PrimDataReadPast(f, run);
    return true;
  };
  for (LONG p : sel.Prims) {
    // The elements are read as they come: the markers read no prim.
    if (f.StartPrimData(p) < 0) continue;
    elements.clear(), texts.clear(), ends.clear();
    // A prim of plain moves and lines, the most of a plan, is read where its
    // points lie; any other goes to the general read from its start.
    if (!readPlain()) {
      elements.clear();
      // Read into their places: a copy of the reader's pair stores, read back
      // as wider loads, stalled on each element.
      for (;;) {
        Read& r = elements.emplace_back();
        const char kind = f.GetPrimData(r.in);
        if (kind == 0) {
          elements.pop_back();
          break;
        }
        r.kind = kind;
        r.text = texts.size();
        if (kind == 7) {
          const char* t = f.GetPrimText();
          texts.emplace_back(t ? t : "");
        }
      }
    }
    // Gathered after the reads: a read's ends taken at once waited on the
    // reader's stores.
    for (const Read& e : elements)
      if (e.kind == 2) ends.push_back(e.in[2]), ends.push_back(e.in[3]);
    MirrorPoints(ends.data(), static_cast<int>(ends.size() / 2));
    const double* end = ends.data();
    char previous = 0;
    EDT_JoinedStart joined;
    for (const Read& e : elements) {
      const char kind = e.kind;
      const double* in = e.in;
      double v[7];
      std::memcpy(v, in, sizeof v);
      const bool dimensionText = kind == 7 && previous == 8;
      previous = kind;
      if (kind < 2 || kind > 15) {
        joined.Keep(false, in, v);
        continue;
      }
      if (kind == 2) {
        // A segment's start is the end before it when it goes on from
        // there, the same point mirrored the same way.
        const bool goesOn = joined.Take(kind, in, v);
        if (!goesOn) Point(&v[0], &v[1]);
        v[2] = end[0], v[3] = end[1];
        end += 2;
        joined.Keep(true, in, v);
        if (goesOn && upright)
          f.AddRubberRecord(1, 2, v[2], v[3], 0, 0, 0, 0, nullptr, 1);  // what the line marker adds then
        else
          EDT_MarkElement(kind, v, nullptr);
        continue;
      }
      if (!MirrorElement(kind, v, dimensionText)) {
        // The preview shows what the copies will hold: a value text keeps its code.
        if (kind == 7) return false;
        joined.Keep(false, in, v);
        continue;
      }
      joined.Keep(false, in, v);
      if (kind >= 12 && kind <= 14) {
        if (kind == 13) xs.clear(), ys.clear();
        xs.push_back(v[0]), ys.push_back(v[1]);
        if (kind == 12 && xs.size() >= 2) CLI_SplineMarker(static_cast<LONG>(xs.size()), xs.data(), ys.data(), 1.0);
        continue;
      }
      if (kind == 7) text = texts[e.text];
      EDT_MarkElement(kind, v, kind == 7 ? &text[0] : nullptr);
    }
  }
  CLI_IndicateMarker();
  return true;
}

void CAD_MirrorComClass::Apply() {
  const EDT_CopySelection sel = EDT_GatherCopySelection();
  // Each prim's walk starts afresh: a value text follows its dimension.
  auto rule = [this, previous = char(0)](const EDT_Element& in, double* out, std::vector<char>*) mutable {
    std::memcpy(out, in.V, 7 * sizeof(double));
    const bool dimensionText = in.Kind == 7 && previous == 8;
    previous = in.Kind;
    return MirrorElement(in.Kind, out, dimensionText) ? in.Kind : char(0);
  };
  EDT_CopyGroups(sel, rule);
  EDT_CopyObjects(sel, rule);
  EDT_CopyPrims(sel, rule);
}
