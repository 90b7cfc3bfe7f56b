// The entity readers' common rules and the two simplest members, LINE and
// POINT. A reader consumes the groups of its one record, finds the project
// layer, line style and colour of the entity, applies the transforms of the
// inserts being replayed, and draws one primitive or keeps the geometry in
// the anonymous block being read.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/convix/dxf/bulge.h"

struct DXF_ConvertedLayer;
struct DXF_InsertRec;

void DXF_ReadLine(int mode, FILE* file, void* parent, long object);
void DXF_ReadPoint(int mode, FILE* file, void* parent, long object);

// Whether a 40-byte field holds a name: the name's bytes, its end included,
// compared at once (every byte of a field may be read).
template <size_t N>
inline bool DXF_FieldIs(const char (&field)[40], const char (&name)[N]) {
  static_assert(N <= 40, "a name within a field's width");
  return std::memcmp(field, name, N) == 0;
}

// A reader's vector kept from one record to the next, emptied: the readers
// of a record do not nest, and a record's points then cost no allocation
// once the first records have grown it. The room of an unusually long
// record is given back.
template <class T>
inline std::vector<T>& DXF_Scratch(std::vector<T>& kept) {
  if (kept.capacity() > 4096) std::vector<T>().swap(kept);
  kept.clear();
  return kept;
}

// The texts every member reads: layer (group 8), line type (6), colour (62).
struct DXF_EntityTexts {
  char Layer[40] = {};
  char LineType[40] = "BYLAYER";
  bool LineTypeGiven = false;
  char Color[40] = "BYLAYER";
  // Takes the pair when it is one of the three; false otherwise. The value
  // is a reader's whole value buffer (kDxfValueSize bytes, of which at least
  // a field's width may be read).
  bool Take(int code, const char* value) { return (code == 8 || code == 6 || code == 62) && TakeText(code, value); }
  bool TakeText(int code, const char* value);
};

// Each reader of a member that a block's replay may draw from its parsed
// form comes in two halves: the parse, which only reads the record's pairs
// into its form (and depends on nothing else), and the drawing, which does
// everything the whole reader does after them and may change the form it is
// given. A replay draws a copy of the form parsed once.
struct DXF_LineRec {
  DXF_EntityTexts t;
  double p[4] = {0, 0, 0, 0};
};
void DXF_ParseLine(FILE* file, DXF_LineRec& r);
void DXF_DrawLineRec(int mode, void* parent, long object, DXF_LineRec& r);
struct DXF_PointRec {
  DXF_EntityTexts t;
  double p[2] = {0, 0};
};
void DXF_ParsePoint(FILE* file, DXF_PointRec& r);
void DXF_DrawPointRec(int mode, void* parent, long object, DXF_PointRec& r);
struct DXF_CircleRec {
  DXF_EntityTexts t;
  double c[3] = {0, 0, 0};
};
void DXF_ParseCircle(FILE* file, DXF_CircleRec& r);
void DXF_DrawCircleRec(int mode, void* parent, long object, DXF_CircleRec& r);
struct DXF_ArcRec {
  DXF_EntityTexts t;
  double a[6] = {0, 0, 0, 0, 0, 0};  // centre, radius, start, end, (unused)
};
void DXF_ParseArc(FILE* file, DXF_ArcRec& r);
void DXF_DrawArcRec(int mode, void* parent, long object, DXF_ArcRec& r);
struct DXF_TextRec {
  DXF_EntityTexts t;
  std::string text;
  bool hasText = false, has11 = false, has21 = false, has73 = false;
  char style[40] = "STANDARD";
  double p[2] = {0, 0}, q[2] = {0, 0}, height = 0, widthFactor = 1.0, angle = 0, oblique = 0;
  int h72 = 0, v73 = 0;
};
void DXF_ParseText(FILE* file, DXF_TextRec& r);
void DXF_DrawTextRec(int mode, void* parent, long object, DXF_TextRec& r);
// A whole reader of such a member: its record parsed, then drawn.
template <class R>
void DXF_ParseAndDraw(int mode, FILE* file, void* parent, long object, void (*parse)(FILE*, R&),
                      void (*draw)(int, void*, long, R&)) {
  R r;
  parse(file, r);
  draw(mode, parent, object, r);
}

