/*
 * Gives every kind of drawing its shared ground: packing of entity ids, record sizes, default
 * records, the order rule for attribute and vertex runs, shape lookups and last errors. A caller
 * typically fills a record with EntityDefault, alters it and hands it to EntityAdd, which the
 * derived kinds implement. CheckEntitySequence carries two run flags from one call to the next, so
 * entities must reach it in drawing order. Shape calls pass through to a table that may already
 * have been released, and then they fail. Each drawing has its own last error; the library's error
 * and its detail text are globals shared by all drawings.
 */
#include "exchange/interface/basedrawing.h"

#include <cstring>
#include <string>

#include "exchange/interface/shapetable.h"

namespace {

// The constant texts of new entities; a caller that keeps them hands their
// addresses back to EntityAdd, which copies the texts.
char kTextValue[] = "NOT_ASSIGNED";
char kAttdefValue[] = "NOT_ASSIGNED";
char kAttdefPrompt[] = "NOT_ASSIGNED";
char kAttdefTag[] = "NOT_ASSIGNED";
char kAttribValue[] = "NOT_ASSIGNED";
char kAttribTag[] = "NOT_ASSIGNED";
char kDimensionText[] = "NOT_ASSIGNED";
char kMtextText[] = "NOT_ASSIGNED";
char kToleranceText[] = "NOT_ASSIGNED";

// The viewport data block of a new VIEWPORT: a 32-bit 1, then "MVIEW".
unsigned char kViewportEed[224] = {1, 0, 0, 0, 'M', 'V', 'I', 'E', 'W', 0};

void Set3(double* p, double x, double y, double z) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

// Corners 1 and 4 both lie on the origin, so the default figure has three distinct points and is a
// triangle.
void SetCorners(double* c1, double* c2, double* c3, double* c4) {
  Set3(c1, 0, 0, 0);
  Set3(c2, 1, 1, 0);
  Set3(c3, 1, 0, 0);
  Set3(c4, 0, 0, 0);
}

// Sets the common fields whose default is not zero. It has to run after the record is cleared, or
// the clearing would wipe them.
void CommonDefaults(CDB_COMMON_ENTITY_type& c) {
  c.ltscale = 1.0;
  c.ltype = -1;
  c.color = -1;
  Set3(c.extrusion, 0, 0, 1);
}

}  // namespace

// Block 2, index 3 gives 0x00020003; block -1, index 5 gives 0x40000005. The high word never
// exceeds 0x4000, so a valid id is never negative and cannot be confused with KDW_FAIL. The index
// goes through 16 unsigned bits; otherwise a negative one would spread its sign over the block.
int32_t KDW_PackEntityId(short block, short index) {
  // Above 0x3FFF a block number would read back as the entities section.
  if (block < -1 || block > 0x3FFF) return KDW_FAIL;
  uint32_t high = block == -1 ? 0x4000u : static_cast<uint16_t>(block);
  return static_cast<int32_t>(high << 16 | static_cast<uint16_t>(index));
}

// Bit 0x4000 of the high word alone decides for block -1: 0x40000005 gives index 5, block -1.
// KDW_FAIL has that bit set too and would unpack to block -1, so test for failure before
// unpacking.
void KDW_UnpackEntityId(int32_t id, short* index, short* block) {
  uint32_t u = static_cast<uint32_t>(id);
  *index = static_cast<short>(u & 0xFFFF);
  uint16_t high = static_cast<uint16_t>(u >> 16);
  *block = (high & 0x4000) ? short(-1) : static_cast<short>(high);
}

