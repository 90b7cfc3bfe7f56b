// Groups: named sets of prims and objects selected, moved, copied and
// dissolved as one. A prim belongs to group g when it carries PRIM_GROUP and
// its owner is g; an object when its group field is g (its prims follow
// through its chain). Membership changes go through the modify operations,
// so they are undone with their step; the group records themselves are not.
//
// Operations over many groups (rectangle selection) first sort the members
// of every group out in one pass over the tables, so that their cost grows
// with prims + groups, never with their product.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/groupgeom.h"
#include "core/database/windowdata.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {

// Iterator state shared by all projects.
LONG g_selGroupPos = 0;
// Each End is the table count at the Start call, so records appended while a caller walks are not
// visited. One position serves the whole program, so starting a walk in one project ends a walk
// under way in another.
LONG g_groupObjPos = 0, g_groupObjId = 0, g_groupObjEnd = 0;
LONG g_groupPrimPos = 0, g_groupPrimId = 0, g_groupPrimEnd = 0;

// The lists hold raw bytes, so values are moved with memcpy rather than through a cast pointer.
// The index must lie within the list's count.
LONG ReadLong(C_DIM& list, LONG i) {
  LONG v;
  std::memcpy(&v, list.Ptr(i), sizeof v);
  return v;
}
void WriteLong(C_DIM& list, LONG i, LONG v) { std::memcpy(list.Ptr(i), &v, sizeof v); }
// When the list gives no room for the entry, the value is dropped without notice.
void AppendLong(C_DIM& list, LONG v) {
  if (char* p = list.Add()) std::memcpy(p, &v, sizeof v);
}
bool ListHas(C_DIM& list, LONG v) {
  for (LONG i = 0; i < list.Count(); ++i) {
    if (ReadLong(list, i) == v) return true;
  }
  return false;
}

constexpr char kDefaultGroupName[] = "グループ";

}  // namespace

// An index outside the table gives null, so chain ends, cancelled selection entries (-1) and
// failed copies can be passed straight in. Callers fetch the pointer again for a new record
// instead of keeping one across a modify operation.
CAD_PrimRec* CAD_FileData::PrimAt(LONG i) {
  if (i < 0 || i >= m_prims.Count()) return nullptr;
  return reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(i));
}

CAD_ObjectRec* CAD_FileData::ObjectAt(LONG i) {
  if (i < 0 || i >= m_objects.Count()) return nullptr;
  return reinterpret_cast<CAD_ObjectRec*>(m_objects.Ptr(i));
}

CAD_GroupRec* CAD_FileData::GroupAt(LONG i) {
  if (i < 0 || i >= m_groups.Count()) return nullptr;
  return reinterpret_cast<CAD_GroupRec*>(m_groups.Ptr(i));
}

