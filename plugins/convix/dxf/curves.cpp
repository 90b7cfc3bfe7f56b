// CIRCLE, ARC and ELLIPSE. Arcs run counter-clockwise from their start
// angle whatever $ANGDIR says: the header variable only governs how angles
// are entered, every DXF reader takes the stored angles so.
#include <cmath>
#include <cstring>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"

namespace {

constexpr double kTwoPi = 6.283185307;
// Degrees as stored to radians: "90" gives 90 / 360 * kTwoPi, about 1.5708.
double Radians(const char* v) { return DXF_Double(v) / 360.0 * kTwoPi; }

// The scales are compared with their signs: 1 and -1 differ by 2, so a mirror about one axis
// counts as unequal, while -1 and -1 do not.
bool Unequal(const DXF_InsertRec* r) { return std::fabs(r->ScaleX - r->ScaleY) > 0.0001; }

// One record's single-step transform of the first `count` values.
void Step(char kind, double* v, int count, const DXF_InsertRec* r) {
  // The conversion takes the scales without sign and the mirrors as separate flags. The result
  // goes through 16 doubles, so count must not exceed that.
  double offset[2] = {r->DX, r->DY}, base[2] = {r->X, r->Y};
  double scale[2] = {std::fabs(r->ScaleX), std::fabs(r->ScaleY)};
  double out[16] = {};
  CLI_ConvertPrim(kind, v, offset, base, DXF_TurnBeforeMirror(r), scale, out, r->ScaleX < 0, r->ScaleY < 0, nullptr);
  std::memcpy(v, out, sizeof(double) * static_cast<size_t>(count));
}
// The copy is cut from its outer records, so that only this one is applied: the caller walks the
// chain itself to test each record's scales first.
void TwoStep(char kind, double* v, int count, const DXF_InsertRec* r) {
  DXF_InsertRec single = *r;
  single.Outer = nullptr;
  DXF_TransformChainTwoStep(kind, v, count, &single);
}

// Mode 2 layer, line type and colour of a member whose layer follows the
// entity (the insert's for layer "0").
DXF_ConvertedLayer* InsertLayer(DXF_EntityTexts& t, const DXF_InsertRec* insert, int* color) {
  DXF_ConvertedLayer* layer = nullptr;
  // A member on layer "0" takes the layer, line type and colour of the insert, whatever it names
  // itself; any other keeps its own layer and only fills in what is BYLAYER. Null means the layer
  // has not been converted, and the caller then draws nothing.
  if (DXF_FieldIs(t.Layer, "0")) {
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return nullptr;
    DXF_CopyField(t.LineType, layer->LineType);
    t.LineTypeGiven = true;
    *color = layer->Color;
  } else {
    layer = DXF_FindConvertedLayerField(t.Layer);
    if (!layer) return nullptr;
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType), t.LineTypeGiven = true;
    *color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
  }
  return layer;
}

// The colour of a record kept in an anonymous block: layer "0" and
// "BYLAYER" the by-layer mark -1, "BYBLOCK" 257, else its number.
int KeptColor(DXF_EntityTexts& t) {
  // The texts of t are rewritten here too, so a caller copies t.LineType into its record only
  // after this call.
  if (DXF_FieldIs(t.Layer, "0")) {
    std::strcpy(t.LineType, "BYLAYER");
    std::strcpy(t.Color, "BYLAYER");
  }
  if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
  const int n = DXF_FieldIs(t.Color, "BYBLOCK") ? 257 : DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
  // The by-layer mark must pass round DXF_ProjectColor, which would take -1 as out of range and
  // make it 257.
  return n == -1 ? -1 : DXF_ProjectColor(n);
}

template <class T>
void Append(T*& head, T* r) {
  DXF_AppendAnon(head, r);
}

// The line style of a circle: an empty text, too, gives style 2.
bool Start(long object, int color, const DXF_EntityTexts& t, const DXF_ConvertedLayer* layer) {
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return false;
  const auto& lt = DXF_EffectiveLineType(t, layer);
  if (!*lt)
    CLI_SetLStyle(static_cast<short>(2));
  else
    DXF_SetLineStyleField(lt);
  return true;
}

}  // namespace