// Types that share a record layout share a case. A type without its own case, such as CDB_SEQEND,
// gets the size of the common part only, so a new type with extra fields needs a case here.
size_t KDW_EntityRecordSize(int type) {
  switch (type) {
    case CDB_LINE:
    case CDB_3DLINE: return sizeof(CDB_LINE_ENTITY_type);
    case CDB_POINT: return sizeof(CDB_POINT_ENTITY_type);
    case CDB_CIRCLE: return sizeof(CDB_CIRCLE_ENTITY_type);
    case CDB_SHAPE: return sizeof(CDB_SHAPE_ENTITY_type);
    case CDB_TEXT: return sizeof(CDB_TEXT_ENTITY_type);
    case CDB_ARC: return sizeof(CDB_ARC_ENTITY_type);
    case CDB_TRACE:
    case CDB_SOLID: return sizeof(CDB_TRACE_ENTITY_type);
    case CDB_BLOCK: return sizeof(CDB_STARTBLOCK_ENTITY_type);
    case CDB_INSERT: return sizeof(CDB_INSERT_ENTITY_type);
    case CDB_ATTDEF: return sizeof(CDB_ATTDEF_ENTITY_type);
    case CDB_ATTRIB: return sizeof(CDB_ATTRIB_ENTITY_type);
    case CDB_POLYLINE: return sizeof(CDB_POLYLINE_ENTITY_type);
    case CDB_VERTEX: return sizeof(CDB_VERTEX_ENTITY_type);
    case CDB_3DFACE: return sizeof(CDB_3DFACE_ENTITY_type);
    case CDB_DIMENSION: return sizeof(CDB_DIMENSION_ENTITY_type);
    case CDB_VIEWPORT: return sizeof(CDB_VIEWPORT_ENTITY_type);
    case CDB_ELLIPSE: return sizeof(CDB_ELLIPSE_ENTITY_type);
    case CDB_SPLINE: return sizeof(CDB_SPLINE_ENTITY_type);
    case CDB_REGION:
    case CDB_3DSOLID:
    case CDB_BODY: return sizeof(CDB_REGION_ENTITY_type);
    case CDB_RAY:
    case CDB_XLINE: return sizeof(CDB_RAY_ENTITY_type);
    case CDB_MTEXT: return sizeof(CDB_MTEXT_ENTITY_type);
    case CDB_LEADER: return sizeof(CDB_LEADER_ENTITY_type);
    case CDB_TOLERANCE: return sizeof(CDB_TOLERANCE_ENTITY_type);
    case CDB_MLINE: return sizeof(CDB_MLINE_ENTITY_type);
    case CDB_OLE2FRAME: return sizeof(CDB_OLE2FRAME_ENTITY_type);
    default: return sizeof(CDB_COMMON_ENTITY_type);
  }
}

// The shape table receives this drawing while it is still being built: the support path and run
// flags, declared after the table, are not yet initialized, and the derived part does not exist.
// The table's constructor may therefore only keep the pointer. The offsets start at zero through
// the trailing parentheses.
CBaseDrawing::CBaseDrawing(int viewFlag)
    : m_viewFlag(viewFlag), m_xrefOffsets(new int32_t[KDW_XT_COUNT]()), m_shapeTable(new CShapeTable(this)) {}

CBaseDrawing::~CBaseDrawing() {
  delete m_shapeTable;
  delete[] m_xrefOffsets;
  delete[] m_supportPath;
}

// The control-shape file is closed while the table still exists. The null left behind makes a
// second call harmless, keeps the destructor from deleting twice, and turns later loads into 0 and
// lookups into KDW_FAIL.
void CBaseDrawing::ReleaseShapeTable() {
  if (!m_shapeTable) return;
  m_shapeTable->CloseControlShapes();
  delete m_shapeTable;
  m_shapeTable = nullptr;
}

int CBaseDrawing::LoadShapeFile(const char* file, const char* bigFont) {
  return m_shapeTable ? m_shapeTable->LoadFont(file, bigFont) : 0;
}

int CBaseDrawing::ReloadShapeFile(const char* file, short index, const char* bigFont) {
  return m_shapeTable ? m_shapeTable->ReloadShapeFile(file, index, bigFont) : 0;
}

char* KDW_StrDup(const char* text) {
  if (!text) return nullptr;
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

// Null clears the path. A pointer taken earlier from GetSupportPath is no longer valid after this
// call.
void CBaseDrawing::SetSupportPath(const char* path) {
  delete[] m_supportPath;
  m_supportPath = KDW_StrDup(path);
}

// The shape table of the drawing's shape and big-font files answers these;
// a drawing without one cannot name any shape.
short CBaseDrawing::GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name) {
  return shape ? GetShapeName(shape->style, shape->shape_number, name) : short(KDW_FAIL);
}
short CBaseDrawing::GetShapeName(short style, short shape, char* name) {
  // The table reports success as 1, while callers of the drawing expect 0; any other answer
  // becomes KDW_FAIL.
  return m_shapeTable && m_shapeTable->GetShapeName(style, shape, name) == 1 ? short(0) : short(KDW_FAIL);
}
short CBaseDrawing::GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data) {
  return shape ? GetShapeData(shape->style, shape->shape_number, data) : short(KDW_FAIL);
}
short CBaseDrawing::GetShapeData(short style, short shape, char* data) {
  return m_shapeTable && m_shapeTable->GetShapeData(style, shape, data) == 1 ? short(0) : short(KDW_FAIL);
}
short CBaseDrawing::GetShapeId(CDB_SHAPE_ENTITY_type* shape, char* name) {
  if (!shape) return KDW_FAIL;
  // The record's own fields are bound to the reference parameters, so whatever the lookup writes
  // to style and shape ends up in the record.
  return GetShapeId(shape->style, shape->shape_number, name);
}
short CBaseDrawing::GetShapeId(short& style, short& shape, char* name) {
  if (!m_shapeTable) return KDW_FAIL;
  // Unlike the name and data lookups, this one fails only on a negative answer; zero counts as
  // found.
  return m_shapeTable->GetShapeId(style, shape, name) < 0 ? short(KDW_FAIL) : short(0);
}

