/*
 * Turns LINE and POINT records into prims and supplies what other entity readers share: layers,
 * colours, line styles, placement through inserts and extrusion axes. A parse function fills a
 * record from the file; the matching draw function places it through the chain of inserts, settles
 * layer, colour and style, and then draws it or keeps it in an anonymous block. Answers that
 * repeat from entity to entity are held in globals of this file. DXF_ResetColorCache must
 * therefore follow a change of the colour map, and DXF_ForgetInputLayer clears what is remembered
 * of the input layer.
 */
#include "plugins/convix/dxf/entities.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_positions.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/maps.h"

namespace {
// A text against a name, byte by byte: the comparison stops at the text's
// end, and the name's length is known where it is written.
template <size_t N>
bool Is(const char* a, const char (&b)[N]) {
  // N counts the closing zero, so only the whole name matches: "CONTINUOUS2" differs at the zero.
  // A shorter text differs at its own zero, and nothing is read past it.
  for (size_t i = 0; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
// Indexed by the DXF colour number 1 to 257, slot 0 unused. An entry of g_colors holds only where
// g_known is set.
short g_colors[258];
bool g_known[258];

// A share of one to a 255 scale, cut to a whole number: 0.5 gives 127. Values that do not fit, and
// NaN, which fails both comparisons, give 0 instead of an undefined cast.
int16_t Component(float f) {
  const double v = static_cast<double>(f) * 255.0;
  return v > -32768.0 && v < 32768.0 ? static_cast<int16_t>(v) : 0;
}
}  // namespace

// Takes the three texts common to entities and answers whether the group was one of them.
// LineTypeGiven records that group 6 was present at all, even when it says BYLAYER;
// DXF_EffectiveLineType relies on it.
bool DXF_EntityTexts::TakeText(int code, const char* value) {
  if (code == 8)
    DXF_CopyWide(Layer, value);
  else if (code == 6)
    DXF_CopyWide(LineType, value), LineTypeGiven = true;
  else if (code == 62)
    DXF_CopyWide(Color, value);
  else
    return false;
  return true;
}

// Finds the layer, or creates it with a warning and looks again. The second search can still fail,
// so callers test for null.
DXF_ConvertedLayer* DXF_ResolveLayer(const char (&name)[40]) {
  DXF_ConvertedLayer* l = DXF_FindConvertedLayerField(name);
  if (l) return l;
  DXF_CreateLayer(name);
  DXF_SetWarning(kDxfWarnLayer);
  return DXF_FindConvertedLayerField(name);
}

// By block, or by layer without a layer, gives 257. The number is a DXF colour and still has to go
// through DXF_ProjectColor.
int DXF_ColorNumber(const char (&text)[40], const DXF_ConvertedLayer* layer) {
  if (DXF_FieldIs(text, "BYBLOCK")) return 257;
  if (DXF_FieldIs(text, "BYLAYER")) return layer ? layer->Color : 257;
  return DXF_Int(text);
}

short DXF_ProjectColor(int n) {
  // Numbers such as 0, -7 or 300 all become 257, which also keeps the index within the two arrays.
  if (n < 1 || n > 257) n = 257;
  if (g_known[n]) return g_colors[n];
  CAD_ColorStruct key{}, found{};
  // The map is counted from 0, so colour 257 reads entry 256. Without a map the key stays all
  // zero, and that answer is remembered as well.
  if (const DXF_ColorRGB* map = DXF_GetColorMap()) {
    key.Red = Component(map[n - 1].Red);
    key.Green = Component(map[n - 1].Green);
    key.Blue = Component(map[n - 1].Blue);
  }
  g_colors[n] = CLI_ScanColor(&key, &found);
  g_known[n] = true;
  return g_colors[n];
}

// Only the flags are cleared; a stale colour is not read while its flag is off.
void DXF_ResetColorCache() { std::memset(g_known, 0, sizeof g_known); }

void DXF_SetLineStyle(const char* lineType, bool warn) {
  if (Is(lineType, "STANDARD") || Is(lineType, "CONTINUOUS")) {
    CLI_SetLStyle(static_cast<short>(2));
    return;
  }
  if (DXF_LineTypeMap* m = DXF_FindLineTypeMap(lineType)) {
    CLI_SetLStyle(static_cast<short>(m->Id));
    return;
  }
  // An unknown line type still gets a style; warn only decides whether it is reported.
  CLI_SetLStyle(static_cast<short>(2));
  if (warn) DXF_SetWarning(kDxfWarnLineType);
}

namespace {
// The answers of the line-type names last asked for in fields: a name of
// under sixteen bytes zero-padded, the bytes a field of it matches (its
// characters and its end), the style and whether the name warns. Few line
// types serve most entities of a file.
struct LineStyleAnswer {
  char name[16];
  unsigned match;
  short id;
  bool warns;
};
constexpr int kLineStyleAnswers = 8;
LineStyleAnswer g_lineStyles[kLineStyleAnswers];
// The answers fill the slots in turn, and once all eight are taken the next one overwrites the
// slot whose turn it is.
int g_lineStyleCount = 0, g_lineStyleNext = 0;
unsigned g_lineStyleMap = ~0u;  // the map's change count the answers hold for

// The style of a name and whether it warns, as DXF_SetLineStyle finds them.
short LineStyleOf(const char* lineType, bool* warns) {
  *warns = false;
  if (Is(lineType, "STANDARD") || Is(lineType, "CONTINUOUS")) return 2;
  if (DXF_LineTypeMap* m = DXF_FindLineTypeMap(lineType)) return static_cast<short>(m->Id);
  *warns = true;
  return 2;
}
}  // namespace

short DXF_LineStyleField(const char (&lineType)[40], bool* warns) {
#if defined(__SSE2__)
  // Sixteen bytes are compared at once; the field has forty, so the load stays inside it.
  const __m128i field = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lineType));
  const unsigned changes = DXF_LineTypeMapChanges();
  if (changes != g_lineStyleMap) g_lineStyleMap = changes, g_lineStyleCount = 0;
  for (int i = 0; i < g_lineStyleCount; ++i) {
    const LineStyleAnswer& a = g_lineStyles[i];
    // One bit for each equal byte. Only the bits of the name and its closing zero are then asked
    // for, since whatever follows the zero in a field is of no account.
    const unsigned same = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(field, _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.name)))));
    if ((same & a.match) == a.match) {
      *warns = a.warns;
      return a.id;
    }
  }
  const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(field, _mm_setzero_si128())));
  if (!ends) return LineStyleOf(lineType, warns);  // a long name: asked each time
  // The lowest set bit is the first zero byte, and its position is the name's length, at most 15.
  const unsigned length = static_cast<unsigned>(__builtin_ctz(ends));
  const short id = LineStyleOf(lineType, warns);
  LineStyleAnswer& a = g_lineStyles[g_lineStyleNext];
  g_lineStyleNext = (g_lineStyleNext + 1) % kLineStyleAnswers;
  if (g_lineStyleCount < kLineStyleAnswers) ++g_lineStyleCount;
  std::memset(a.name, 0, sizeof a.name);
  std::memcpy(a.name, lineType, length);
  // One bit for each character and one for the zero: "DASHED" has length 6 and gives 127, bits 0
  // to 6. The longest, 15, gives 65535, still within the mask.
  a.match = (2u << length) - 1;
  a.id = id;
  a.warns = *warns;
  return id;