// When several records share an id, the first one wins, the same choice that GatherGroupMembers
// makes.
CAD_GroupRec* CAD_FileData::FindGroup(LONG id) {
  for (LONG i = 0; i < m_groups.Count(); ++i) {
    CAD_GroupRec* g = GroupAt(i);
    if (g->Id == id) return g;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Records

LONG CAD_FileData::InsertGroup(const char* name) {
  if (!name) name = "";
  // The new record is taken at index Count(), one past the last. The id counter advances only
  // after that succeeds, so a failure returns 0 and uses up no id.
  char* p = m_groups.Ptr(m_groups.Count());
  if (!p) return 0;
  LONG id = ++m_groupIdCounter;
  CAD_GroupRec* g = reinterpret_cast<CAD_GroupRec*>(p);
  std::memset(g, 0, sizeof *g);
  g->Id = id;
  g->Flags = 0;
  if (name[0]) {
    // A longer name is cut to the field, on a character boundary.
    sjis::CopyBounded(g->Name, sizeof g->Name, name);
  } else {
    // An unnamed group gets the default name with its id appended, so id 3 gives "グループ3". The
    // result goes through the same bounded copy as a given name.
    std::string def = crt_format("%s%ld", kDefaultGroupName, id);
    sjis::CopyBounded(g->Name, sizeof g->Name, def.c_str());
  }
  APP_WriteLog(1, "Insert Group:PRJID=%ld, GrpName=%s, GrpId=%ld", m_fileId, name, id);
  return id;
}

LONG CAD_FileData::CopyGroup(LONG id) {
  CAD_GroupRec* g = FindGroup(id);
  if (!g) return 0;
  // The name is copied out first because InsertGroup extends the table that g points into. The
  // extra byte ends a name that fills its field. Only the name is carried over; the new group
  // starts without members.
  char name[sizeof g->Name + 1];
  std::memcpy(name, g->Name, sizeof g->Name);
  name[sizeof g->Name] = '\0';
  return InsertGroup(name);
}

LONG CAD_FileData::GetGroupIdByName(const char* name) {
  if (!name) return 0;
  for (LONG i = 0; i < m_groups.Count(); ++i) {
    CAD_GroupRec* g = GroupAt(i);
    // The length check stops a name as long as the field, or longer, from matching on its leading
    // bytes alone. With equal names the earliest record is returned.
    if (std::strncmp(g->Name, name, sizeof g->Name) == 0 && std::strlen(name) < sizeof g->Name) return g->Id;
  }
  return 0;
}

LONG CAD_FileData::GetGroupId(LONG index) {
  CAD_GroupRec* g = GroupAt(index);
  return g ? g->Id : 0;
}

LONG CAD_FileData::GetGroupName(LONG id, char* out) {
  CAD_GroupRec* g = FindGroup(id);
  if (!g) {
    if (out) out[0] = '\0';
    return -1;
  }
  // The field may be full with no terminator, so the copy stops at a zero byte or at the field's
  // end. The caller's buffer needs room for the whole field plus one byte.
  if (out) {
    size_t n = 0;
    while (n < sizeof g->Name && g->Name[n]) ++n;
    std::memcpy(out, g->Name, n);
    out[n] = '\0';
  }
  return 0;
}

LONG CAD_FileData::CountGroup() { return m_groups.Count(); }

LONG CAD_FileData::GetGroupAt(CAD_GroupRec* out, LONG index) {
  CAD_GroupRec* g = GroupAt(index);
  if (!g) return -1;
  if (out) *out = *g;
  return 0;
}

// ---------------------------------------------------------------------------
// Making and dissolving

LONG CAD_FileData::CountLiveEntries(C_DIM& list) {
  LONG n = 0;
  for (LONG i = 0; i < list.Count(); ++i) {
    if (ReadLong(list, i) != -1) ++n;
  }
  return n;
}

// Replaces every live prim of an old object's chain by a copy chained to the
// current object; the old prim loses its selection.
void CAD_FileData::MoveChainToCurrentObject(LONG oldObject) {
  CAD_ObjectRec* obj = ObjectAt(oldObject);
  if (!obj) return;
  LONG p = obj->FirstPrim;
  // Each step uses up one unit of the guard, so a chain that loops back on itself still ends after
  // at most as many steps as there are prims.
  LONG guard = m_prims.Count();
  while (p >= 0 && guard-- > 0) {
    CAD_PrimRec* prim = PrimAt(p);
    if (!prim) break;
    // The link is read before ModifyPrim runs, so the walk follows the old chain and not whatever
    // the replacement does to it.
    LONG next = prim->Next;
    if (!(prim->Flags & PRIM_DELETE)) {
      prim->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
      // The caller must already have made the new object current, because that is the object the
      // copy is chained to.
      ModifyPrim(p, 1);
    }
    p = next;
  }
}

// Puts the selected prims and objects into a new group by replacing each with a modified copy,
// which lets undo bring the old ones back. Returns -1 when nothing is selected or no group could
// be made, 0 when all went in, and 1 when a selected prim was left out because it belongs to an
// object.
LONG CAD_FileData::SetGroup() {
  APP_WriteLog(1, "Set Group Start:PRJID=%ld", m_fileId);
  if (CountLiveEntries(m_selPrims) == 0 && CountLiveEntries(m_selObjects) == 0) return -1;
  LONG group = InsertGroup("");
  LONG result = -1;
  if (group > 0) {
    result = 0;
    // Copies of loose prims must not be chained to whatever object is current.
    SetCurObject(-1);
    LONG nSel = m_selPrims.Count();
    for (LONG i = 0; i < nSel; ++i) {
      LONG index = ReadLong(m_selPrims, i);
      CAD_PrimRec* prim = PrimAt(index);
      if (!prim) continue;
      // Owner holds a group id when PRIM_GROUP is set and an object index otherwise. A loose prim
      // or one already in a group can therefore be taken over, while an object's prim cannot leave
      // its object alone.
      if ((prim->Flags & PRIM_GROUP) || prim->Owner <= 0) {
        LONG copy = ModifyPrim(index, 0);
        if (CAD_PrimRec* c = PrimAt(copy)) {
          c->Flags = static_cast<uint16_t>((c->Flags & ~PRIM_SELECT) | PRIM_GROUP);
          c->Owner = group;
        }
        APP_WriteLog(1, "Set Prim to Group:OldPrim=%ld, NewPrim=%ld", index, copy);
      } else {
        result = 1;
      }
    }
    LONG nObj = m_selObjects.Count();
    for (LONG i = 0; i < nObj; ++i) {
      LONG index = ReadLong(m_selObjects, i);
      if (!ObjectAt(index)) continue;
      LONG copy = ModifyObject(index, 0);
      if (CAD_ObjectRec* c = ObjectAt(copy)) {
        // Only the object carries the group id. Its prims keep the object as owner and are found
        // through the chain, so they do not get PRIM_GROUP.
        c->GroupId = group;
        c->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
      }
      APP_WriteLog(1, "Set Object to Group:OldObj=%ld, NewObj=%ld", index, copy);
      if (copy >= 0) {
        // The copy has to become current before the chain is moved, or the prims would not end up
        // in it. The last object copied is still current when the function returns.
        SetCurObject(copy);
        MoveChainToCurrentObject(index);
      }
    }
  }
  // The three selections are dropped even when no group was made. After a successful grouping
  // their entries would name the replaced records.
  ResetSelectPrim();
  ResetSelectObject();
  ResetSelectGroup();
  APP_WriteLog(1, "Set Group End");
  return result;
}

// Dissolves a group by replacing its live members with copies that belong to no group. The group
// record itself stays in the table, so its id and name can still be looked up afterwards.
LONG CAD_FileData::ResetGroup(LONG id) {
  APP_WriteLog(1, "Reset Group Start:PRJID=%ld, GrpId=%ld", m_fileId, id);
  if (id < 0) {
    APP_WriteLog(1, "Reset Group End");
    return -1;
  }
  // Only live members are replaced: a member deleted long ago must stay
  // deleted when the ungrouping is undone.
  SetCurObject(-1);
  // The count is taken once, so the copies appended by ModifyPrim are not walked in turn. The
  // object loop below does the same.
  LONG nPrims = m_prims.Count();
  for (LONG i = 0; i < nPrims; ++i) {
    CAD_PrimRec* prim = PrimAt(i);
    if (!(prim->Flags & PRIM_GROUP) || prim->Owner != id || (prim->Flags & PRIM_DELETE)) continue;
    LONG copy = ModifyPrim(i, 0);
    if (CAD_PrimRec* c = PrimAt(copy)) {
      c->Flags &= static_cast<uint16_t>(~(PRIM_SELECT | PRIM_GROUP));
      c->Owner = 0;
    }
    APP_WriteLog(1, "\tDel Prim from Group:OldPrim=%ld, NewPrim=%ld", i, copy);
  }
  LONG nObjects = m_objects.Count();
  // Index 0 of the object table is a sentinel and no real object, hence the start at 1.
  for (LONG i = 1; i < nObjects; ++i) {
    CAD_ObjectRec* obj = ObjectAt(i);
    if (obj->GroupId != id || (obj->Flags & OBJECT_DELETE)) continue;
    LONG copy = ModifyObject(i, 0);
    if (CAD_ObjectRec* c = ObjectAt(copy)) {
      c->GroupId = 0;
      c->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    }
    APP_WriteLog(1, "\tDel Object from Group:OldObj=%ld, NewObj=%ld", i, copy);
    if (copy >= 0) {
      SetCurObject(copy);
      MoveChainToCurrentObject(i);
    }
  }
  APP_WriteLog(1, "Reset Group End");
  return 0;
}

LONG CAD_FileData::ResetSelectedGroups() {
  if (CountLiveEntries(m_selGroups) == 0) return -1;
  for (LONG i = 0; i < m_selGroups.Count(); ++i) {
    LONG id = ReadLong(m_selGroups, i);
    if (id == -1) continue;
    ResetGroup(id);
    // The id is noted for repainting because the selection list that held it is cleared below.
    AppendLong(m_groupRepaint, id);
  }
  m_selGroups.Clear();
  return 0;
}

// ---------------------------------------------------------------------------
// Selection

CAD_GroupMembers CAD_FileData::GatherGroupMembers() {
  CAD_GroupMembers m;
  LONG n = m_groups.Count();
  m.prims.resize(static_cast<size_t>(n > 0 ? n : 0));
  m.objects.resize(m.prims.size());
  for (LONG i = 0; i < n; ++i) m.slots.emplace(GroupAt(i)->Id, i);  // the first record of an id counts
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    const CAD_PrimRec* p = PrimAt(i);
    // One comparison checks two things: the masked flags equal PRIM_GROUP only when the group bit
    // is set and the delete bit is clear.
    if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) != PRIM_GROUP) continue;
    LONG slot = m.Slot(p->Owner);
    if (slot >= 0) m.prims[static_cast<size_t>(slot)].push_back(i);
  }
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    const CAD_ObjectRec* o = ObjectAt(i);
    if ((o->Flags & OBJECT_DELETE) || o->GroupId <= 0) continue;
    LONG slot = m.Slot(o->GroupId);
    if (slot >= 0) m.objects[static_cast<size_t>(slot)].push_back(i);
  }
  return m;
}

