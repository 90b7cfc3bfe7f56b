/*
 * Sets up and frees the tables that hold one open project, and keeps the smaller state around
 * them: project info, names, snap point, layer display orders and preview records. Table block
 * sizes come from one capacity set shared by the whole program, so CAD_SetInitData affects
 * projects initialised after it. The constructor does little: Init has to run before the tables
 * are used, and Release, which the destructor calls, frees them. Preview records pass through
 * AddRubberRecord, which remembers the block it is filling and keeps a running digest of the
 * rubber list. Layer orders are read and written in the current window's layer records, not in the
 * project's own layer table.
 */
#include "core/database/filedata.h"

#include <cmath>
#include <new>

#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"

// Both switches must be non-zero for a selected item to be highlighted solid; see
// IsSolidHighlight.
int CAD_HighlightSelect = 1;
int CAD_HighlightSolid = 1;
// Copied into a project by its constructor and again by Init, so a change here does not reach a
// project that is already set up.
LONG CAD_SystemTextRubberMode = 1;

// ---------------------------------------------------------------------------
// Table capacities

namespace {

// Matched to the fields by position: a field added to or moved within CAD_InitDataStruct shifts
// the numbers after it without a compile error.
constexpr CAD_InitDataStruct kDefaultInitData = {50, 45, 277, 25000, 8928, 2083, 2272, 217, 312, 769, 303,  8,  8,
                                                 55, 10, 20,  2500,  5000, 54,   128,  74,  172, 312, 1388, 384};

CAD_InitDataStruct g_initData = kDefaultInitData;

// These two are block sizes in bytes, as C_DIM::Init takes them, not record counts. With 4-byte
// LONG entries, 500 bytes hold 125 of them.
constexpr unsigned kPaintListBlock = 500;
constexpr unsigned kReferBlock = 20000;

// Turns records per block into bytes: 10 records of 24 bytes give 240.
unsigned Block(LONG perBlock, size_t size) { return static_cast<unsigned>(perBlock * size); }
// A list table stores link data beside its records, so the room for the links is added per record;
// with plain Block fewer records than asked for would fit.
unsigned ListBlock(LONG perBlock, size_t size) { return static_cast<unsigned>(perBlock * (size + C_LIST::kLinkSize)); }

// Frees each inner table of a table of tables, then the outer one.
void TermNested(C_DIMEXT& outer) {
  // The inner tables go first: they were constructed by hand inside the outer table's storage, so
  // nothing else runs their destructors, and after outer.Term() they could no longer be reached.
  for (LONG b = 0; b < outer.Count(); ++b) {
    C_DIMEXT* inner = reinterpret_cast<C_DIMEXT*>(outer.Ptr(b));
    if (inner) inner->~C_DIMEXT();
  }
  outer.Term();
}

// Appends one empty inner table of records of the given size.
bool AddNested(C_DIMEXT& outer, unsigned size, LONG perBlock) {
  LONG n = outer.Count();
  // Asking for the element just past the end makes the table grow by one.
  char* p = outer.Ptr(n);
  if (!p) {
    // The count goes back to n, so a failed append leaves no entry behind that was never
    // constructed.
    outer.Count(n);
    return false;
  }
  // Constructed in place, so that its lifetime has to be ended by the explicit destructor call in
  // TermNested.
  C_DIMEXT* inner = new (p) C_DIMEXT();
  inner->Init(size, Block(perBlock, size), 1);
  return true;
}

}  // namespace

const CAD_InitDataStruct& CAD_InitData() { return g_initData; }

const CAD_InitDataStruct& CAD_DefaultInitData() { return kDefaultInitData; }

int CAD_SetInitData(const CAD_InitDataStruct* data) {
  if (!data) return 0;
  // Reads the structure as a plain array of LONG, which holds as long as its fields are LONG
  // throughout. One value below 1 refuses the whole set and leaves the old one in force, since a
  // block must hold at least one record.
  const LONG* v = reinterpret_cast<const LONG*>(data);
  for (size_t i = 0; i < sizeof *data / sizeof(LONG); ++i)
    if (v[i] < 1) return 0;
  g_initData = *data;
  return 1;
}