#else
  return LineStyleOf(lineType, warns);
#endif
}

// The name reports whether it is unknown, the caller whether it wants to hear of it; a warning
// needs both.
void DXF_SetLineStyleField(const char (&lineType)[40], bool warn) {
  bool warns = false;
  CLI_SetLStyle(DXF_LineStyleField(lineType, &warns));
  if (warns && warn) DXF_SetWarning(kDxfWarnLineType);
}

// The result is a reference into the layer or into t, not a copy: it lives as long as they do and
// follows later changes to their texts. Without a layer even a BYLAYER text is returned as it
// stands.
const char (&DXF_EffectiveLineType(const DXF_EntityTexts& t, const DXF_ConvertedLayer* layer))[40] {
  if ((!t.LineTypeGiven || DXF_FieldIs(t.LineType, "BYLAYER")) && layer) return layer->LineType;
  return t.LineType;
}

namespace {
// The input layer this reader last found or set, and in which window: it is
// the window's input layer while that layer's mode still says so (setting
// another demotes it), so the window's layers are not searched for it again.
struct InputLayer {
  // The -1 in either field means that nothing is known yet.
  LONG window = -1;
  short index = -1;
};
InputLayer g_input;
constexpr char kInputMode = 1;  // the mode of the layer that takes input
}  // namespace

// After this the next DXF_MakeCurrent with input asks the window for its drawing layer again.
void DXF_ForgetInputLayer() { g_input = InputLayer{}; }