void DXF_ParseCircle(FILE* file, DXF_CircleRec& r) {
  double* const c = r.c;
  int code = 0;
  char value[kDxfValueSize];
  DXF_Ocs ocs;
  double z = 0;
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 10) c[0] = DXF_Double(value);
    else if (code == 20) c[1] = DXF_Double(value);
    else if (code == 30)
      z = DXF_Double(value);
    else if (code == 40) c[2] = DXF_Double(value);
    else if (!ocs.Take(code, value))
      r.t.Take(code, value);
  }
  // Done after the loop, because the height and the extrusion may be read after the centre they
  // act on.
  ocs.ToWcs(c[0], c[1], z);
}

void DXF_ReadCircle(int mode, FILE* file, void* parent, long object) {
  DXF_ParseAndDraw(mode, file, parent, object, DXF_ParseCircle, DXF_DrawCircleRec);
}

// Places the circle through its inserts, settles layer and colour, then either keeps it in the
// anonymous block or draws it. The values of c are changed in place: centre x, centre y, radius.
void DXF_DrawCircleRec(int mode, void* parent, long object, DXF_CircleRec& rec) {
  DXF_EntityTexts& t = rec.t;
  double* const c = rec.c;
  // The radius is tested as read, before an insert scales it.
  if (std::fabs(c[2]) < 0.0001) return;
  // DXF_READ_ANON_INSERT passes neither of the layer branches below, so its circles are kept with
  // this colour.
  int color = 257;
  if (mode == DXF_READ_INSERT || mode == DXF_READ_ANON_INSERT) {
    if (!parent) return;
    DXF_InsertRec* start = mode == DXF_READ_INSERT ? static_cast<DXF_InsertRec*>(parent)
                                                   : static_cast<DXF_AnonBlock*>(parent)->Insert;
    // From the innermost insert outwards. At the first one with unequal scales the circle is no
    // longer a circle and is handed over with that record; the records before it have already been
    // applied to c.
    for (DXF_InsertRec* r = start; r; r = r->Outer) {
      if (Unequal(r))
        return DXF_DrawScaledCircle(3, c, r, object, t.Layer, t.LineType, t.Color,
                                    mode == DXF_READ_INSERT ? static_cast<DXF_InsertRec*>(parent) : r);
      Step(PRIMDATA_CIRCLE, c, 3, r);
    }
  }
  DXF_ConvertedLayer* layer = nullptr;
  if (mode == DXF_READ_INSERT) {
    // Called for its effect: it creates a layer still missing, which InsertLayer only looks up.
    DXF_ResolveLayer(t.Layer);
    layer = InsertLayer(t, static_cast<DXF_InsertRec*>(parent), &color);
    if (!layer || !DXF_MakeCurrent(layer)) return;
  } else if (mode == DXF_READ_TOP || mode == DXF_READ_ANON) {
    layer = DXF_ResolveLayer(t.Layer);
    if (!layer) return;
    // The line type BYBLOCK settles the colour as well: it becomes 257 and the circle's own colour
    // is not read.
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) {
      std::strcpy(t.LineType, "CONTINUOUS");
      color = 257;
    } else {
      color = DXF_ColorNumber(t.Color, layer);
    }
    if (!DXF_MakeCurrent(layer)) return;
  }
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  // Kept circles already have the drawing offset taken off, as the drawn ones below.
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) {
    DXF_AnonCircle* r = new DXF_AnonCircle{};
    std::memcpy(r->LineType, t.LineType, sizeof r->LineType);
    r->CX = c[0] - ox;
    r->CY = c[1] - oy;
    r->Color = DXF_ProjectColor(color);
    r->Radius = c[2];
    Append(static_cast<DXF_AnonBlock*>(parent)->Circles, r);
    return;
  }
  if (!Start(object, color, t, layer)) return;
  CLI_DrawCircle(c[0] - ox, c[1] - oy, c[2]);
}