// Sets or clears the selection flag on a group's live members and leaves the selection lists
// alone. With gathered members it touches only that group's slot; with null, or an id that has no
// slot, it scans both tables.
void CAD_FileData::MarkGroupMembers(LONG g, bool select, const CAD_GroupMembers* members) {
  auto markPrim = [&](CAD_PrimRec* p) {
    if (select)
      p->Flags |= PRIM_SELECT;
    else
      p->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
  };
  auto markObject = [&](LONG i) {
    CAD_ObjectRec* o = ObjectAt(i);
    if (select)
      o->Flags |= OBJECT_SELECT;
    else
      o->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    // The prims of a grouped object carry no group id of their own, so they are reached through
    // the object's chain.
    LONG p = o->FirstPrim;
    LONG guard = m_prims.Count();
    while (p >= 0 && guard-- > 0) {
      CAD_PrimRec* prim = PrimAt(p);
      if (!prim) break;
      if (!(prim->Flags & PRIM_DELETE)) markPrim(prim);
      p = prim->Next;
    }
  };
  LONG slot = members ? members->Slot(g) : -1;
  if (slot >= 0) {
    for (LONG i : members->prims[static_cast<size_t>(slot)]) markPrim(PrimAt(i));
    for (LONG i : members->objects[static_cast<size_t>(slot)]) markObject(i);
    return;
  }
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec* p = PrimAt(i);
    if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) == PRIM_GROUP && p->Owner == g) markPrim(p);
  }
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec* o = ObjectAt(i);
    if (!(o->Flags & OBJECT_DELETE) && o->GroupId == g) markObject(i);
  }
}