// The answer tells only whether the layer became the current one; a failure to move the input
// layer does not show in it.
bool DXF_MakeCurrent(const DXF_ConvertedLayer* layer, bool input) {
  if (!layer) return false;
  const short index = static_cast<short>(layer->LayerIndex);
  // The window moves its input layer only when it changes.
  if (input) {
    const LONG window = CLI_GetCurWindow();
    // The remembered layer counts only in the same window and while its mode still says input;
    // otherwise the window is asked.
    const bool known = g_input.window == window && g_input.index >= 0 &&
                       CLI_GetLayerMode(static_cast<LONG>(g_input.index)) == kInputMode;
    const short current = known ? g_input.index : CLI_GetDrawLayer();
    // A layer the window made its drawing layer has the input mode.
    const bool made = current != index && CLI_SetDrawLayer(static_cast<LONG>(index)) == 0;
    g_input.window = window;
    // Where the layer did not get the input mode, -1 is stored, so the next call does not trust
    // this one.
    g_input.index = made || CLI_GetLayerMode(static_cast<LONG>(index)) == kInputMode ? index : -1;
  }
  return CLI_SetCurLayer(index) == 0;
}

// As DXF_ResolveLayer, but a layer that has to be created raises no warning.
DXF_ConvertedLayer* DXF_ResolveLayerQuietly(const char (&name)[40]) {
  DXF_ConvertedLayer* l = DXF_FindConvertedLayerField(name);
  if (l) return l;
  DXF_CreateLayer(name);
  return DXF_FindConvertedLayerField(name);
}

// Falls back on the last insert when the caller has no parent. That too can be null, so the result
// needs a test.
DXF_InsertRec* DXF_InsertOf(void* parent) {
  DXF_InsertRec* insert = static_cast<DXF_InsertRec*>(parent);
  return insert ? insert : DXF_GetLastInsert();
}

// In entry mode 3 with a placement object set, every prim started through here goes to that object
// instead of the one the caller names.
long DXF_TargetObject(long object) {
  if (DXF_ConvertState.EntryMode == 3 && DXF_ConvertState.PlacementObject != -1)
    return DXF_ConvertState.PlacementObject;
  return object;
}

// The order matters: the object is made current before the prim is inserted, and the prim is made
// current before colour and style are set. A null lineType leaves the style to the caller.
bool DXF_StartPrim(long object, short color, const char* lineType) {
  if (CLI_SetCurObject(static_cast<LONG>(DXF_TargetObject(object))) != 0) return false;
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  CLI_SetColor(color);
  if (lineType) DXF_SetLineStyle(lineType);
  return true;
}

namespace {
// The turn of the last insert angle the points were placed by: most
// records of a block's replay share their insert's.
struct Turn {
  // The angle is kept as its bits, so that only exactly the same value reuses the cosine and sine;
  // 0 and -0 count as different.
  uint64_t angle = 0;
  bool known = false;
  double c = 1, s = 0;
};
Turn g_turn;
}  // namespace

double DXF_TurnBeforeMirror(const DXF_InsertRec* r) {
  // The mirror is applied after the turn, and a mirror about one axis reverses a turn, so the
  // angle is negated beforehand: scales 1 and -1 with 30 degrees turn by -30. With both negative
  // the two mirrors make a half turn, which leaves the direction alone.
  return (r->ScaleX < 0) != (r->ScaleY < 0) ? -r->Angle : r->Angle;
}

void DXF_TransformChain(char kind, double* points, int count, const DXF_InsertRec* start) {
  // The points of lines and points are placed here as the core's conversion
  // places them (offset, scaled about the base, turned about it by the
  // angle's cosine and sine, mirrored), step for step, so the same bits
  // come out; its cosine and sine are worked out once an angle.
  if ((kind == PRIMDATA_LINE && count == 4) || (kind == PRIMDATA_POINT && count == 2)) {
    // From the inner insert to the outer one: each works on the result of the one before, so the
    // order cannot be changed.
    for (const DXF_InsertRec* r = start; r; r = r->Outer) {
      const double turn = DXF_TurnBeforeMirror(r);
      uint64_t bits;
      std::memcpy(&bits, &turn, sizeof bits);
      if (!g_turn.known || g_turn.angle != bits) {
        g_turn.c = std::cos(turn);
        g_turn.s = std::sin(turn);
        g_turn.angle = bits;
        g_turn.known = true;
      }
      const double bx = r->X, by = r->Y, sx = std::fabs(r->ScaleX), sy = std::fabs(r->ScaleY);
      const bool mirrorX = r->ScaleX < 0, mirrorY = r->ScaleY < 0;
      for (int i = 0; i < count; i += 2) {
        // For example x = 3 with DX 0, base 1 and scale 2 becomes (3 - 1) * 2 + 1 = 5; with no
        // turn and a negative ScaleX it is then mirrored to 2 * 1 - 5 = -3.
        double px = points[i] + r->DX, py = points[i + 1] + r->DY;
        px = (px - bx) * sx + bx;
        py = (py - by) * sy + by;
        SGE_PosRotPntBy_02(bx, by, px, py, g_turn.c, g_turn.s, &px, &py);
        if (mirrorX) px = 2 * bx - px;
        if (mirrorY) py = 2 * by - py;
        points[i] = px;
        points[i + 1] = py;
      }
    }
    return;
  }
  DXF_ConvertChain(kind, points, count, start);
}