// ---------------------------------------------------------------------------
// Construction, initialisation and release

CAD_FileData::CAD_FileData() : m_header(), m_info(), m_title(), m_fileName(), m_settingBlock() {
  m_textRubberMode = CAD_SystemTextRubberMode;
}

CAD_FileData::~CAD_FileData() { Release(); }

// Brings the project to its empty starting state with the capacities in force at this moment. The
// header and info are cleared, but the file name and title are left as they are, so a caller that
// reuses the object sets them itself.
void CAD_FileData::Init() {
  const CAD_InitDataStruct& c = g_initData;
  const unsigned ids = Block(c.IdLists, sizeof(LONG));

  m_selPoints.Init(sizeof(CAD_SelPoint), Block(c.IdLists, sizeof(CAD_SelPoint)));
  m_pointRepaint.Init(sizeof(CAD_SelPoint), Block(c.IdLists, sizeof(CAD_SelPoint)));
  for (C_DIM* d : {&m_selPrims, &m_primRepaint, &m_selObjects, &m_objectRepaint, &m_selGroups, &m_groupRepaint,
                   &m_highlights, &m_highlightRepaint})
    d->Init(sizeof(LONG), ids);
  // This is a position in m_externals, where 0 is a valid entry; -1 therefore stands for no
  // selection.
  m_selExternal = -1;
  m_prevSelExternal = -1;
  // For external objects id 0 means none: the path and cell code treats a record with ExtId 0 as
  // freed.
  m_layerIdCounter = m_objectIdCounter = m_primIdCounter = 0;
  m_groupIdCounter = m_externalIdCounter = 0;
  m_curObject = -1;
  m_curPrim = -1;
  m_curOffsetX = m_curOffsetY = 0.0;
  m_curScale = 1.0;
  m_curColor = m_curBack = m_curLStyle = m_curPattern = m_curFont = 0;
  m_curLayer = 0;
  std::memset(m_header, 0, sizeof m_header);
  std::memset(&m_info, 0, sizeof m_info);
  // The cleared value 0 is outside the range 1 to 4 that SetNuriMode accepts, so a valid mode is
  // set here.
  m_info.FillOrder = 1;

  m_objectTypes.Init(sizeof(CAD_ObjectTypeRec), Block(c.ObjectTypes, sizeof(CAD_ObjectTypeRec)));
  m_sysAttTypes.Init(sizeof(CAD_AttTypeRec), Block(c.AttTypes, sizeof(CAD_AttTypeRec)));
  m_userAttTypes.Init(sizeof(CAD_AttTypeRec), Block(c.AttTypes, sizeof(CAD_AttTypeRec)));
  m_plans.Init(sizeof(CAD_PlanRec), ListBlock(c.Plans, sizeof(CAD_PlanRec)));
  m_planLayers.Init(sizeof(CAD_PlanLayer), ListBlock(c.PlanLayers, sizeof(CAD_PlanLayer)));
  m_layers.Init(sizeof(CAD_LayerRec), ListBlock(c.Layers, sizeof(CAD_LayerRec)));
  NoteLayersChanged();
  m_layerIndex.Init(sizeof(LONG), Block(c.Layers, sizeof(CAD_LayerRec)));
  m_envPoints.Init(sizeof(CAD_PointRec), Block(c.Points, sizeof(CAD_PointRec)), 1);
  m_objects.Init(sizeof(CAD_ObjectRec), Block(c.Objects, sizeof(CAD_ObjectRec)), 1);
  m_sysValuesFile.Init(sizeof(CAD_AttrRec), Block(c.AttrValues, sizeof(CAD_AttrRec)), 1);
  m_userValuesFile.Init(sizeof(CAD_AttrRec), Block(c.AttrValues, sizeof(CAD_AttrRec)), 1);
  // The old inner tables are destroyed before the outer ones are set up again; afterwards their
  // addresses would be lost.
  TermNested(m_sysValueBlocks);
  TermNested(m_userValueBlocks);
  m_sysValueBlocks.Init(sizeof(C_DIMEXT), Block(10, sizeof(C_DIMEXT)), 1);
  m_userValueBlocks.Init(sizeof(C_DIMEXT), Block(10, sizeof(C_DIMEXT)), 1);
  // The outer tables start out with one empty inner table, and an outer block has room for ten.
  AddNested(m_sysValueBlocks, sizeof(CAD_AttrRec), c.AttrValues);
  AddNested(m_userValueBlocks, sizeof(CAD_AttrRec), c.AttrValues);
  m_prims.Init(sizeof(CAD_PrimRec), Block(c.Prims, sizeof(CAD_PrimRec)), 1);
  m_primExts.Init(sizeof(CAD_PrimExtRec), Block(c.Prims, sizeof(CAD_PrimExtRec)), 1);
  m_points.Init(sizeof(CAD_PointRec), Block(c.Points, sizeof(CAD_PointRec)), 1);
  m_links.Init(sizeof(CAD_LinkRec), Block(c.Links, sizeof(CAD_LinkRec)));
  m_groups.Init(sizeof(CAD_GroupRec), Block(c.Groups, sizeof(CAD_GroupRec)));
  m_externals.Init(sizeof(CAD_ExternalRec), Block(c.Externals, sizeof(CAD_ExternalRec)));
  m_tableCells.Init(sizeof(CAD_TableCellRec), Block(c.TableCells, sizeof(CAD_TableCellRec)));
  m_rubbers.Init(sizeof(CAD_RubberRec), Block(c.Rubbers, sizeof(CAD_RubberRec)));
  // The remembered block belongs to the storage the table had before. Dropping it makes the next
  // AddRubberRecord look the block up again through Ptr.
  m_rubberBlock = nullptr;
  m_markers.Init(sizeof(CAD_RubberRec), Block(c.Rubbers, sizeof(CAD_RubberRec)));
  m_markerBlock = nullptr;
  m_markerState = 0;
  ClearPendingChanges();
  m_primStamps.Init(sizeof(CAD_UndoStamp), Block(c.UndoStamps, sizeof(CAD_UndoStamp)));
  m_objectStamps.Init(sizeof(CAD_UndoStamp), Block(c.UndoStamps, sizeof(CAD_UndoStamp)));
  m_groupStamps.Init(sizeof(CAD_UndoStamp), Block(c.UndoStamps, sizeof(CAD_UndoStamp)));
  TermNested(m_sysValueStamps);
  TermNested(m_userValueStamps);
  m_sysValueStamps.Init(sizeof(C_DIMEXT), Block(10, sizeof(C_DIMEXT)), 1);
  m_userValueStamps.Init(sizeof(C_DIMEXT), Block(10, sizeof(C_DIMEXT)), 1);
  AddNested(m_sysValueStamps, sizeof(CAD_UndoStamp), c.UndoStamps);
  AddNested(m_userValueStamps, sizeof(CAD_UndoStamp), c.UndoStamps);
  m_extPaths.Init(sizeof(CAD_ExtPathRec), Block(c.ExtPaths, sizeof(CAD_ExtPathRec)));
  // Has to come before the three loaded-content tables are set up again, while their records can
  // still be read.
  ReleaseExternalContent();
  m_loadedBitmaps.Init(sizeof(CAD_ExtBitmapRec), Block(c.LoadedBitmaps, sizeof(CAD_ExtBitmapRec)));
  m_loadedMetafiles.Init(sizeof(CAD_ExtMetaRec), Block(c.LoadedMetafiles, sizeof(CAD_ExtMetaRec)));
  m_loadedTexts.Init(sizeof(CAD_ExtTextRec), Block(c.LoadedTexts, sizeof(CAD_ExtTextRec)), 1);
  m_hiddenPrims = 0;
  m_changedExternal = 0;
  m_selVLine = m_selCellColumn = m_selCellRow = -1;
  m_scanCursor = 0;
  m_scanLastPrim = -1;
  m_scanLastElement = -1;
  m_scanX = m_scanY = 0.0;
  m_scanState = 0;
  m_scanMask = 0;
  m_pickBaseX = m_pickBaseY = 0.0;
  m_pickMarkKind = 0;
  m_pickLock = 0;
  // Entries 1, 5, 7 and 8 start at -1, the others at 0. The copy writes nine LONGs, so
  // m_selectState must not become shorter.
  const LONG sel[9] = {0, -1, 0, 0, 0, -1, 0, -1, -1};
  std::memcpy(m_selectState, sel, sizeof sel);
  m_selectX = m_selectY = 0.0;
  m_groupIter = 0;
  m_groupPickPrim = -1;
  m_groupPickResume = 0;
  m_groupPickGroup = -1;
  m_groupPrevGroup = -1;
  m_groupPrevSelected = 0;
  m_referIter = 0;
  m_referState = 0;
  m_markerMark = -1;
  m_snapFlag = 0;
  m_snapX = m_snapY = 0.0;
  m_condense = 1;
  m_textRubberMode = CAD_SystemTextRubberMode;
  m_primCounts.Init(sizeof(CAD_PrimCount), Block(c.Objects, sizeof(CAD_PrimCount)), 1);
  m_sysTypeIndex.Init(sizeof(CAD_TypeIndex), Block(c.Objects, sizeof(CAD_TypeIndex)), 1);
  m_userTypeIndex.Init(sizeof(CAD_TypeIndex), Block(c.Objects, sizeof(CAD_TypeIndex)), 1);
  m_refers.Init(sizeof(CAD_ReferRec), kReferBlock);
  m_curRefer = -1;
  m_scanMode = 1;
  for (C_DIM& d : m_paintLists) d.Init(sizeof(LONG), kPaintListBlock);
  m_tkmdMode = 1;

  // The project's style tables start as copies of the system tables.
  m_lstyles.Init();
  m_fonts.Init();
  m_colors.Init();
  m_patterns.Init();
  CAD_LStyleStruct ls;
  for (LONG i = 0; SystemLStyleTable.GetAt(&ls, i) == 0; ++i) m_lstyles.Set(&ls, -1);
  m_lstyles.SetCur(1);
  CAD_FontStruct f;
  for (LONG i = 0; SystemFontTable.GetAt(&f, i) == 0; ++i) m_fonts.Set(&f, -1);
  m_fonts.SetCur(1);
  CAD_ColorStruct col;
  // Bounded by Count as well as by GetAt, unlike the other copies, which run until GetAt refuses
  // an index.
  for (LONG i = 0; i < SystemColorTable.Count() && SystemColorTable.GetAt(&col, i) == 0; ++i) m_colors.Set(&col, -1);
  m_colors.SetCur(1);
  CAD_PatternStruct p;
  // The qualified name calls the base table's Set whatever the pattern table declares itself. The
  // formats are copied separately below, where the current format count serves as the index just
  // past the last one.
  for (LONG i = 0; SystemPatternTable.GetAt(&p, i) == 0; ++i)
    m_patterns.CAD_StyleTableBase<CAD_PatternStruct>::Set(&p, -1);
  CAD_PatFormStruct fl;
  for (LONG i = 0; SystemPatternTable.GetFormat(&fl, i) == 0; ++i) m_patterns.SetFormat(&fl, m_patterns.CountFormat());
  // Patterns start at entry 0, whereas line styles, fonts and colors start at entry 1.
  m_patterns.SetCur(0);

  // Comes last, so that nothing the filling above may have recorded can be undone by the user.
  ClearUndo();
}

