// The redraw of stored fittings without mouse input, the arc-wall search
// the redraw uses, and the readers that tell a stored fitting's quadrant and
// side from its prims.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/selection.h"
#include "core/elements/arcfix.h"
#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "core/geometry/sge_lines.h"

namespace {

// Pairs a fitting's type name with its command id, which the redraw code uses as the fitting's
// kind.
struct Named {
  const char* name;
  int id;
};
// The names stand without "TKMD:" because KindOf cuts that prefix before it compares. The arc FIX
// window has no row here, so its name gives kind 0.
const Named kPlanNames[] = {{"開口（平面）", 509},     {"片側開き（平面）", 511}, {"引違い（平面）", 513},
                            {"折戸（平面）", 514},     {"スイング（平面）", 512}, {"ＦＩＸ窓（平面）", 516},
                            {"回転ドア（平面）", 517}};
const Named kSectNames[] = {{"開口（断面）", 509},   {"片側開き（断面）", 511}, {"引違い（断面）", 513},
                            {"ＦＩＸ窓（断面）", 516}, {"面格子（断面）", 518},   {"ガラリ（断面）", 519}};

// The kind of a type name, given with or without "TKMD:"; 0 for a name
// outside the table (nothing is redrawn then).
template <size_t N>
int KindOf(const char* type, const Named (&table)[N]) {
  if (!type) return 0;
  const char* name = std::strncmp(type, "TKMD:", 5) == 0 ? type + 5 : type;
  for (const Named& n : table)
    if (std::strcmp(n.name, name) == 0) return n.id;
  return 0;
}

short TypeId(const char* name) { return CLI_GetObjectTypeId(const_cast<char*>(name)); }

// The records of an object in order: kind, values.
struct Record {
  // 2 is a line (v holds x1, y1, x2, y2) and 5 an arc (centre x and y, radius, start, end, signed
  // sweep). Of kind 4 the readers below use just v[0], as an x position.
  char kind;
  double v[7];
};
// Returns the records of kinds 2, 4 and 5 in stored order and drops the rest, so an index into the
// result counts these kinds alone. An object id of 0 or less, or one that cannot be started, gives
// an empty list.
std::vector<Record> Records(LONG object, size_t most = 1000) {
  std::vector<Record> out;
  if (object <= 0 || CLI_StartObjectPrim(object) != 0) return out;
  std::vector<LONG> prims;
  // The prim ids are gathered before any prim's data is opened, so the walk over the object is
  // finished before the second loop starts.
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
  for (LONG p : prims) {
    if (CLI_StartPrimData(p) != 0) continue;
    Record r{};
    for (r.kind = CLI_GetPrimData(r.v); r.kind != 0 && out.size() < most; r.kind = CLI_GetPrimData(r.v))
      if (r.kind == 2 || r.kind == 4 || r.kind == 5) out.push_back(r);
  }
  return out;
}

// Zero means that the caller had nothing to switch off, so there is nothing to put back.
void RestoreHidden(int hidden) {
  if (hidden != 0) CLI_SetHiddenMode(hidden);
}

// The centre of the selection's box, or of the object's own extent when
// nothing is selected.
bool SelectionCentre(LONG object, double* cx, double* cy) {
  double x1, y1, x2, y2;
  int g = 0, o = 0, e = 0;
  // A box counts only if at least one of the three counters is above 0; otherwise the object's own
  // rectangle gives the centre.
  if (CLI_GetSelectedRect(&x1, &y1, &x2, &y2, &g, &o, &e) == 0 && (g + o + e) > 0) {
    *cx = (x1 + x2) / 2, *cy = (y1 + y2) / 2;
    return true;
  }
  return CLI_GetObjectCenterRect(object, cx, cy, &x1, &y1, &x2, &y2) == 0;
}

}  // namespace