struct DXF_AnonBlock;
// Keeps a line (coordinates before the drawing offset) in an anonymous block.
void DXF_KeepLine(DXF_AnonBlock* block, DXF_EntityTexts& t, const double* p);
// The layer of a file name, made on demand (with the layer warning); null
// when it cannot be had.
DXF_ConvertedLayer* DXF_ResolveLayer(const char (&name)[40]);
// A colour text as a number: "BYBLOCK" 257, "BYLAYER" the layer's, else
// its leading integer.
int DXF_ColorNumber(const char (&text)[40], const DXF_ConvertedLayer* layer);
// The project colour of a DXF colour number (out of 1 to 257: 257), through
// the colour map; one CLI_ScanColor per number and import.
short DXF_ProjectColor(int number);
void DXF_ResetColorCache();
// Sets the current primitive's line style of a DXF line-type name; a name
// the line-type map lacks gives style 2 and, when `warn`, the warning.
void DXF_SetLineStyle(const char* lineType, bool warn = true);
// The same for a name in a 40-byte field (the bytes after its end are no
// part of it), whose answers are kept by the name's bytes while the
// line-type map stays as it is.
void DXF_SetLineStyleField(const char (&lineType)[40], bool warn = true);
// The style DXF_SetLineStyleField gives and whether it warns, set nowhere.
short DXF_LineStyleField(const char (&lineType)[40], bool* warns);
// The line type a primitive takes: the entity's own when given and not
// "BYLAYER", else its layer's.
const char (&DXF_EffectiveLineType(const DXF_EntityTexts& t, const DXF_ConvertedLayer* layer))[40];
// Makes the layer current, and first the input layer of the plan (for the
// members that move the input layer); false when it cannot be made current.
bool DXF_MakeCurrent(const DXF_ConvertedLayer* layer, bool input = false);
// Forgets the input layer DXF_MakeCurrent knows (an import's start).
void DXF_ForgetInputLayer();
// The layer of a file name, made on demand without the layer warning.
DXF_ConvertedLayer* DXF_ResolveLayerQuietly(const char (&name)[40]);
// The insert record an entity of mode 2 goes through: its parent, else the
// last top-level insert.
DXF_InsertRec* DXF_InsertOf(void* parent);
// The object a primitive goes into: the placement object of a placement.
long DXF_TargetObject(long object);
// Makes the primitive: object current, inserted, current, coloured, styled.
bool DXF_StartPrim(long object, short color, const char* lineType);
// The same with the line type of a 40-byte field.
inline bool DXF_StartPrimField(long object, short color, const char (&lineType)[40]) {
  if (!DXF_StartPrim(object, color, nullptr)) return false;
  DXF_SetLineStyleField(lineType);
  return true;
}
// Runs the points through the insert chain from `start` outwards.
void DXF_TransformChain(char kind, double* points, int count, const DXF_InsertRec* start);
// The turn to hand a conversion that mirrors after it turns, for an insert
// that mirrors (negative scales) before it turns, as DXF does: a mirror in
// one axis after a turn is the opposite turn before it.
double DXF_TurnBeforeMirror(const DXF_InsertRec* r);
// The same through the core's conversion, a call for each record, for
// every kind (DXF_TransformChain places lines and points itself, alike).
void DXF_ConvertChain(char kind, double* points, int count, const DXF_InsertRec* start);
// The same, each record in two steps: scaled and mirrored, then turned.
void DXF_TransformChainTwoStep(char kind, double* points, int count, const DXF_InsertRec* start);

// The other members of the family, each in its own file.
void DXF_ReadCircle(int mode, FILE* file, void* parent, long object);
void DXF_ReadArc(int mode, FILE* file, void* parent, long object);
void DXF_ReadEllipse(int mode, FILE* file, void* parent, long object);
// n + 1 points of an axis-parallel ellipse (semi-axes a and a * ratio),
// turned about the centre by rotation.
void DXF_MakeEllipsePoints(double a, double cx, double cy, double ratio, double start, double end, double rotation,
                           int n, double* xs, double* ys);
