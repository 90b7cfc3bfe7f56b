// Pastes from the copy buffer into a project: prims with their styles
// mapped to the project's tables, objects with their type and attribute
// values mapped by name, and groups with their system object.
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

// The object type that carries a group's own attributes.
const char kGroupSystemType[] = "TKMD:システムグループ部品";
// The hidden layer that holds the system objects of a plan.
const char kControlLayerName[] = "!#$%&管理用レイヤ&%$#!";

// A fixed-width name field as a terminated text.
template <size_t N>
void FieldText(char (&out)[N + 1], const char (&field)[N]) {
  std::memcpy(out, field, N);
  out[N] = '\0';
}

// The id of a buffered style in `table`: by its name, else added under the
// next id while the table has room, else the closest record (line styles,
// fonts and patterns) or `missId`.
template <class Table, class Rec>
int16_t MapStyle(Table& table, LONG (CAD_CopyBuffer::*get)(int16_t, Rec*), int16_t id, int16_t missId) {
  Rec rec;
  if ((CopyBuffer.*get)(id, &rec) != 0) return missId;
  return CAD_AdoptStyle(table, rec, missId);
}

// The same for a colour: by name, else added while the table has room, else
// the colour closest in red, green and blue.
int16_t PasteColor(CAD_ColorTable& table, int16_t id) {
  CAD_ColorStruct rec;
  if (CopyBuffer.GetColor(id, &rec) != 0) return 1;
  CAD_ColorStruct found;
  if (rec.Name[0] != '\0') {
    CAD_ColorStruct probe;
    std::memset(&probe, 0, sizeof probe);
    std::memcpy(probe.Name, rec.Name, sizeof probe.Name);
    int16_t hit = table.Scan(&probe, &found);
    if (hit != 0) return hit;
  }
  int16_t max = table.GetMaxId();
  if (max < 255) {
    CAD_ColorStruct copy = rec;
    copy.Id = static_cast<int16_t>(max + 1);
    if (table.Set(&copy, -1) == 0) return copy.Id;
  }
  CAD_ColorStruct key = rec;
  std::memset(key.Name, 0, sizeof key.Name);
  return table.Scan(&key, &found);
}

uint8_t Byte(int16_t id) { return static_cast<uint8_t>(id); }

}  // namespace

// Appends the records of a buffered point run to the current prim, each
// converted from drawing coordinates into the prim's stored ones.
static LONG RecordBufferedPoints(CAD_FileData& f, const CAD_PrimRec& buffered) {
  LONG last = -1;
  for (LONG k = 0; k < buffered.PointCount; ++k) {
    CAD_PointRec r;
    if (CopyBuffer.GetPoint(&r, buffered.PointStart + k) != 0) break;
    if (!(r.Code & STRING_DATA)) {
      if (r.Code & POINT_DATA) {
        f.ConvertPointToPrim(&r.X, &r.Y, 1);
      } else {
        if (r.Code & LENGTH1_DATA) f.ConvertLengthToPrim(&r.X);
        if (r.Code & LENGTH2_DATA) f.ConvertLengthToPrim(&r.Y);
        if (r.Code & ANGLE1_DATA) f.ConvertAngleToPrim(&r.X, 1);
        if (r.Code & ANGLE2_DATA) f.ConvertAngleToPrim(&r.Y, 1);
      }
    }
    LONG at = f.AppendPoint(r.Code, 0.0, 0.0);
    if (at < 0) return -1;
    f.PutPointAt(0, at, &r);
    last = at;
  }
  return last;
}

// Makes a prim current again after a walk (none when it cannot be).
static void RestoreCurPrim(CAD_FileData& f, LONG prim) {
  if (prim < 0 || f.SetCurPrim(prim) != 0) f.SetCurPrim(-1);
}