void DXF_ConvertChain(char kind, double* points, int count, const DXF_InsertRec* start) {
  // Room for 16 values, the limit for count. It is cleared for each record, and only count values
  // are copied back over the points.
  double out[16];
  for (const DXF_InsertRec* r = start; r; r = r->Outer) {
    double offset[2] = {r->DX, r->DY}, base[2] = {r->X, r->Y};
    double scale[2] = {std::fabs(r->ScaleX), std::fabs(r->ScaleY)};
    std::memset(out, 0, sizeof out);
    CLI_ConvertPrim(kind, points, offset, base, DXF_TurnBeforeMirror(r), scale, out, r->ScaleX < 0, r->ScaleY < 0,
                    nullptr);
    std::memcpy(points, out, sizeof(double) * static_cast<size_t>(count));
  }
}

void DXF_TransformChainTwoStep(char kind, double* points, int count, const DXF_InsertRec* start) {
  double out[16], in[16];
  for (const DXF_InsertRec* r = start; r; r = r->Outer) {
    double offset[2] = {r->DX, r->DY}, base[2] = {r->X, r->Y}, zero[2] = {0, 0}, one[2] = {1, 1};
    double scale[2] = {std::fabs(r->ScaleX), std::fabs(r->ScaleY)};
    std::memset(out, 0, sizeof out);
    // First step: offset, scale and mirror without any turn.
    CLI_ConvertPrim(kind, points, offset, base, 0.0, scale, out, r->ScaleX < 0, r->ScaleY < 0, nullptr);
    std::memcpy(in, out, sizeof in);
    std::memset(out, 0, sizeof out);
    // Second step: only the turn about the base. The mirror is already done, so the angle keeps
    // its sign, unlike in DXF_TurnBeforeMirror. The input is a copy, because out is the target of
    // both calls.
    CLI_ConvertPrim(kind, in, zero, base, r->Angle, one, out, 0, 0, nullptr);
    std::memcpy(points, out, sizeof(double) * static_cast<size_t>(count));
  }
}

// Keeps a line in the anonymous block being read.
void DXF_KeepLine(DXF_AnonBlock* block, DXF_EntityTexts& t, const double* p) {
  if (!block) return;
  // Layer "0" overrides the line's own line type and colour with BYLAYER, so such a line always
  // gets the colour mark -1.
  if (DXF_FieldIs(t.Layer, "0")) {
    std::strcpy(t.LineType, "BYLAYER");
    std::strcpy(t.Color, "BYLAYER");
  }
  if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
  int color = DXF_FieldIs(t.Color, "BYBLOCK") ? 257 : DXF_FieldIs(t.Color, "BYLAYER") ? -1 : DXF_Int(t.Color);
  // The mark -1 is kept as it is; DXF_ProjectColor would make it 257.
  if (color != -1) color = DXF_ProjectColor(color);
  DXF_AnonLine* r = new DXF_AnonLine{};
  std::memcpy(r->LineType, t.LineType, sizeof r->LineType);
  r->Color = color;
  // Coordinates are kept with the drawing offset already taken off.
  r->X1 = p[0] - DXF_ConvertState.DrawingOffsetX;
  r->Y1 = p[1] - DXF_ConvertState.DrawingOffsetY;
  r->X2 = p[2] - DXF_ConvertState.DrawingOffsetX;
  r->Y2 = p[3] - DXF_ConvertState.DrawingOffsetY;
  DXF_AppendAnon(block->Lines, r);
}

