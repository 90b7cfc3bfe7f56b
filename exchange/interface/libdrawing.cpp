/*
 * Opens one DWG or DXF drawing, picks the reader that understands it and passes nearly every later
 * call on to that drawing. The open calls probe the file, make an R12 or R13 drawing and adopt it
 * in m_drawing only once it has opened, so a failed attempt leaves just an error code behind.
 * Until then the forwarding methods answer with a fixed "no drawing" value instead of failing.
 * Navigate adds a walk of its own: it goes through the entities in drawing order, steps into the
 * blocks that INSERTs name and leaves out what the layer and space filters hide. Its state is the
 * drawing's current entity and the shared stack of INSERT ids, so other calls that move the
 * current entity also move the walk.
 */
#include "exchange/interface/libdrawing.h"

#include <cstring>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r13/r13drawing.h"

namespace {
// One setting for the whole process, shared by all CLibDrawing objects. It is borrowed: nothing
// here deletes it, so the engine must outlive its use.
const KDW_DrawingEngine* g_engine = nullptr;
// The engine set, else the library's own R12 drawing.
const KDW_DrawingEngine* R12() { return g_engine ? g_engine : KDW_R12Engine(); }
}

// Null goes back to the library's own engine. The pointer is looked up afresh at each use, and an
// open uses it twice (make, then open), so it must not change while a file is being opened.
void KDW_SetR12Engine(const KDW_DrawingEngine* engine) { g_engine = engine; }

// The flag is only kept here and handed to each drawing made later. There is no drawing until an
// open call succeeds.
CLibDrawing::CLibDrawing(int viewFlag) : m_viewFlag(viewFlag) {}

// Everything held here is owned: the open drawing, the drawings queued for deletion and the fonts.
// The fonts go last, so they still exist while the drawings are being destroyed.
CLibDrawing::~CLibDrawing() {
  // A null pointer is fine here, as when no open call ever succeeded.
  delete m_drawing;
  for (CBaseDrawing* d : m_deleteList) delete d;
  for (int i = 0; i < m_fonts.GetSize(); ++i) delete m_fonts[i];
  m_fonts.RemoveAll();
}

// These three do nothing in this class, and the pointers passed in are not looked at.
void CLibDrawing::EntityCall(void*) {}
void CLibDrawing::BlockCall(void*) {}
void CLibDrawing::UpdateAllTables() {}

// Hands the drawing over to this object, which deletes it in its destructor and not before. Null
// is ignored, but duplicates are not looked for: a drawing must be added once at most, and must
// not be the open one, or it would be deleted twice.
void CLibDrawing::AddToDeleteList(CBaseDrawing* drawing) {
  if (drawing) m_deleteList.push_back(drawing);
}

// An open drawing's own error hides m_error, which matters only while there is no drawing, as
// after a failed open.
short CLibDrawing::GetError() { return m_drawing ? m_drawing->GetError() : m_error; }

CShapeTable* CLibDrawing::GetShapeTablePtr() { return m_drawing ? m_drawing->GetShapeTable() : nullptr; }

// GetAcadVersion returns a reference, so something must exist to refer to when no drawing is open.
// The string is shared by all callers and emptied on each call, because an earlier caller may have
// written into it.
CString& CLibDrawing::NoVersion() {
  static CString none;
  none.Empty();
  return none;
}

// Takes ownership of a drawing that has already opened. The old pointer is overwritten without a
// delete, so callers must first make sure that m_drawing is null, as both open methods do at their
// start. The support path is set only now, after the file has been opened.
void CLibDrawing::Adopt(CBaseDrawing* drawing, const char* supportPath) {
  m_drawing = drawing;
  drawing->SetSupportPath(supportPath);
}