void CAD_FileData::SelectOneGroup(LONG g, const CAD_GroupMembers* members) {
  AppendLong(m_selGroups, g);
  MarkGroupMembers(g, true, members);
}

void CAD_FileData::DeselectOneGroup(LONG g, const CAD_GroupMembers* members) {
  // Every entry of the group is cancelled, since SelectOneGroup appends without looking for an
  // earlier one. Writing -1 keeps the other entries in place, so a GetSelectGroup walk under way
  // does not skip any.
  for (LONG i = 0; i < m_selGroups.Count(); ++i) {
    if (ReadLong(m_selGroups, i) == g) WriteLong(m_selGroups, i, -1);
  }
  if (!ListHas(m_groupRepaint, g)) AppendLong(m_groupRepaint, g);
  MarkGroupMembers(g, false, members);
}

// Modes 1 and 2 both add the group, 3 removes it and 4 toggles it. What sets mode 1 apart,
// clearing the earlier selection, is done by the callers beforehand; doing it here would leave
// only the last group of a rectangle selected.
void CAD_FileData::ApplyGroupMode(LONG g, char mode, const CAD_GroupMembers* members) {
  switch (mode) {
    case 1:
    case 2: SelectOneGroup(g, members); break;
    case 3: DeselectOneGroup(g, members); break;
    case 4:
      if (ListHas(m_selGroups, g))
        DeselectOneGroup(g, members);
      else
        SelectOneGroup(g, members);
      break;
    default: break;
  }
}

// Clears the selection flags of all listed groups in one pass over the tables, instead of one pass
// per group. The repaint list is replaced by the groups being deselected, but stays as it was when
// nothing is listed.
LONG CAD_FileData::ResetSelectGroup() {
  if (m_selGroups.Count() == 0) return 0;
  m_groupRepaint.Clear();
  LONG maxId = 0;
  for (LONG i = 0; i < m_selGroups.Count(); ++i) {
    LONG id = ReadLong(m_selGroups, i);
    AppendLong(m_groupRepaint, id);
    maxId = std::max(maxId, id);
  }
  // One flag per id up to the largest listed. A list of 3, -1, 7 gives maxId 7 and eight flags,
  // with 3 and 7 set; the cancelled entry sets none.
  std::vector<bool> listed(static_cast<size_t>(maxId) + 1, false);
  for (LONG i = 0; i < m_selGroups.Count(); ++i) {
    LONG id = ReadLong(m_selGroups, i);
    if (id >= 0) listed[static_cast<size_t>(id)] = true;
  }
  // Owners and group fields may hold ids above the largest listed one, so the range is checked
  // before the flags are indexed.
  auto inList = [&](LONG id) { return id >= 0 && id <= maxId && listed[static_cast<size_t>(id)]; };
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec* p = PrimAt(i);
    if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) == PRIM_GROUP && inList(p->Owner)) {
      p->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
    }
  }
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec* o = ObjectAt(i);
    if ((o->Flags & OBJECT_DELETE) || o->GroupId == 0 || !inList(o->GroupId)) continue;
    o->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    LONG p = o->FirstPrim;
    LONG guard = m_prims.Count();
    while (p >= 0 && guard-- > 0) {
      CAD_PrimRec* prim = PrimAt(p);
      if (!prim) break;
      if (!(prim->Flags & PRIM_DELETE)) prim->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
      p = prim->Next;
    }
  }
  m_selGroups.Clear();
  return 0;
}