LONG CAD_FileData::PastePrim(LONG bufferIndex, int flags) {
  APP_WriteLog(1, "Paste Prim:PRJID=%ld, Idx=%ld, Flg=%d", m_fileId, bufferIndex, flags);
  CAD_PrimRec p;
  CAD_PrimExtRec e;
  std::memset(&e, 0, sizeof e);
  if (CopyBuffer.GetPrim(&p, bufferIndex) != 0) return -1;
  const CAD_PrimRec buffered = p;
  CopyBuffer.GetPrimExt(&e, bufferIndex);
  p.Flags &= static_cast<uint16_t>(~PRIM_SELECT);

  if (p.LStyle) p.LStyle = Byte(MapStyle(m_lstyles, &CAD_CopyBuffer::GetLStyle, p.LStyle, 1));
  if (p.Font) p.Font = Byte(MapStyle(m_fonts, &CAD_CopyBuffer::GetFont, p.Font, 1));
  if (p.Pattern) p.Pattern = MapStyle(m_patterns, &CAD_CopyBuffer::GetPattern, p.Pattern, 0);
  if (p.Color) p.Color = Byte(PasteColor(m_colors, p.Color));
  if (p.Back) p.Back = Byte(PasteColor(m_colors, p.Back));
  if (e.GradColor1) e.GradColor1 = Byte(PasteColor(m_colors, e.GradColor1));
  if (e.GradColor2) e.GradColor2 = Byte(PasteColor(m_colors, e.GradColor2));

  if (p.Flags & PRIM_GROUP) p.Flags &= static_cast<uint16_t>(~PRIM_GROUP);
  // A buffered owner is a position in the buffer, not an object here.
  p.Owner = (flags & 1) ? -1 : 0;
  if (flags & 2) p.Layer = static_cast<int16_t>(m_curLayer);
  // The runs of the buffered record name the buffer's tables: the pasted
  // prim gets its own (or none).
  p.EnvStart = -1;
  p.EnvCount = 0;
  p.PointStart = -1;
  p.PointCount = 0;
  p.MinX = p.MinY = PRIM_EXTENT_EMPTY_MIN;
  p.MaxX = p.MaxY = PRIM_EXTENT_EMPTY_MAX;
  p.Flags |= PRIM_SET_SIZE;
  LONG ni = InsertPrim(&p, &e);
  if (ni < 0) return -1;
  if (!(flags & 4) && buffered.PointStart >= 0 && buffered.PointCount > 0) {
    // The geometry stays where it was copied: the buffered points are in
    // drawing coordinates and are recorded through the new prim's layer.
    const LONG previous = m_curPrim;
    if (SetCurPrim(ni) == 0) RecordBufferedPoints(*this, buffered);
    RestoreCurPrim(*this, previous);
  }
  SetEdited();
  return ni;
}

LONG CAD_FileData::PasteObject(LONG bufferIndex) {
  APP_WriteLog(1, "Paste Object:PRJID=%ld, Idx=%ld", m_fileId, bufferIndex);
  CAD_ObjectRec src;
  if (CopyBuffer.GetObject(&src, bufferIndex) != 0) return -1;
  const LONG sourceIndex = CopyBuffer.GetObjectIndex(bufferIndex);

  // 3. The type, by its name.
  int16_t type = src.Type;
  CAD_ObjectTypeRec bt;
  if (CopyBuffer.GetObjectType(src.Type, &bt) == 0) {
    char name[sizeof bt.Name + 1], def[sizeof bt.DefaultName + 1];
    FieldText(name, bt.Name);
    FieldText(def, bt.DefaultName);
    type = GetObjectTypeId(name);
    if (type == 0) type = SetObjectType(name, def);
  }

  // 2. The object.
  CAD_ObjectRec o = src;
  o.Id = m_objectIdCounter + 1;
  o.Flags &= static_cast<uint16_t>(~(OBJECT_DELETE | OBJECT_SELECT));
  o.GroupId = 0;
  o.Link = 0;
  o.FirstPrim = -1;
  o.Type = type;
  LONG ni = m_objects.Count();
  if (!EnsureAttrBlocks(ni) || cad::Append(m_objects, o) < 0) return -1;
  ++m_objectIdCounter;
  StampInsertObject(ni);
  for (LONG i = m_primCounts.Count(); i <= ni; ++i) {
    char* pc = m_primCounts.Ptr(i);
    if (pc) std::memset(pc, 0, sizeof(CAD_PrimCount));
  }
  CAD_PrimCount* pc = cad::At<CAD_PrimCount>(m_primCounts, ni);
  if (pc) pc->Count = 0;
  // 4. Its serial within the type it received.
  cad::At<CAD_ObjectRec>(m_objects, ni)->Serial = NextSerial(type);

  // 5. The values that go with a copy, numbers mapped through their names.
  // The whole block is walked: values of one object need not lie together.
  for (int kind = 1; kind <= 2; ++kind) {
    LONG n = CopyBuffer.CountAttribute(sourceIndex, kind);
    for (LONG v = 0; v < n; ++v) {
      CAD_AttrRec a;
      if (CopyBuffer.GetAttribute(sourceIndex, kind, &a, v) != 0) break;
      if ((a.Flags & ATTRIBUTE_DELETE) || a.ObjectId != src.Id || !(a.Flags & ATTRIBUTE_COPY)) continue;
      CAD_AttTypeRec at;
      if (CopyBuffer.GetAttType(kind, src.Type, a.No, &at) == 0) {
        char name[sizeof at.Name + 1];
        FieldText(name, at.Name);
        int16_t no = GetAttTypeId(kind, type, name);
        if (no == 0) no = SetAttType(kind, type, name);
        if (no != 0) a.No = no;
      }
      a.ObjectId = o.Id;
      C_DIMEXT* block = AttrBlock(kind, ni);
      LONG pos = block ? cad::Append(*block, a) : -1;
      if (pos < 0) continue;
      if (kind == 1)
        StampInsertSysAttr(ni, pos);
      else
        StampInsertUserAttr(ni, pos);
    }
  }
  SetEdited();
  return ni;
}