// Returns a new drawing that the caller owns, or null with m_error set. The version is six bytes
// without a closing zero, which is why it is compared with memcmp and not as a string.
CBaseDrawing* CLibDrawing::OpenByVersion(const char* version, const char* path, CDB_OPEN_MODE mode) {
  CBaseDrawing* d = nullptr;
  int ok = 0;
  if (std::memcmp(version, "AC1009", 6) == 0) {
    d = R12()->make(this, m_viewFlag);
    // If the engine made no drawing, d is null and the open is skipped; the check below then
    // reports the release as unsupported.
    ok = d && R12()->openDwg(d, path, mode);
  } else if (std::memcmp(version, "AC1012", 6) == 0) {
    CR13Drawing* r13 = new CR13Drawing(this, m_viewFlag);
    d = r13;
    ok = r13->OpenDWG(path, mode);
  } else {
    // Tells an unsupported release from a file that is no drawing at all: "AC1014" shares the
    // first four bytes and gives KDW_ERR_RELEASE, while a text DXF file starting with a group code
    // gives KDW_ERR_NOT_DRAWING.
    m_error = std::memcmp(version, "AC10", 4) == 0 ? KDW_ERR_RELEASE : KDW_ERR_NOT_DRAWING;
    return nullptr;
  }
  if (!d) {
    m_error = KDW_ERR_RELEASE;
    return nullptr;
  }
  if (!ok) {
    // The reason must be copied out before the drawing that holds it is deleted.
    m_error = d->GetError();
    delete d;
    return nullptr;
  }
  return d;
}