// The destructor calls this even when it has already been called, so whatever is added here must
// bear a second run.
void CAD_FileData::Release() {
  // Runs first because the loaded bitmap, metafile and text tables are freed further down.
  ReleaseExternalContent();
  for (C_DIM* d :
       {&m_selPoints,  &m_pointRepaint,    &m_selPrims,    &m_primRepaint, &m_selObjects,    &m_objectRepaint,
        &m_selGroups,  &m_groupRepaint,    &m_objectTypes, &m_sysAttTypes, &m_userAttTypes,  &m_layerIndex,
        &m_links,      &m_groups,          &m_externals,   &m_tableCells,  &m_rubbers,       &m_markers,
        &m_primStamps, &m_objectStamps,    &m_groupStamps, &m_extPaths,    &m_loadedBitmaps, &m_loadedMetafiles,
        &m_highlights, &m_highlightRepaint})
    d->Term();
  m_rubberBlock = m_markerBlock = nullptr;
  for (C_DIMEXT* d : {&m_envPoints, &m_objects, &m_sysValuesFile, &m_userValuesFile, &m_prims, &m_primExts, &m_points,
                      &m_loadedTexts, &m_primCounts, &m_sysTypeIndex, &m_userTypeIndex})
    d->Term();
  TermNested(m_sysValueBlocks);
  TermNested(m_userValueBlocks);
  TermNested(m_sysValueStamps);
  TermNested(m_userValueStamps);
  m_plans.Term();
  m_planLayers.Term();
  m_layers.Term();
  NoteLayersChanged();
  // Reference projects are owned by their referring project.
  for (LONG i = 0; i < m_refers.Count(); ++i) {
    CAD_ReferRec r;
    if (cad::Get(m_refers, i, r) && r.Project) {
      // The global pointer is cleared before the delete, or it would go on pointing at a freed
      // project. As the table owns its entries, a project may stand in one such table and once in
      // it; otherwise it would be deleted twice.
      if (CurReferFile == r.Project) CurReferFile = nullptr;
      delete r.Project;
    }
  }
  m_refers.Term();
  m_curRefer = -1;
  for (C_DIM& d : m_paintLists) d.Term();
  m_lstyles.Term();
  m_fonts.Term();
  m_colors.Term();
  m_patterns.Term();
  m_selExternal = -1;
  m_prevSelExternal = -1;
  m_curObject = -1;
  m_curPrim = -1;
}