LONG CAD_FileData::CountSelectGroup() { return CountLiveEntries(m_selGroups); }

// The returned count includes cancelled entries, so GetSelectGroup may deliver fewer ids; its -1
// is what marks the end.
LONG CAD_FileData::StartSelectGroup() {
  g_selGroupPos = 0;
  return m_selGroups.Count();
}

LONG CAD_FileData::GetSelectGroup() {
  while (g_selGroupPos < m_selGroups.Count()) {
    LONG id = ReadLong(m_selGroups, g_selGroupPos++);
    if (id != -1) return id;
  }
  return -1;
}

LONG CAD_FileData::StartGroupObject(LONG id) {
  g_groupObjPos = 0;
  g_groupObjId = id;
  g_groupObjEnd = m_objects.Count();
  return 0;
}

LONG CAD_FileData::GetGroupObject() {
  // The smaller of the two counts keeps the walk inside the table if it has shrunk since the start
  // call. Flags and group are read at each call, so a member deleted in between is passed over.
  LONG end = std::min(g_groupObjEnd, m_objects.Count());
  while (g_groupObjPos < end) {
    LONG i = g_groupObjPos++;
    if (i == 0) continue;  // the sentinel
    const CAD_ObjectRec* o = ObjectAt(i);
    if (!(o->Flags & OBJECT_DELETE) && o->GroupId == g_groupObjId) return i;
  }
  return -1;
}

LONG CAD_FileData::StartGroupPrim(LONG id) {
  g_groupPrimPos = 0;
  g_groupPrimId = id;
  g_groupPrimEnd = m_prims.Count();
  return 0;
}

// Delivers only the prims owned directly by the group. Those of its objects have to be reached
// through GetGroupObject.
LONG CAD_FileData::GetGroupPrim() {
  LONG end = std::min(g_groupPrimEnd, m_prims.Count());
  while (g_groupPrimPos < end) {
    LONG i = g_groupPrimPos++;
    const CAD_PrimRec* p = PrimAt(i);
    if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) == PRIM_GROUP && p->Owner == g_groupPrimId) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Geometry of members

// The mode of the window's layer that a prim lies on (1 without a window,
// when every layer counts as shown).
LONG CAD_FileData::PrimLayerMode(const CAD_PrimRec& prim) {
  if (!CurWindow) return 1;
  return CurWindow->GetLayerMode(prim.Layer);
}

// Measures the stored coordinates. A prim that yields no element returns false and leaves the box
// alone.
bool CAD_FileData::ExtendByPrim(LONG index, GRP_Box& box) {
  const CAD_PrimRec* prim = PrimAt(index);
  if (!prim) return false;
  bool any = false;
  GRP_WalkElements(*this, *prim, [&](const GRP_Element& e) {
    GRP_ExtendBox(e, box);
    any = true;
    return true;
  });
  return any;
}

LONG CAD_FileData::GetGroupRect(LONG id, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2,
                                int trueData, int shownOnly) {
  // A single group is measured by filling one slot by hand and passing slot 0, which spares
  // sorting out all the other groups. The id needs no group record for this.
  CAD_GroupMembers members;
  members.prims.resize(1);
  members.objects.resize(1);
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    const CAD_PrimRec* p = PrimAt(i);
    if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) == PRIM_GROUP && p->Owner == id) members.prims[0].push_back(i);
  }
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    const CAD_ObjectRec* o = ObjectAt(i);
    if (!(o->Flags & OBJECT_DELETE) && o->GroupId == id) members.objects[0].push_back(i);
  }
  return GroupRectOf(members, 0, cx, cy, x1, y1, x2, y2, trueData, shownOnly);
}