// Finds the arc wall under a point and returns its prim id, or -1. The centre, radius and angles
// are written only once both arcs are read, and the thickness only if its attribute can be read,
// so callers should fill it beforehand.
LONG CLI_ScanArcWall(double x, double y, double* centre, double* thickness, double* radius, double* start,
                     double* end, double* sweep) {
  const short arcWall = TypeId("TKMD:円弧壁（平面）"), arcPartition = TypeId("TKMD:円弧間仕切壁（平面）");
  LONG prim = -1, element = -1;
  double v[7] = {};
  if (CLI_ScanElementPoint(x, y, &prim, &element, v, 1) <= 0 || prim < 0) return -1;
  if (CLI_SetCurPrim(prim) != 0) return -1;
  const LONG object = CLI_GetPrimObject();
  if (object <= 0 || CLI_SetCurObject(object) != 0) return -1;
  const short type = CLI_GetCurObjectType();
  // A type id of 0 stands for an unknown type. Without the first test it would match a wall type
  // that the drawing does not know.
  if (type == 0 || (type != arcWall && type != arcPartition)) return -1;
  const short att = CLI_GetSystemAttTypeId(type, const_cast<char*>("TKMD:壁厚"));
  if (att != 0) {
    char text[256] = {};
    int c = 0, m = 0, s = 0;
    if (CLI_GetSystemAttribute(att, text, &c, &m, &s) == 0) *thickness = std::atof(text);
  }
  if (CLI_StartPrimData(prim) != 0) return -1;
  double arcs[2][7];
  int n = 0;
  for (char k = CLI_GetPrimData(v); k != 0 && n < 2; k = CLI_GetPrimData(v))
    if (k == 5) std::memcpy(arcs[n++], v, sizeof v);
  if (n < 2) return -1;
  centre[0] = arcs[0][0], centre[1] = arcs[0][1];
  // The angles are turned so that the sweep is positive and end is start plus sweep, which may
  // pass a full turn. With start 2.0, end 0.5 and sweep -1.5 the result is start 0.5, sweep 1.5,
  // end 2.0. The radius is the mean of both arcs: 900 and 1100 give 1000.
  const double sw = arcs[0][5];
  *start = sw > 0 ? arcs[0][3] : arcs[0][4];
  *sweep = std::fabs(sw);
  *end = *start + *sweep;
  *radius = (arcs[0][2] + arcs[1][2]) / 2;
  return prim;
}

// Works out the quadrant from the record order that DrawFitting produces: the cut-out first, then
// the jambs, then the symbol. Record 0 gives the direction along the wall, and a line across it
// tells the side. Quadrants 0 and 1 lie on one side, 2 and 3 on the other. If a needed record is
// missing the answer is 0.
int ELM_FitPlaneQuadrant(LONG object, char*, double* previous, short subtype) {
  std::vector<Record> recs = Records(object, 14);
  if (recs.empty()) return 0;
  // Directions of the line records by record number; a record that is
  // missing (a fitting drawn without frames, an edited object) answers 0.
  std::vector<std::pair<bool, std::pair<double, double>>> V(14, {false, {0, 0}});
  double K[2] = {0, 0}, S[2] = {0, 0}, G[2] = {0, 0};
  bool arcHost = false, haveS = false, seenArc = false;
  for (size_t i = 0; i < recs.size() && i < 14; ++i) {
    const Record& r = recs[i];
    if (r.kind == 2) V[i] = {true, {r.v[2] - r.v[0], r.v[3] - r.v[1]}};
    if (r.kind == 5 && !seenArc) {
      seenArc = true;
      const double rr = r.v[2], a = r.v[3], b = r.v[4];
      // An arc as the second record means a ring-shaped cut-out, so the host is an arc wall. Its
      // chord then replaces record 0 as the direction along the wall.
      if (i == 1) {
        K[0] = rr * (std::cos(b) - std::cos(a)), K[1] = rr * (std::sin(b) - std::sin(a)), arcHost = true;
      } else if (i != 3) {
        // S points from the hinge to the start of the swing arc. G adds the vector to its end and
        // so points through the middle of the swing, which tells the end of the opening that the
        // leaf hangs on.
        S[0] = rr * std::cos(a), S[1] = rr * std::sin(a);
        G[0] = S[0] + rr * std::cos(b), G[1] = S[1] + rr * std::sin(b);
        haveS = true;
      }
    }
  }
  auto cross = [](const double* a, const std::pair<double, double>& b) { return a[0] * b.second - a[1] * b.first; };
  auto dot = [](const double* a, const std::pair<double, double>& b) { return a[0] * b.first + a[1] * b.second; };
  if (!V[0].first) return 0;
  double ref[2] = {V[0].second.first, V[0].second.second};
  int against = 1;
  if (arcHost) {
    ref[0] = K[0], ref[1] = K[1];
    // On an arc wall the cut-out takes records 0 to 3. A jamb without thickness is one line across
    // the wall, record 4; a jamb with thickness is a quad whose second edge, record 5, runs
    // across.
    against = previous && previous[2] == 0 ? 4 : 5;
  }
  if (!V[against].first) return 0;
  const double c = cross(ref, V[against].second);
  const double c2 = ref[0] * S[1] - ref[1] * S[0];
  char name[256] = {};
  CLI_SetCurObject(object);
  const short type = CLI_GetCurObjectType();
  CLI_GetObjectTypeName(type, name);
  const int kind = KindOf(name, kPlanNames);
  const bool frame0 = previous && previous[2] == 0;
  // Joins the side (sign of c) with the hand (sign of d). For example c below 0 and d above 0 is
  // quadrant 0, and c above 0 with d below 0 is quadrant 2.
  auto hand = [&](double d) {
    if (c < 0 && d > 0) return 0;
    if (c < 0 && d < 0) return 1;
    if (c > 0 && d < 0) return 2;
    return 3;
  };
  auto need = [&](int i) { return V[i].first; };
  switch (kind) {
    case 509:
    case 516:
    // These symbols look the same from both ends, so only the side is read and the answer is 0 or
    // 3.
    case 517: return c >= 0 ? 3 : 0;
    case 511: {
      if (!haveS) return 0;
      return hand(ref[0] * G[0] + ref[1] * G[1]);
    }
    case 513: {
      // The index is the first symbol line after cut-out and jambs. The single sliding type with
      // frames has 4 + 4 + 4 records before it, hence 12, and without frames 4 + 1 + 1, hence 6.
      // The other types have one jamb before the first line: 8 or 5.
      const int i = subtype == 0 ? (frame0 ? 6 : 12) : (frame0 ? 5 : 8);
      if (!need(i)) return 0;
      return hand(dot(ref, V[i].second));
    }
    case 514: {
      // One further than the first symbol line, because the folding symbol begins with its centre
      // line and the first leaf follows.
      const int i = frame0 ? 7 : 13;
      if (!need(i)) return 0;
      return hand(dot(ref, V[i].second));
    }
    case 512:
      if (!haveS) return 0;
      if (c < 0 && c2 < 0) return 0;
      if (c < 0 && c2 > 0) return 1;
      if (c > 0 && c2 > 0) return 2;
      return 3;
    default: return 0;
  }
}