void DXF_ParseArc(FILE* file, DXF_ArcRec& r) {
  double* const a = r.a;
  int code = 0;
  char value[kDxfValueSize];
  DXF_Ocs ocs;
  double z = 0;
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 10: a[0] = DXF_Double(value); break;
      case 20: a[1] = DXF_Double(value); break;
      case 30: z = DXF_Double(value); break;
      case 40: a[2] = DXF_Double(value); break;
      case 50: a[3] = Radians(value); break;
      case 51: a[4] = Radians(value); break;
      default:
        if (!ocs.Take(code, value)) r.t.Take(code, value);
    }
  }
  // With the plain extrusion the centre and angles stand as read; the angles then skip the trip
  // through cosine and arc tangent.
  if (ocs.Plain()) return;
  ocs.ToWcs(a[0], a[1], z);
  // Counter-clockwise seen from below is clockwise on the plan: the ends
  // change places.
  const double s = ocs.Angle(a[3]), e = ocs.Angle(a[4]);
  // With the normal (0, 0, -1) x changes sign: an arc from 0 to 90 degrees has its ends at 180 and
  // 90, and after the exchange runs from 90 to 180.
  const bool mirrored = ocs.Mirrored();
  a[3] = mirrored ? e : s, a[4] = mirrored ? s : e;
  // DXF_Ocs::Angle answers between -pi and pi; -90 degrees becomes 270 here.
  for (int i = 3; i <= 4; ++i)
    if (a[i] < 0) a[i] += kTwoPi;
}

void DXF_ReadArc(int mode, FILE* file, void* parent, long object) {
  DXF_ParseAndDraw(mode, file, parent, object, DXF_ParseArc, DXF_DrawArcRec);
}

// Arcs for an anonymous block are kept without touching the layers; the other modes resolve a
// layer and draw. In a, after the centre and radius, stand the start and end angles in radians.
void DXF_DrawArcRec(int mode, void* parent, long object, DXF_ArcRec& rec) {
  DXF_EntityTexts& t = rec.t;
  double* const a = rec.a;
  if (std::fabs(a[2]) < 0.0001) return;
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) {
    DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
    if (!block) return;
    if (mode == DXF_READ_ANON_INSERT) {
      for (DXF_InsertRec* r = block->Insert; r; r = r->Outer) {
        if (Unequal(r)) return DXF_DrawScaledCircle(2, a, r, object, t.Layer, t.LineType, t.Color, r);
        // Kept arcs are scaled first and turned in a second step, unlike the single step used
        // below for drawn ones.
        TwoStep(PRIMDATA_ARC, a, 5, r);
      }
      // Without an insert there is no place for the arc and nothing is kept.
      if (!block->Insert) return;
    }
    DXF_AnonArc* r = new DXF_AnonArc{};
    // KeptColor comes before the copy of the line type, which it may rewrite.
    r->Color = KeptColor(t);
    std::memcpy(r->LineType, t.LineType, sizeof r->LineType);
    r->CX = a[0] - ox;
    r->CY = a[1] - oy;
    r->Radius = a[2];
    r->Start = a[3];
    r->End = a[4];
    Append(block->Arcs, r);
    return;
  }
  // Inside an insert this answer is replaced below, but the call makes sure that the member's own
  // layer exists.
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    if (!parent) return;
    for (DXF_InsertRec* r = static_cast<DXF_InsertRec*>(parent); r; r = r->Outer) {
      if (Unequal(r))
        return DXF_DrawScaledCircle(2, a, r, object, t.Layer, t.LineType, t.Color, static_cast<DXF_InsertRec*>(parent));
      // The conversion is handed a sixth value, set to zero before each record; only the first
      // five are copied back.
      a[5] = 0;
      Step(PRIMDATA_ARC, a, 5, r);
    }
    layer = InsertLayer(t, static_cast<DXF_InsertRec*>(parent), &color);
    if (!layer || !DXF_MakeCurrent(layer)) return;
  } else {
    if (!layer || !DXF_MakeCurrent(layer)) return;
    color = layer->Color;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) {
      std::strcpy(t.LineType, "CONTINUOUS");
      color = 257;
    }
    // The arc's own colour has the last word, even over the 257 set for BYBLOCK just above.
    if (!DXF_FieldIs(t.Color, "BYLAYER")) color = DXF_ColorNumber(t.Color, layer);
  }
  if (!DXF_StartPrimField(object, DXF_ProjectColor(color), DXF_EffectiveLineType(t, layer))) return;
  // An arc across zero needs one turn added: from 270 to 90 degrees gives -180, then 180. Equal
  // angles give a sweep of 0.
  double sweep = a[4] - a[3];
  if (a[4] < a[3]) sweep += kTwoPi;
  CLI_DrawArc(a[0] - ox, a[1] - oy, a[2], a[3], a[4], sweep);
}