// Returns 1 once the drawing is adopted, or 0 with the reason in GetError. The first six bytes of
// the file decide which reader gets it; the reader then opens the file again by its path.
int CLibDrawing::OpenDWGFile(const char* path, CDB_OPEN_MODE mode, const char* supportPath) {
  if (m_drawing) {
    // One drawing at a time: the open one stays, and says why.
    m_drawing->SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  // Filled by the probe and not zero-terminated.
  char version[6];
  {
    // The probe lives in a block of its own and is closed before the reader opens the same path.
    // It denies writing to others while open, so a reader that wants to write could be refused if
    // the probe still held the file.
    CDrawingFile probe;
    const UINT flags = kadwix::CFile::modeRead | kadwix::CFile::typeBinary | kadwix::CFile::shareDenyWrite;
    if (!path || !probe.Open(path, flags)) {
      m_error = KDW_ERR_OPEN;
      return 0;
    }
    // A file shorter than the word has none.
    if (!probe.Read(version, 6) || probe.GetPos() != 6) {
      m_error = KDW_ERR_READ;
      probe.CloseFile();
      return 0;
    }
    probe.CloseFile();
  }
  CBaseDrawing* d = OpenByVersion(version, path, mode);
  if (!d) return 0;
  // Clears what an earlier failed attempt left behind.
  m_error = 0;
  Adopt(d, supportPath);
  return 1;
}

// DXF files are not probed for a version: the R13 reader tries first, and the R12 engine gets the
// file only if that fails. The mode argument is unnamed because it is ignored.
int CLibDrawing::OpenDXFFile(const char* path, CDB_OPEN_MODE, const char* supportPath) {
  if (m_drawing) {
    m_drawing->SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  // Both attempts read: a DXF file is never opened for writing here.
  CR13Drawing* r13 = new CR13Drawing(this, m_viewFlag);
  if (r13->OpenDXF(path, CDB_OPEN_READ)) {
    Adopt(r13, supportPath);
    return 1;
  }
  // Kept for the case where the R12 engine makes no drawing. If it does make one and that fails
  // too, its error is reported instead and this one is dropped.
  short why = r13->GetError();
  delete r13;
  CBaseDrawing* d = R12()->make(this, m_viewFlag);
  if (!d) {
    m_error = why;
    return 0;
  }
  if (!R12()->openDxf(d, path, CDB_OPEN_READ)) {
    m_error = d->GetError();
    delete d;
    return 0;
  }
  Adopt(d, supportPath);
  return 1;
}

// Any DWG failure leads to the DXF attempt, even a missing file, so after a double failure
// GetError gives the DXF reader's reason. With a drawing already open both attempts are refused
// and that drawing stays.
int CLibDrawing::OpenDrawing(const char* path, const char* supportPath) {
  if (OpenDWGFile(path, CDB_OPEN_READ, supportPath)) return 1;
  return OpenDXFFile(path, CDB_OPEN_READ, supportPath);
}

// Bits add up over calls: masks 1 and then 4 leave 5. A single bit cannot be taken back;
// ResetFlags clears both filters together. The bits name what to hide, not what to show: 1 a layer
// with a negative colour, 2 one with a colour of zero or more, 4 one with the lowest bit of its
// flags set.
int CLibDrawing::SetLayerFlag(short mask) {
  m_layerFilter = static_cast<short>(m_layerFilter | mask);
  return 1;
}

// Adds bits in the same way: 1 hides paper space entities, 2 hides those in model space, and both
// together hide everything.
int CLibDrawing::SetSpaceFlag(short mask) {
  m_spaceFilter = static_cast<short>(m_spaceFilter | mask);
  return 1;
}

int CLibDrawing::ResetFlags() {
  m_layerFilter = m_spaceFilter = 0;
  return 1;
}

// Returns 1 for an entity to hide. An entity whose layer cannot be looked up is shown. SEQEND
// passes whatever its layer, so this test alone would leave the end of a hidden run standing;
// Navigate removes it with the run.
int CLibDrawing::CheckLayerFiltering(CDB_ENTITY* entity) {
  if (entity->common.type == CDB_SEQEND || m_layerFilter == 0 || !m_drawing) return 0;
  int layer = entity->common.layer;
  if (layer < 0 || layer >= m_drawing->GetLayerTableCount()) return 0;
  CDB_LAYER_TBL_type* l = m_drawing->GetLayerTable(layer);
  if (!l) return 0;
  // A negative colour is the usual DXF mark of a layer that is turned off. Bits 1 and 2 together
  // cover both signs, so mask 3 hides every entity whose layer is found.
  if ((m_layerFilter & 1) && l->color < 0) return 1;
  if ((m_layerFilter & 2) && l->color >= 0) return 1;
  if ((m_layerFilter & 4) && (l->flags & 1)) return 1;
  return 0;
}

// Unlike the layer test this makes no exception for SEQEND and needs no open drawing, as the
// record itself says which space it is in.
int CLibDrawing::CheckSpaceFiltering(CDB_ENTITY* entity) {
  if (m_spaceFilter == 0) return 0;
  if ((m_spaceFilter & 1) && entity->common.paperspace != 0) return 1;
  if ((m_spaceFilter & 2) && entity->common.paperspace == 0) return 1;
  return 0;
}

// The conditional operator binds more loosely than the or, so the result is 1 if either filter
// hides the entity.
int CLibDrawing::CheckFiltering(CDB_ENTITY* entity) {
  return CheckLayerFiltering(entity) || CheckSpaceFiltering(entity) ? 1 : 0;
}

// Guards Navigate against blocks that contain themselves. The INSERT at hand is not on the stack
// yet, so the block it stands in is compared first: an INSERT of block 3 found inside block 3 is
// caught here. The stack then answers for the blocks further out.
bool CLibDrawing::EntersOpenBlock(short block, int32_t insertId) {
  short index, in;
  KDW_UnpackEntityId(insertId, &index, &in);
  if (in == block) return true;
  return KDW_EntityIdStack().HoldsBlock(block);
}

// Each call returns the next visible entity in record, with its id cut to a short, or a negative
// value at the end. INSERTs are not returned or filtered themselves: the walk goes through their
// block's entities in their place. The current entity is left one past the one returned, which is
// where the next call starts.
short CLibDrawing::Navigate(CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  if (!m_drawing->TriggerLoading()) {
    m_drawing->SetError(KDW_ERR_NOT_DRAWING);
    return KDW_FAIL;
  }
  CEntityIdStack& stack = KDW_EntityIdStack();
  // The walk starts wherever the current entity stands, so a caller chooses the start with
  // FirstEntity or GotoEntity.
  int32_t id = m_drawing->GetCurrentEntity(record);
  // Every turn either moves the drawing's current entity on or leaves a
  // block, and no block is entered twice on one path, so the walk ends.
  for (;;) {
    if (id < 0) {
      // The end of a list: a block left without its ENDBLK goes back to its
      // INSERT; the end of the entities section ends the walk.
      if (stack.IsEmpty()) return static_cast<short>(id);
      // The popped id is the INSERT through which the block was entered. Going back to it and one
      // step on continues behind it; without the step the same block would be entered again.
      m_drawing->GotoEntity(stack.Pop());
      m_drawing->NextEntity();
      id = m_drawing->GetCurrentEntity(record);
      continue;
    }
    short index, in;
    KDW_UnpackEntityId(id, &index, &in);
    // In the entities section the walk is in no block: whatever the stack
    // still holds was left by a walk that stopped inside one.
    if (in == -1 && !stack.IsEmpty()) stack.Clear();
    switch (record->common.type) {
      case CDB_ENDBLK:
        // An ENDBLK with nothing on the stack means the caller started the walk inside this block,
        // so its end is the end of the walk. The current entity stays on the ENDBLK, and a further
        // call gives the same answer.
        if (stack.IsEmpty()) return KDW_NO_ENTITY;
        m_drawing->GotoEntity(stack.Pop());
        m_drawing->NextEntity();
        id = m_drawing->GetCurrentEntity(record);
        continue;
      case CDB_INSERT: {
        // An INSERT of a block that cannot be entered (empty, deleted,
        // unknown, or one the walk is already in) shows nothing.
        const int32_t insertId = id;
        // Must be read now, since looking at the block's first entity below overwrites record.
        const short block = record->insert.block;
        if (!EntersOpenBlock(block, insertId) && m_drawing->FirstEntity(block) >= 0) {
          int32_t first = m_drawing->GetCurrentEntity(record);
          if (first >= 0) {
            // Pushed only once the block has proved to hold a first entity, so each id on the
            // stack has a block to leave. The new id goes through the loop from the top, so a
            // block that begins with another INSERT is entered at once.
            stack.Push(insertId);
            id = first;
            continue;
          }
        }
        // FirstEntity may already have moved the current entity into the block, so the walk
        // returns to the INSERT before stepping past it.
        m_drawing->GotoEntity(insertId);
        m_drawing->NextEntity();
        id = m_drawing->GetCurrentEntity(record);
        continue;
      }
      default:
        break;
    }
    if (!CheckFiltering(record)) {
      // Moves on for the next call only; record and id still belong to the entity being returned.
      m_drawing->NextEntity();
      return static_cast<short>(id);
    }
    m_drawing->NextEntity();
    id = m_drawing->GetCurrentEntity(record);
    // With POLYLINE, VERTEX, VERTEX, SEQEND, LINE and the POLYLINE hidden, the walk continues at
    // the LINE. Without this skip, vertices on a visible layer would be returned without the
    // entity they belong to.
    if (id >= 0 && (record->common.type == CDB_VERTEX || record->common.type == CDB_ATTRIB)) {
      // A filtered POLYLINE or INSERT takes its run and SEQEND with it; a
      // run that never closes ends with its list.
      while (id >= 0 && record->common.type != CDB_SEQEND) {
        m_drawing->NextEntity();
        id = m_drawing->GetCurrentEntity(record);
      }
      // The loop stopped on the SEQEND, which is stepped over as well. If the list ended first,
      // the negative id is dealt with at the top of the outer loop.
      if (id >= 0) {
        m_drawing->NextEntity();
        id = m_drawing->GetCurrentEntity(record);
      }
    }
  }
}

// The shape calls come in pairs, one taking a shape entity and one a style and shape number.
// Without a drawing they return KDW_FAIL and leave the caller's buffer untouched.
short CLibDrawing::GetShapeName(CDB_SHAPE_ENTITY_type* shape, char* name) {
  return m_drawing ? m_drawing->GetShapeName(shape, name) : NoDrawing(short(KDW_FAIL));
}
short CLibDrawing::GetShapeName(short style, short shape, char* name) {
  return m_drawing ? m_drawing->GetShapeName(style, shape, name) : NoDrawing(short(KDW_FAIL));
}
short CLibDrawing::GetShapeData(CDB_SHAPE_ENTITY_type* shape, char* data) {
  return m_drawing ? m_drawing->GetShapeData(shape, data) : NoDrawing(short(KDW_FAIL));
}
short CLibDrawing::GetShapeData(short style, short shape, char* data) {
  return m_drawing ? m_drawing->GetShapeData(style, shape, data) : NoDrawing(short(KDW_FAIL));
}
short CLibDrawing::GetShapeId(CDB_SHAPE_ENTITY_type* shape, char* name) {
  return m_drawing ? m_drawing->GetShapeId(shape, name) : NoDrawing(short(KDW_FAIL));
}
// Style and shape are references passed straight through, so what the drawing writes to them
// reaches the caller.
short CLibDrawing::GetShapeId(short& style, short& shape, char* name) {
  return m_drawing ? m_drawing->GetShapeId(style, shape, name) : NoDrawing(short(KDW_FAIL));
}

// ---- Forwarding ---------------------------------------------------------------

int CLibDrawing::CloseDWGFile() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->CloseDWGFile();
}

int CLibDrawing::LoadDWG() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->LoadDWG();
}