// Compares the radii of the last two arcs. With 8 or 14 line and arc records in all, radii 1100
// then 900 give 3, and 900 then 1100 give 0. Another count gives 0.
int ELM_ArcFixQuadrant(LONG object) {
  int count = 0;
  double last = 0, beforeLast = 0;
  for (const Record& r : Records(object)) {
    if (r.kind != 2 && r.kind != 5) continue;
    ++count;
    if (r.kind == 5) beforeLast = last, last = r.v[2];
  }
  return (count == 14 || count == 8) && beforeLast > last ? 3 : 0;
}

// A record of kind 4 decides at once, even after lines: 1 if its x is at or left of the centre.
// Without one, the turn from the first line to the second decides: (10, 0) then (0, -5) has the
// cross product -50 and gives 1.
int ELM_SectFitQuadrant(LONG object) {
  double cx = 0, cy = 0;
  if (!SelectionCentre(object, &cx, &cy)) return 0;
  int lines = 0, result = 0;
  double first[2] = {0, 0};
  for (const Record& r : Records(object)) {
    if (r.kind == 2) {
      ++lines;
      const double d[2] = {r.v[2] - r.v[0], r.v[3] - r.v[1]};
      if (lines == 1) first[0] = d[0], first[1] = d[1];
      if (lines == 2) result = first[0] * d[1] - first[1] * d[0] <= 0 ? 1 : 0;
    }
    if (r.kind == 4) return r.v[0] <= cx ? 1 : 0;
  }
  return result;
}

int ELM_SectFitSide(LONG object) {
  double cx = 0, cy = 0;
  if (!SelectionCentre(object, &cx, &cy)) return 0;
  int lines = 0;
  for (const Record& r : Records(object)) {
    // The count goes up for lines only, since the test stops at the first condition for other
    // kinds. The ninth line decides, and an object with fewer lines gives 0.
    if (r.kind != 2 || ++lines != 9) continue;
    return SGE_RelLinPnt_02(r.v[0], r.v[1], r.v[2], r.v[3], cx, cy) == 3 ? 1 : 0;
  }
  return 0;
}