// ---------------------------------------------------------------------------
// Small accessors

LONG CAD_FileData::GetInfo(CAD_ProjectInfo* out) const {
  if (out) *out = m_info;
  return 0;
}

// Returns 1 when the change marked the project as edited, else 0. With the flag at 1, an info
// carrying flag 0 is stored whole and the flag stays 0, which is how a caller clears it. With the
// flag at 0, an info that also has 0 but differs in another field is stored and the flag becomes
// 1.
LONG CAD_FileData::SetInfo(const CAD_ProjectInfo* info) {
  if (!info) return 0;
  // A bytewise comparison that includes any padding, so a caller does best to start from the copy
  // GetInfo gives.
  if (std::memcmp(info, &m_info, sizeof m_info) == 0) return 0;
  bool clearing = info->EditFlag != m_info.EditFlag && info->EditFlag == 0;
  m_info = *info;
  if (clearing) return 0;
  m_info.EditFlag = 1;
  return 1;
}

void CAD_FileData::SetFileName(const char* path) { sjis::CopyBounded(m_fileName, sizeof m_fileName, path ? path : ""); }

// No size is passed: out must have room for as many bytes as m_fileName holds.
void CAD_FileData::GetFileName(char* out) const {
  if (out) std::strcpy(out, m_fileName);
}

