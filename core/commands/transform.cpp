/*
 * Places drawing elements under one affine transform, and uses that to rewrite or copy prims, to
 * paste from the copy buffer and to preview a result as rubber bands. A prim's elements are read
 * whole into a vector, pass through EDT_ConvertElement or a caller's rule, and are then drawn into
 * the current prim or registered as bands. The current file, prim and object are shared state
 * outside these functions, so a source is read before its new prim is made, and the target is made
 * current before anything is drawn. The gather functions flatten a selection without duplicates
 * before copying starts.
 */
#include "core/commands/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/drawing.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

int32_t EDT_RubberMax = 1000;
int32_t EDT_ElementCount = 0;

void EDT_ReadRubberMax() {
  int v = CustmData.GetProfileInt(CUSTM_SEC_OTHER, "RubberMax", 1000);
  // Zero or a negative setting falls back to 1000, so the threshold stays positive.
  EDT_RubberMax = v > 0 ? v : 1000;
}

namespace {

// Inline: a preview places every point of its band, and a call's two
// stores read back as one pair stalled on each.
inline __attribute__((always_inline)) void Point(const EDT_Affine& a, double x, double y, double* ox, double* oy) {
  // The order is fixed: offset, scale, turn, mirror, the last three relative to the base point.
  // With offset (1, 0), base (2, 0), scales 2 and a quarter turn, (3, 1) moves to (4, 1), becomes
  // (4, 2) from the base, turns to (-2, 4) and lands on (0, 4); an x mirror would make it (4, 4).
  const EDT_Transform& t = a.T;
  x += t.Dx, y += t.Dy;
  double rx = (x - t.Bx) * t.Sx, ry = (y - t.By) * t.Sy;
  const double c = a.Cos, s = a.Sin;
  double px = rx * c - ry * s, py = rx * s + ry * c;
  if (t.MirrorX) px = -px;
  if (t.MirrorY) py = -py;
  *ox = t.Bx + px, *oy = t.By + py;
}

// A vector under the linear part of the transform.
void Vector(const EDT_Affine& a, double x, double y, double* ox, double* oy) {
  // Copying the affine keeps its cosine and sine. With offset and base at zero, Point reduces to
  // scale, turn and mirror, which is what a radius or direction needs.
  EDT_Affine lin = a;
  lin.T.Dx = lin.T.Dy = 0;
  lin.T.Bx = lin.T.By = 0;
  Point(lin, x, y, ox, oy);
}

// An angle (direction from the centre) under the linear part.
double Direction(const EDT_Affine& t, double a) {
  // The result comes from atan2 and so lies between -pi and pi, whatever turn the input angle was
  // in. Callers that subtract two such directions have to restore the lost full turn themselves.
  double x, y;
  Vector(t, std::cos(a), std::sin(a), &x, &y);
  return std::atan2(y, x);
}

// Tells whether arcs change their running sense. Both mirrors together are a half turn and keep
// the sense, so in that case the signs of the scales decide.
bool Turned(const EDT_Transform& t) { return (t.MirrorX != 0) != (t.MirrorY != 0) ? true : (t.Sx * t.Sy < 0); }

// The principal half axes of the image of an ellipse given by two conjugate
// half diameters u and w: the major half axis (ux, uy) and the eccentricity.
void Axes(double ux, double uy, double wx, double wy, double* mx, double* my, double* ecc) {
  // Points of the ellipse are u cos t + w sin t, and their distance from the centre is extreme
  // where tan 2t = 2 u.w / (|u|^2 - |w|^2); the other axis is a quarter turn further in t. For u =
  // (2, 0) and w = (0, 1), a is 3 and b is 0, so t0 is 0, the major half axis is (2, 0) and the
  // eccentricity is sqrt(1 - 0.25), about 0.866.
  double a = ux * ux + uy * uy - wx * wx - wy * wy, b = 2 * (ux * wx + uy * wy);
  double t0 = 0.5 * std::atan2(b, a);
  double p1x = ux * std::cos(t0) + wx * std::sin(t0), p1y = uy * std::cos(t0) + wy * std::sin(t0);
  double t1 = t0 + 1.57079632675;
  double p2x = ux * std::cos(t1) + wx * std::sin(t1), p2y = uy * std::cos(t1) + wy * std::sin(t1);
  double l1 = std::hypot(p1x, p1y), l2 = std::hypot(p2x, p2y);
  if (l2 > l1) std::swap(l1, l2), std::swap(p1x, p2x), std::swap(p1y, p2y);
  *mx = p1x, *my = p1y;
  // An ellipse shrunk to a point has no axis ratio; it is taken as round, giving eccentricity 0
  // and no division by zero.
  double r = l1 > 0 ? l2 / l1 : 1.0;
  *ecc = std::sqrt(std::max(0.0, 1.0 - r * r));
}

}  // namespace