void CLI_DrawFitPlaneObject(LONG object, char* type, double* values, double* previous, double* base, int mode,
                            int insert, short shutter, short subtype) {
  const int kind = KindOf(type, kPlanNames);
  if (!kind || !values || !base) return;  // a name outside the table changes nothing
  const int hidden = CLI_GetHiddenMode();
  if (hidden != 0) CLI_SetHiddenMode(0);
  // The base point is already the final position, so an offset would shift the fitting again. This
  // and the next line change the caller's array.
  values[4] = 0;
  if (kind != 513) values[5] = 1.0;
  CAD_FitPlaneComClass& c = FitPlaneCom;
  c.SetRedrawPlacement(base[0], base[1], mode, kind, shutter, subtype);
  c.EnterRedrawMode(kind);
  // Entering the redraw mode can run Init, which loads mode, shutter and subtype from the
  // settings. The second call puts the object's own values back.
  c.SetRedrawPlacement(base[0], base[1], mode, kind, shutter, subtype);
  int q = 0;
  if (object > 0 && CLI_SetCurObject(object) == 0) {
    // The arc FIX window is told by its type's name, not by a fixed id.
    if (CLI_GetCurObjectType() == TypeId("TKMD:円弧ＦＩＸ窓（平面）"))
      q = ELM_ArcFixQuadrant(object) == 3 ? 0 : 3;
    else
      q = ELM_FitPlaneQuadrant(object, type, previous, subtype);
  }
  // The quadrant has to be set after the mode is entered, as Init resets it to 0. In the redraw
  // mode LButtonUpMove leaves it alone and just finds the wall and the base point.
  c.SetQuadrant(q);
  c.SetParam(values);
  c.LButtonUpMove(base[0], base[1]);
  if (insert != 0) {
    // The old fitting goes only once the new one is in.
    const LONG made = c.PlaceFitting();
    if (made > 0 && object > 0) CLI_DeleteObject(object);
    RestoreHidden(hidden);
    CLI_RedrawWindow();
    SelObjectCom.Init();
  } else {
    c.DrawPreviewAtBase();
    RestoreHidden(hidden);
  }
}

void CLI_DrawFitArcObject(LONG object, char*, double* values, double*, double* base, int mode, int insert,
                          short shutter) {
  if (!values || !base) return;
  const int hidden = CLI_GetHiddenMode();
  if (hidden != 0) CLI_SetHiddenMode(0);
  CAD_FitArcComClass& c = FitArcCom;
  c.SetRedrawPlacement(base, static_cast<short>(mode), shutter);
  // The quadrant is read from the old object while that still exists; it is deleted further down,
  // and only if the new one got an id above 0.
  c.SetQuadrant(ELM_ArcFixQuadrant(object));
  c.SetParam(values);
  c.LButtonUpMove(base[0], base[1]);
  if (insert != 0) {
    const LONG made = c.PlaceFitting();
    if (made > 0 && object > 0) CLI_DeleteObject(object);
    RestoreHidden(hidden);
    CLI_RedrawWindow();
    SelObjectCom.Init();
  } else {
    RestoreHidden(hidden);
  }
}

void CLI_DrawFitSectObject(LONG object, char* type, double* values, double*, double* base, int mode, int insert,
                           short subtype) {
  const int kind = KindOf(type, kSectNames);
  if (!kind || !values || !base) return;
  CLI_StartSelectObject();
  const LONG first = CLI_GetSelectObject();
  CAD_FitSectComClass& c = FitSectCom;
  c.EnterRedrawMode(static_cast<short>(kind));
  // The first selected object is selected again after the mode change, because ELM_SectFitSide and
  // ELM_SectFitQuadrant measure against the centre of the selection's box.
  if (first > 0) CLI_SelectObject(first);
  c.SetRedrawPlacement(kind, values, base, static_cast<short>(mode), subtype, static_cast<short>(ELM_SectFitSide(object)),
                       ELM_SectFitQuadrant(object));
  if (insert != 0) {
    const LONG made = c.PlaceFitting();
    if (made > 0 && object > 0) CLI_DeleteObject(object);
    CLI_RedrawWindow();
    SelObjectCom.Init();
  } else {
    c.DrawPreviewAtBase();
  }
}