// The position of the plan's hidden system layer, made when the plan has
// none; -1 when it cannot be had.
static LONG ControlLayer(CAD_FileData& f) {
  int16_t plan = CurWindow ? CurWindow->m_curPlan : static_cast<int16_t>(f.GetInfoCurPlan());
  if (plan <= 0 && f.CountPlan() > 0) {
    CAD_PlanRec first;
    if (f.GetPlan(&first, 0) == 0) plan = first.Id;
  }
  auto find = [&]() -> LONG {
    for (LONG i = 0; i < f.CountPlanLayerAll(); ++i) {
      CAD_PlanLayer e;
      if (f.GetPlanLayerAt(&e, i) != 0 || e.PlanId != plan) continue;
      for (LONG k = 0; k < f.CountLayer(); ++k) {
        CAD_LayerRec l;
        if (f.GetLayerAt(&l, k) == 0 && l.Id == e.LayerId &&
            std::strncmp(l.Name, kControlLayerName, sizeof l.Name) == 0)
          return k;
      }
    }
    return -1;
  };
  LONG at = find();
  if (at >= 0) return at;
  CAD_LayerRec l;
  std::memset(&l, 0, sizeof l);
  std::strcpy(l.Name, kControlLayerName);
  l.Mode = CAD_LAYER_HIDDEN;
  LONG id = f.InsertLayer(&l);
  if (id < 0) return -1;
  CAD_PlanLayer e;
  std::memset(&e, 0, sizeof e);
  e.PlanId = plan;
  e.LayerId = id;
  e.Mode = CAD_LAYER_HIDDEN;
  f.InsertPlanLayer(plan, &e, -1);
  for (LONG w = 0; w < FileWindowList.CountWindow(); ++w) {
    if (FileWindowList.GetWindowFileId(w) != f.GetFileId()) continue;
    CAD_WindowData* win = FileWindowList.FindWindow(FileWindowList.GetWindowId(w));
    if (win) win->UpdateLayers(&f, 0);
  }
  return find();
}

LONG CAD_FileData::ControlLayerIndex() { return ControlLayer(*this); }

LONG CAD_FileData::PasteGroup(LONG bufferGroupId) {
  APP_WriteLog(1, "Paste Group:PRJID=%ld, Id=%ld", m_fileId, bufferGroupId);
  CAD_GroupRec g;
  bool found = false;
  for (LONG i = 0; i < CopyBuffer.CountGroup() && !found; ++i)
    found = CopyBuffer.GetGroupAt(&g, i) == 0 && g.Id == bufferGroupId;
  if (!found) return -1;
  g.Id = m_groupIdCounter + 1;
  g.Flags = 0;
  if (cad::Append(m_groups, g) < 0) return -1;
  ++m_groupIdCounter;
  const LONG newGroup = g.Id;

  const LONG prevObject = m_curObject;
  const LONG prevPrim = m_curPrim;
  for (LONG b = 1; b <= CopyBuffer.CountObject(); ++b) {
    CAD_ObjectRec bo;
    if (CopyBuffer.GetObject(&bo, b) != 0 || bo.GroupId != bufferGroupId) continue;
    CAD_ObjectTypeRec bt;
    char name[sizeof bt.Name + 1] = "";
    if (CopyBuffer.GetObjectType(bo.Type, &bt) == 0) FieldText(name, bt.Name);
    // Only the group's system object is pasted here, onto the hidden layer;
    // the caller pastes the other members.
    if (std::strcmp(name, kGroupSystemType) != 0) continue;
    const LONG layer = m_curLayer;
    LONG control = ControlLayer(*this);
    if (control >= 0) m_curLayer = control;
    LONG ni = PasteObject(b);
    if (ni >= 0) {
      cad::At<CAD_ObjectRec>(m_objects, ni)->GroupId = newGroup;
      CopyBuffer.StartObjectPrim(b);
      for (LONG k = CopyBuffer.NextObjectPrim(); k >= 0; k = CopyBuffer.NextObjectPrim()) {
        SetCurObject(ni);
        PastePrim(k, 3);
      }
    }
    m_curLayer = layer;
  }
  SetCurObject(prevObject);
  RestoreCurPrim(*this, prevPrim);
  SetEdited();
  return newGroup;
}

// The attribute values that the copy buffer holds for a source object of
// this project, given to a link object made from it.
LONG CAD_FileData::CopyBufferValuesTo(LONG source, LONG linkObject) {
  // The buffer keeps values by the source project's object indices: values
  // from another project would belong to some other object here.
  if (CopyBuffer.GetFileId() != m_fileId) return 0;
  CAD_ObjectRec s, n;
  if (!cad::Get(m_objects, source, s) || !cad::Get(m_objects, linkObject, n)) return -1;
  LONG copied = 0;
  for (int kind = 1; kind <= 2; ++kind) {
    LONG count = CopyBuffer.CountAttribute(source, kind);
    for (LONG v = 0; v < count; ++v) {
      CAD_AttrRec a;
      if (CopyBuffer.GetAttribute(source, kind, &a, v) != 0) break;
      if (a.ObjectId != s.Id || (a.Flags & ATTRIBUTE_DELETE)) continue;
      a.ObjectId = n.Id;
      C_DIMEXT* block = AttrBlock(kind, linkObject);
      LONG pos = block ? cad::Append(*block, a) : -1;
      if (pos < 0) continue;
      if (kind == 1)
        StampInsertSysAttr(linkObject, pos);
      else
        StampInsertUserAttr(linkObject, pos);
      ++copied;
    }
  }
  return copied;
}