void DXF_ReadTrace(int mode, FILE* file, void* parent, long object);
void DXF_ReadSolid(int mode, FILE* file, void* parent, long object);
void DXF_ReadMline(int mode, FILE* file, void* parent, long object);
// An entity's object coordinate system (its extrusion, groups 210, 220,
// 230) by the arbitrary axis rule, as other readers apply it: a point of
// the entity's plane onto the plan. Seen from below (extrusion (0, 0, -1))
// the plane is mirrored in x and turns clockwise.
struct DXF_Ocs {
  double N[3] = {0, 0, 1};
  bool Take(int code, const char* value);
  bool Plain() const { return N[0] == 0 && N[1] == 0 && N[2] > 0; }
  bool Mirrored() const;
  // The point (x, y) of the plane at height z, as the plan's x and y.
  void ToWcs(double& x, double& y, double z = 0) const;
  // An angle of the plane as the plan's.
  double Angle(double a) const;
};
void DXF_ReadPolyline(int mode, FILE* file, void* parent, long object);
// A POLYLINE in two halves, as the members above: its pairs and VERTEX
// records up to its SEQEND, and what the reader does after them. The
// vertices are appended to the two stores, a 2D polyline's or a 3D one's
// and a mesh's, as the flags read by then say; the form notes where.
struct DXF_PolylineRec {
  DXF_EntityTexts t;
  int flags = 0, meshM = 0, meshN = 0;
  double width = 0, elevation = 0;
  DXF_Ocs ocs;
  size_t vertexFirst = 0, vertexCount = 0, meshFirst = 0, meshCount = 0;
};
// True once its SEQEND's name was read: it is drawn. False when the file
// ended first or a record came that ends the section or the block, left
// unread (not so `ahead`, on a thread that tells no position): nothing is
// drawn.
bool DXF_ParsePolyline(FILE* file, DXF_PolylineRec& r, std::vector<DXF_Vertex>& vertices,
                       std::vector<DXF_MeshVertex>& mesh, bool ahead);
// Draws it from stores that hold its vertices alone; `vertices` is changed.
void DXF_DrawPolylineRec(int mode, void* parent, long object, DXF_PolylineRec& r, std::vector<DXF_Vertex>& vertices,
                         const std::vector<DXF_MeshVertex>& mesh);
void DXF_ReadLwPolyline(int mode, FILE* file, void* parent, long object);
// A LEADER's path, as a polyline through its vertices (its arrow head and
// text are entities of their own, or in the block its annotation names).
void DXF_ReadLeader(int mode, FILE* file, void* parent, long object);
void DXF_ReadXline(int mode, FILE* file, void* parent, long object);
void DXF_ReadRay(int mode, FILE* file, void* parent, long object);
void DXF_ReadSpline(int mode, FILE* file, void* parent, long object);
void DXF_ReadText(int mode, FILE* file, void* parent, long object);
void DXF_ReadMText(int mode, FILE* file, void* parent, long object);
// An MTEXT's parsed form: its text with codes, style, insertion point,
// direction, height and attachment point (1 to 9, 1 top left).
struct DXF_MTextRec {
  DXF_EntityTexts t;
  std::string text;
  char style[40] = "STANDARD";
  double p[2] = {0, 0}, d[2] = {0, 0}, height = 0;
  int attach = 1;
};
void DXF_DrawMTextRec(int mode, void* parent, long object, DXF_MTextRec& r);
// Entities of kinds without a reader of their own: a MULTILEADER is drawn
// from its context data (leader lines, arrow heads, its text), and any of
// them from the proxy graphics the file holds for it; what neither gives
// is counted by kind.
void DXF_ReadGraphicsOf(const char* kind, int mode, FILE* file, void* parent, long object);
// The points of one polyline drawn as a LEADER's path is (coordinates
// before the drawing offset, through the inserts being replayed).
void DXF_DrawPath(int mode, void* parent, long object, DXF_EntityTexts& t, std::vector<DXF_Vertex>& v);
// An MTEXT's text without its control codes: at most 65534 bytes, cut on a
// character boundary.
std::string DXF_ConvertMText(const std::string& text);

// Wide line styles of one import, found through an index of the project's
// line styles (kept in step with the table): the style of a trace's width
// (within 0.1, else a new "SOLID%d"), and of a polyline's width (within
// 0.0001, else a new one); new ones up to id 255, the largest a primitive
// holds, the nearest width after that. 0 when none can be had.
short DXF_TraceStyle(double width);
short DXF_WidthStyle(double width);
void DXF_ResetStyleIndex();
// The copy of the project's font table the text readers choose from.
void DXF_ResetFontIndex();
// With the check on, every font choice also makes the passes over the table
// that its indexes stand for, counting the choices checked and those where
// an index found another font (tests).
void DXF_CheckFontIndex(bool on);
long DXF_FontIndexChecks();
long DXF_FontIndexDifferences();
// Whether the answers of font choices are kept while fonts are made, each
// checked at its next use against the fonts made since (off: forgotten at
// each font made); and how often a kept answer held past a font made since
// it was given (tests). Switching resets the count.
void DXF_KeepFontAnswers(bool keep);
long DXF_FontAnswersHeldPastMade();