// Visits the group's own prims first, then the live prims chained to its objects. When fn returns
// false the whole walk stops, not just the current chain. Hidden prims are visited too, so leaving
// them out is up to fn.
template <class Fn>
void CAD_FileData::ForEachGroupMember(const CAD_GroupMembers& members, LONG slot, Fn fn) {
  if (slot < 0 || static_cast<size_t>(slot) >= members.prims.size()) return;
  for (LONG i : members.prims[static_cast<size_t>(slot)]) {
    if (!fn(i)) return;
  }
  for (LONG o : members.objects[static_cast<size_t>(slot)]) {
    const CAD_ObjectRec* obj = ObjectAt(o);
    LONG p = obj->FirstPrim;
    LONG guard = m_prims.Count();
    while (p >= 0 && guard-- > 0) {
      const CAD_PrimRec* prim = PrimAt(p);
      if (!prim) break;
      LONG next = prim->Next;
      if (!(prim->Flags & PRIM_DELETE) && !fn(p)) return;
      p = next;
    }
  }
}

// Joins the boxes of the members in a slot, from the stored coordinates with trueData and from the
// displayed form otherwise. Returns 0 and leaves the outputs untouched when no member counted; any
// output pointer may be null.
LONG CAD_FileData::GroupRectOf(const CAD_GroupMembers& members, LONG slot, double* cx, double* cy, double* x1,
                               double* y1, double* x2, double* y2, int trueData, int shownOnly) {
  GRP_Box box;
  bool any = false;
  // The displayed form goes through the exported walk of a prim's data,
  // whose state a caller may be in the middle of: it is kept and restored.
  CAD_PrimTransform keepTransform = m_dataTransform;
  LONG keepCursor = m_dataCursor, keepEnd = m_dataEnd;
  CAD_DrawElement keepElement = m_dataElement;
  int keepSplines = m_dataSplineCount;
  std::vector<double> keepX, keepY;
  std::string keepText;
  if (!trueData) {
    keepX = m_dataSplineX;
    keepY = m_dataSplineY;
    // The whole buffer is kept by its size, not as a terminated string, so that the restore below
    // gives back every byte.
    keepText.assign(m_primText, sizeof m_primText);
  }
  auto extendShown = [&](LONG i) {
    bool found = false;
    if (StartPrimData(i) < 0) return false;
    double v[7];
    for (char kind; (kind = GetPrimData(v)) != 0;) {
      if (kind == 13 || kind == 14) continue;  // spline points wait for the spline's end
      GRP_Element e;
      // A text arrives as origin, angle, size and alignment, which are no points to extend a box
      // by, so it is turned into its frame first.
      if (kind == 7) {
        GRP_TextFrame(v, e);
      } else {
        e.kind = kind;
        std::copy(v, v + 7, e.v);
        if (kind == 12) {
          double* xs = nullptr;
          double* ys = nullptr;
          int n = GetPrimDataArrays(&xs, &ys);
          if (xs && ys && n > 0) {
            e.xs.assign(xs, xs + n);
            e.ys.assign(ys, ys + n);
          }
        }
      }
      GRP_ExtendBox(e, box);
      found = true;
    }
    return found;
  };
  ForEachGroupMember(members, slot, [&](LONG i) {
    const CAD_PrimRec* p = PrimAt(i);
    // Returning true here means "go on with the next member"; the hidden prim simply adds nothing
    // to the box.
    if (p->Flags & PRIM_HIDE) return true;
    if (shownOnly) {
      LONG mode = PrimLayerMode(*p);
      if (mode != CAD_LAYER_DRAW && mode != CAD_LAYER_EDIT) return true;
    }
    if (trueData ? ExtendByPrim(i, box) : extendShown(i)) any = true;
    return true;
  });
  if (!trueData) {
    m_dataTransform = keepTransform;
    m_dataCursor = keepCursor;
    m_dataEnd = keepEnd;
    m_dataElement = keepElement;
    m_dataSplineCount = keepSplines;
    m_dataSplineX = keepX;
    m_dataSplineY = keepY;
    std::memcpy(m_primText, keepText.data(), sizeof m_primText);
  }
  if (!any) return 0;
  if (x1) *x1 = box.xmin;
  if (y1) *y1 = box.ymin;
  if (x2) *x2 = box.xmax;
  if (y2) *y2 = box.ymax;
  if (cx) *cx = (box.xmin + box.xmax) / 2;
  if (cy) *cy = (box.ymin + box.ymax) / 2;
  return 1;
}

// The polygon must be closed, its last point repeating the first, because the outline is tested
// only between neighbouring points. A rectangle is therefore passed as 5 points.
LONG CAD_FileData::IsPrimInArea(const CAD_PrimRec* prim, LONG n, const double* xs, const double* ys) {
  if (!prim || n < 2 || !xs || !ys) return 0;
  LONG result = 0;
  GRP_WalkElements(*this, *prim, [&](const GRP_Element& e) {
    // A text counts as a hit without its frame being tested. SelectGroupRect compares the prim's
    // box with the rectangle before it calls this.
    if (e.kind == 7) {
      result = 1;
      return true;
    }
    if (GRP_ElementTouchesPolygon(e, static_cast<int>(n), xs, ys)) {
      result = 1;
      return false;
    }
    return true;
  });
  return result;
}