// The answer of a drawing kind that does not override this: refused, with the last error set.
short CBaseDrawing::StreamEntities() {
  SetError(KDW_ERR_BAD_ARGUMENT);
  return KDW_FAIL;
}

short CBaseDrawing::EntityDefault(CDB_ENTITY* record, short type) {
  // Pointers already in the record are overwritten, not freed, so a caller that owns such texts
  // must release them first.
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  CommonDefaults(record->common);
  switch (type) {
    case CDB_LINE:
      Set3(record->line.end, 1, 1, 0);
      break;
    case CDB_POINT:
      Set3(record->point.point, 1, 1, 0);
      break;
    case CDB_CIRCLE:
      Set3(record->circle.center, 1, 1, 0);
      record->circle.radius = 1.0;
      break;
    case CDB_SHAPE:
      Set3(record->shape.point, 3, 1, 0);
      record->shape.size = 1.0;
      record->shape.width_factor = 1.0;
      break;
    case CDB_TEXT:
      Set3(record->text.point, 3, 2, 0);
      record->text.height = 0.2;
      // This and the other default texts are borrowed static arrays: they must not be passed to
      // delete[], and writing through the pointer would change the default of every later record.
      record->text.value = kTextValue;
      record->text.width_factor = 1.0;
      break;
    case CDB_TRACE:
    case CDB_SOLID:
      SetCorners(record->trace.corner1, record->trace.corner2, record->trace.corner3, record->trace.corner4);
      break;
    case CDB_3DFACE:
      SetCorners(record->face3d.corner1, record->face3d.corner2, record->face3d.corner3, record->face3d.corner4);
      break;
    case CDB_INSERT:
      // The clearing left zeros here, which would shrink the inserted block to nothing.
      record->insert.xscale = record->insert.yscale = record->insert.zscale = 1.0;
      record->insert.columns = 1;
      record->insert.rows = 1;
      break;
    case CDB_ATTDEF:
      Set3(record->attdef.point, 1, 2, 0);
      record->attdef.height = 0.2;
      record->attdef.value = kAttdefValue;
      record->attdef.prompt = kAttdefPrompt;
      record->attdef.tag = kAttdefTag;
      record->attdef.width_factor = 1.0;
      break;
    case CDB_ATTRIB:
      record->attrib.height = 0.2;
      record->attrib.value = kAttribValue;
      record->attrib.tag = kAttribTag;
      record->attrib.width_factor = 1.0;
      break;
    case CDB_DIMENSION:
      record->dimension.text = kDimensionText;
      break;
    case CDB_VIEWPORT: {
      CDB_VIEWPORT_ENTITY_type& v = record->viewport;
      v.paperspace = 1;
      // The size is that of the whole 224-byte array, including the zeros behind the text.
      v.eed_size = sizeof kViewportEed;
      v.eed = kViewportEed;
      v.vport.view_center[0] = 7.953781512605;
      v.vport.view_center[1] = 4.5;
      v.vport.snap_spacing[0] = v.vport.snap_spacing[1] = 1.0;
      Set3(v.vport.view_dir, 0, 0, 1);
      v.vport.view_height = 9.0;
      v.vport.lens_length = 50.0;
      v.vport.id = 1;
      v.vport.circle_zoom = 100;
      v.vport.fast_zoom = 1;
      v.vport.ucs_icon = 1;
      // The center is half the width and height (15.90756302521 / 2 = 7.953781512605, 9.0 / 2 =
      // 4.5), which puts the lower left corner on the origin. The view center and view height
      // above repeat these values, so change them together.
      Set3(v.center, 7.953781512605, 4.5, 0);
      v.width = 15.90756302521;
      v.height = 9.0;
      // Six bytes: the five letters and the terminating zero.
      std::memcpy(v.app_text, "MVIEW", 6);
      v.eed_version = 16;
      break;
    }
    case CDB_MTEXT:
      record->mtext.text = kMtextText;
      record->mtext.height = 0.2;
      record->mtext.ref_width = 5.0;
      record->mtext.attachment = 1;
      record->mtext.direction = 1;
      break;
    case CDB_LEADER:
      Set3(record->leader.point1, 0, 0, 1);
      Set3(record->leader.point2, 1, 0, 0);
      record->leader.arrowhead = 1;
      record->leader.text_height = 0.9;
      break;
    case CDB_TOLERANCE:
      record->tolerance.text = kToleranceText;
      Set3(record->tolerance.direction, 1, 0, 0);
      Set3(record->tolerance.point3, 0, 0, 1);
      break;
    // Zeros and the common defaults are enough for these, but they must be listed to get their
    // type set below.
    case CDB_ARC:
    case CDB_SEQEND:
    case CDB_POLYLINE:
    case CDB_ELLIPSE:
    case CDB_VERTEX:
      break;
    default:
      // Not a type that gets defaults: the record stays without a type.
      return 0;
  }
  // Set only for the types handled above. The return value is 0 either way, so a caller detects an
  // unsupported type by the type field still being zero.
  record->common.type = type;
  return 0;
}

