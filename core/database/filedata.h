// One open project (or a reference project owned by another): every table of
// the drawing, the selection and repaint lists the display keeps in it, the
// undo stamps, the project's own style tables and its small state.
//
// Records are fixed-size, addressed by index and copied in and out by value.
// Nothing keeps an address into a table across an operation that may add to
// it: tables move when they grow. Object index 0 is a sentinel.
//
// A change that undo must see is never made in place: the old record is
// marked deleted and stamped, a changed copy is appended and stamped as
// created. Every change writes its line to the command log, naming the
// project by its file id.
//
// The members are public: the display reads the tables directly. The
// operations are grouped by concern below; each group lives in its own
// source files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/classlib/containers.h"
#include "core/database/attrwrite.h"
#include "core/database/colortable.h"
#include "core/database/initdata.h"
#include "core/database/outline.h"
#include "core/database/primelements.h"
#include "core/database/primindex.h"
#include "core/database/records.h"
#include "core/database/styletables.h"
#include "core/database/planplaces.h"
#include "platform/base/wintypes.h"

class CAD_WindowData;
struct GRP_Box;

// One piece of a prim in hidden-line processing, in drawing-layer units:
// kind 1 a line (x1, y1, x2, y2), 2 an arc (centre x, centre y, radius,
// start, end, sweep); 11 and 12 the same for pieces of the prim's hatching.
struct CAD_HidePiece {
  char Kind;
  double V[6];
};
struct CAD_GroupMembers;

// Longest attribute value that a read gives when the caller names no size
// (the terminating NUL included).
constexpr size_t CAD_ATTR_VALUE_MAX = 256;

// Attributes of a prim passed at once through the programming interface.
struct CLI_PrimAttrTag {
  int16_t LStyle;
  int16_t Font;
  int16_t Color;
  int16_t Back;
  int16_t Pattern;
  int32_t HideMine;
  int32_t HidePartner;
};

// Clears the selection of embedded items in the views of the current project
// (1 when one was selected); set by the documents, which hold the items.
extern int (*CAD_ResetSelectItemHook)();

// Longest file path a project keeps.
constexpr int CAD_FILE_PATH_MAX = 512;

// ----- External objects: kinds, flags and the loaded content -----
// Kinds of external object (the words of the path file in brackets).
enum CAD_ExternalKind : int16_t {
  EXTERNAL_TEXT = 1,      // "TEXT"
  EXTERNAL_BITMAP = 2,    // "BITMAP"
  EXTERNAL_METAFILE = 3,  // "METAFILE"
  EXTERNAL_TABLE = 4,     // "TABLE"
  EXTERNAL_JPEG = 5,      // "JPEG"
  EXTERNAL_TARGA = 6,     // "TARGA"
};
// Bits of CAD_ExternalRec::Flag.
constexpr uint16_t EXTERNAL_DELETE = 0x0001;
constexpr uint16_t EXTERNAL_SELECT = 0x0002;
constexpr uint16_t EXTERNAL_NOT_FOUND = 0x0004;
// Longest path of an external object that the operations take or give,
// the terminating NUL included (the size of the path buffers).
constexpr size_t CAD_EXT_PATH_MAX = 2048;
// Size of the buffer a joined text is given in (text bytes and a NUL).
constexpr size_t CAD_EXT_TEXT_MAX = 32000;

// ===== External tables (exttables.cpp) =====
// Bits of CAD_TableCellRec::Flag: the alignment group (mask 0x007F) and the
// line group (mask 0x0300).
constexpr uint16_t CELL_LEFT = 0x0001;
constexpr uint16_t CELL_CENTER = 0x0002;
constexpr uint16_t CELL_RIGHT = 0x0004;
constexpr uint16_t CELL_SPACED = 0x0008;  // centred, spread over the cell width
constexpr uint16_t CELL_TOP = 0x0010;
constexpr uint16_t CELL_MIDDLE = 0x0020;
constexpr uint16_t CELL_BOTTOM = 0x0040;
constexpr uint16_t CELL_NO_BOTTOM = 0x0100;
constexpr uint16_t CELL_NO_RIGHT = 0x0200;
constexpr uint16_t CELL_ALIGN_MASK = 0x007F;
constexpr uint16_t CELL_LINE_MASK = 0x0300;
// Flag of a cell as the text builds it: left, vertical middle, both lines.
constexpr uint16_t CELL_DEFAULT = CELL_LEFT | CELL_MIDDLE;
// Table style bits of CAD_ExternalRec::Flag (the group 0x0C00): the outer
// frame in line style 4, the cell lines in line style 2.
constexpr uint16_t EXTERNAL_TABLE_FRAME = 0x0400;
constexpr uint16_t EXTERNAL_TABLE_GRID = 0x0800;
constexpr uint16_t EXTERNAL_TABLE_STYLE_MASK = 0x0C00;
// Longest text of one cell that is drawn, the NUL included.
constexpr size_t CAD_CELL_TEXT_MAX = 260;
// ===== end of external tables =====

class C_BMPFILE;
class C_METAFILE;
// The decoded picture of a BITMAP, JPEG or TARGA object (owned).
struct CAD_ExtBitmapRec {
  LONG ExtId;
  C_BMPFILE* Bitmap;
};
// The metafile of a METAFILE object (owned).
struct CAD_ExtMetaRec {
  LONG ExtId;
  C_METAFILE* Meta;
};
// 32 bytes of the file of a TEXT or TABLE object; ExtId 0 is a free slot.
struct CAD_ExtTextRec {
  LONG ExtId;
  char Text[32];
};
// The temporary bitmap file a JPEG or TARGA object was converted into.
struct CAD_ExtImageRec {
  LONG ExtId;
  char Path[256];
};

class CAD_FileData {
 public:
  // ===== Construction, initialisation and release (filedata.cpp) ==========
  CAD_FileData();
  ~CAD_FileData();
  CAD_FileData(const CAD_FileData&) = delete;
  CAD_FileData& operator=(const CAD_FileData&) = delete;

  void Init();
  void Release();

  // ===== Small accessors (filedata.cpp) ===================================
  LONG GetFileId() const { return m_fileId; }
  void SetFileId(LONG id) { m_fileId = id; }
  LONG GetInfo(CAD_ProjectInfo* out) const;
  LONG SetInfo(const CAD_ProjectInfo* info);
  LONG GetInfoCurPlan() const { return m_info.SavedPlan; }
  void SetFileName(const char* path);
  void GetFileName(char* out) const;
  const char* FileName() const { return m_fileName; }
  void SetTitle(const char* title);
  const char* GetTitle() const { return m_title; }
  LONG SetNuriMode(LONG mode);
  LONG GetNuriMode() const { return m_info.FillOrder; }
  LONG SetTkmdMode(LONG mode) { return m_tkmdMode = mode; }
  LONG GetTkmdMode() const { return m_tkmdMode; }
  void SetCondense(LONG on) { m_condense = on; }
  LONG GetCondense() const { return m_condense; }
  void SetTextRubberMode(LONG mode) { m_textRubberMode = mode; }
  LONG GetTextRubberMode() const { return m_textRubberMode; }
  void SetScanMode(LONG mode) { m_scanMode = mode; }
  LONG GetScanMode() const { return m_scanMode; }
  void SetCurColor(uint16_t id) { m_curColor = id; }
  void SetCurBack(uint16_t id) { m_curBack = id; }
  void SetCurLStyle(uint16_t id) { m_curLStyle = id; }
  void SetCurFont(uint16_t id) { m_curFont = id; }
  void SetCurPattern(uint16_t id) { m_curPattern = id; }
  void SetSnapPoint(double x, double y);
  LONG GetSnapPoint(double* x, double* y) const;
  void ClearSnapPoint() { m_snapFlag = 0; }
  LONG MarkScanList();
  void ClearScanListFromMark();
  LONG SetTextPrimsSetSize();
  LONG IsSolidHighlight(LONG selected) const;
  LONG SetObjectId(LONG index, LONG id);
  LONG SetObjectData2(LONG index, LONG serial);
  void RayRubber(double x1, double y1, double x2, double y2, LONG list, double scale);
  // Sets the edit flag of the information record.
  void SetEdited() { m_info.EditFlag = 1; }
  int16_t GetEditFlag() const { return m_info.EditFlag; }
  void SetEditFlag(int on) { m_info.EditFlag = on ? 1 : 0; }

  // ===== Layer display order of the current window (filedata.cpp) ========
  LONG SetLayerOrder(LONG layer, uint16_t order);
  LONG ResetLayerOrder(LONG layer);
  LONG GetLayerOrder(LONG layer);
  LONG SetLayerOrder2(LONG layer, LONG which, uint16_t order);
  LONG GetLayerOrder2(LONG layer, LONG which);
  LONG SetLayerOrders(LONG layer, uint16_t fill, uint16_t nonFill);

