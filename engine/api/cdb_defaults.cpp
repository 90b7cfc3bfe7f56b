// The default records of the interface: an entity record of a type, and the
// table records, as a caller starts filling them.
#include <cstdio>
#include <cstring>

#include "engine/api/kadrix40.h"
#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"

namespace {

// The handle of a table's first record, held in the drawing; none without a
// current drawing or for an empty table.
const RWE_HANDLE* FirstHandle(const CRweSymbolTable* t) {
  const CRweObject* r = t ? t->GetRecord(0) : nullptr;
  // The pointer leads into the table's own record, not to a copy, so a default filled with it
  // depends on that record staying in place.
  return r ? &r->handle : nullptr;
}

void Set(RWE_POINT3D& p, double x, double y, double z) { p = {x, y, z}; }

// Fills the entity defaults of type t; 0, or -1 for a type without them.
int32_t FillEntityDefault(CRweDrawing* d, RWE_ENTITY* e, int32_t t) {
  // Every member not set below stays zero or null, so the cases write just what differs from that.
  // A line, for example, runs from 0,0,0 to 1,1,0 though only its end is set.
  std::memset(e, 0, sizeof *e);
  const RWE_HANDLE* style0 = d ? FirstHandle(&d->styles) : nullptr;
  const RWE_HANDLE* dimStyle0 = d ? FirstHandle(&d->dimStyles) : nullptr;
  e->layer = d ? FirstHandle(&d->layers) : nullptr;
  e->ltype = d ? FirstHandle(&d->ltypes) : nullptr;
  e->color = -1;
  e->ltscale = 1.0;
  Set(e->extrusion, 0.0, 0.0, 1.0);
  // This points at a member of the drawing, so records filled from the same drawing share one
  // owner handle; writing through the pointer changes it for them all.
  e->owner = d ? &d->scratch.owner : nullptr;
  e->lineweight = -1;
  switch (t) {
    case RWE_LINE: Set(e->line.end, 1, 1, 0); break;
    case RWE_POINT: Set(e->point.location, 1, 1, 0); break;
    case RWE_CIRCLE:
      Set(e->circle.center, 1, 1, 0);
      e->circle.radius = 1.0;
      break;
    case RWE_SHAPE:
      Set(e->shape.insertion, 3, 1, 0);
      e->shape.size = 1.0;
      e->shape.widthFactor = 1.0;
      e->shape.style = style0;
      break;
    case RWE_TEXT:
      Set(e->text.insertion, 3, 2, 0);
      e->text.height = 0.2;
      e->text.text = "";
      e->text.widthFactor = 1.0;
      e->text.style = style0;
      // Text replaces the linetype set above: it takes the header's own handle when that is not
      // zero, and otherwise null rather than the table's first linetype.
      e->ltype = d && d->header.LTYPEBYLAYER ? &d->header.LTYPEBYLAYER : nullptr;
      break;
    case RWE_ARC: break;
    // Both types use the face member. Corners 0 and 3 keep the zeros of the memset, so the outline
    // goes 0,0 to 1,1 to 1,0 and back to 0,0.
    case RWE_TRACE:
    case RWE_SOLID:
      Set(e->face.corner[1], 1, 1, 0);
      Set(e->face.corner[2], 1, 0, 0);
      break;
    case RWE_INSERT:
      e->insert.xScale = e->insert.yScale = e->insert.zScale = 1.0;
      e->insert.columnCount = 1;
      e->insert.rowCount = 1;
      break;
    case RWE_ATTDEF:
      Set(e->attdef.insertion, 1, 2, 0);
      e->attdef.height = 0.2;
      e->attdef.text = e->attdef.prompt = e->attdef.tag = "";
      e->attdef.widthFactor = 1.0;
      e->attdef.style = style0;
      break;
    case RWE_ATTRIB:
      e->attrib.height = 0.2;
      e->attrib.text = e->attrib.tag = "";
      e->attrib.widthFactor = 1.0;
      e->attrib.style = style0;
      break;
    case RWE_POLYLINE: e->polyline.elevation = 0.1; break;
    case RWE_VERTEX: e->vertex.kind = RWE_VXKIND_2D; break;
    case RWE_3DFACE:
      Set(e->face.corner[1], 1, 0, 0);
      Set(e->face.corner[2], 1, 0, 0);
      break;
    case RWE_DIMENSION:
      // No block: a dimension is added only with a block of its own.
      e->dimension.text = "";
      e->dimension.dimStyle = dimStyle0;
      break;
    case RWE_VIEWPORT:
      e->hasEed = 1;
      // The centre is half the size, 15.90756302521 / 2 = 7.953781512605 and 9.0 / 2 = 4.5, which
      // puts the lower left corner at the origin. Change centre and size together.
      Set(e->viewport.center, 7.953781512605, 4.5, 0);
      e->viewport.width = 15.90756302521;
      e->viewport.height = 9.0;
      e->viewport.vxHandle = d ? FirstHandle(&d->vports) : nullptr;
      break;
    // These types are accepted with the common members alone; their own geometry stays zero for
    // the caller to fill.
    case RWE_ELLIPSE:
    case RWE_SPLINE:
    case RWE_XLINE:
    case RWE_LWPOLYLINE: break;
    case RWE_MTEXT:
      e->mtext.width = 5.0;
      e->mtext.height = 0.2;
      e->mtext.text = "";
      e->mtext.attachment = 1;
      e->mtext.drawingDirection = 1;
      e->mtext.style = style0;
      break;
    case RWE_LEADER:
      Set(e->leader.horizontalDirection, 0, 0, 1);
      Set(e->leader.furtherVector, 1, 0, 0);
      e->leader.dimStyle = dimStyle0;
      e->leader.arrowhead = 1;
      e->leader.textHeight = 0.9;
      e->leader.textWidth = 0.66;
      e->leader.color = -1;
      break;
    case RWE_TOLERANCE:
      Set(e->tolerance.xDirection, 1, 0, 0);
      Set(e->tolerance.furtherVector, 0, 0, 1);
      e->tolerance.text = "";
      e->tolerance.dimStyle = dimStyle0;
      break;
    case RWE_HATCH: e->hatch.patternName = ""; break;
    // The common members are already filled when an unknown type gets here, so the caller must go
    // by the -1 or the type of 0, not by the rest of the record.
    default: e->type = 0; return -1;
  }
  e->type = static_cast<int16_t>(t);
  return 0;
}

// The table defaults share one name buffer and keep a counter per kind.
char g_defaultName[256];
// kKinds is no kind but the size of g_counters, so a new kind has to go in before it.
enum Kind { kLayer, kLtype, kStyle, kAppid, kVport, kDimStyle, kView, kUcs, kMline, kKinds };
// The counters start at zero, belong to the process rather than to a drawing, and are not reset
// when another drawing becomes current.
int32_t g_counters[kKinds];

// Builds prefix and counter in the shared buffer, then steps the counter: LAYER0, then LAYER1. The
// result is good until the next call for any kind. After a layer and then a linetype default, the
// layer record's name reads LTYPE0 too, so a caller keeping several records must copy or replace
// each name first.
const char* NextName(Kind k, const char* prefix) {
  std::snprintf(g_defaultName, sizeof g_defaultName, "%s%d", prefix, g_counters[k]);
  ++g_counters[k];
  return g_defaultName;
}

// A zero-filled text of n bytes from the engine's heap holding text; the
// caller owns it.
char* CallerText(size_t n, const char* text) {
  auto* p = static_cast<char*>(RWE_New(n));
  // Copying at most n - 1 characters leaves the last zero byte as the terminator, so 48 bytes hold
  // up to 47 characters. A refused allocation comes back as null, which the callers test.
  if (p && text) std::strncpy(p, text, n - 1);
  return p;
}

int32_t Done(int32_t code) { return RWE_Result(code); }

}  // namespace