// The cosine and sine are fixed here. Changing T.Angle afterwards leaves them stale, so a
// different angle needs a new EDT_Affine.
EDT_Affine::EDT_Affine(const EDT_Transform& t) : T(t), Cos(std::cos(t.Angle)), Sin(std::sin(t.Angle)) {}

// Works out the cosine and sine anew on each call; loops over many elements should build one
// EDT_Affine and use the other overload.
char EDT_ConvertElement(char kind, const double* in, const EDT_Transform& t, double* out) {
  return EDT_ConvertElement(kind, in, EDT_Affine(t), out);
}

namespace {

// A line's two ends placed (the rest of its values as they are).
inline __attribute__((always_inline)) void PlaceLine(const EDT_Affine& a, const double* in, double* out) {
  // Both arrays must hold seven values and must not overlap. Values from index 4 on pass through
  // unscaled.
  std::memcpy(out, in, 7 * sizeof(double));
  Point(a, in[0], in[1], &out[0], &out[1]);
  Point(a, in[2], in[3], &out[2], &out[3]);
}

}  // namespace

// The returned kind decides how out is to be read, since a circle or arc may come back with an
// ellipse's layout. Two-point kinds are settled first; for the rest, all seven values are copied
// before some are overwritten, so an unlisted kind returns unchanged.
char EDT_ConvertElement(char kind, const double* in, const EDT_Affine& a, double* out) {
  const EDT_Transform& t = a.T;
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: PlaceLine(a, in, out); return kind;
    default: break;
  }
  std::memcpy(out, in, 7 * sizeof(double));
  switch (kind) {
    case 7:
      Point(a, in[0], in[1], &out[0], &out[1]);
      // A mirrored text stays readable: it keeps its direction mirrored.
      out[2] = Direction(a, in[2]);
      // Text at angle 0 gets direction pi from an x mirror and would stand upside down, so a
      // direction within 1e-9 of a half turn is set back to 0. Other directions stay as mirrored.
      if (t.MirrorX) out[2] = std::fabs(std::fabs(out[2]) - 3.141592654) < 1e-9 ? 0.0 : out[2];
      return kind;
    case 9:
    case 12:
    case 13:
    case 14: Point(a, in[0], in[1], &out[0], &out[1]); return kind;
    case 4:
    case 5: {
      Point(a, in[0], in[1], &out[0], &out[1]);
      double r = in[2];
      // Magnitudes are compared, so scales 2 and -2 still give a circle, of radius 2r. Differences
      // up to 0.001 are ignored and the radius then follows Sx.
      if (std::fabs(std::fabs(t.Sx) - std::fabs(t.Sy)) <= 0.001) {
        out[2] = r * std::fabs(t.Sx);
        if (kind == 5) {
          // A mirrored arc runs the other way: the same sweep from its other end.
          double s = Direction(a, in[3]), e = Direction(a, in[4]);
          // For an arc from 0 to pi/2 under an x mirror, the ends map to pi and pi/2. Swapping
          // them gives pi/2 to pi, so the sweep of pi/2 can be kept with its sign.
          if (Turned(t)) std::swap(s, e);
          out[3] = s, out[4] = e, out[5] = in[5];
        }
        return kind;
      }
      // Unequal scales: the circle's image is an ellipse.
      double ux, uy, wx, wy, mx, my, ecc;
      // The images of the radii along x and y are conjugate half diameters of the new ellipse, not
      // necessarily its axes once the result is turned or skewed, hence the call to Axes.
      Vector(a, r, 0, &ux, &uy);
      Vector(a, 0, r, &wx, &wy);
      Axes(ux, uy, wx, wy, &mx, &my, &ecc);
      out[2] = mx, out[3] = my, out[4] = ecc;
      if (kind == 4) return 10;
      // The end is formed from start plus sweep. The output layout also changes here: slots 2 and
      // 3 take the major half axis, 4 the start, 5 the sweep and 6 the eccentricity.
      double s = Direction(a, in[3]), e = Direction(a, in[3] + in[5]);
      double sweep = e - s;
      // The sweep keeps its sign unless the transform reverses the sense, and full turns are added
      // until the difference agrees with it. Directions 3.0 and -2.5 differ by -5.5, which for a
      // positive sweep becomes about 0.783. A difference of exactly 0 becomes a whole turn.
      double sign = (in[5] >= 0) != Turned(t) ? 1.0 : -1.0;
      while (sign > 0 && sweep <= 0) sweep += 6.283185307;
      while (sign < 0 && sweep >= 0) sweep -= 6.283185307;
      out[4] = s, out[5] = sweep, out[6] = ecc;
      return 11;
    }
    case 10:
    case 11: {
      Point(a, in[0], in[1], &out[0], &out[1]);
      double len = std::hypot(in[2], in[3]);
      // The minor half axis is rebuilt from the major one and the eccentricity, which sits in slot
      // 4 for a full ellipse and slot 6 for an arc. Major (2, 0) with eccentricity 0.866 gives a
      // length of about 1, laid at a right angle as (0, 1). Both half axes are then transformed
      // and the new principal axes found from them.
      double b = len * std::sqrt(std::max(0.0, 1.0 - (kind == 10 ? in[4] : in[6]) * (kind == 10 ? in[4] : in[6])));
      double ux, uy, wx, wy, mx, my, ecc;
      Vector(a, in[2], in[3], &ux, &uy);
      double px = len > 0 ? -in[3] / len * b : 0, py = len > 0 ? in[2] / len * b : 0;
      Vector(a, px, py, &wx, &wy);
      Axes(ux, uy, wx, wy, &mx, &my, &ecc);
      out[2] = mx, out[3] = my;
      if (kind == 10) {
        out[4] = ecc;
        return kind;
      }
      // Start and sweep are treated as directions from the centre in drawing coordinates, not as
      // angles measured from the major axis.
      double s = Direction(a, in[4]), e = Direction(a, in[4] + in[5]);
      double sweep = e - s, sign = (in[5] >= 0) != Turned(t) ? 1.0 : -1.0;
      while (sign > 0 && sweep <= 0) sweep += 6.283185307;
      while (sign < 0 && sweep >= 0) sweep -= 6.283185307;
      out[4] = s, out[5] = sweep, out[6] = ecc;
      return kind;
    }
    default: return kind;
  }
}