// Gives the distance to the nearest element, or false with dist untouched when there is none. A
// text is measured to the outline of its frame, so a point at the middle of a 40 by 10 text is 5
// away, not 0.
bool CAD_FileData::PrimDistance(const CAD_PrimRec& prim, double x, double y, double* dist) {
  bool any = false;
  double best = 1e10;
  GRP_WalkElements(*this, prim, [&](const GRP_Element& e) {
    double d;
    if (GRP_ElementDistance(e, x, y, &d)) {
      any = true;
      if (d < best) best = d;
    }
    return true;
  });
  if (any && dist) *dist = best;
  return any;
}

LONG CAD_FileData::SelectGroupRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurWindow) return 0;
  ResetSelectPoint();
  ResetSelectObject();
  ResetSelectPrim();
  if (mode == 1) ResetSelectGroup();
  // The corners may come in any order, and the second is pushed outward by 0.001 so that the
  // rectangle is never empty. From x1 = 10 to x2 = 4 the sides are 3.999 and 10; with both at 5
  // they are 4.999 and 5.001.
  double left = x2 <= x1 ? x2 - 0.001 : x1;
  double right = x1 <= x2 ? x2 + 0.001 : x1;
  double bottom = y2 <= y1 ? y2 - 0.001 : y1;
  double top = y1 <= y2 ? y2 + 0.001 : y1;
  const double px[5] = {left, left, right, right, left};
  const double py[5] = {bottom, top, top, bottom, bottom};
  // Gathered once for all groups. It stays valid through the loop because applying a mode changes
  // flags and lists, not membership.
  CAD_GroupMembers members = GatherGroupMembers();
  LONG result = 0;
  LONG nGroups = m_groups.Count();
  for (LONG gi = 0; gi < nGroups; ++gi) {
    LONG id = GroupAt(gi)->Id;
    LONG slot = members.Slot(id);
    if (id < 0 || slot != gi) continue;  // a later record of an id already taken
    double gx1, gy1, gx2, gy2, cx, cy;
    // Only members on shown layers are measured, so a group with none of them cannot be selected.
    if (!GroupRectOf(members, slot, &cx, &cy, &gx1, &gy1, &gx2, &gy2, 1, 1)) continue;
    bool hit = false;
    // In scan mode 0 it is enough that one member touches the rectangle; otherwise the box of the
    // group must lie wholly inside it. The box comparisons come first because they are far cheaper
    // than decoding the prims.
    if (m_scanMode == 0) {
      if (gx2 < left || gx1 > right || gy2 < bottom || gy1 > top) continue;
      ForEachGroupMember(members, slot, [&](LONG i) {
        const CAD_PrimRec* p = PrimAt(i);
        if (p->MaxX < left || p->MinX > right || p->MaxY < bottom || p->MinY > top) return true;
        if (IsPrimInArea(p, 5, px, py)) {
          hit = true;
          return false;
        }
        return true;
      });
    } else {
      hit = gx1 >= left && gx2 <= right && gy1 >= bottom && gy2 <= top;
    }
    if (hit) {
      ApplyGroupMode(id, mode, &members);
      result = 1;
    }
  }
  return result;
}

LONG CAD_FileData::GroupOfPrim(const CAD_PrimRec& prim) {
  if (prim.Flags & PRIM_GROUP) return prim.Owner;
  const CAD_ObjectRec* o = ObjectAt(prim.Owner);
  return o && o->GroupId != 0 ? o->GroupId : 0;
}