extern "C" {

// The drawing is entered before the record is checked, so a bad drawing number gives -1 even when
// rec is null too. The handles put in the record come from this drawing, not from one that was
// current before.
int32_t CDBEntityDefault(int32_t drawing, RWE_ENTITY* rec, int32_t type) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec) return RWE_Result(RWE_INVALID_PARAMETER);
  return RWE_Result(FillEntityDefault(d, rec, type));
}

int32_t CDBBlockTableDefault(RWE_BLOCK_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  // Both names are string literals: a caller sets the pointers to its own text and never writes
  // through them. Blocks have no counter, so no name is made up here.
  rec->name = rec->name2 = "";
  return Done(RWE_OK);
}

int32_t CDBLayerTableDefault(RWE_LAYER_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kLayer, "LAYER");
  rec->flags = 64;
  rec->color = 7;
  // The table defaults take no drawing number, so the linetype handle comes from whichever drawing
  // is current. Without one the record is still filled and the result is RWE_OK, with a null
  // linetype.
  CRweDrawing* d = RWE_CurrentDrawing();
  rec->ltype = d ? FirstHandle(&d->ltypes) : nullptr;
  return Done(RWE_OK);
}

// Besides the shared name, the record gets two heap blocks, the description and one dash, which
// pass to the caller.
int32_t CDBLtypeTableDefault(RWE_LTYPE_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kLtype, "LTYPE");
  rec->flags = 4;
  rec->description = CallerText(48, "Solid line");
  rec->alignment = 65;
  rec->dashes = static_cast<RWE_LTYPE_DASH*>(RWE_New(sizeof(RWE_LTYPE_DASH)));
  // One test covers both allocations, so after this error the record may still hold the one that
  // succeeded.
  if (!rec->description || !rec->dashes) return Done(RWE_DRAWING_CORRUPTED);
  return Done(RWE_OK);
}