namespace {

void DrawLine(long object, DXF_ConvertedLayer* layer, int color, const char (&lineType)[40], const double* p) {
  // The by-layer mark needs the layer, so layer must not be null here.
  if (color == -1) color = layer->Color;
  const short id = DXF_ProjectColor(color);
  if (!CurFile) return;
  bool warns = false;
  const short style = DXF_LineStyleField(lineType, &warns);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  // Most of a drawing's records: the prim made whole in one call.
  const LONG prim = CurFile->InsertLinePrim(static_cast<LONG>(DXF_TargetObject(object)), id, style, p[0] - ox,
                                            p[1] - oy, p[2] - ox, p[3] - oy);
  // The warning is raised only for a line that was really made.
  if (prim >= 0 && warns) DXF_SetWarning(kDxfWarnLineType);
}

}  // namespace

void DXF_ParseLine(FILE* file, DXF_LineRec& r) {
  DXF_EntityTexts& t = r.t;
  // Start x, start y, end x, end y: DXF_TransformChain walks the array in such pairs.
  double* const p = r.p;
  int code = 0;
  char value[kDxfValueSize];
  const char* text = value;
  while (DXF_ReadGroup(file, 0, &code, value, &text) == 0) {
    switch (code) {
      case 10: p[0] = DXF_DoubleOf(text, value); break;
      case 20: p[1] = DXF_DoubleOf(text, value); break;
      case 11: p[2] = DXF_DoubleOf(text, value); break;
      case 21: p[3] = DXF_DoubleOf(text, value); break;
      default: t.Take(code, value);
    }
  }
}

void DXF_ReadLine(int mode, FILE* file, void* parent, long object) {
  DXF_ParseAndDraw(mode, file, parent, object, DXF_ParseLine, DXF_DrawLineRec);
}

void DXF_DrawLineRec(int mode, void* parent, long object, DXF_LineRec& r) {
  DXF_EntityTexts& t = r.t;
  double* const p = r.p;
  // One coordinate beyond 1e13 drops the whole line. The test sees the values as read, before any
  // insert moves them.
  for (double v : r.p)
    if (std::fabs(v) > 1e13) return;
  if (std::fabs(p[0] - p[2]) < 0.0001 && std::fabs(p[1] - p[3]) < 0.0001) return;

  // Lines for an anonymous block leave here, before a layer is looked up or created for them.
  if (mode == DXF_READ_ANON) return DXF_KeepLine(static_cast<DXF_AnonBlock*>(parent), t, p);
  if (mode == DXF_READ_ANON_INSERT) {
    DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
    if (!block) return;
    // Without an insert the chain is empty, and the line is kept where it stands.
    DXF_TransformChain(2, p, 4, block->Insert);
    return DXF_KeepLine(block, t, p);
  }
  // Inside an insert this creates a missing layer, so that the plain search further down finds it.
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  if (mode == DXF_READ_TOP) {
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    const int color = DXF_ColorNumber(t.Color, layer);
    if (CLI_SetCurLayer(static_cast<short>(layer->LayerIndex)) != 0) return;
    // A line without group 6 takes its layer's line type, whatever its text field holds.
    const auto& lt = !t.LineTypeGiven || DXF_FieldIs(t.LineType, "BYLAYER") ? layer->LineType : t.LineType;
    return DrawLine(object, layer, color, lt, p);
  }
  // Inside an inserted block.
  DXF_InsertRec* insert = static_cast<DXF_InsertRec*>(parent);
  if (!insert) insert = DXF_GetLastInsert();
  if (!insert) return;
  DXF_TransformChain(2, p, 4, insert);
  int color = 0;
  // A member on layer "0" takes layer, line type and colour from the insert; any other keeps its
  // own layer.
  if (DXF_FieldIs(t.Layer, "0")) {
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    DXF_CopyField(t.LineType, layer->LineType);
    t.LineTypeGiven = true;
    color = layer->Color;
  } else {
    layer = DXF_FindConvertedLayerField(t.Layer);
    if (!layer) return;
    color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
  }
  if (CLI_SetCurLayer(static_cast<short>(layer->LayerIndex)) != 0) return;
  const auto& lt = !t.LineTypeGiven || DXF_FieldIs(t.LineType, "BYLAYER") ? layer->LineType : t.LineType;
  DrawLine(object, layer, color, lt, p);
}