int CLibDrawing::LoadDXF() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->LoadDXF();
}

int CLibDrawing::PrepareForView() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->PrepareForView();
}

CDB_HEADER_type*CLibDrawing::GetAllVars() {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetAllVars();
}

// Returns nothing, so a call without a drawing passes silently.
void CLibDrawing::LoadEntities() {
  if (m_drawing) m_drawing->LoadEntities();
}

CDB_STARTBLOCK_ENTITY_type*CLibDrawing::LoadBlock(int block) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->LoadBlock(block);
}

// Without a drawing the table counts are KDW_FAIL and not 0, so a caller can tell a missing
// drawing from an empty table. The record getters return null in that case.
int CLibDrawing::GetLayerTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetLayerTableCount();
}

CDB_LAYER_TBL_type*CLibDrawing::GetLayerTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetLayerTable(i);
}

int CLibDrawing::GetLtypeTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetLtypeTableCount();
}

CDB_LTYPE_TBL_type*CLibDrawing::GetLtypeTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetLtypeTable(i);
}

int CLibDrawing::GetVportTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetVportTableCount();
}

CDB_VPORT_TBL_type*CLibDrawing::GetVportTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetVportTable(i);
}

int CLibDrawing::GetStyleTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetStyleTableCount();
}

CDB_STYLE_TBL_type*CLibDrawing::GetStyleTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetStyleTable(i);
}