int32_t CDBStyleTableDefault(RWE_STYLE_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kStyle, "STYLE");
  rec->flags = 16;
  rec->widthFactor = 1.0;
  rec->lastHeight = 0.2;
  rec->fontFile = CallerText(64, "txt");
  // Even the empty text gets a heap block of its own, so both font members can be changed in
  // place, up to 63 characters, and released alike.
  rec->bigFontFile = CallerText(64, "");
  if (!rec->fontFile || !rec->bigFontFile) return Done(RWE_DRAWING_CORRUPTED);
  return Done(RWE_OK);
}

int32_t CDBAppidTableDefault(RWE_APPID_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kAppid, "APPID");
  rec->flags = 4;
  return Done(RWE_OK);
}

int32_t CDBVportTableDefault(RWE_VPORT_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kVport, "VPORT");
  rec->upperRight = {1.0, 1.0};
  // The centre fits the height and aspect ratio below: 9.0 * 1.377111 / 2 is about 6.197, and 9.0
  // / 2 = 4.5, so the view starts near the origin. Keep the three in step.
  rec->viewCenter = {6.196998, 4.5};
  rec->snapSpacing = {1.0, 1.0};
  rec->viewDirection = {0.0, 1.0, 1.0};
  rec->viewHeight = 9.0;
  rec->aspectRatio = 1.377111;
  rec->lensLength = 50.0;
  rec->reserved1 = 2;
  rec->reserved2 = 5699;
  rec->circleZoom = 100;
  rec->fastZoom = 1;
  rec->ucsIcon = 1;
  return Done(RWE_OK);
}

int32_t CDBDimStyleTableDefault(RWE_DIMSTYLE_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kDimStyle, "LTTYPE");
  // These share one literal; replace the pointers, do not write into the text.
  rec->DIMPOST = rec->DIMAPOST = rec->DIMBLK = rec->DIMBLK1 = rec->DIMBLK2 = "";
  rec->DIMSCALE = 1.0;
  rec->DIMDLI = 0.38;
  rec->DIMEXE = 0.18;
  rec->DIMTXT = 0.18;
  rec->DIMCEN = 0.09;
  rec->DIMALTF = 25.4;
  rec->DIMLFAC = 1.0;
  rec->DIMTFAC = 1.0;
  rec->DIMTIH = 1;
  rec->DIMTOH = 1;
  rec->DIMALTD = 2;
  CRweDrawing* d = RWE_CurrentDrawing();
  // Taken from the current drawing, and null when there is none or it has no text style.
  rec->DIMTXSTY = d ? FirstHandle(&d->styles) : nullptr;
  return Done(RWE_OK);
}

int32_t CDBViewTableDefault(RWE_VIEW_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  // Called for its counter alone: the name it builds is overwritten by the next line. That line
  // writes to the shared buffer as well, so names handed out earlier now read as a single space.
  NextName(kView, "VIEW");
  std::strcpy(g_defaultName, " ");
  rec->name = g_defaultName;
  rec->flags = 16;
  rec->height = 9.0;
  rec->width = 15.907;
  rec->center = {7.953782, 4.5};
  rec->direction = {0.0, 0.0, 1.0};
  rec->lensLength = 50.0;
  return Done(RWE_OK);
}

int32_t CDBUCSTableDefault(RWE_UCS_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kUcs, "UCS");
  rec->xAxis = {1.0, 0.0, 0.0};
  rec->yAxis = {0.0, 1.0, 0.0};
  return Done(RWE_OK);
}

int32_t CDBMlineTableDefault(RWE_MLINE_TBL* rec) {
  if (!rec) return Done(RWE_INVALID_PARAMETER);
  std::memset(rec, 0, sizeof *rec);
  rec->name = NextName(kMline, "MLINE");
  rec->elementCount = 2;
  // The block must hold as many elements as elementCount says, so change both together. It passes
  // to the caller. When the allocation fails the count is already 2 with no elements behind it, so
  // the result has to be checked before the elements are walked.
  rec->elements = static_cast<RWE_MLINE_ELEMENT*>(RWE_New(2 * sizeof(RWE_MLINE_ELEMENT)));
  if (!rec->elements) return Done(RWE_DRAWING_CORRUPTED);
  return Done(RWE_OK);
}

}  // extern "C"