void DXF_ParsePoint(FILE* file, DXF_PointRec& r) {
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 10)
      r.p[0] = DXF_Double(value);
    else if (code == 20)
      r.p[1] = DXF_Double(value);
    else if (code == 8 || code == 62)
      r.t.Take(code, value);
  }
}

void DXF_ReadPoint(int mode, FILE* file, void* parent, long object) {
  DXF_ParseAndDraw(mode, file, parent, object, DXF_ParsePoint, DXF_DrawPointRec);
}

void DXF_DrawPointRec(int mode, void* parent, long object, DXF_PointRec& r) {
  DXF_EntityTexts& t = r.t;
  double* const p = r.p;
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  int color = 0;
  if (mode == DXF_READ_INSERT) {
    DXF_InsertRec* insert = static_cast<DXF_InsertRec*>(parent);
    if (!insert) insert = DXF_GetLastInsert();
    if (!insert) return;
    DXF_TransformChain(9, p, 2, insert);
    // Inside an insert the point goes to the insert's layer, even when it names another; its own
    // layer is only asked whether it is "0", which gives it the layer's colour.
    layer = DXF_FindConvertedLayerField(insert->Layer);
    if (!layer) return;
    color = DXF_FieldIs(t.Layer, "0") || DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
  } else {
    if (!layer) return;
    color = DXF_ColorNumber(t.Color, layer);
  }
  if (CLI_SetCurLayer(static_cast<short>(layer->LayerIndex)) != 0) return;
  // The mark -1 becomes the layer's colour before it reaches DXF_ProjectColor.
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrim(object, DXF_ProjectColor(color), nullptr)) return;
  CLI_DrawPoint(p[0] - DXF_ConvertState.DrawingOffsetX, p[1] - DXF_ConvertState.DrawingOffsetY);
}

bool DXF_Ocs::Take(int code, const char* value) {
  if (code < 210 || code > 230 || code % 10 != 0) return false;
  // Groups 210, 220 and 230 go to places 0, 1 and 2 of the normal: 220 gives (220 - 210) / 10 = 1.
  // A code such as 215 was refused above.
  N[(code - 210) / 10] = DXF_Double(value);
  return true;
}

namespace {
// Builds the three axes of an entity's own system from its normal, by DXF's arbitrary axis rule.
void Axes(const double* n, double* ax, double* ay, double* az) {
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Written so that a length of NaN is caught along with zero; both give the world's axes.
  if (!(len > 0)) {
    ax[0] = 1, ax[1] = 0, ax[2] = 0, ay[0] = 0, ay[1] = 1, ay[2] = 0, az[0] = 0, az[1] = 0, az[2] = 1;
    return;
  }
  for (int i = 0; i < 3; ++i) az[i] = n[i] / len;
  const auto cross = [](const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
  };
  const double wy[3] = {0, 1, 0}, wz[3] = {0, 0, 1};
  // Near the world's Z the cross product with Z would shrink towards nothing, so Y takes its place
  // there.
  cross(std::fabs(az[0]) < 1.0 / 64 && std::fabs(az[1]) < 1.0 / 64 ? wy : wz, az, ax);
  const double l = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  for (int i = 0; i < 3; ++i) ax[i] /= l;
  cross(az, ax, ay);
}
}  // namespace

bool DXF_Ocs::Mirrored() const {
  double ax[3], ay[3], az[3];
  Axes(N, ax, ay, az);
  // The sign of the two axes' area on the plan. The normal (0, 0, -1) gives the axes (-1, 0) and
  // (0, 1), so -1, which is mirrored.
  return ax[0] * ay[1] - ax[1] * ay[0] < 0;
}

void DXF_Ocs::ToWcs(double& x, double& y, double z) const {
  if (Plain()) return;
  double ax[3], ay[3], az[3];
  Axes(N, ax, ay, az);
  // Both results are worked out before x and y are overwritten, since each needs both. The height
  // of the result is dropped: with the normal (0, 0, -1) the point (5, 2) becomes (-5, 2).
  const double wx = x * ax[0] + y * ay[0] + z * az[0], wy = x * ax[1] + y * ay[1] + z * az[1];
  x = wx, y = wy;
}

double DXF_Ocs::Angle(double a) const {
  if (Plain()) return a;
  // The angle is carried over as a direction of length one and measured again on the plan; the
  // answer lies between -pi and pi, so a caller that wants 0 to a full turn must shift it.
  double x = std::cos(a), y = std::sin(a);
  ToWcs(x, y);
  return std::atan2(y, x);
}