void CAD_FileData::SetTitle(const char* title) { sjis::CopyBounded(m_title, sizeof m_title, title ? title : ""); }

// A mode outside 1 to 4 is refused with 0 and the old one stays. Unlike SetInfo, this does not
// raise the edit flag.
LONG CAD_FileData::SetNuriMode(LONG mode) {
  if (mode < 1 || mode > 4) return 0;
  m_info.FillOrder = static_cast<int16_t>(mode);
  return 1;
}

void CAD_FileData::SetSnapPoint(double x, double y) {
  m_snapX = x;
  m_snapY = y;
  m_snapFlag = 1;
}

// The coordinates are filled in even when no point has been set; the returned flag tells whether
// they mean anything.
LONG CAD_FileData::GetSnapPoint(double* x, double* y) const {
  if (x) *x = m_snapX;
  if (y) *y = m_snapY;
  return m_snapFlag;
}

LONG CAD_FileData::MarkScanList() { return m_markerMark = m_markers.Count(); }

// Blanks the markers added since MarkScanList without shortening the table. With the mark at 3 and
// five records, records 3 and 4 get kind 0 and the count stays 5. The mark is then dropped, so a
// second call does nothing.
void CAD_FileData::ClearScanListFromMark() {
  if (m_markerMark < 0) return;
  for (LONG i = m_markerMark; i < m_markers.Count(); ++i) {
    CAD_RubberRec* r = cad::At<CAD_RubberRec>(m_markers, i);
    if (r) r->Kind = 0;
  }
  m_markerMark = -1;
}