int CLibDrawing::GetBlockTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetBlockTableCount();
}

CDB_BLOCK_TBL*CLibDrawing::GetBlockTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetBlockTable(i);
}

int CLibDrawing::GetUcsTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetUcsTableCount();
}

CDB_UCS_TBL_type*CLibDrawing::GetUcsTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetUcsTable(i);
}

int CLibDrawing::GetAppidTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetAppidTableCount();
}

CDB_APPID_TBL_type*CLibDrawing::GetAppidTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetAppidTable(i);
}

int CLibDrawing::GetDimstyleTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetDimstyleTableCount();
}

CDB_DIMSTYLE_TBL_type*CLibDrawing::GetDimstyleTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetDimstyleTable(i);
}

int CLibDrawing::GetMLineStyleTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetMLineStyleTableCount();
}

CDB_MLINESTYLE_TBL_type*CLibDrawing::GetMLineStyleTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetMLineStyleTable(i);
}

int CLibDrawing::GetViewTableCount() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetViewTableCount();
}

CDB_VIEW_TBL_type*CLibDrawing::GetViewTable(int i) {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetViewTable(i);
}

short CLibDrawing::GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetFirstBlock(block);
}

short CLibDrawing::GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetNextBlock(block);
}

short CLibDrawing::GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetBlockAt(number, block);
}

// Moves the same current entity that Navigate walks with, as do NextEntity and GotoEntity. Calling
// them between two Navigate calls changes where the walk goes on.
int32_t CLibDrawing::FirstEntity(short block) {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->FirstEntity(block);
}

int32_t CLibDrawing::NextEntity() {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->NextEntity();
}

int32_t CLibDrawing::GetCurrentEntity(CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->GetCurrentEntity(record);
}

short CLibDrawing::EntityCount(short block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->EntityCount(block);
}

short CLibDrawing::GotoEntity(int32_t id) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GotoEntity(id);
}

short CLibDrawing::GetEntity(int32_t id, CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetEntity(id, record);
}

short CLibDrawing::GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetCurrentBlock(block);
}

int CLibDrawing::TriggerLoading() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->TriggerLoading();
}

int CLibDrawing::GetFirstViewport(CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->GetFirstViewport(record);
}

int CLibDrawing::GetNextViewport(CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->GetNextViewport(record);
}

char*CLibDrawing::GetFileName() {
  if (!m_drawing) return NoDrawing(nullptr);
  return m_drawing->GetFileName();
}

short CLibDrawing::GetEED(CDB_ENTITY* record, CDB_EED_type* eed) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetEED(record, eed);
}

short CLibDrawing::GetFirstAppid(CDB_EED_type* eed) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetFirstAppid(eed);
}

short CLibDrawing::GetNextAppid(CDB_EED_type* eed) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetNextAppid(eed);
}

short CLibDrawing::GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetFirstValue(eed, value);
}

short CLibDrawing::GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetNextValue(eed, value);
}

// The result is a reference in both cases; without a drawing it is the shared empty string, which
// the next such call empties again.
CString&CLibDrawing::GetAcadVersion() {
  return m_drawing ? m_drawing->GetAcadVersion() : NoVersion();
}

short CLibDrawing::GetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->GetVariableValue(name, value);
}

// Without a drawing the answer is 0, so it cannot be told from a plain "no" by the result alone.
int CLibDrawing::IsAnyPaperSpace() {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->IsAnyPaperSpace();
}

int CLibDrawing::ResolveXREF(int block) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->ResolveXREF(block);
}

int CLibDrawing::GetXrefPath(short block, char* path) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->GetXrefPath(block, path);
}