  // ===== Plans and layers (planlayer.cpp) =================================
  LONG InsertPlan(const CAD_PlanRec* plan, LONG position);
  LONG DeletePlan(int16_t id);
  LONG GetPlan(CAD_PlanRec* out, LONG position);
  LONG SetPlan(const CAD_PlanRec* plan, LONG position);
  LONG CountPlan() const { return m_plans.Count(); }
  LONG InsertPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n);
  LONG DeletePlanLayer(int16_t planId, LONG n);
  LONG GetPlanLayerAt(CAD_PlanLayer* out, LONG position);
  LONG GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n);
  LONG SetPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n);
  LONG CountPlanLayerAll() const { return m_planLayers.Count(); }
  LONG CountPlanLayer(int16_t planId);
  LONG InsertLayer(const CAD_LayerRec* layer);
  LONG DeleteLayer(LONG id);
  LONG SetLayerAt(const CAD_LayerRec* layer, LONG position);
  LONG GetLayerAt(CAD_LayerRec* out, LONG position);
  LONG GetLayer(CAD_LayerRec* out, LONG id);
  LONG CountLayer() const { return m_layers.Count(); }
  // Counts the changes of the layer records and plan-layer entries, so that
  // a window can tell its copies of them are still those of the project.
  uint64_t LayerRevision() const { return m_layerRevision; }
  void NoteLayersChanged() { ++m_layerRevision; }
  // A change that left every plan's entry places as they were: places made
  // before it stay current.
  void NoteLayersChangedPlacesKept() {
    const bool held = m_planPlaces.revision == m_layerRevision;
    ++m_layerRevision;
    if (held) m_planPlaces.revision = m_layerRevision;
  }
  LONG SetCurLayerIdx(LONG position);
  LONG GetCurLayerIdx() const { return m_curLayer; }
  LONG SetLayerMode(LONG position, uint8_t mode);
  LONG GetLayerMode(LONG position);
  void RebuildLayerIndex();

  // ===== Objects and prims (objects.cpp, prims.cpp) =======================
  LONG InsertObject(int16_t type);
  LONG ModifyObject(LONG index, int16_t type);
  LONG CopyObject(LONG index);
  LONG PasteObject(LONG bufferIndex);
  LONG DeleteObject(LONG index);
  void MarkObjectPrimsDeleted(CAD_ObjectRec* object, LONG index);
  LONG SetCurObject(LONG index);
  LONG GetCurObject() const { return m_curObject; }
  LONG GetObject(LONG index, CAD_ObjectRec* out);
  LONG PutObject(LONG index, const CAD_ObjectRec* object);
  LONG CountObject() const { return m_objects.Count(); }
  LONG GetCurObjectType();
  LONG GetObjectGroup();
  LONG SetGroupObject(LONG group);
  LONG NextSerial(int16_t type);
  LONG PasteGroup(LONG bufferGroupId);
  // The layer index of the current plan's hidden management layer, made
  // when the plan has none; -1 when it cannot be had (paste.cpp).
  LONG ControlLayerIndex();
  LONG InitCopyObject() { return 0; }
  LONG InitPasteObject() { return 0; }
  void TermCopyObject() {}
  void TermPasteObject() {}

  LONG InsertPrim(const CAD_PrimRec* prim = nullptr, const CAD_PrimExtRec* ext = nullptr);
  // A straight-line prim made whole and left current: the same records,
  // points, undo notes and indexes as making `object` current, inserting a
  // prim, making it current, giving it the colour and line style and
  // drawing the line from (x1, y1) to (x2, y2). The prim's index; -1,
  // nothing added, when the object is no object or no prim can be had (a
  // line that runs out of memory stays short, as the drawing leaves it).
  LONG InsertLinePrim(LONG object, int16_t color, int16_t lstyle, double x1, double y1, double x2, double y2);
  // Room for about `prims` more prims of `points` points in all, asked for
  // before a bulk insertion (an import): the tables then grow once, into
  // pages of their own that are taken only as they are written, rather
  // than being copied at each doubling. Only a hint: past it they grow as
  // before. Nothing a prim holds changes.
  void ReservePrims(LONG prims, LONG points);
  // A prim with the record and extension of the prim at `model` (attributes,
  // layer, object) and a run of points of its own, a move and then moves
  // and straight lines in the prim's frame, added at the end as a load adds prims: no undo
  // stamp and no log line, for a project nobody undoes (a print's work
  // project); the current prim stays. -1, nothing added, when the model
  // shares its points (origin, link) or is a group's, or the points are
  // not such a run.
  LONG InsertPrimLike(LONG model, const CAD_PointRec* points, LONG n);
  LONG ModifyPrim(LONG index, int flags);
  LONG CopyPrim(LONG index, int flags);
  LONG PastePrim(LONG bufferIndex, int flags);
  LONG DeletePrim(LONG index);
  void DeselectPrim(CAD_PrimRec* prim, LONG index);
  LONG GetPrim(LONG index, CAD_PrimRec* out);
  LONG PutPrim(LONG index, const CAD_PrimRec* prim);
  LONG GetPrimExt(LONG index, CAD_PrimExtRec* out);
  LONG PutPrimExt(LONG index, const CAD_PrimExtRec* ext);
  LONG CountPrim() const { return m_prims.Count(); }
  LONG SetCurPrim(LONG index);
  LONG GetCurPrim() const { return m_curPrim; }
  LONG GetCurPrimLayer();
  LONG GetCurPrimObject();
  LONG GetCurPrimGroup();
  // Prims chained to an object (0 outside the table).
  LONG GetPrimCount(LONG objectIndex);
  // The undo hooks for records that undo or redo makes deleted.
  void OnPrimDeleted(CAD_PrimRec* prim, LONG index);
  void OnObjectDeleted(CAD_ObjectRec* object, LONG index);
  // Attribute-value blocks (100 objects each) and their stamp blocks exist
  // for the object index; false when they cannot be made.
  bool EnsureAttrBlocks(LONG objectIndex);
  // The value table of an object's block (kind 1 system, else user).
  C_DIMEXT* AttrBlock(int kind, LONG objectIndex);
  C_DIMEXT* AttrStampBlock(int kind, LONG objectIndex);

  // ===== Prim geometry recorders and point records (recorders.cpp) ========
  LONG DrawPoint(double x, double y);
  LONG DrawMove(double x, double y);
  LONG DrawLineTo(double x, double y);
  LONG DrawLine(double x1, double y1, double x2, double y2);
  LONG DrawWLine(double x1, double y1, double x2, double y2);
  LONG DrawRay(double x1, double y1, double x2, double y2);
  LONG DrawCircle(double x, double y, double r);
  LONG DrawArc(double x, double y, double r, double s, double e, double a);
  LONG DrawFan(double x, double y, double r, double s, double e, double a);
  LONG DrawText(double x, double y, double r, const char* text, uint16_t align);
  LONG DrawSunpo(double x1, double y1, double x2, double y2);
  LONG DrawSunpoText(double x1, double y1, double x2, double y2, double cx, double cy, const char* text, double r,
                     uint16_t align);
  LONG GetPointAt(int envelope, LONG index, CAD_PointRec* out);
  LONG PutPointAt(int envelope, LONG index, const CAD_PointRec* point);
  LONG CountPoint(int envelope) const;
  LONG CountPrimPoint() const { return m_points.Count(); }
  // Appends one record to the current prim (and to the prims that share its
  // run); its index, or -1.
  LONG AppendPoint(uint32_t code, double x, double y);
  LONG AppendTextPoint(uint32_t code, const char* text, LONG* position);
  // Conversions from the drawing layer of the current window into the
  // stored coordinates of the current prim.
  void ConvertPointToPrim(double* x, double* y, int link);
  void ConvertLengthToPrim(double* length);
  void ConvertAngleToPrim(double* angle, int link);

  // ===== Current-prim attributes, pending changes, iterators (currentprim.cpp) ===
  LONG SetCurPrimLayer(int16_t layer);
  LONG SetGroupPrim(LONG group);
  LONG SetCurPrimLStyle(int16_t id);
  LONG SetCurPrimFont(int16_t id);
  LONG SetCurPrimColor(int16_t id);
  LONG SetCurPrimBack(int16_t id);
  LONG SetCurPrimGradation(uint8_t kind, uint8_t pattern, uint8_t outline, int16_t color1, int16_t color2,
                           double param);
  LONG SetCurPrimPattern(int16_t pattern, int keepHatching);
  LONG SetCurPrimHideMine(int on);
  LONG SetCurPrimHidePartner(int on);
  LONG SetCurPrimAttr(const CLI_PrimAttrTag* attr);
  LONG ChangeLStyle(uint16_t id);
  LONG ChangeColor(uint16_t id);
  LONG ChangeFont(uint16_t id);
  LONG ChangePattern(uint16_t id);
  LONG ChangeHideMyself(int value);
  LONG ChangeHidePartner(int value);
  LONG IsCurPrimHideMine();
  LONG IsCurPrimHidePartner();
  void ClearPendingChanges();

  LONG CountSelectObject();
  LONG StartSelectObject();
  LONG GetSelectObject();
  LONG CountSelectPrim();
  LONG StartSelectPrim();
  LONG GetSelectPrim();
  LONG StartObjectPrim(LONG objectIndex);
  LONG GetObjectPrim();

  // ===== Link objects (links.cpp) =========================================
  LONG IsLinkObject();
  LONG GetObjectOrigin(double* x, double* y, double* angle);
  LONG InsertLink(LONG object, LONG origin, double x, double y, double angle);
  LONG GetLink(LONG object, CAD_LinkRec* out);
  LONG InsertLinkObject(LONG index, double x, double y, double angle);
  LONG PasteLinkObject(LONG index, double x, double y, double angle);
  LONG MoveLinkObject(LONG index, double x, double y, double angle);
  LONG InsertLinkPrim(LONG sourcePrim);

  // ===== Undo (undo.cpp) ==================================================
  void ClearUndo();
  LONG SetUndo();
  void SetUndoPending(LONG value);
  LONG GetUndoStep() const { return m_undoStep; }
  LONG GetUndoMarker() const { return m_undoMarker; }
  void PurgeRedo();
  LONG StampInsertPrim(LONG index);
  LONG StampDeletePrim(LONG index);
  LONG StampInsertObject(LONG index);
  LONG StampDeleteObject(LONG index);
  LONG StampInsertSysAttr(LONG objectIndex, LONG valueIndex);
  LONG StampDeleteSysAttr(LONG objectIndex, LONG valueIndex);
  LONG StampInsertUserAttr(LONG objectIndex, LONG valueIndex);
  LONG StampDeleteUserAttr(LONG objectIndex, LONG valueIndex);
  LONG Undo();
  LONG Redo();
  LONG ApplyUndoStep(LONG step);
  // Stamps written in each step (undo.cpp): a step is applied or purged by
  // visiting its own records, not every stamp of the project.
  enum : uint8_t { kUndoPrim = 0, kUndoObject = 1, kUndoSysAttr = 2, kUndoUserAttr = 3 };
  struct UndoTouch {
    uint8_t table;
    LONG index;  // record index; the block for attribute values
    LONG pos;    // position in the block for attribute values; for prims and
                 // objects the records noted after index, one after another
  };
  void NoteUndoTouch(uint8_t table, LONG index, LONG pos);
  // Room for `more` notes in the open step, taken at once: a large batch
  // of writes grows its list once instead of doubling it (each doubling
  // copies the list into pages never touched before).
  void ReserveUndoTouches(size_t more);
  LONG StampAttr(int kind, LONG objectIndex, LONG valueIndex, bool insert);
  void ApplyPrimFlip(LONG index, int action);
  void ApplyObjectFlip(LONG index, int action);
  void ResetSelectionsForUndo();
  std::vector<std::vector<UndoTouch>> m_undoTouched;

  // Clearing the point, prim and object selections (selreset.cpp): what was
  // selected moves to the repaint lists; pending prim changes are applied.
  LONG ResetSelectPoint();
  LONG ResetSelectPrim();
  LONG ResetSelectObject();

  // ===== Object types and attributes (attributes.cpp) =====================
  int16_t SetObjectType(const char* name, const char* definition);
  // The name is copied up to its NUL, at most 28 characters (out: 29 bytes).
  int16_t GetObjectType(LONG index, int16_t* id, char* name);
  LONG CountObjectType();
  int16_t GetObjectTypeId(const char* name);
  LONG GetObjectTypeName(int16_t id, char* out);
  LONG GetObjectTypeDefault(int16_t id, char* out);
  LONG GetObjectTypeCount(int16_t id);
  int16_t SetAttType(int kind, int16_t typeId, const char* name);
  int16_t GetAttTypeId(int kind, int16_t typeId, const char* name);
  LONG GetAttTypeName(int kind, int16_t typeId, int16_t number, char* out);
  LONG UpdateAttType(int kind, int16_t typeId);
  LONG CountAttType(int kind);
  LONG GetAttTypeAt(int kind, LONG index, int16_t* typeId, int16_t* number, char* name);
  LONG SetAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq);
  LONG AddAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq);
  // A value read is cut to outSize - 1 bytes on a character boundary. A
  // sequence value reads as the object's serial; with appendSerial as its
  // stored prefix followed by the serial (as the programming interface
  // gives it).
  LONG GetAttribute(int kind, int16_t number, char* out, int* copy, int* mask, int* seq,
                    size_t outSize = CAD_ATTR_VALUE_MAX, bool appendSerial = false);
  LONG FindAttributeFast(int kind);
  LONG FindAttributeNext(int kind, int16_t number, char* out, int* copy, int* mask, int* seq,
                         size_t outSize = CAD_ATTR_VALUE_MAX, bool appendSerial = false);
  // What FindAttributeFast and FindAttributeNext (serial appended) read for
  // each of the objects (indices) and each attribute number, into
  // values[i * numbers.size() + j]: one pass over each block of values for
  // the objects in it, not one per object. Objects that cannot be made
  // current end the list; the number read.
  size_t ReadAttributeValues(int kind, const std::vector<LONG>& objects, const std::vector<int16_t>& numbers,
                             size_t outSize, std::vector<std::string>* values);
  // The same, each object's values handed to `each` as they are read (its
  // place in `objects` and an array of numbers.size() texts, seen where
  // they lie, valid until `each` returns; it changes no value): no list of
  // every value is kept and a value of one piece is not copied.
  size_t ReadAttributeValues(int kind, const std::vector<LONG>& objects, const std::vector<int16_t>& numbers,
                             size_t outSize, const std::function<void(size_t, const std::string_view*)>& each);
  // What SetCurObject(object) and SetAttribute(kind, number, value, ...)
  // do for each write in turn (a write whose object cannot be made current
  // is passed over), with one pass over each block of values for the run
  // of writes in it, not one per write: the number written.
  using AttributeWrite = CAD_AttributeWrite;
  size_t SetAttributeValues(int kind, const std::vector<AttributeWrite>& writes, int copy, int mask, int seq);
  LONG DeleteAttribute(int kind, int16_t number);
  LONG CountCurObjectAttribute(int kind);
  LONG GetCurObjectAttributeAt(int kind, CAD_AttrRec* out, LONG index);
  LONG CountAttrBlock(int kind);
  LONG CountAttrInBlock(LONG block, int kind);
  // Forgets the search start positions of the attribute types (after the
  // tables were replaced, e.g. by loading).
  void ResetAttTypeIndex();

  CAD_ObjectTypeRec* ObjectTypeAt(LONG index);
  CAD_ObjectTypeRec* FindObjectType(int16_t id);
  C_DIM& AttTypes(int kind);
  CAD_AttTypeRec* AttTypeAt(int kind, LONG index);
  LONG AttTypeStart(int kind, int16_t typeId);
  template <class Match>
  LONG WalkAttTypes(int kind, int16_t typeId, Match match);
  const CAD_ObjectRec* CurObjectRec();
  LONG PutAttribute(int kind, int16_t number, const char* value, int copy, int mask, int seq, bool replace);
  void LogAttributeWrite(int kind, int16_t number, const char* value, int copy, int mask, int seq, bool replace);
  // The value's pieces appended to the object's block; false when the
  // block cannot grow.
  bool AppendValuePieces(int kind, C_DIMEXT* block, LONG objIndex, LONG objectId, int16_t number, const char* value,
                         int copy, int mask, int seq);
  void FinishValue(std::string& text, int seq, char* out, size_t outSize, bool appendSerial);
  // Search start of each object type's attribute types, by type id (-1 none),
  // system and user.
  std::vector<LONG> m_attTypeStart[2];

  // ===== Groups (groups.cpp) ==============================================
  LONG InsertGroup(const char* name);
  LONG CopyGroup(LONG id);
  LONG SetGroup();
  LONG ResetGroup(LONG id);
  LONG ResetSelectedGroups();
  LONG SelectGroupPoint(double x, double y, char mode);
  LONG SelectGroupRect(double x1, double y1, double x2, double y2, char mode);
  LONG ResetSelectGroup();
  LONG CountSelectGroup();
  LONG StartSelectGroup();
  LONG GetSelectGroup();
  LONG StartGroupObject(LONG id);
  LONG GetGroupObject();
  LONG StartGroupPrim(LONG id);
  LONG GetGroupPrim();
  LONG GetGroupIdByName(const char* name);
  LONG GetGroupId(LONG index);
  LONG GetGroupName(LONG id, char* out);
  LONG CountGroup();
  LONG GetGroupAt(CAD_GroupRec* out, LONG index);
  LONG GetGroupRect(LONG id, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2, int trueData,
                    int shownOnly);
  LONG IsPrimInArea(const CAD_PrimRec* prim, LONG n, const double* xs, const double* ys);
  // Paint the members of the selected groups, or of the groups to repaint
  // (display/grouppaint.cpp); the number of prims painted.
  LONG PaintSelectGroups();
  LONG PaintResetGroups();
  // 1 when the prim's stored extent box overlaps the rectangle (inline
  // below: a paint asks once or twice per prim).
  LONG IsPrimRectOverlap(const CAD_PrimRec* prim, LONG left, LONG bottom, LONG right, LONG top);

  CAD_PrimRec* PrimAt(LONG index);
  CAD_ObjectRec* ObjectAt(LONG index);
  CAD_GroupRec* GroupAt(LONG index);
  CAD_GroupRec* FindGroup(LONG id);
  LONG CountLiveEntries(C_DIM& list);
  void MoveChainToCurrentObject(LONG oldObject);
  CAD_GroupMembers GatherGroupMembers();
  void MarkGroupMembers(LONG group, bool select, const CAD_GroupMembers* members);
  void SelectOneGroup(LONG group, const CAD_GroupMembers* members);
  void DeselectOneGroup(LONG group, const CAD_GroupMembers* members);
  void ApplyGroupMode(LONG group, char mode, const CAD_GroupMembers* members);
  LONG PrimLayerMode(const CAD_PrimRec& prim);
  bool ExtendByPrim(LONG index, GRP_Box& box);
  template <class Fn>
  void ForEachGroupMember(const CAD_GroupMembers& members, LONG slot, Fn fn);
  LONG GroupRectOf(const CAD_GroupMembers& members, LONG slot, double* cx, double* cy, double* x1, double* y1,
                   double* x2, double* y2, int trueData, int shownOnly);
  bool PrimDistance(const CAD_PrimRec& prim, double x, double y, double* dist);
  LONG GroupOfPrim(const CAD_PrimRec& prim);
  double GroupPickMargin();
  // Point pick state besides the members kept with the other working state.
  LONG m_groupAmbiguous = 0;
  char m_groupPickMode = 0;
  double m_groupBestDist = 0.0;
  double m_groupPickX = 0.0;
  double m_groupPickY = 0.0;

  // ===== Colour table (colortable.cpp) ====================================

  // ===== Ellipses and splines (curves.cpp) ================================
  LONG DrawEllipse(double x, double y, double vx, double vy, double ec);
  LONG DrawEllipseArc(double x, double y, double vx, double vy, double sa, double a, double ec);
  LONG DrawSplineStart(double x, double y);
  LONG DrawSplinePoint(double x, double y);
  LONG DrawSplineEnd(double x, double y);
  LONG DrawSpline(int n, const double* xs, const double* ys);
  int EllipseRubber(double x, double y, double vx, double vy, double ec, int mode, double s);
  int EllipseArcRubber(double x, double y, double vx, double vy, double sa, double a, double ec, int mode, double s);
  int SplineStartRubber(double x, double y, int mode, double s);
  int SplinePointRubber(double x, double y, int mode, double s);
  int SplineEndRubber(double x, double y, int mode, double s);
  int SplineRubber(int n, const double* xs, const double* ys, int mode, double s);
  int SetCurPrimHideLow(int on);
  int IsCurPrimHideLow();
  int ChangeHideLow(int value);

  const CAD_PrimRec* CurPrimRec();
  int CurPrimLinkFlag();
  LONG DrawSplineRole(uint32_t code, const char* format, double x, double y);
  int SplineRoleRubber(uint8_t kind, double x, double y, int mode, double s);

  // ===== Style look-ups with a fallback (styles.cpp) ======================
  LONG GetFontOrDefault(CAD_FontStruct* out, int16_t id);
  LONG GetLStyleOrDefault(CAD_LStyleStruct* out, int16_t id);
  LONG GetPatternOrDefault(CAD_PatternStruct* out, int16_t id);
  LONG GetColorOrDefault(CAD_ColorStruct* out, int16_t id);
  // The font table changed as the table's own Set, Modify and Delete do
  // (same answers), and the texts whose font the change alters marked to
  // be measured again.
  LONG SetFont(const CAD_FontStruct* rec, LONG index);
  LONG ModifyFont(const CAD_FontStruct* rec);
  LONG DeleteFont(int16_t id);
  // Marks the texts drawn with font id (for id 1 also those whose font the
  // table lacks) to be measured again; the number marked (0 while held).
  LONG MarkFontTexts(int16_t id);
  // While held, the font changes' marks wait and are made in one walk when
  // the last hold ends: a bulk insertion (an import) makes fonts as it
  // reads, and a walk of every prim for each one grew with the square of
  // the drawing. The texts it adds are unmeasured anyway.
  void HoldFontMarks() { ++m_fontMarkHolds; }
  void ReleaseFontMarks();

 private:
  LONG MarkTextsOfFonts(const std::vector<int16_t>& ids);

 public:
  // ===== Style look-ups by position, colours as RGB (stylelookups.cpp) ====
  // The record at the index: 0; outside the table the record of id 1 (or
  // the first record) and -1.
  LONG GetFontAtOrDefault(CAD_FontStruct* out, LONG index);
  LONG GetLStyleAtOrDefault(CAD_LStyleStruct* out, LONG index);
  LONG GetPatternAtOrDefault(CAD_PatternStruct* out, LONG index);
  LONG GetColorAtOrDefault(CAD_ColorStruct* out, LONG index);
  // red + green * 256 + blue * 65536 of a colour found; else 0.
  LONG GetColorRgb(int16_t id);
  LONG GetColorRgbAt(LONG index);

  // ===== Rubber bands and markers (display) ===============================
  LONG AddRubberRecord(int list, uint8_t kind, double v1, double v2, double v3, double v4, double v5, double v6,
                       const char* text, uint16_t value);
  // Recorders (core/display/rubber.cpp): list 0 is the rubber list, any
  // other the marker list; points are turned by minus the current window's
  // drawing angle, then multiplied by the scale.
  LONG MoveRubber(double x, double y, int list, double scale);
  LONG LineRubber(double x, double y, int list, double scale);
  LONG LineRubber2(double x1, double y1, double x2, double y2, int list, double scale);
  LONG DotLineRubber(double x1, double y1, double x2, double y2, int list, double scale);
  LONG RectRubber(double x1, double y1, double x2, double y2, int list, double scale);
  LONG CircleRubber(double cx, double cy, double r, int list, double scale);
  LONG ArcRubber(double cx, double cy, double r, double start, double end, int list, double scale);
  LONG FanRubber(double cx, double cy, double r, double start, double end, int list, double scale);
  LONG DotRubber(double x, double y, int list, double scale);
  LONG PointRubber(double x, double y, int list, double scale);
  LONG TextRubber(double x, double y, double angle, const char* text, short alignment, short fontId, int list,
                  double scale);
  LONG TextFrameRubber(double x, double y, double angle, double width, double height, double alignment, int list,
                       double scale);
  LONG SunpoRubber(double x1, double y1, double x2, double y2, double tx, double ty, double angle, const char* text,
                   short alignment, short fontId, int list, double scale);
  LONG ExternalFrameRubber(double cx, double cy, double width, double height, int list);
  void ClearRubber();
  // Puts back the records the last ClearRubber took off when they are the
  // ones given (their count and digest) and none has been recorded since:
  // a preview that shows the same band at every pointer move need not
  // record it again. False, with nothing done, otherwise.
  bool RestoreRubber(LONG count, const uint64_t* digest);
  void ClearMarkers();
  LONG CountRubber() const { return m_rubbers.Count(); }
  LONG CountMarker() const { return m_markers.Count(); }
  // A record of a list copied out; false outside it.
  bool GetRubberRecord(int list, LONG index, CAD_RubberRec* out);
  // Drawing the lists by exclusive-or on the current window: a second
  // drawing takes the first away.
  LONG DrawRubberList(int show);
  LONG ShowRubberList() { return DrawRubberList(1); }
  LONG EraseRubberList() { return DrawRubberList(0); }
  LONG DrawMarkerList(int from, int to, int show);
  LONG ShowMarkerList() { return DrawMarkerList(0, static_cast<int>(m_markers.Count()), 1); }
  LONG ShowMarkersFrom(int from) { return DrawMarkerList(from, static_cast<int>(m_markers.Count()), 1); }
  LONG EraseMarkers(int count) { return DrawMarkerList(0, count, 0); }

 private:
  void DrawRubberRecords(C_DIM& list, LONG from, LONG to, int show, bool rubberList);
  bool RubberPoint(double* x, double* y, double scale);

 public:
  // ===== Display: extents and selection (display) =========================
  LONG GetObjectRect(const CAD_ObjectRec* object, double* cx, double* cy, double* xmin, double* ymin, double* xmax,
                     double* ymax, int option);

  // ===== Deleting and copying the selection (selcopy.cpp) =====
  // 1 when anything selected was deleted (group members included).
  LONG DeleteSelection();
  // The selection into the copy buffer; 0, or -1 when nothing was copied.
  LONG Copy();
  // One object with its prims (points in the drawing layer's coordinates);
  // its buffer position, or -1.
  LONG CopyObjectToBuffer(LONG groupId, LONG objectIndex, const CAD_LayerRec* drawLayer);
  // One prim with its styles and points; 0, or -1.
  LONG CopyPrimToBuffer(LONG groupId, LONG objectInBuffer, LONG primIndex, const CAD_LayerRec* drawLayer);
  void CopyPrimStyles(const CAD_PrimRec* prim, const CAD_PrimExtRec* ext);
  bool m_copyTypesDone = false;  // types and values went with the first object

  // ===== Cut and copy of a rectangle, copy of a layer (cutrect.cpp) =====
  // One prim taken by a cut or copy: its index and the buffer index of its
  // inside piece (-1: taken whole).
  struct CAD_PrimPair {
    LONG Prim;
    LONG Piece;
  };
  // 0 when anything was taken, -1 when nothing.
  LONG CutRect(double x1, double y1, double x2, double y2);
  LONG CopyRect(double x1, double y1, double x2, double y2);
  LONG CutOrCopyRect(double x1, double y1, double x2, double y2, bool cut);
  // The buffer index of the prim's inside piece, -1 when none lies inside.
  LONG CopyPrimPartToBuffer(LONG primIndex, double minX, double minY, double maxX, double maxY);
  // Replaces the prim by a copy holding its pieces outside the rectangle.
  LONG KeepPrimPartOutside(LONG primIndex, double minX, double minY, double maxX, double maxY);
  // 0 when anything was copied from the source layer onto the destination.
  LONG CopyLayer(LONG sourceLayer, LONG destinationLayer);
  // The picture of the taken prims on the clipboard as a metafile
  // (display/cutmeta.cpp); 0, or -1 with an empty list or a failed call.
  LONG CopyRectMetafile(const std::vector<CAD_PrimPair>& pairs, double x1, double y1, double x2, double y2);

  // ===== Output-prim iterator for exporters (display/outputprim.cpp) =====
  LONG StartOutputPrim();
  // The next prim index in output order, -1 at the end.
  LONG GetOutputPrim();
  // Records the prim's elements; 0, or -1 (no window, no such live prim).
  LONG StartOutputPrimData(LONG primIndex);
  // The next element's kind and its values (up to seven); 0 at the end.
  int16_t GetOutputPrimData(double* values);

  // ===== Data extent for fitting the view (extents.cpp) =====
  // 1 and the box of the data shown when a prim counted, else 0 (the box is
  // then left as it was).
  int GetDataArea(double factor, double x0, double y0, double* minX, double* minY, double* maxX, double* maxY);

  // ===== Prim decoding: layer and link transforms, drawing elements =====
  // (primelements.cpp)
  void SetLayerTransform(const CAD_LayerRec* drawLayer, const CAD_LayerRec* primLayer);
  const CAD_LayerTransform& LayerTransform() const { return m_layerTransform; }
  void GetPrimTransform(const CAD_PrimRec* prim, LONG* first, LONG* count, CAD_PrimTransform* out, int envelope,
                        int withAngle, int trueData);
  // Decode one point record; the kind of the element it completes, else 0.
  // Spline points past splineCapacity are not stored.
  char ApplyPrimTransform(CAD_PrimTransform* t, const CAD_PointRec* rec, LONG* cursor, CAD_DrawElement* el, char* text,
                          int* splineCount, double* splineX, double* splineY, int splineCapacity = CAD_SPLINE_POINTS);
  char ApplyPrimTransformForPaint(CAD_PrimTransform* t, const CAD_PointRec* rec, LONG* cursor, CAD_DrawElement* el,
                                  char* text, int* splineCount, double* splineX, double* splineY,
                                  int splineCapacity = CAD_SPLINE_POINTS);
  void TransformPointRec(const CAD_PrimTransform* t, const CAD_PointRec* in, CAD_PointRec* out);
  char OffsetElement(char kind, CAD_DrawElement* in, double dist, double x, double y, CAD_DrawElement* out);
  // The drawing data of one prim for the current window (primdata.cpp).
  LONG StartPrimData(LONG primIndex);
  LONG StartPrimTrueData(LONG primIndex);
  char GetPrimData(double* out);
  char* GetPrimText() { return m_primText; }
  char* GetPrimSunpoText() { return m_sunpoText; }
  int GetPrimDataArrays(double** x, double** y);

  // ===== Project file and setting file ====================================
  // (projectfile.cpp, settingfile.cpp; result codes in projectfile.h)
  LONG SaveProjectFile(const char* path);
  LONG LoadProjectFile(const char* path, int repair);
  // A project file read, with repair, for a list of its objects: the
  // objects, their types, groups, attribute types and values, layers and
  // the prims' records and chains as a whole load leaves them, the same
  // files refused; the prims' points and extensions, the links, externals
  // and table cells are not read. For a record of its own that is only
  // looked at, never drawn, edited or saved.
  LONG LoadProjectObjects(const char* path);
  LONG SaveSetFile(const char* path);
  LONG LoadSetFile(const char* path);
  // Drops the deleted records from every table in memory, renumbering as a
  // condensing save does; 1 when anything was dropped (condense.cpp).
  LONG Condense();
  // Without repair 1 at the first broken prim, object or attribute value,
  // else 0; with repair deletes them and answers 0 (condense.cpp).
  LONG CheckData(int repair);
  // Builds the renumbering maps; 1 when anything is to be left out.
  LONG Renumber();
  bool AnythingToLeaveOut();
  void ClearRenumber();
  void SyncFromWindow();
  void FlattenAttrValues();
  LONG DistributeAttrValues();
  // Renumbering maps of a condensing save (and of condensing in memory).
  struct RenumberObject {
    LONG NewIndex;   // -1 dropped
    LONG FirstKept;  // old index of the first kept prim of its chain, -1 none
  };
  struct RenumberPrim {
    LONG NewIndex;    // -1 dropped
    LONG PointStart;  // new point start (a link prim: that of its origin)
    LONG NextKept;    // old index of the next kept prim of its chain, -1 none
  };
  struct RenumberRun {
    LONG Start;  // old point index
    LONG Count;
  };
  std::vector<RenumberObject> m_renumberObjects;
  std::vector<RenumberPrim> m_renumberPrims;
  // The new point table: the kept runs of the old one, in order.
  std::vector<RenumberRun> m_renumberRuns;
  LONG m_renumberPoints = 0;

  // ===== Reference drawings (refer.cpp) ===================================
  LONG AddRefer(int16_t planId, LONG visible);
  LONG DeleteRefer(LONG index);
  LONG SetCurRefer(LONG index);
  LONG RestoreCurRefer();
  LONG GetCurRefer() const { return m_curRefer; }
  LONG SetReferHide(LONG index, LONG value);
  LONG GetReferHide(LONG index);
  int16_t GetReferPlanId(LONG index);
  LONG CountRefer() const { return m_refers.Count(); }
  LONG StartRefer();
  CAD_FileData* NextRefer();
  void EndRefer();
  LONG LoadRefer(const char* path, int16_t nLayers, const LONG* layerIndices, int16_t colour);
  // On a reference project: reads a project file of any of the project
  // kinds into it (a packed one through a temporary unpacked copy), names
  // it after the path and reads its settings into it: for a parts file the
  // plug-in folder's "Parts.Set", otherwise the setting and path files
  // beside the file read. 0; -1 when it cannot be read, the temporary copy
  // of this read then deleted again.
  LONG LoadReferFile(const char* path, int16_t nLayers, const LONG* layerIndices, int16_t colour);
  // On the referring project: adds a reference of the plan and reads the
  // file into it. A reference that cannot be read is withdrawn whole: no
  // entry stays, and the current reference is the one before. The
  // reference id, or -1.
  LONG AddReferFile(int16_t planId, LONG visible, const char* path, int16_t nLayers, const LONG* layerIndices,
                    int16_t colour);
  LONG MoveData(double dx, double dy);

  // ===== Copy buffer, references, external objects ========================

  // ----- Pastes from the copy buffer and layer transfer (paste.cpp,
  // layertransfer.cpp) -----
  // The values the copy buffer holds for a source object of this project,
  // appended to a link object made from it; the number copied, -1 for an
  // index outside the table.
  LONG CopyBufferValuesTo(LONG source, LONG linkObject);
  // Layer transfer: the staging operations run on the source project, the
  // mapping and insert operations on the target. Layer values are layer
  // positions. No log line is written; objects and prims are undo-stamped.
  LONG BeginLayerTransfer();
  LONG EndLayerTransfer();
  LONG GatherLayers(int16_t n, const LONG* layerIds);
  LONG InsertGathered(int16_t n, const LONG* sourceLayerIds, const LONG* targetLayerIds);
  LONG StageLStyle(int16_t id);
  LONG StageFont(int16_t id);
  LONG StageColor(int16_t id);
  LONG StagePattern(int16_t id);
  LONG StageObjectData(int16_t typeId, LONG objectId, LONG objectIndex);
  LONG StageGroup(LONG groupId);
  int16_t MapLStyle(int16_t id);
  int16_t MapFont(int16_t id);
  int16_t MapPattern(int16_t id);
  int16_t MapColor(int16_t id);
  int16_t MapObjectType(int16_t id);
  LONG MapAttributes(LONG sourceObjectId, LONG targetObjectId, LONG targetObjectIndex);
  LONG MapGroup(LONG id);

  // ===== External objects (externals.cpp) =================================
  // Records are never removed: deleting marks the record, moving or
  // re-layering marks it and appends a changed copy with the same id, so a
  // lookup by id takes the first record of that id that is not deleted.
  // Rectangles are stored in the coordinates of their layer; the window
  // shows them through its drawing layer.
  LONG InsertExternal(int16_t kind, double x1, double y1, double x2, double y2);
  LONG DeleteExternal(LONG id);
  LONG MoveExternal(LONG id, double x1, double y1, double x2, double y2);
  LONG SetExternalLayer(LONG id);
  LONG GetExternal(CAD_ExternalRec* out, LONG id);
  LONG GetExternalType(LONG id);
  LONG GetExternalId(LONG index);
  LONG CountExternal() const { return m_externals.Count(); }
  LONG CountExternalPath() const { return m_extPaths.Count(); }
  LONG GetSelectExternal();
  LONG ResetSelectExternal();
  LONG SelectExternal(double x, double y);
  LONG TouchExternalFrame(double x, double y);
  // Index of the live record of an id, -1 when none.
  LONG FindExternal(LONG id);

  // ===== External object files (extfiles.cpp) ============================
  // Paths are recorded upper-cased; every copy out of a path is bounded by
  // the caller's size and cut on a character boundary.
  LONG SetExternalFilePass(LONG id, int16_t kind, char* path, size_t pathSize = CAD_EXT_PATH_MAX);
  LONG GetExternalFilePass(LONG id, int16_t* kind, char* out, size_t outSize = CAD_EXT_PATH_MAX);
  LONG LoadExternalBitmap(LONG id, const char* path);
  LONG LoadExternalMetafile(LONG id, const char* path);
  LONG LoadExternalText(LONG id, const char* path);
  // out holds CAD_EXT_TEXT_MAX bytes.
  LONG GetExternalText(LONG id, char* out);
  LONG DeleteExternalText(LONG id);
  LONG DeleteExternalBitmap(LONG id);
  LONG DeleteExternalMetafile(LONG id);
  LONG SetExternalFileTime(LONG id, const char* path);
  // dest holds destSize bytes (the temporary bitmap's path).
  LONG ConvertExternalJpeg(LONG id, const char* src, char* dest, size_t destSize = 256);
  LONG ConvertExternalTarga(LONG id, const char* src, char* dest, size_t destSize = 256);
  LONG UpdateExternal();
  LONG FormatExternalTextFile(LONG id, uint32_t dtp, int16_t font, int16_t tab, int16_t color);
  LONG SizeExternalBitmap(const char* path, double* w, double* h);
  LONG SizeExternalMetaFile(const char* path, double* w, double* h);
  LONG SizeExternalJpegFile(const char* path, double* w, double* h);
  LONG SizeExternalTargaFile(const char* path, double* w, double* h);
  // The loaded picture or metafile of an object, null when none.
  C_BMPFILE* ExternalBitmap(LONG id);
  C_METAFILE* ExternalMetafile(LONG id);
  // Stores a path in path records of 128 bytes from the end of the table;
  // false when a record cannot be added.
  bool AppendExternalPath(LONG id, int16_t kind, const char* path);
  // Frees the loaded pictures and metafiles and deletes the converted files.
  void ReleaseExternalContent();

  // ===== External tables (exttables.cpp) =====
  // A table object's cells are consecutive in the cell table, row by row and
  // column by column within a row; cells are appended a whole table at a
  // time and freed (ExtId 0) when the table is deleted or rebuilt. Widths
  // and heights are fractions of the table's width and height.
  int FormatExternalTable(LONG id, int16_t font, int16_t color, int16_t line);
  // Builds the cells from the object's tab-separated text; 0 when any.
  int SetExternalTableCell(LONG id);
  int InsertExternalTableCell(LONG id, int16_t clm, int16_t row, int16_t flag, double w, double h);
  int ModifyExternalTableCell(LONG id, int16_t clm, int16_t row, int16_t flag, double w, double h);
  int DeleteExternalTableCell(LONG id);
  int GetTableClmRow(LONG id, int16_t* cols, int16_t* rows);
  // What TouchExternalFrame last found on the selected table.
  int GetSelectCell(int16_t* clm, int16_t* row);
  int16_t GetSelectVLine();
  int GetCellAlign(LONG id, int16_t clm, int16_t row);
  int SetCellAlign(LONG id, int16_t clm, int16_t row, int align);
  int GetCellLine(LONG id, int16_t clm, int16_t row);
  int SetCellLine(LONG id, int16_t clm, int16_t row, int lines);
  int GetTableStyle(LONG id);
  // Answers -1 even when the style was set (callers know it so).
  int SetTableStyle(LONG id, int style);
  // Moves the table (shifted units, as MoveExternal); column clm takes up
  // the change of width, the others keep their absolute widths.
  int MoveTable(LONG id, double x1, double y1, double x2, double y2, int16_t clm);
  // The cell's edges in layer coordinates.
  int GetCellSize(LONG id, int16_t clm, int16_t row, double* left, double* top, double* right, double* bottom);
  // Paints the table through the current window: centre (cx, cy), width w
  // and height h in view units (display/tablepaint.cpp).
  void PaintExternalTable(LONG id, double cx, double cy, double w, double h);
  // ===== end of external tables =====

  // ===== Painting of external objects (display/extpaint.cpp) =====
  // Painted through the current window in view units (stored points shifted
  // into the drawing layer and times its scale). Outside wysiwyg mode and
  // in a turned view an object is its placeholder; otherwise its content.
  // Widens the box by the text and table objects; 0 when one was taken.
  LONG GetExternalExtent(double* x1, double* y1, double* x2, double* y2);
  // Paints the records with index from to to, both included; pass unused.
  LONG PaintExternal(LONG from, LONG to, int pass);
  LONG MarkSelectExternal();
  LONG RedrawPrevSelectExternal();
  LONG PaintChangedExternal();
  LONG PaintExternalText(LONG id, double cx, double cy, double w, double h);
  LONG PaintExternalBitmap(LONG id, double cx, double cy, double w, double h);
  LONG PaintExternalMetafile(LONG id, double cx, double cy, double w, double h);
  // The object's rectangle shifted into the drawing layer times its scale
  // (externals.cpp).
  LONG GetExternalTextRect(LONG id, double* x1, double* y1, double* x2, double* y2);
  // ===== end of painting of external objects =====

  // ===== Path file of external objects (extpathfile.cpp) ==================
  LONG SavePathFile(const char* path);
  LONG LoadPathFile(const char* path);
  // Loads the content of every live external object that has a path.
  void LoadExternalContents();

  // ----- Text frames (display/textframe.cpp) -----
  // The frame of a text drawn through the current window just before the
  // text: (x, y) its anchor, width and height its extents in world units,
  // alignment its alignment word; A the scale of the prim's layer, B that of
  // the drawing layer. The caller flushes the plotter.
  void DrawTextFrame(double x, double y, double angle, double width, double height, int alignment,
                     const CAD_FontStruct* font, double A, double B, int erase, int highlight);

  // ----- Line-end marks (display/linemarks.cpp) -----
  // The start, middle and end marks of a line style along an open outline,
  // drawn through the current window with the pen and brush the caller
  // selected: style the line style, penColor the pen colour, font the font
  // of text marks (none: text marks are not drawn), A the scale of the
  // prim's layer, B that of the drawing layer.
  void DrawStartMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style, const CAD_ColorStruct* penColor,
                     const CAD_FontStruct* font, double A, double B);
  void DrawMiddleMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style, const CAD_ColorStruct* penColor,
                      const CAD_FontStruct* font, double A, double B);
  void DrawEndMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style, const CAD_ColorStruct* penColor,
                   const CAD_FontStruct* font, double A, double B);

  // ----- Drawing one prim and hatching (display/drawprim.cpp, hatching.cpp) -----
  // Draws one prim into the current window with its pen, brush, gradation,
  // texts, hatching and line-end marks; the caller has set the layer
  // transform for the prim's layer. view is the window's view rectangle
  // (left, bottom, right, top; the callers test the prim against it);
  // A the scale of the prim's layer, B that of the drawing layer; forceText
  // draws texts as characters even where the window would show boxes.
  // drawMode 0 draws everything, 1 leaves out prims whose fill would be
  // drawn, 2 draws only filled prims; keepFill 0 draws a filled prim
  // without its fill. 1 when something reached the device, 0 when nothing
  // did, -1 when the draw mode excluded the prim.
  LONG DrawPrim(const CAD_PrimRec* prim, const CAD_PrimExtRec* ext, const int* view, double A, double B, int forceText,
                int drawMode, int keepFill);
  // DrawPrim past its plain polylines; prepared: the prim, neither filled,
  // patterned nor linked, has its pen and brush selected and its points
  // were found not to go straight into the buffer.
  LONG DrawOutlinedPrim(const CAD_PrimRec* prim, const CAD_PrimExtRec* ext, double A, double B, int forceText,
                        int drawMode, int keepFill, bool prepared);
  // The hatch pattern of the prim over its closed outline (a kind-coded
  // path in world units of the drawing layer), cut to the inside of it;
  // angle turns the pattern further. record 0 draws through the current
  // window, 1 appends the pieces to the current prim.
  void PaintHatching(const CAD_PrimRec* prim, int count, const char* kinds, const double* values, double A, double B,
                     double angle, int record);
  // Appends the hatching of the current prim to its own points and marks it
  // (and the prims sharing its points) hatched. Always 0.
  LONG DrawHatching(double angle);
  // Value n (1..5) of a format line: its own value, or one the pattern
  // gives (repeat x, repeat y, their halves, the row offset).
  double FormatValue(const CAD_PatternStruct* pattern, const CAD_PatFormStruct* line, int n);
  // The format lines of a pattern id in order: 0 while a line is there, -1
  // when there is none or no more.
  LONG StartFormatData(int16_t formatId);
  LONG GetFormatData(CAD_PatFormStruct* out);

  // ----- Prim painting in display order (display/primpaint.cpp) -----
  // Paints prims first to last (both included) into the current window in
  // display order; paint mode 1 a full paint, 2 the prims added since the
  // last paint, 3 the prims of a reference project (made the current
  // reference project by the caller).
  void PaintPrims(LONG first, LONG last, char paintMode);
  // From how many prims a paint takes them from the prim index, only those
  // whose box meets the view, instead of walking them all (the tests set it
  // to 0 or past any count, to compare the two).
  static LONG PaintByIndexFrom;
  // The selection and repaint lists: the selected prims, the prims whose
  // selection was reset, the prims of the selected objects (which get
  // PRIM_OBJECT) and those of the objects whose selection was reset (their
  // deleted prims erased first).
  void PaintSelectedPrims();
  void PaintDeselectedPrims();
  void PaintSelectedObjects();
  void PaintDeselectedObjects();
  // Empties the prim, object, point, group and highlight repaint lists and
  // forgets the previously selected external object and the changed table;
  // 1 when there was anything to forget.
  LONG ResetCancel();
  // ----- end of prim painting -----

  // ===== Prim index (primindex.cpp, scans.cpp) ============================
  // Bumped by a change of many prims' boxes in place; the index is built
  // again after it.
  void NotePrimChanged() { ++m_primRevision; }
  // One prim's box changed in place, or it is to be measured again: the
  // index checks it from now on, without building again.
  void NotePrimChanged(LONG index) {
    if (!m_primIndex.Note(index)) ++m_primRevision;
  }
  // The prims whose stored box may overlap the world rectangle of the
  // drawing layer (left, bottom, right, top) through any layer of the
  // current window or of the project, ascending: a superset of what the
  // box test of each prim takes. false (out empty) when no such bound can
  // be given (a turned view), and the caller walks every prim.
  bool PrimCandidates(double left, double bottom, double right, double top, std::vector<LONG>& out);
  // PrimCandidates before its prims drawn or changed since they were last
  // measured are measured: such prims are among out whatever their boxes,
  // and query holds the box the index was asked with. A walk measures each
  // as it comes to it (CAD_MeasuredCandidate), reading every record once.
  bool UnmeasuredCandidates(double left, double bottom, double right, double top, std::vector<LONG>& out,
                            LONG query[4]);

  // ===== Element and prim scans (scans.cpp) ==============================
  LONG IsPrimRectOverlapExact(const CAD_PrimRec* prim, double left, double bottom, double right, double top);
  LONG IsPrimRectInside(const CAD_PrimRec* prim, LONG left, LONG bottom, LONG right, LONG top);
  LONG IsPrimRectCross(const CAD_PrimRec* prim, LONG left, LONG bottom, LONG right, LONG top);
  // splineN/X/Y: the spline points beside the element (kind 12).
  LONG ElementDistance(double x, double y, char kind, CAD_DrawElement* el, double* dist, int splineN = 0,
                       double* splineX = nullptr, double* splineY = nullptr);
  LONG ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values, LONG mask);
  LONG NextScanElement(LONG* prim, LONG* element, char* kind, double* values);
  void CancelScanElement();
  LONG ScanPrimPoint(double x, double y, LONG* prim, LONG mask);
  LONG NextScanPrim(LONG* prim);
  char ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, LONG mask);
  LONG StartScanElement1(double x, double y, LONG mask);
  LONG StartScanElement2(double x1, double y1, double x2, double y2, LONG mask);
  LONG StartScanElement3(LONG n, double* xs, double* ys, LONG mask);
  LONG GetScanElement(LONG* prim, LONG* element);
  LONG StartScanElementSolid1(double x, double y);
  LONG GetScanElementSolid(LONG* prim);
  LONG StartPrimVisible(int visible);
  LONG GetPrimVisible(LONG* prim);
  // The layer record a walk of this project uses for a layer index: its own
  // table for the current reference project, else the current window's.
  bool WalkLayer(int16_t layer, CAD_LayerRec* out);

  // ===== Rectangle, overlap and object-type scans (scans.cpp) ============
  LONG ScanPrimRect(double x1, double y1, double x2, double y2, uint16_t layerMask, LONG** out);
  LONG ScanOverlapPrim(LONG prim, uint16_t layerMask, LONG** out);
  LONG BuildPrimOutline(LONG prim, LONG* count, CAD_OutlinePath* outline);
  LONG ScanObjectType(int mode, int16_t typeId, const char* attrName, const char* pattern);
  LONG GetObjectNext();

  // ===== Selection of prims, objects and groups (select.cpp) =============
  LONG SelectAll();
  LONG SelectObjectPoint(double x, double y, char mode);
  LONG SelectPrimPoint(double x, double y, char mode);
  LONG SelectObjectRect(double x1, double y1, double x2, double y2, char mode);
  LONG SelectPrimRect(double x1, double y1, double x2, double y2, char mode);
  LONG AddSelectPrim(LONG index);
  LONG DelSelectPrim(LONG index);
  // The same for many prims at once, with one pass over the selection for
  // all of them (one at a time each looks through the whole selection);
  // prims deleted or hidden are not added. The count added or removed.
  LONG AddSelectPrims(const std::vector<LONG>& prims);
  LONG DelSelectPrims(const std::vector<LONG>& prims);
  LONG AddSelectObject(LONG index);
  LONG DelSelectObject(LONG index);
  LONG AddSelectGroup(LONG id);
  LONG DelSelectGroup(LONG id);
  LONG IsSelectPrim(LONG index);
  LONG IsSelectObject(LONG index);
  LONG IsSelectGroup(LONG id);
  LONG GetPrimPointDistance(const CAD_PrimRec* prim, double x, double y, double* dist);
  // Option 1: in the drawing layer through the layer transform set and the
  // view's turn; 0: in the units of the prim's own layer. Both place a link
  // prim. Text frames are measured again and written back (primrect.cpp).
  LONG GetPrimRect(const CAD_PrimRec* prim, double* xmin, double* ymin, double* xmax, double* ymax, int option);
  // The stored extent box of a prim flagged PRIM_SET_SIZE measured again
  // (option 0) and the flag cleared (primrect.cpp).
  void RefreshPrimExtent(LONG index);
  // The same for a prim of plain moves and lines alone without a link,
  // whose box (xmin, ymin, xmax, ymax: its points' frame) its maker measured.
  void SetLinesExtent(LONG index, const double box[4]);
  // Pick-cycle state of the point selection (one for prims, one for
  // objects).
  struct PickCycle {
    LONG Ambiguous = 0;
    char Mode = 0;
    LONG LastPick = -1;
    LONG ScanStart = 0;
    double Best = 0.0;
    double X = 0.0, Y = 0.0;
    LONG PrevState = 0;
    LONG LastObject = -1;
  };
  PickCycle m_primCycle;
  PickCycle m_objectCycle{0, 0, -1, 0, 0.0, 0.0, 0.0, -1, -1};
  LONG SelectAtPoint(double x, double y, char mode, bool objects);
  bool SelectObjectTarget(LONG object);
  bool DeselectObjectTarget(LONG object);

  // ===== Point selection and moving (selpoints.cpp) =======================
  LONG SelectPointPoint(double x, double y, char mode);
  LONG SelectPointRect(double x1, double y1, double x2, double y2, char mode);
  LONG CountSelectPoint();
  LONG StartSelectPoint();
  LONG GetSelectPoint(double* x, double* y);
  LONG GetSelectPointAll(double* x, double* y);
  LONG GetSelectPointPrim();
  LONG DeleteSelectPoint(LONG index);
  LONG MovePoint(double dx, double dy);
  LONG MovePointInPlace(double dx, double dy);
  LONG GetPointXY(CAD_PrimTransform* t, const CAD_PointRec* rec, double* x, double* y);
  // Paints the marks of the selected points, or erases those of the points
  // deselected since the last paint (display/selpaint.cpp).
  void PaintSelectPoints();
  void PaintErasedPoints();

  // ===== Highlight, hide and hide level (highlight.cpp) ===================
  LONG HighlightPrim(LONG index, int on);
  LONG HighlightObject(LONG index, int on);
  LONG HighlightGroup(LONG id, int on);
  void CancelHighlight();
  LONG HidePrim(LONG index, int on);
  LONG HideObject(LONG index, int on);
  LONG HideGroup(LONG id, int on);
  void CancelHide();
  void HideSelection();
  LONG ShowHiddenPrims();
  LONG IsHideSelect() const { return m_hiddenPrims; }
  LONG SetHideLevel(int level);
  LONG GetHideLevel();
  static uint16_t EncodeHideLevel(int level, uint16_t* extBits);
  static int DecodeHideLevel(uint16_t flags, uint16_t extWord);
  LONG SetHideLineOut(int on);
  LONG GetHideLineOut();
  LONG IsPrimVisible(LONG index);
  void SetPaletteTable(const int16_t* values);
  void GetPaletteTable(int16_t* out) const;
  LONG MarkPrim(LONG index, int on, uint16_t bit);
  LONG MarkObject(LONG index, int on, uint16_t bit);
  LONG MarkGroup(LONG id, int on, uint16_t bit);
  void CancelMarks(uint16_t bit);
  // Paint the highlight list and the highlight repaint list through the
  // current window (display/selpaint.cpp).
  void PaintHighlightList();
  void PaintHighlightRepaint();

  // ===== Closed-area detection (area.cpp) =================================
  // One piece of the area detection and of the outline it finds: kind 2
  // line (x1, y1, x2, y2), 5 arc (cx, cy, r, start, end, signed sweep), and
  // in the outline also 4 circle.
  struct CAD_AreaElemRec {
    char Kind = 0;
    LONG Piece = -1;
    double V[7] = {0, 0, 0, 0, 0, 0, 0};
  };
  LONG CreateArea(LONG prim, LONG element, double x, double y, const int* typeIds, int nTypes);
  LONG StartAreaData();
  char GetAreaData(double* out);
  LONG AreaTypeFilter(const CAD_PrimRec& prim, const int* typeIds, int nTypes);
  LONG AreaBoxesOverlap(const CAD_PrimRec& a, const CAD_PrimRec& b);
  // The recursive walk of CreateArea from the outline's last piece cur, the
  // outline growing in m_areaOutline: 1 closed round the point, -1 closed
  // elsewhere or an outline piece met again or out of steps, -2 too long,
  // 0 a dead end.
  struct AreaWalk;
  int WalkArea(const CAD_AreaElemRec& cur, AreaWalk& walk);
  std::vector<CAD_AreaElemRec> m_areaOutline;
  LONG m_areaCursor = 0;

  // ===== Snap operations and the pick (display/snap.cpp, display/pick.cpp) =====
  LONG SnapEndPoint(char kind, CAD_DrawElement* el, double x, double y, double* ox, double* oy, double* best, int mark,
                    int tie);
  LONG SnapMidPoint(char kind, CAD_DrawElement* el, double x, double y, double* ox, double* oy, double* best, int mark,
                    int tie);
  LONG SnapNearPoint(char kind, CAD_DrawElement* el, double x, double y, double* ox, double* oy, double* best, int tie);
  LONG SnapDividePoint(char kind, CAD_DrawElement* el, double x, double y, LONG n, double* ox, double* oy, double* best,
                       int mark);
  LONG SnapCrossPoint(char kind1, CAD_DrawElement* el1, char kind2, CAD_DrawElement* el2, double x, double y,
                      double* ox, double* oy, double* best, int crossOnly, int tie);
  LONG OffsetBasePoint(double x, double y, double d, char kind, CAD_DrawElement* el, double* ox, double* oy);
  LONG PickPoint(LONG mode, double* x, double* y, LONG divide, double offset, int marker);
  LONG PickReferPoint(LONG mode, double* x, double* y, LONG divide, double offset);
  void SetPickBasePoint(double x, double y);
  void GetPickBasePoint(double* x, double* y) const;
  void SetPickMarkKind(LONG kind) { m_pickMarkKind = kind; }
  LONG GetPickMarkKind() const { return m_pickMarkKind; }
  void SetPickLock(LONG on) { m_pickLock = on; }
  LONG GetPickLock() const { return m_pickLock; }
  // The same under the shell's names: the offset snap's reference point is
  // frozen while Shift is held and follows the cursor otherwise.
  void FreezeOffsetPoint(LONG on) { SetPickLock(on); }
  void SetOffsetFlag(LONG on) { SetPickMarkKind(on); }
  void SetOffsetPoint(double x, double y) { SetPickBasePoint(x, y); }
  // Spline points beside the elements the snap operations work on: the
  // first set for the element examined, the second for its partner.
  int m_snapSplineN[2] = {0, 0};
  double m_snapSplineX[2][CAD_SPLINE_POINTS] = {};
  double m_snapSplineY[2][CAD_SPLINE_POINTS] = {};

  // ===== Hidden-line processing (display/hiddenline.cpp) ==================
  LONG HideProcess();
  // Cuts the pieces against one partner's closed outline, each piece
  // replaced in its place by its visible sub-pieces; reads the own outline
  // that HideProcess built for the prim. 1.
  int HideByPartner(const CAD_PrimRec& prim, std::vector<CAD_HidePiece>& pieces, const CAD_PrimRec& partner);
  const CAD_OutlinePath* m_hideOwnOutline = nullptr;  // the prim's, while HideProcess runs
  // The prim's pattern hatching inside its closed outline (a kind-coded
  // path in drawing-layer units) added to the pieces as kinds 11 and 12;
  // scale is the drawing layer's. A lattice too large to cut adds nothing.
  // (display/hatching.cpp, beside the hatching it shares its walk with)
  void HideHatching(const CAD_PrimRec* prim, int count, const char* kinds, const double* values, double scale,
                    std::vector<CAD_HidePiece>* pieces);

  // ======================================================================
  // Data, in order.

  C_DIM m_selPoints;      // CAD_SelPoint
  C_DIM m_pointRepaint;   // CAD_SelPoint
  C_DIM m_selPrims;       // LONG prim index, -1 removed
  C_DIM m_primRepaint;    // LONG
  C_DIM m_selObjects;     // LONG object index, -1 removed
  C_DIM m_objectRepaint;  // LONG
  C_DIM m_selGroups;      // LONG
  C_DIM m_groupRepaint;   // LONG
  LONG m_selExternal = -1;
  LONG m_prevSelExternal = -1;
  // Where the last rewrite of a selected prim found its slot.
  LONG m_selPrimHint = 0;
  // While set, the rewrites of prims note (old, new) here instead of moving
  // the selected points of each at once (a batch over many prims).
  std::vector<std::pair<LONG, LONG>>* m_primRenames = nullptr;
  LONG m_fileId = 0;
  LONG m_layerIdCounter = 0;
  uint64_t m_layerRevision = 0;
  LONG m_objectIdCounter = 0;
  LONG m_primIdCounter = 0;
  LONG m_groupIdCounter = 0;
  LONG m_externalIdCounter = 0;
  LONG m_curObject = -1;
  LONG m_curPrim = -1;
  // Layer factors of the current prim (drawing layer against prim layer).
  double m_curOffsetX = 0.0;
  double m_curOffsetY = 0.0;
  double m_curScale = 1.0;
  uint16_t m_curColor = 0;
  uint16_t m_curBack = 0;
  uint16_t m_curLStyle = 0;
  uint16_t m_curPattern = 0;
  uint16_t m_curFont = 0;
  LONG m_curLayer = 0;
  char m_header[kHeaderBlockSize];
  CAD_ProjectInfo m_info;
  C_DIM m_objectTypes;   // CAD_ObjectTypeRec
  C_DIM m_sysAttTypes;   // CAD_AttTypeRec
  C_DIM m_userAttTypes;  // CAD_AttTypeRec
  C_LIST m_plans;        // CAD_PlanRec
  C_LIST m_planLayers;   // CAD_PlanLayer
  // The list places of each plan's entries, made from the list once for a
  // layer revision: the n-th entry of a plan (PlanPlace) was a walk of the
  // whole list, so a caller that walks a plan's entries by number, or
  // changes each in turn, was quadratic in them.
  struct PlanPlaces {
    uint64_t revision = ~uint64_t(0);  // none made
    CAD_PlanPlaces places;
  };
  PlanPlaces m_planPlaces;
  // The list place of the n-th entry of the plan, -1 when it has none.
  LONG PlanPlace(int16_t planId, LONG n);
  // The entries of the plan (0 for none), from the places when they are
  // current.
  const std::vector<LONG>* PlacesOf(int16_t planId);
  C_LIST m_layers;            // CAD_LayerRec
  C_DIM m_layerIndex;         // LONG position at a layer id
  C_DIMEXT m_envPoints;       // CAD_PointRec
  C_DIMEXT m_objects;         // CAD_ObjectRec
  C_DIMEXT m_sysValuesFile;   // CAD_AttrRec, the project file's flat form
  C_DIMEXT m_userValuesFile;  // CAD_AttrRec
  C_DIMEXT m_sysValueBlocks;  // C_DIMEXT of CAD_AttrRec per 100 objects
  C_DIMEXT m_userValueBlocks;
  C_DIMEXT m_prims;     // CAD_PrimRec
  C_DIMEXT m_primExts;  // CAD_PrimExtRec
  C_DIMEXT m_points;    // CAD_PointRec
  C_DIM m_links;        // CAD_LinkRec
  C_DIM m_groups;       // CAD_GroupRec
  C_DIM m_externals;    // CAD_ExternalRec
  C_DIM m_tableCells;   // CAD_TableCellRec
  C_DIM m_rubbers;      // CAD_RubberRec
  C_DIM m_markers;      // CAD_RubberRec
  // A digest of the rubber list's records (what each draws, in order), made
  // as they are added, and the number of its texts: a window's copy of the
  // drawn list stands for a list of the same count and digest, and a list
  // with texts is always drawn on the device itself.
  uint64_t m_rubberDigest[2] = {0, 0};
  LONG m_rubberTexts = 0;
  // What the last ClearRubber took off, for RestoreRubber.
  LONG m_clearedRubbers = 0, m_clearedTexts = 0;
  uint64_t m_clearedDigest[2] = {0, 0};
  // The rubber list's first m_rubberShiftEnd records are drawn moved by
  // m_rubberShift (CAD_ShiftRubber); records added after them are not.
  // A clear ends it.
  LONG m_rubberShiftEnd = 0;
  double m_rubberShift[2] = {0, 0};
  // The block of the rubber list's last record, where the records after it
  // go until the block is full: a preview appends one for every segment.
  char* m_rubberBlock = nullptr;
  LONG m_rubberBlockFirst = 0, m_rubberBlockEnd = 0;
  // The rubber list's record i in that block; null outside it.
  CAD_RubberRec* RubberInBlock(LONG i) {
    if (!m_rubberBlock || i < m_rubberBlockFirst || i >= m_rubberBlockEnd) return nullptr;
    return reinterpret_cast<CAD_RubberRec*>(m_rubberBlock + size_t(i - m_rubberBlockFirst) * m_rubbers.m_length);
  }
  // The same for the marker list: a mirror's axis click marks every segment
  // of the selection.
  char* m_markerBlock = nullptr;
  LONG m_markerBlockFirst = 0, m_markerBlockEnd = 0;
  CAD_RubberRec* MarkerInBlock(LONG i) {
    if (!m_markerBlock || i < m_markerBlockFirst || i >= m_markerBlockEnd) return nullptr;
    return reinterpret_cast<CAD_RubberRec*>(m_markerBlock + size_t(i - m_markerBlockFirst) * m_markers.m_length);
  }
  LONG m_markerState = 0;
  uint16_t m_pendLStyle = 0;
  uint16_t m_pendColor = 0;
  uint16_t m_pendFont = 0;
  int16_t m_pendPattern = -1;
  LONG m_pendHideMine = 0;
  LONG m_pendHideMineFlag = 0;
  LONG m_pendHidePartner = 0;
  LONG m_pendHidePartnerFlag = 0;
  char m_title[512];
  char m_fileName[CAD_FILE_PATH_MAX];
  LONG m_undoStep = 1;
  LONG m_undoMarker = 1;
  LONG m_undoPending = 0;
  C_DIM m_primStamps;         // CAD_UndoStamp
  C_DIM m_objectStamps;       // CAD_UndoStamp
  C_DIM m_groupStamps;        // CAD_UndoStamp (the third array; nothing stamps it)
  C_DIMEXT m_sysValueStamps;  // C_DIMEXT of CAD_UndoStamp per attribute block
  C_DIMEXT m_userValueStamps;
  C_DIM m_extPaths;         // CAD_ExtPathRec
  C_DIM m_loadedBitmaps;    // CAD_ExtBitmapRec
  C_DIM m_loadedMetafiles;  // CAD_ExtMetaRec
  C_DIMEXT m_loadedTexts;   // CAD_ExtTextRec
  LONG m_hiddenPrims = 0;
  // Working state of the external objects.
  LONG m_changedExternal = 0;
  int16_t m_selVLine = -1;
  int16_t m_selCellColumn = -1;
  int16_t m_selCellRow = -1;
  // Working state of the element scans.
  LONG m_scanCursor = 0;
  LONG m_scanLastPrim = -1;
  LONG m_scanLastElement = -1;
  double m_scanX = 0.0;
  double m_scanY = 0.0;
  LONG m_scanState = 0;
  LONG m_scanMask = 0;
  // Working state of the pick.
  double m_pickBaseX = 0.0;
  double m_pickBaseY = 0.0;
  LONG m_pickMarkKind = 0;
  LONG m_pickLock = 0;
  // Working state of the selection.
  LONG m_selectState[9] = {0, -1, 0, 0, 0, -1, 0, -1, -1};
  double m_selectX = 0.0;
  double m_selectY = 0.0;
  // Working state of the group selection and walks.
  LONG m_groupIter = 0;
  LONG m_groupPickPrim = -1;
  LONG m_groupPickResume = 0;
  LONG m_groupPickGroup = -1;
  LONG m_groupPrevGroup = -1;
  LONG m_groupPrevSelected = 0;
  // Working state of the reference walk.
  LONG m_referIter = 0;
  LONG m_referState = 0;
  // Pending hide-low change of the selection.
  LONG m_pendHideLowFlag = 0;
  LONG m_pendHideLow = 0;
  LONG m_markerMark = -1;
  LONG m_snapFlag = 0;
  double m_snapX = 0.0;
  double m_snapY = 0.0;
  C_DIM m_highlights;        // LONG
  C_DIM m_highlightRepaint;  // LONG
  char m_settingBlock[512];
  C_LIST m_extImages;         // CAD_ExtImageRec, set up on first use
  LONG m_extImagesUnset = 1;  // 1 until m_extImages is set up
  LONG m_condense = 1;
  LONG m_textRubberMode = 1;
  C_DIMEXT m_primCounts;     // CAD_PrimCount at an object index
  C_DIMEXT m_sysTypeIndex;   // CAD_TypeIndex
  C_DIMEXT m_userTypeIndex;  // CAD_TypeIndex
  C_DIM m_refers;            // CAD_ReferRec
  LONG m_curRefer = -1;
  LONG m_scanMode = 1;
  LONG m_reverseRepaint = 0;
  C_DIM m_paintLists[4];  // LONG
  LONG m_tkmdMode = 1;
  CAD_LStyleTable m_lstyles;
  CAD_FontTable m_fonts;
  CAD_ColorTable m_colors;
  CAD_PatternTable m_patterns;
  // Layer transform and element decoders (primelements.cpp).
  CAD_LayerTransform m_layerTransform;
  CAD_DecoderState m_queryDecoder;
  CAD_DecoderState m_paintDecoder;
  uint64_t m_primRevision = 0;
  int m_fontMarkHolds = 0;
  std::vector<int16_t> m_heldFontMarks;  // the ids changed while held, each once
  CAD_PrimIndex m_primIndex;
  char* m_sunpoText = nullptr;  // the text buffer of the last dimension, or none
  // Drawing-data walk of one prim (primdata.cpp).
  CAD_PrimTransform m_dataTransform;
  LONG m_dataCursor = 0;
  LONG m_dataEnd = 0;
  LONG m_dataEnvelope = 0;
  CAD_DrawElement m_dataElement;
  char m_primText[CAD_PRIM_TEXT_SIZE] = {};
  std::vector<double> m_dataSplineX, m_dataSplineY;
  int m_dataSplineCount = 0;
};

inline LONG CAD_FileData::IsPrimRectOverlap(const CAD_PrimRec* p, LONG left, LONG bottom, LONG right, LONG top) {
  if (!p) return 0;
  return p->MinX <= right && p->MaxX >= left && p->MinY <= top && p->MaxY >= bottom ? 1 : 0;
}

// Display-wide switches that the project reads.
extern int CAD_HighlightSelect;  // 1 at start-up
extern int CAD_HighlightSolid;   // 1 at start-up
// Text rubber mode that new projects take.
extern LONG CAD_SystemTextRubberMode;

// Number-entry test: not empty, not a lone ".", only digits, "." and ",".
int IsNumberText(const char* text);

// Condensing of the current project with the undo state cleared and the
// project redrawn; its answer, 0 without a project (condense.cpp).
LONG PRJ_CondenseData();
// The data check of the current project; 0 without a project.
LONG PRJ_CheckData(int repair);