// Picks the group nearest to a point. Mode 5 repeats the last pick at its stored point and moves
// on to another group at the same distance. Returns 0 when nothing was picked, 1 when a group was,
// and 2 when several groups are equally near; in that last case the first one found has still been
// applied.
LONG CAD_FileData::SelectGroupPoint(double x, double y, char mode) {
  if (!CurWindow) return 0;
  if (mode != 5) {
    ResetSelectPoint();
    ResetSelectObject();
    ResetSelectPrim();
    if (mode == 1) ResetSelectGroup();
  }
  CurWindow->SetWorkLayer(CurWindow->GetDrawLayer());
  double m = GroupPickMargin();
  LONG nPrims = m_prims.Count();
  if (mode == 5) {
    // There is nothing to step to unless the last pick found groups at equal distance.
    if (!m_groupAmbiguous) return 0;
    x = m_groupPickX;
    y = m_groupPickY;
    if (m_groupPickResume > nPrims - 1) m_groupPickResume = 0;
  } else {
    m_groupPickMode = mode;
    m_groupPickResume = 0;
    m_groupAmbiguous = 0;
    // Starting from the margin instead of a huge value keeps prims farther away than that from
    // being picked.
    m_groupBestDist = m;
    m_groupPickX = x;
    m_groupPickY = y;
    m_groupPickPrim = -1;
  }
  LONG hits = 0;
  LONG picked = -1;
  LONG pickedGroup = -1;
  bool pickedWasSelected = false;
  // A repeated pick starts with the group chosen last, so that its own prims do not count as the
  // next candidate.
  LONG bestGroup = m_groupPickGroup;
  if (mode != 5) bestGroup = -1;
  LONG start = m_groupPickResume;
  bool wrapped = false;
  LONG i = start;
  while (true) {
    if (i >= nPrims) {
      // A repeated pick goes round the table once. With 10 prims and a start at 7 it looks at 7 to
      // 9, then at 0 to 6, and stops on reaching 7 again.
      if (mode == 5 && !wrapped && hits == 0 && start > 0) {
        wrapped = true;
        i = 0;
        continue;
      }
      break;
    }
    if (wrapped && i >= start) break;
    const CAD_PrimRec* p = PrimAt(i);
    // The position advances before the tests below, so each continue moves on to the next prim.
    LONG index = i++;
    if (p->Flags & (PRIM_DELETE | PRIM_HIDE)) continue;
    if (p->Owner == 0) continue;
    LONG lm = PrimLayerMode(*p);
    if (lm != CAD_LAYER_DRAW && lm != CAD_LAYER_EDIT) continue;
    // The search range is rounded outward to whole units because the prim's box is compared as
    // integers. With x = 12.3 and m = 2 it runs from 10 to 15, so a prim ending at 10 is still
    // measured and one ending at 9 is not.
    if (p->MaxX < static_cast<LONG>(std::floor(x - m)) || p->MinX > static_cast<LONG>(std::ceil(x + m)) ||
        p->MaxY < static_cast<LONG>(std::floor(y - m)) || p->MinY > static_cast<LONG>(std::ceil(y + m))) {
      continue;
    }
    LONG g = GroupOfPrim(*p);
    if (g <= 0) continue;
    double d;
    if (!PrimDistance(*p, x, y, &d)) continue;
    // This has to come before the "nearer" test: a distance smaller by less than 1e-5 would
    // otherwise count as a new best and hide the tie. With a best of 1.5, another group at
    // 1.500004 ties. A first pick only notes the tie; a repeated one takes that group and stops.
    if (std::fabs(d - m_groupBestDist) < 1e-5 && g != bestGroup) {
      ++hits;
      m_groupAmbiguous = 1;
      if (mode == 5) {
        picked = index;
        pickedGroup = g;
        bestGroup = g;
        pickedWasSelected = (p->Flags & PRIM_SELECT) != 0;
        m_groupPickResume = index + 1;
        break;
      }
    } else if (d < m_groupBestDist) {
      m_groupBestDist = d;
      bestGroup = g;
      picked = index;
      pickedGroup = g;
      pickedWasSelected = (p->Flags & PRIM_SELECT) != 0;
      m_groupPickResume = index + 1;
      // A clearly nearer prim makes earlier ties meaningless, so the count and the ambiguity start
      // over.
      hits = 1;
      m_groupAmbiguous = 0;
    }
  }
  LONG changed = 0;
  if (picked >= 0) {
    // Mode 5 is no selection mode of its own, so the mode of the first pick is applied again.
    char useMode = mode == 5 ? m_groupPickMode : mode;
    // Must be read before ApplyGroupMode changes the list; the next repeated pick needs it to put
    // this group back.
    bool groupWasSelected = ListHas(m_selGroups, pickedGroup);
    ApplyGroupMode(pickedGroup, useMode, nullptr);
    changed = 1;
    // Stepping on takes back the previous step. If the first pick selected group A, which was not
    // selected before, the next one selects B and deselects A again.
    if (mode == 5 && m_groupPrevGroup >= 0 && m_groupPrevGroup != pickedGroup) {
      if (m_groupPrevSelected) {
        if (!ListHas(m_selGroups, m_groupPrevGroup)) SelectOneGroup(m_groupPrevGroup, nullptr);
      } else {
        DeselectOneGroup(m_groupPrevGroup, nullptr);
      }
    }
    m_groupPickPrim = picked;
    m_groupPickGroup = pickedGroup;
    m_groupPrevGroup = pickedGroup;
    m_groupPrevSelected = groupWasSelected ? 1 : 0;
    (void)pickedWasSelected;
  }
  if (hits > 1) return 2;
  return changed;
}

double CAD_FileData::GroupPickMargin() { return CurWindow ? CurWindow->GetPickMargin() : 0.0; }