// The table deletes return 0 without a drawing, whereas the adds and modifies below return
// KDW_FAIL. A caller must not test them all in the same way.
int CLibDrawing::LayerTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->LayerTableDelete(i);
}

int CLibDrawing::LineTypeTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->LineTypeTableDelete(i);
}

int CLibDrawing::StyleTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->StyleTableDelete(i);
}

int CLibDrawing::VportTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->VportTableDelete(i);
}

int CLibDrawing::ViewTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->ViewTableDelete(i);
}

int CLibDrawing::UCSTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->UCSTableDelete(i);
}

int CLibDrawing::AppidTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->AppidTableDelete(i);
}

int CLibDrawing::DimStyleTableDelete(short i) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->DimStyleTableDelete(i);
}

short CLibDrawing::LayerTableAdd(CDB_LAYER_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->LayerTableAdd(r);
}

short CLibDrawing::LineTypeTableAdd(CDB_LTYPE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->LineTypeTableAdd(r);
}

short CLibDrawing::StyleTableAdd(CDB_STYLE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->StyleTableAdd(r);
}

short CLibDrawing::VportTableAdd(CDB_VPORT_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->VportTableAdd(r);
}

short CLibDrawing::ViewTableAdd(CDB_VIEW_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->ViewTableAdd(r);
}

short CLibDrawing::UCSTableAdd(CDB_UCS_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->UCSTableAdd(r);
}

short CLibDrawing::AppidTableAdd(CDB_APPID_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->AppidTableAdd(r);
}

short CLibDrawing::DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->DimStyleTableAdd(r);
}

short CLibDrawing::LayerTableModify(short i, CDB_LAYER_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->LayerTableModify(i, r);
}

short CLibDrawing::LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->LineTypeTableModify(i, r);
}

short CLibDrawing::StyleTableModify(short i, CDB_STYLE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->StyleTableModify(i, r);
}

short CLibDrawing::VportTableModify(short i, CDB_VPORT_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->VportTableModify(i, r);
}

short CLibDrawing::ViewTableModify(short i, CDB_VIEW_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->ViewTableModify(i, r);
}

short CLibDrawing::UCSTableModify(short i, CDB_UCS_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->UCSTableModify(i, r);
}

short CLibDrawing::AppidTableModify(short i, CDB_APPID_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->AppidTableModify(i, r);
}

short CLibDrawing::DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->DimStyleTableModify(i, r);
}

short CLibDrawing::SetAllVariables(CDB_HEADER_type* header) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->SetAllVariables(header);
}

short CLibDrawing::SaveAsDWG(const char* path) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->SaveAsDWG(path);
}

short CLibDrawing::SaveAsDXF(const char* path, int binary) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->SaveAsDXF(path, binary);
}

short CLibDrawing::Save() {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->Save();
}

short CLibDrawing::BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->BlockAdd(block);
}

short CLibDrawing::BlockTableAdd(CDB_BLOCK_TBL* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->BlockTableAdd(r);
}

short CLibDrawing::BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->BlockModify(block, r);
}

// Returns 0 without a drawing, unlike BlockModify and the other table modifies, which return
// KDW_FAIL.
int CLibDrawing::BlockTableModify(short i, CDB_BLOCK_TBL* r) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->BlockTableModify(i, r);
}

short CLibDrawing::BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->BlockDefault(r);
}

short CLibDrawing::EntityDefault(CDB_ENTITY* record, short type) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->EntityDefault(record, type);
}

// The id comes back in its full 32 bits, which GotoEntity, EntityModify and EntityDelete take; the
// short that Navigate returns is a cut form of such an id.
int32_t CLibDrawing::EntityAdd(short block, CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(KDW_FAIL);
  return m_drawing->EntityAdd(block, record);
}

short CLibDrawing::StreamEntities() {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->StreamEntities();
}

short CLibDrawing::EntityModify(int32_t id, CDB_ENTITY* record) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->EntityModify(id, record);
}

short CLibDrawing::EntityDelete(int32_t id) {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->EntityDelete(id);
}

short CLibDrawing::EntityDeleteCurrent() {
  if (!m_drawing) return NoDrawing(short(KDW_FAIL));
  return m_drawing->EntityDeleteCurrent();
}

// Setting reports a missing drawing with 0, while GetVariableValue reports it with KDW_FAIL.
int CLibDrawing::SetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  if (!m_drawing) return NoDrawing(0);
  return m_drawing->SetVariableValue(name, value);
}