// Returns an empty vector when there is no file or the prim cannot be started, so callers cannot
// tell that from a prim without elements.
std::vector<EDT_Element> EDT_ReadPrimElements(LONG prim) {
  std::vector<EDT_Element> out;
  if (!CurFile || CurFile->StartPrimData(prim) < 0) return out;
  EDT_Element e;
  char previous = 0;
  while ((e.Kind = CurFile->GetPrimData(e.V)) != 0) {
    // One element object is reused for the whole walk, so its text and flag have to be reset
    // before each element is stored.
    e.Text.clear();
    e.OwnText = true;
    if (e.Kind == 7) {
      const char* text = CurFile->GetPrimText();
      // The terminating zero is stored too, so data() can be passed on as a C string.
      e.Text.assign(text, text + std::strlen(text) + 1);
      // A text straight after a dimension (kind 8) is its value text, and counts as its own only
      // if the file holds a separate text for it.
      e.OwnText = previous != 8 || CurFile->GetPrimSunpoText() != nullptr;
    }
    previous = e.Kind;
    out.push_back(e);
  }
  return out;
}

namespace {

// Draws transformed elements into the current prim. Splines are gathered
// (in storage that grows with them) and drawn when their end arrives.
class Emitter {
 public:
  // Use one Emitter for a whole prim: spline points are carried over from one call to the next.
  void Draw(const EDT_Element& el, const EDT_Transform& t) {
    double v[7];
    Put(EDT_ConvertElement(el.Kind, el.V, t, v), v, el.OwnText ? el.Text : std::vector<char>{});
  }
  void Put(char kind, const double* v, const std::vector<char>& elText) {
    switch (kind) {
      case 2: CLI_DrawLine(v[0], v[1], v[2], v[3]); break;
      case 3: CLI_DrawWLine(v[0], v[1], v[2], v[3]); break;
      case 4:
        // Radii of 0.001 or less are not drawn, so scaling down far enough drops a circle; arcs
        // and kind 6 follow the same rule.
        if (v[2] > 0.001) CLI_DrawCircle(v[0], v[1], v[2]);
        break;
      case 5:
        if (v[2] > 0.001) CLI_DrawArc(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case 7: {
        // A text without content still needs a terminator to point at. This is also how a
        // dimension's value text arrives here, emptied by the caller.
        std::vector<char> text = elText.empty() ? std::vector<char>{'\0'} : elText;
        CLI_DrawText(v[0], v[1], v[2], text.data(), static_cast<unsigned short>(v[5]));
        break;
      }
      case 8: CLI_DrawSunpo(v[0], v[1], v[2], v[3]); break;
      case 9: CLI_DrawPoint(v[0], v[1]); break;
      case 10: CLI_DrawEllipse(v[0], v[1], v[2], v[3], v[4]); break;
      case 11: CLI_DrawEllipseArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); break;
      case 13:
        m_x.assign(1, v[0]);
        m_y.assign(1, v[1]);
        break;
      case 14: Append(v[0], v[1]); break;
      case 12:
        Append(v[0], v[1]);
        // Dropping coincident points can leave too few for a spline. From (0, 0), (0, 0.0005) and
        // (5, 0) the middle one is dropped and the remaining two are drawn as a line; a single
        // point draws nothing.
        if (m_x.size() >= 3) {
          CLI_DrawSpline(static_cast<LONG>(m_x.size()), m_x.data(), m_y.data());
        } else if (m_x.size() == 2) {
          CLI_DrawMove(m_x[0], m_y[0]);
          CLI_DrawLine(m_x[1], m_y[1]);
        }
        m_x.clear();
        m_y.clear();
        break;
      case 15: CLI_DrawRay(v[0], v[1], v[2], v[3]); break;
      case 6:
        if (v[2] > 0.001) CLI_DrawFan(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      default: break;
    }
  }

 private:
  void Append(double x, double y) {
    // The comparison is with the last point kept, not the last one offered, so a run of tiny steps
    // still yields a point once it has moved more than 0.001.
    if (m_x.empty() || std::fabs(x - m_x.back()) > 0.001 || std::fabs(y - m_y.back()) > 0.001) {
      m_x.push_back(x);
      m_y.push_back(y);
    }
  }
  std::vector<double> m_x, m_y;
};

}  // namespace

LONG EDT_ReemitPrimMoved(LONG prim, const EDT_Transform& t) {
  if (!CurFile) return -1;
  // The elements must be read before CLI_MovePrim replaces the prim they come from.
  std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  LONG ni = CLI_MovePrim(prim);
  if (ni < 0) return -1;
  Emitter out;
  for (const EDT_Element& el : elements) {
    // If the new prim can no longer be made current, the function still returns its index, with
    // the elements drawn so far.
    if (CLI_SetCurPrim(ni) != 0) return ni;
    out.Draw(el, t);
  }
  return ni;
}

EDT_ElementRule EDT_TransformRule(const EDT_Transform& t) {
  // The transform is captured by value, so the rule may outlive the caller's copy. It leaves the
  // text argument alone, which keeps the element's own text.
  return
      [t](const EDT_Element& in, double* out, std::vector<char>*) { return EDT_ConvertElement(in.Kind, in.V, t, out); };
}

LONG EDT_ReemitPrimCopied(LONG prim, LONG group, const EDT_Transform& t) {
  return EDT_ReemitPrimCopiedBy(prim, group, EDT_TransformRule(t));
}

const std::vector<EDT_Element>& EDT_ElementCache::Of(LONG prim) {
  auto at = m_read.find(prim);
  // An entry is never refreshed, so a cache must not outlive a change to its source prims.
  // Returned references stay valid while further prims are added, as unordered_map does not move
  // its elements.
  if (at == m_read.end()) at = m_read.emplace(prim, EDT_ReadPrimElements(prim)).first;
  return at->second;
}

LONG EDT_ReemitPrimCopiedBy(LONG prim, LONG group, const EDT_ElementRule& rule, EDT_ElementCache* cache) {
  if (!CurFile) return -1;
  std::vector<EDT_Element> read;
  if (!cache) read = EDT_ReadPrimElements(prim);
  // Refers to the cached list or to the local one, without copying; the cache must therefore stay
  // alive until the loop ends.
  const std::vector<EDT_Element>& elements = cache ? cache->Of(prim) : read;
  LONG ni = CLI_CopyPrim(prim);
  if (ni < 0 || CLI_SetCurPrim(ni) != 0) return -1;
  if (group > 0) CurFile->SetGroupPrim(group);
  // The rule and the drawing calls leave the copy current.
  Emitter out;
  for (const EDT_Element& el : elements) {
    double v[7];
    std::vector<char> text = el.OwnText ? el.Text : std::vector<char>{};
    const char kind = rule(el, v, &text);
    if (kind >= 2 && kind <= 15) out.Put(kind, v, text);
  }
  return ni;
}

LONG EDT_ReemitObjectCopied(LONG object, LONG group, const EDT_Transform& t) {
  return EDT_ReemitObjectCopiedBy(object, group, EDT_TransformRule(t));
}

// The new object is still current on return, so a caller that goes on to make loose prims must
// first call CLI_SetCurObject(0). A prim that fails to copy is passed over and the object is still
// returned.
LONG EDT_ReemitObjectCopiedBy(LONG object, LONG group, const EDT_ElementRule& rule, EDT_ElementCache* cache) {
  if (!CurFile) return -1;
  std::vector<LONG> prims;
  CurFile->StartObjectPrim(object);
  for (LONG p; (p = CurFile->GetObjectPrim()) >= 0;) prims.push_back(p);
  LONG copy = CLI_CopyObject(object);
  if (copy < 0 || CLI_SetCurObject(copy) != 0) return -1;
  if (group > 0) CLI_SetGroupObject(group);
  // Each copied prim joins the object that is current as it is made.
  for (LONG p : prims) {
    if (CLI_SetCurObject(copy) != 0) break;
    // Group 0 is passed because the object itself has already joined the group; its prims belong
    // to it through the object.
    EDT_ReemitPrimCopiedBy(p, 0, rule, cache);
  }
  return copy;
}

namespace {

// The rubber band of a prim's elements placed by the transform. `upright`:
// the window is not turned, so that a segment going on from the one before
// it is the band's line record as it stands (what LineRubber2 adds then).
void RubberElements(const std::vector<EDT_Element>& elements, const EDT_Affine& t, bool upright) {
  EDT_JoinedStart joined;
  for (const EDT_Element& el : elements) {
    double v[7];
    char kind;
    // For segments (0, 0)-(5, 0) and (5, 0)-(5, 3) the second start equals the first end exactly,
    // so its placed position is reused and just (5, 3) is transformed.
    if (joined.Take(el.Kind, el.V, v)) {
      Point(t, el.V[2], el.V[3], &v[2], &v[3]);
      joined.Keep(true, el.V, v);
      if (upright)
        CurFile->AddRubberRecord(0, 2, v[2], v[3], 0, 0, 0, 0, nullptr, 1);
      else
        CLI_LineRubber(v[0], v[1], v[2], v[3], 1.0);
      continue;
    }
    // A segment placed here: the call's stores of its ends, read back as
    // pairs, stalled at the first segment of every prim.
    if (el.Kind == 2)
      PlaceLine(t, el.V, v), kind = 2;
    else
      kind = EDT_ConvertElement(el.Kind, el.V, t, v);
    // Anything but a plain segment clears the kept end, so the next segment is placed in full.
    joined.Keep(kind == 2 && el.Kind == 2, el.V, v);
    switch (kind) {
      case 2:
      case 3:
      case 8: CLI_LineRubber(v[0], v[1], v[2], v[3], 1.0); break;
      case 15: CLI_RayRubber(v[0], v[1], v[2], v[3], 1.0); break;
      case 4: CurFile->CircleRubber(v[0], v[1], v[2], 0, 1.0); break;
      case 5: CurFile->ArcRubber(v[0], v[1], v[2], v[3], v[4], 0, 1.0); break;
      case 10: CurFile->EllipseRubber(v[0], v[1], v[2], v[3], v[4], 0, 1.0); break;
      case 11: CurFile->EllipseArcRubber(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 0, 1.0); break;
      // Texts and spline points are previewed by their position alone; the curve itself is not
      // shown.
      case 7:
      case 9:
      case 12:
      case 13:
      case 14: CLI_PointRubber(v[0], v[1], 1.0); break;
      default: break;
    }
  }
}

}  // namespace

namespace {

// Having no window counts as not turned.
bool Upright() { return !CurWindow || CurWindow->GetDrawAngle() == 0.0; }

}  // namespace

void EDT_RubberElements(const std::vector<EDT_Element>& elements, const EDT_Transform& t) {
  if (CurFile) RubberElements(elements, EDT_Affine(t), Upright());
}

void EDT_RubberElementLists(const std::vector<std::vector<EDT_Element>>& prims, const EDT_Transform& t) {
  if (!CurFile) return;
  // The angle's cosine and sine once for the whole set.
  const EDT_Affine a(t);
  const bool upright = Upright();
  for (const std::vector<EDT_Element>& elements : prims) RubberElements(elements, a, upright);
}

void EDT_RubberPrim(LONG prim, const EDT_Transform& t) {
  if (!CurFile) return;
  RubberElements(EDT_ReadPrimElements(prim), EDT_Affine(t), Upright());
}

void EDT_RubberBox(double x1, double y1, double x2, double y2, const EDT_Transform& t) {
  // The first corner is repeated at the end so that edge i runs from corner i to i + 1 and the
  // fourth closes the box.
  const double xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
  for (int i = 0; i < 4; ++i) {
    double v[7] = {xs[i], ys[i], xs[i + 1], ys[i + 1], 0, 0, 0}, o[7];
    EDT_ConvertElement(2, v, t, o);
    CLI_LineRubber(o[0], o[1], o[2], o[3], 1.0);
  }
}

LONG EDT_CountObjectPrims(LONG object) {
  if (!CurFile) return 0;
  LONG n = 0;
  // The walk's position is kept in the file, not here, so do not call this in the middle of
  // another walk over an object's prims.
  CurFile->StartObjectPrim(object);
  while (CurFile->GetObjectPrim() >= 0) ++n;
  return n;
}

EDT_SelectionPrims EDT_GatherSelection() {
  EDT_SelectionPrims out;
  if (!CurFile) return out;
  CAD_FileData& f = *CurFile;
  // One mark per index keeps prims and objects that are reachable in several ways from being taken
  // twice.
  std::vector<char> taken(static_cast<size_t>(f.CountPrim()), 0);
  std::vector<char> objectTaken(static_cast<size_t>(f.CountObject()), 0);
  auto takePrim = [&](LONG p) {
    if (p < 0 || p >= static_cast<LONG>(taken.size()) || taken[p]) return;
    const CAD_PrimRec* r = f.PrimAt(p);
    if (!r || (r->Flags & PRIM_DELETE)) return;
    taken[p] = 1;
    out.Prims.push_back(p);
  };
  auto takeObject = [&](LONG o) {
    // Index 0 stands for no object, as in CLI_SetCurObject(0), so real objects start at 1.
    if (o < 1 || o >= static_cast<LONG>(objectTaken.size()) || objectTaken[o]) return;
    objectTaken[o] = 1;
    const CAD_ObjectRec* rec = f.ObjectAt(o);
    // A link is listed by itself and its prims are not expanded.
    if (rec && (rec->Flags & OBJECT_LINK)) {
      out.LinkObjects.push_back(o);
      return;
    }
    std::vector<LONG> prims;
    f.StartObjectPrim(o);
    for (LONG p; (p = f.GetObjectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims) takePrim(p);
  };
  std::vector<LONG> groups, objects, prims;
  f.StartSelectGroup();
  for (LONG g; (g = f.GetSelectGroup()) >= 0;) groups.push_back(g);
  for (LONG g : groups) {
    std::vector<LONG> gObjects, gPrims;
    f.StartGroupObject(g);
    for (LONG o; (o = f.GetGroupObject()) >= 0;) gObjects.push_back(o);
    for (LONG o : gObjects) takeObject(o);
    f.StartGroupPrim(g);
    for (LONG p; (p = f.GetGroupPrim()) >= 0;) gPrims.push_back(p);
    for (LONG p : gPrims) takePrim(p);
  }
  f.StartSelectObject();
  for (LONG o; (o = f.GetSelectObject()) >= 0;) objects.push_back(o);
  for (LONG o : objects) takeObject(o);
  f.StartSelectPrim();
  for (LONG p; (p = f.GetSelectPrim()) >= 0;) prims.push_back(p);
  for (LONG p : prims) takePrim(p);
  return out;
}

// Unlike EDT_GatherSelection, this keeps the grouping and does not set links apart. For a selected
// object whose three prims are also marked selected, Objects gets one entry, PrimCount becomes 3
// and Prims stays empty, because groups and objects are walked before loose prims.
EDT_CopySelection EDT_GatherCopySelection() {
  EDT_CopySelection out;
  if (!CurFile) return out;
  CAD_FileData& f = *CurFile;
  std::vector<char> taken(static_cast<size_t>(f.CountPrim()), 0);
  std::vector<char> objectTaken(static_cast<size_t>(f.CountObject()), 0);
  // Only tests a prim; the caller has to set its mark and count it.
  auto live = [&](LONG p) {
    const CAD_PrimRec* r = f.PrimAt(p);
    return p >= 0 && p < static_cast<LONG>(taken.size()) && !taken[p] && r && !(r->Flags & PRIM_DELETE);
  };
  auto takeObject = [&](LONG o) {
    if (o < 1 || o >= static_cast<LONG>(objectTaken.size()) || objectTaken[o]) return false;
    objectTaken[o] = 1;
    std::vector<LONG> prims;
    f.StartObjectPrim(o);
    for (LONG p; (p = f.GetObjectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims)
      if (live(p)) taken[p] = 1, ++out.PrimCount;
    return true;
  };
  std::vector<LONG> groups, objects, prims;
  f.StartSelectGroup();
  for (LONG g; (g = f.GetSelectGroup()) >= 0;) groups.push_back(g);
  for (LONG g : groups) {
    EDT_CopySelection::Group grp{g, {}, {}};
    std::vector<LONG> gObjects, gPrims;
    f.StartGroupObject(g);
    for (LONG o; (o = f.GetGroupObject()) >= 0;) gObjects.push_back(o);
    for (LONG o : gObjects)
      if (takeObject(o)) grp.Objects.push_back(o);
    f.StartGroupPrim(g);
    for (LONG p; (p = f.GetGroupPrim()) >= 0;) gPrims.push_back(p);
    for (LONG p : gPrims)
      if (live(p)) taken[p] = 1, ++out.PrimCount, grp.Prims.push_back(p);
    out.Groups.push_back(std::move(grp));
  }
  f.StartSelectObject();
  for (LONG o; (o = f.GetSelectObject()) >= 0;) objects.push_back(o);
  for (LONG o : objects)
    if (takeObject(o)) out.Objects.push_back(o);
  f.StartSelectPrim();
  for (LONG p; (p = f.GetSelectPrim()) >= 0;) prims.push_back(p);
  for (LONG p : prims)
    if (live(p)) taken[p] = 1, ++out.PrimCount, out.Prims.push_back(p);
  return out;
}

void EDT_CopyGroups(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done) {
  for (const EDT_CopySelection::Group& g : s.Groups) {
    const LONG copy = CLI_CopyGroup(g.Id);
    if (copy <= 0) continue;
    for (LONG o : g.Objects) {
      // An object that cannot be made leaves the rest of the group's objects out.
      if (EDT_ReemitObjectCopiedBy(o, copy, rule, s.Cache) < 0) break;
      if (done) *done += EDT_CountObjectPrims(o);
    }
    // Otherwise the group's own prims would join the object copied last.
    CLI_SetCurObject(0);
    for (LONG p : g.Prims) {
      EDT_ReemitPrimCopiedBy(p, copy, rule, s.Cache);
      if (done) ++*done;
    }
  }
}

void EDT_CopyObjects(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done) {
  for (LONG o : s.Objects) {
    EDT_ReemitObjectCopiedBy(o, 0, rule, s.Cache);
    if (done) *done += EDT_CountObjectPrims(o);
  }
  CLI_SetCurObject(0);
}

void EDT_CopyPrims(const EDT_CopySelection& s, const EDT_ElementRule& rule, LONG* done) {
  CLI_SetCurObject(0);
  for (LONG p : s.Prims) {
    EDT_ReemitPrimCopiedBy(p, 0, rule, s.Cache);
    if (done) ++*done;
  }
}

LONG EDT_CountSelection() {
  if (!CurFile) return 0;
  EDT_SelectionPrims s = EDT_GatherSelection();
  // A link counts as one whatever it holds: 3 prims, 1 link and 2 points give 6.
  return static_cast<LONG>(s.Prims.size()) + static_cast<LONG>(s.LinkObjects.size()) + CurFile->CountSelectPoint();
}

// Links and selected points do not contribute to the extent. The outputs are left untouched when
// false is returned.
bool EDT_GetSelectedRect(double* x1, double* y1, double* x2, double* y2) {
  if (!CurFile) return false;
  EDT_SelectionPrims s = EDT_GatherSelection();
  bool any = false;
  for (LONG p : s.Prims) {
    const CAD_PrimRec* r = CurFile->PrimAt(p);
    double a, b, c, d;
    if (!r || CurFile->GetPrimRect(r, &a, &b, &c, &d, 1) != 1) continue;
    if (!any)
      *x1 = a, *y1 = b, *x2 = c, *y2 = d;
    else
      *x1 = std::min(*x1, a), *y1 = std::min(*y1, b), *x2 = std::max(*x2, c), *y2 = std::max(*y2, d);
    any = true;
  }
  return any;
}

// ---- The copy buffer -------------------------------------------------------------

std::vector<EDT_Element> EDT_ReadCopyPrimElements(LONG bufferPrim) {
  std::vector<EDT_Element> out;
  if (!CurFile || CLI_StartCopyPrimData(bufferPrim) < 0) return out;
  EDT_Element e;
  while ((e.Kind = CLI_GetCopyPrimData(e.V)) != 0) {
    e.Text.clear();
    if (e.Kind == 7)
      if (const char* text = CLI_GetCopyPrimText()) e.Text.assign(text, text + std::strlen(text) + 1);
    out.push_back(e);
  }
  return out;
}

LONG EDT_ReemitPrimPasted(LONG bufferPrim, LONG group, const EDT_Transform& t) {
  if (!CurFile) return -1;
  std::vector<EDT_Element> elements = EDT_ReadCopyPrimElements(bufferPrim);
  LONG ni = CLI_PastePrim(bufferPrim);
  if (ni < 0 || CLI_SetCurPrim(ni) != 0) return -1;
  if (group > 0) CLI_SetGroupPrim(group);
  for (const EDT_Element& el : elements) {
    if (CLI_SetCurPrim(ni) != 0) return ni;
    double v[7];
    char kind = EDT_ConvertElement(el.Kind, el.V, t, v);
    std::vector<char> text = el.Text.empty() ? std::vector<char>{'\0'} : el.Text;
    // Elements go out one at a time with no Emitter, so spline points are not gathered or thinned
    // and small radii are not filtered here.
    CLI_DrawPrim(kind, v, kind == 7 ? text.data() : nullptr);
  }
  return ni;
}

LONG EDT_ReemitObjectPasted(LONG bufferObject, LONG group, const EDT_Transform& t) {
  if (!CurFile) return -1;
  std::vector<LONG> prims;
  // The buffered object's prims are listed before pasting begins, since pasting them starts other
  // reads of the buffer.
  CLI_StartCopyObjectPrim(bufferObject);
  for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
  LONG object = CLI_PasteObject(bufferObject);
  if (object < 0 || CLI_SetCurObject(object) != 0) return -1;
  if (group > 0) CLI_SetGroupObject(group);
  for (LONG p : prims) {
    CLI_SetCurObject(object);
    EDT_ReemitPrimPasted(p, 0, t);
  }
  return object;
}

void EDT_RubberCopyPrim(LONG bufferPrim, const EDT_Transform& t) {
  if (!CurFile) return;
  RubberElements(EDT_ReadCopyPrimElements(bufferPrim), EDT_Affine(t), Upright());
}

LONG EDT_CountCopyObjectPrims(LONG bufferObject) {
  LONG n = 0;
  CLI_StartCopyObjectPrim(bufferObject);
  while (CLI_GetCopyObjectPrim() >= 0) ++n;
  return n;
}

EDT_BufferContents EDT_ReadBuffer() {
  EDT_BufferContents b;
  if (!CurFile) return b;
  std::vector<LONG> groups;
  CLI_StartCopyGroup();
  for (LONG g; (g = CLI_GetCopyGroup()) >= 0;) groups.push_back(g);
  for (LONG g : groups) {
    EDT_BufferContents::Group group{g, {}, {}};
    CLI_StartCopyGroupObject(g);
    for (LONG o; (o = CLI_GetCopyGroupObject()) >= 0;) group.Objects.push_back(o);
    CLI_StartCopyGroupPrim(g);
    for (LONG p; (p = CLI_GetCopyGroupPrim()) >= 0;) group.Prims.push_back(p);
    b.Groups.push_back(group);
  }
  CLI_StartCopyObject();
  for (LONG o; (o = CLI_GetCopyObject()) >= 0;) b.Objects.push_back(o);
  CLI_StartCopyPrim();
  for (LONG p; (p = CLI_GetCopyPrim()) >= 0;) b.Prims.push_back(p);
  // ObjectPrims runs parallel to Objects. Objects inside groups get no such list; EDT_CountBuffer
  // walks the buffer for those.
  for (LONG o : b.Objects) {
    std::vector<LONG> prims;
    CLI_StartCopyObjectPrim(o);
    for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
    b.ObjectPrims.push_back(prims);
  }
  return b;
}

// Two loose prims, an object of 3 and a group with 1 own prim and an object of 4 give 10. The
// buffer must still hold what b was read from, because grouped objects are counted from it now.
LONG EDT_CountBuffer(const EDT_BufferContents& b) {
  LONG n = static_cast<LONG>(b.Prims.size());
  for (const auto& prims : b.ObjectPrims) n += static_cast<LONG>(prims.size());
  for (const EDT_BufferContents::Group& g : b.Groups) {
    n += static_cast<LONG>(g.Prims.size());
    for (LONG o : g.Objects) n += EDT_CountCopyObjectPrims(o);
  }
  return n;
}