// A non-zero font is what tells a text element here. The result is the number of records looked
// at, not of those changed.
LONG CAD_FileData::SetTextPrimsSetSize() {
  LONG n = m_prims.Count();
  for (LONG i = 0; i < n; ++i) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (p && p->Font != 0) p->Flags |= PRIM_SET_SIZE;
  }
  NotePrimChanged();
  return n;
}

LONG CAD_FileData::IsSolidHighlight(LONG selected) const {
  if (selected == 0) return 1;
  return (CAD_HighlightSelect && CAD_HighlightSolid) ? 1 : 0;
}

// The index is a position in m_objects, not an id. Neither this nor SetObjectData2 marks the
// project as edited.
LONG CAD_FileData::SetObjectId(LONG index, LONG id) {
  CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, index);
  if (!o) return -1;
  o->Id = id;
  return 0;
}

LONG CAD_FileData::SetObjectData2(LONG index, LONG serial) {
  CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, index);
  if (!o) return -1;
  o->Serial = serial;
  return 0;
}

void CAD_FileData::RayRubber(double x1, double y1, double x2, double y2, LONG list, double scale) {
  // Turns the points against the window's drawing angle, then scales them; without a window the
  // angle is 0. At a quarter turn c is 0 and s is -1, so (1, 0) becomes (0, -1), and with scale 2
  // the record gets (0, -2).
  double a = CurWindow ? -CurWindow->GetDrawAngle() : 0.0;
  double c = std::cos(a), s = std::sin(a);
  double rx1 = x1 * c - y1 * s, ry1 = x1 * s + y1 * c;
  double rx2 = x2 * c - y2 * s, ry2 = x2 * s + y2 * c;
  AddRubberRecord(static_cast<int>(list), 14, rx1 * scale, ry1 * scale, rx2 * scale, ry2 * scale, 0.0, 0.0, nullptr, 1);
}