// Reads only the record's type and moves the run flags when the entity is accepted; a rejected one
// leaves them as they were. INSERT, ATTRIB, ATTRIB, SEQEND passes, whereas a VERTEX with no
// POLYLINE open fails with KDW_ERR_SEQUENCE. Call it once per entity, since a second call for the
// same POLYLINE would be rejected.
short CBaseDrawing::CheckEntitySequence(CDB_ENTITY* record) {
  m_lastError = 0;
  auto reject = [this]() {
    m_lastError = KDW_ERR_SEQUENCE;
    return short(KDW_FAIL);
  };
  switch (record->common.type) {
    case CDB_INSERT:
      m_insertRun = 1;
      return 0;
    case CDB_ATTRIB:
      return m_insertRun ? short(0) : reject();
    case CDB_SEQEND:
      if (!m_insertRun && !m_polylineRun) return KDW_FAIL;  // nothing to close; no error
      m_insertRun = m_polylineRun = 0;
      return 0;
    case CDB_POLYLINE:
      if (m_polylineRun) return reject();
      m_polylineRun = 1;
      return 0;
    case CDB_VERTEX:
      return m_polylineRun ? short(0) : reject();
    default:
      // An open polyline must be closed by SEQEND before an ordinary entity. An insert run needs
      // no SEQEND, as an insert may have no attributes, so the next ordinary entity simply ends
      // it.
      if (m_polylineRun) return reject();
      m_insertRun = 0;
      return 0;
  }
}

namespace {
short g_lastError = 0;
}

namespace {
short g_detailCode = 0;
std::string g_detail;
}  // namespace

void KDW_SetLastError(short code) { g_lastError = code; }
short KDW_GetLastError() { return g_lastError; }

// A null text is stored as empty, which KDW_GetErrorDetail reports as no detail.
void KDW_SetErrorDetail(short code, const char* text) {
  g_detailCode = code;
  g_detail = text ? text : "";
}
// A detail stored with -402 is not returned for -401, and code 0 never has one. The pointer refers
// to the stored string and holds only until the next KDW_SetErrorDetail.
const char* KDW_GetErrorDetail(short code) {
  return code != 0 && code == g_detailCode && !g_detail.empty() ? g_detail.c_str() : nullptr;
}

// For number 2 this takes the first block, then steps twice, freeing the texts before each step.
// On success the texts of the last block belong to the caller. Texts in the record at entry are
// not freed here.
short CBaseDrawing::GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* block) {
  if (!block) return KDW_FAIL;
  // Each step hands out new copies of the texts; those of the steps passed
  // over are freed here.
  auto release = [block]() {
    delete[] block->name;
    delete[] block->name2;
    delete[] block->xref_path;
    // Nulled so that a following step which fails without filling the record leaves the caller no
    // freed pointers.
    block->name = block->name2 = block->xref_path = nullptr;
  };
  if (GetFirstBlock(block) == KDW_FAIL) return KDW_FAIL;
  for (short i = 0; i < number; ++i) {
    release();
    if (GetNextBlock(block) == KDW_FAIL) return KDW_FAIL;
  }
  return 0;
}