// Reads and draws in one go. Groups 41 and 42 are taken as radians as they stand, unlike the
// degrees of an arc.
void DXF_ReadEllipse(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  double c[2] = {0, 0}, v[2] = {0, 0}, ratio = 0, start = 0, end = 0;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 10: c[0] = DXF_Double(value); break;
      case 20: c[1] = DXF_Double(value); break;
      case 11: v[0] = DXF_Double(value); break;
      case 21: v[1] = DXF_Double(value); break;
      case 40: ratio = DXF_Double(value); break;
      case 41: start = DXF_Double(value); break;
      case 42: end = DXF_Double(value); break;
      default: t.Take(code, value);
    }
  }
  // A ratio outside the definition has no ellipse.
  if (!(ratio >= -1.0 && ratio <= 1.0)) return;
  double sweep = end - start;
  if (end < start) sweep += kTwoPi;
  // Centre, axis vector, start, sweep and eccentricity, in the order the conversion and the draw
  // calls use. A ratio of 0.5 gives sqrt(0.75), about 0.866, and 1 gives 0. The ratio test above,
  // which NaN fails too, keeps the root's argument from being negative.
  double e[7] = {c[0], c[1], v[0], v[1], start, sweep, std::sqrt(1.0 - ratio * ratio)};
  DXF_ConvertedLayer* layer = DXF_ResolveLayerQuietly(t.Layer);
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = DXF_InsertOf(parent);
    if (!insert) return;
    DXF_TransformChain(PRIMDATA_ELLARC, e, 7, insert);
    // A member of an insert follows the insert's layer even when it names another; its own layer
    // only decides where the colour comes from.
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    if (DXF_FieldIs(t.Layer, "0") || DXF_FieldIs(t.LineType, "BYBLOCK")) {
      DXF_CopyField(t.LineType, layer->LineType);
      t.LineTypeGiven = true;
      color = layer->Color;
    } else {
      color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
    }
  } else {
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_FieldIs(t.Color, "BYBLOCK") ? 257 : DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
    // The ellipse also moves the window's input layer, which circles and arcs leave alone.
    if (!DXF_MakeCurrent(layer, true)) return;
  }
  // The by-layer mark is resolved before DXF_ProjectColor, which would read it as 257.
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return;
  // A line type not in the map falls back to style 2 without a warning here.
  DXF_SetLineStyleField(DXF_EffectiveLineType(t, layer), false);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  // A sweep near zero, as when both parameters are equal or absent, is drawn as a whole ellipse.
  if (std::fabs(e[5]) < 0.001)
    CLI_DrawEllipse(e[0] - ox, e[1] - oy, e[2], e[3], e[6]);
  else
    CLI_DrawEllipseArc(e[0] - ox, e[1] - oy, e[2], e[3], e[4], e[5], e[6]);
}

// Divides the curve into n steps and writes n + 1 points, so both arrays need room for n + 1
// values. With n = 4 from 0 to a full turn the points fall at 0, 90, 180, 270 and 360 degrees.
// Here ratio is minor over major axis, not the eccentricity.
void DXF_MakeEllipsePoints(double a, double cx, double cy, double ratio, double start, double end, double rotation,
                           int n, double* xs, double* ys) {
  if (n < 1 || !xs || !ys) return;
  if (end < start) end += kTwoPi;
  const double step = (end - start) / n;
  for (int i = 0; i <= n; ++i) {
    const double t = start + i * step;
    xs[i] = cx + a * std::cos(t);
    ys[i] = cy + a * ratio * std::sin(t);
  }
  if (std::fabs(rotation) <= 0.0001) return;
  // No offset and a scale of one: the conversion is used only to turn each point about the centre.
  double zero[2] = {0, 0}, base[2] = {cx, cy}, one[2] = {1, 1};
  for (int i = 0; i <= n; ++i) {
    double in[2] = {xs[i], ys[i]}, out[4] = {};
    CLI_ConvertPrim(PRIMDATA_POINT, in, zero, base, rotation, one, out, 0, 0, nullptr);
    xs[i] = out[0];
    ys[i] = out[1];
  }
}