LONG CAD_FileData::AddRubberRecord(int list, uint8_t kind, double v1, double v2, double v3, double v4, double v5,
                                   double v6, const char* text, uint16_t value) {
  // Written in place: a preview adds a record for every segment it shows.
  C_DIM& into = list == 0 ? m_rubbers : m_markers;
  const LONG n = into.Count();
  // The quick way: while position n lies in the remembered block, its address is worked out
  // without going through the table.
  CAD_RubberRec* r = list == 0 ? RubberInBlock(n) : MarkerInBlock(n);
  if (r) {
    into.m_count = n + 1;  // as the array's own Ptr raises it
  } else {
    // Position n is outside the remembered block, so the table finds or allocates it. If that
    // fails, the count is put back and 0 is returned.
    r = reinterpret_cast<CAD_RubberRec*>(into.Ptr(n));
    if (!r) {
      into.Count(n);
      return 0;
    }
    if (into.m_perBlock > 0) {
      LONG& first = list == 0 ? m_rubberBlockFirst : m_markerBlockFirst;
      // Remembers the whole block for the calls that follow. With 128 records per block and n =
      // 300, the remainder is 44, so the block spans 256 up to but not including 384 and starts 44
      // records before r.
      first = n - LONG(uint32_t(n) % into.m_perBlock);
      (list == 0 ? m_rubberBlockEnd : m_markerBlockEnd) = first + LONG(into.m_perBlock);
      (list == 0 ? m_rubberBlock : m_markerBlock) = reinterpret_cast<char*>(r) - size_t(n - first) * into.m_length;
    }
  }
  r->Kind = kind;
  r->Pad1 = 0;
  r->Value[0] = v1, r->Value[1] = v2, r->Value[2] = v3;
  r->Value[3] = v4, r->Value[4] = v5, r->Value[5] = v6;
  r->Value16 = value;
  // A text of more than 128 bytes is dropped rather than shortened.
  if (text && std::strlen(text) <= 128) {
    std::strncpy(r->Text, text, sizeof r->Text);
  } else {
    // Only a text record's text is read: the rest of the field is left.
    r->Text[0] = '\0';
  }
  // Pad2 is left as the zeroed block has it: it lies in a cache line of its
  // own that a preview's records need not touch.
  if (list == 0) {
    // Two lanes of a multiply-rotate digest over the words a record draws
    // from (the values as given, not read back); a text is never drawn from
    // the window's copy, so its text is left out. A record's words are
    // mixed apart from each other and only their sum goes through the chain
    // of records: a preview adds a record for every segment, and a chain
    // through every word waited on each multiply in turn.
    auto bits = [](double v) {
      // Takes the bit pattern, so 0.0 and -0.0 count as different values.
      uint64_t u;
      std::memcpy(&u, &v, sizeof u);
      return u;
    };
    // Kind fills bits 0 to 7 and value the 16 bits above: kind 14 with value 1 gives 14 + 256 =
    // 270.
    const uint64_t w0 = uint64_t(kind) | uint64_t(value) << 8, w1 = bits(v1), w2 = bits(v2), w3 = bits(v3),
                   w4 = bits(v4), w5 = bits(v5), w6 = bits(v6);
    auto lane = [](uint64_t w, uint64_t k) {
      // The shift binds tighter than the exclusive or. It brings high bits of the product down,
      // since a multiply carries changes upward only.
      const uint64_t x = w * k;
      return x ^ x >> 29;
    };
    auto turn = [](uint64_t w, uint64_t k, uint64_t m) {
      // Rotates left by 23 bits; the two shifts must add up to 64.
      const uint64_t y = (w ^ k) * m;
      return y << 23 | y >> 41;
    };
    // The words have multipliers of their own: with a shared one, a record with v1 and v2
    // exchanged would give the same sum.
    const uint64_t ha = lane(w0, 0x9E3779B97F4A7C15ull) + lane(w1, 0xBF58476D1CE4E5B9ull) +
                        lane(w2, 0x94D049BB133111EBull) + lane(w3, 0xD6E8FEB86659FD93ull) +
                        lane(w4, 0xA0761D6478BD642Full) + lane(w5, 0xE7037ED1A0B428DBull) +
                        lane(w6, 0x8EBC6AF09C88C6E3ull);
    const uint64_t hb = turn(w0, 0xC2B2AE3D27D4EB4Full, 0x589965CC75374CC3ull) ^
                        turn(w1, 0x165667B19E3779F9ull, 0xC4CEB9FE1A85EC53ull) ^
                        turn(w2, 0x85EBCA77C2B2AE63ull, 0xFF51AFD7ED558CCDull) ^
                        turn(w3, 0x27D4EB2F165667C5ull, 0x27D4EB2F165667C5ull) ^
                        turn(w4, 0xFF51AFD7ED558CCDull, 0x85EBCA77C2B2AE63ull) ^
                        turn(w5, 0xC4CEB9FE1A85EC53ull, 0x165667B19E3779F9ull) ^
                        turn(w6, 0x589965CC75374CC3ull, 0xC2B2AE3D27D4EB4Full);
    // Multiplying and rotating after each record makes the digest depend on the order of the
    // records, not just on which ones there are.
    uint64_t a = (m_rubberDigest[0] ^ ha) * 0x9E3779B97F4A7C15ull;
    uint64_t b = (m_rubberDigest[1] + hb) * 0xC2B2AE3D27D4EB4Full;
    m_rubberDigest[0] = a << 31 | a >> 33, m_rubberDigest[1] = b << 27 | b >> 37;
    // The digest does not cover texts, so equal digests say nothing about them; this count shows
    // how many text records went in.
    if (kind == 6) ++m_rubberTexts;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Layer display order of the current window

LONG CAD_FileData::SetLayerOrders(LONG layer, uint16_t fill, uint16_t nonFill) {
  // Reads the window's whole layer record and writes it back, so its other fields survive. Orders
  // are stored as signed 16-bit values: 40000 is kept as -25536. Without a current window or such
  // a layer the result is 0.
  CAD_LayerRec l;
  if (!CurWindow || CurWindow->GetLayer(&l, layer) < 0) return 0;
  l.FillOrder = static_cast<int16_t>(fill);
  l.LineOrder = static_cast<int16_t>(nonFill);
  return CurWindow->SetLayer(&l, layer) < 0 ? 0 : 1;
}

LONG CAD_FileData::SetLayerOrder(LONG layer, uint16_t order) { return SetLayerOrders(layer, order, order); }

LONG CAD_FileData::ResetLayerOrder(LONG layer) { return SetLayerOrders(layer, 0, 0); }

// Answers with the fill order, which equals the line order after SetLayerOrder. A result of 0 can
// mean order 0 as well as a missing window or layer.
LONG CAD_FileData::GetLayerOrder(LONG layer) {
  CAD_LayerRec l;
  if (!CurWindow || CurWindow->GetLayer(&l, layer) < 0) return 0;
  return l.FillOrder;
}

// which selects the order: 0 both, 1 lines, 2 fills. Another value writes the record back
// unchanged and still returns 1.
LONG CAD_FileData::SetLayerOrder2(LONG layer, LONG which, uint16_t order) {
  CAD_LayerRec l;
  if (!CurWindow || CurWindow->GetLayer(&l, layer) < 0) return 0;
  if (which == 0 || which == 2) l.FillOrder = static_cast<int16_t>(order);
  if (which == 0 || which == 1) l.LineOrder = static_cast<int16_t>(order);
  return CurWindow->SetLayer(&l, layer) < 0 ? 0 : 1;
}

// For which 0 the line order is returned, whereas GetLayerOrder gives the fill order; the two
// differ once the orders have been set apart.
LONG CAD_FileData::GetLayerOrder2(LONG layer, LONG which) {
  CAD_LayerRec l;
  if (!CurWindow || CurWindow->GetLayer(&l, layer) < 0) return 0;
  if (which == 2) return l.FillOrder;
  if (which == 0 || which == 1) return l.LineOrder;
  return 0;
}

// ---------------------------------------------------------------------------

int IsNumberText(const char* text) {
  // Tests the characters, not the form of the number: "1,234.5" passes, while "-5", "1e3" and a
  // text with a space do not. Null, an empty text and a lone point give 0.
  if (!text || !*text) return 0;
  if (text[0] == '.' && text[1] == 0) return 0;
  for (const char* p = text; *p; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == ',')) return 0;
  return 1;
}
