// Transfer of the contents of layers from one project into another, in two
// halves through one staging area: the gather, on the source, copies what
// lies on the layers into staging; the insert, on the target, appends the
// staged records with every id renumbered and every style, type, attribute
// number and group mapped to the target's own.
//
// Layer values are layer positions, as prims and external objects keep them.
#include <cstring>

#include "core/database/filedata.h"
#include "core/database/hooks.h"
#include "core/database/primelements.h"
#include "core/database/tables.h"

namespace {

constexpr uint16_t kExternalDelete = 0x1;
constexpr size_t kPathPiece = sizeof(CAD_ExtPathRec::Path);
// Style ids are compared with this as unsigned 16-bit numbers, so it marks that no style of a kind
// was staged last.
constexpr uint16_t kNoneStaged = 65535;

// The file path of a staged external object.
struct StagedPath {
  LONG extId;
  int16_t kind;
  // With a 4-byte LONG the path gets 2992 bytes, which keeps the whole record at 3000. ReadPath
  // cuts longer paths to fit.
  char path[3000 - sizeof(LONG) - sizeof(int16_t) - 2];
};

struct LongPair {
  LONG from, to;
};
struct ShortPair {
  int16_t from, to;
};
// An attribute number under its object type.
struct AttPair {
  int16_t type, from, to;
};

// Source id to target id of the styles of one kind.
struct StyleMap {
  LONG count = 0;
  ShortPair pairs[256];
  bool built = false;
  void Reset() {
    count = 0;
    built = false;
  }
  void Keep(int16_t from, int16_t to) {
    // Targets of 0 or less are not kept, so Find answers its fallback for them. Entries past 256
    // are dropped in the same way.
    if (to > 0 && count < 256) pairs[count++] = {from, to};
  }
  int16_t Find(int16_t id) const {
    for (LONG i = 0; i < count; ++i)
      if (pairs[i].from == id) return pairs[i].to;
    // An id without a pair becomes style 1, so a copied prim never keeps a source id that means
    // something else in the target.
    return 1;
  }
};

enum { kLStyle, kFont, kColor, kPattern };

// Everything one transfer carries between the two projects. Records in it still hold source ids;
// links from objects to prims and from prims to points are positions within the staging tables
// themselves.
struct Staging {
  C_DIM lstyles, fonts, colors, patterns, forms;
  C_DIM objects, prims, primExts, points, groups;
  C_DIM values[2];
  C_DIM objectTypes, attTypes[2];
  C_DIM externals, cells, paths;
  C_DIM groupMap, typeMap, attMap[2];
  StyleMap styleMaps[4];
  // The id staged last for each kind of style. Neighbouring prims often share a style, and this
  // spares them the search through the staged records.
  uint16_t lastStaged[4] = {kNoneStaged, kNoneStaged, kNoneStaged, kNoneStaged};
  bool typesMapped = false, attsMapped = false, groupsMapped = false;
  LONG active = 0;

  // Forgets the mappings but leaves the staged records alone. The maps are then built again on the
  // first Map call, in the project that call is made on.
  void ResetMaps() {
    for (StyleMap& m : styleMaps) m.Reset();
    groupMap.Clear();
    typeMap.Clear();
    attMap[0].Clear();
    attMap[1].Clear();
    typesMapped = attsMapped = groupsMapped = false;
  }
};

// One staging area serves the whole program, so a single transfer can run at a time. The source
// fills it and the target reads it, though both are separate CAD_FileData objects.
Staging g_stage;

// Attribute kind 1 uses the first of each pair of staging tables, the other kind the second.
int Slot(int kind) { return kind == 1 ? 0 : 1; }

template <class Rec>
bool Staged(C_DIM& dim, int16_t id) {
  for (LONG i = 0; i < dim.Count(); ++i) {
    const Rec* r = cad::At<Rec>(dim, i);
    if (r && r->Id == id) return true;
  }
  return false;
}

// Stages a style record of the source by id (Part of every Stage...).
template <class Rec, class Table>
LONG StageStyle(Table& table, C_DIM& staged, int which, int16_t id) {
  // The answer is 0 for a style staged just before, newly staged or missing in the source, and -1
  // for one staged earlier. Staging A, B, A gives 0, 0, -1.
  if (g_stage.lastStaged[which] == static_cast<uint16_t>(id)) return 0;
  if (Staged<Rec>(staged, id)) return -1;
  Rec rec;
  if (table.Get(&rec, id) != 0) return 0;  // the source has none
  if (cad::Append(staged, rec) >= 0) g_stage.lastStaged[which] = static_cast<uint16_t>(id);
  return 0;
}

bool OnLayers(int16_t layer, int16_t n, const LONG* layers) {
  for (int16_t i = 0; i < n; ++i)
    if (layers[i] == layer) return true;
  return false;
}

int16_t MapLayer(int16_t layer, int16_t n, const LONG* from, const LONG* to) {
  // The first matching pair wins. A layer that is not listed keeps its value.
  for (int16_t i = 0; i < n; ++i)
    if (from[i] == layer) return static_cast<int16_t>(to[i]);
  return layer;
}

// The path of an external object kept in path records of 128 bytes, the
// later ones continuing the first; false when it has none.
bool ReadPath(C_DIM& records, LONG id, int16_t* kind, char* out, size_t outSize) {
  out[0] = '\0';
  LONG i = 0;
  for (; i < records.Count(); ++i) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(records, i);
    if (r && r->ExtId == id) break;
  }
  if (i >= records.Count()) return false;
  *kind = cad::At<CAD_ExtPathRec>(records, i)->Kind;
  size_t n = 0;
  for (LONG k = i; k < records.Count(); ++k) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(records, k);
    // Continuation records carry ExtId 0, so the next record with an id of its own belongs to
    // another object and ends this path.
    if (k > i && r->ExtId != 0) break;
    size_t j = 0;
    while (j < kPathPiece && r->Path[j] != '\0' && n + 1 < outSize) out[n++] = r->Path[j++];
    // A piece that was not used up held the terminator, or the output is full; either way the path
    // is complete.
    if (j < kPathPiece) break;
  }
  out[n] = '\0';
  return true;
}

bool WritePath(C_DIM& records, LONG id, int16_t kind, const char* path) {
  CAD_ExtPathRec r;
  std::memset(&r, 0, sizeof r);
  r.ExtId = id;
  r.Kind = kind;
  size_t j = 0;
  // The terminator is written like any other character. A path that fills a record exactly
  // therefore takes one more record holding just the terminator, and ReadPath stops there.
  for (const char* c = path;; ++c) {
    if (j == kPathPiece) {
      if (cad::Append(records, r) < 0) return false;
      // Clearing the record also sets ExtId to 0, the sign by which ReadPath knows a continuation.
      std::memset(&r, 0, sizeof r);
      j = 0;
    }
    r.Path[j++] = *c;
    if (*c == '\0') break;
  }
  return cad::Append(records, r) >= 0;
}

// Appends a prim and its extension at the end of the project's tables.
LONG AppendPrim(CAD_FileData& f, const CAD_PrimRec& p, const CAD_PrimExtRec& e) {
  LONG n = f.m_prims.Count();
  if (cad::Append(f.m_prims, p) < 0) return -1;
  // A prim and its extension share one index. Surplus extensions are cut off first so that the new
  // one lands at n, and if it cannot be added the prim is taken back too.
  if (f.m_primExts.Count() > n) f.m_primExts.Count(n);
  if (cad::Append(f.m_primExts, e) < 0) {
    f.m_prims.Count(n);
    return -1;
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Staging area

LONG CAD_FileData::BeginLayerTransfer() {
  // Must run before GatherLayers and InsertGathered, which answer -1 while the staging area is not
  // active. It may be called on either project, as it touches no member of this one.
  Staging& s = g_stage;
  s.lstyles.Init(sizeof(CAD_LStyleStruct), 1000);
  s.fonts.Init(sizeof(CAD_FontStruct), 1000);
  s.colors.Init(sizeof(CAD_ColorStruct), 1000);
  s.patterns.Init(sizeof(CAD_PatternStruct), 1000);
  s.forms.Init(sizeof(CAD_PatFormStruct), 1000);
  s.objects.Init(sizeof(CAD_ObjectRec), 50000);
  s.prims.Init(sizeof(CAD_PrimRec), 500000);
  s.primExts.Init(sizeof(CAD_PrimExtRec), 500000);
  s.points.Init(sizeof(CAD_PointRec), 500000);
  s.groups.Init(sizeof(CAD_GroupRec), 20000);
  for (C_DIM& d : s.values) d.Init(sizeof(CAD_AttrRec), 50000);
  s.objectTypes.Init(sizeof(CAD_ObjectTypeRec), 10000);
  for (C_DIM& d : s.attTypes) d.Init(sizeof(CAD_AttTypeRec), 10000);
  s.externals.Init(sizeof(CAD_ExternalRec), 10000);
  s.cells.Init(sizeof(CAD_TableCellRec), 10000);
  s.paths.Init(sizeof(StagedPath), 30000);
  s.groupMap.Init(sizeof(LongPair), 1000);
  s.typeMap.Init(sizeof(ShortPair), 1000);
  for (C_DIM& d : s.attMap) d.Init(sizeof(AttPair), 1000);
  for (uint16_t& id : s.lastStaged) id = kNoneStaged;
  s.ResetMaps();
  s.active = 1;
  return 0;
}

// Releases the staged records and makes the area inactive. Call it after the last insert, since
// nothing gathered can be used afterwards.
LONG CAD_FileData::EndLayerTransfer() {
  Staging& s = g_stage;
  for (C_DIM* d :
       {&s.lstyles, &s.fonts,  &s.colors,    &s.patterns,  &s.forms,       &s.objects,     &s.prims,       &s.primExts,
        &s.points,  &s.groups, &s.values[0], &s.values[1], &s.objectTypes, &s.attTypes[0], &s.attTypes[1], &s.externals,
        &s.cells,   &s.paths,  &s.groupMap,  &s.typeMap,   &s.attMap[0],   &s.attMap[1]})
    d->Term();
  s.ResetMaps();
  s.active = 0;
  return 0;
}

LONG CAD_FileData::StageLStyle(int16_t id) {
  return StageStyle<CAD_LStyleStruct>(m_lstyles, g_stage.lstyles, kLStyle, id);
}

LONG CAD_FileData::StageFont(int16_t id) { return StageStyle<CAD_FontStruct>(m_fonts, g_stage.fonts, kFont, id); }

LONG CAD_FileData::StageColor(int16_t id) {
  // Color 0 is no record of the table; MapColor passes it through unchanged as well.
  if (id == 0) return 0;
  return StageStyle<CAD_ColorStruct>(m_colors, g_stage.colors, kColor, id);
}

LONG CAD_FileData::StagePattern(int16_t id) {
  if (id == 0) return 0;
  // The return value cannot tell a new pattern from one staged just before, as both give 0. The
  // growth of the table does, so the format lines are copied once per pattern.
  const LONG before = g_stage.patterns.Count();
  LONG r = StageStyle<CAD_PatternStruct>(m_patterns, g_stage.patterns, kPattern, id);
  if (g_stage.patterns.Count() > before) {
    // Its hatch format lines go with it.
    C_DIM* forms = m_patterns.FormDim();
    for (LONG i = 0; i < forms->Count(); ++i) {
      CAD_PatFormStruct line;
      if (cad::Get(*forms, i, line) && line.FormatId == id) cad::Append(g_stage.forms, line);
    }
  }
  return r;
}

// The index selects the attribute blocks and the id picks the values in them. Values are staged
// for each object, but the type and its attribute types only for the first object of that type.
LONG CAD_FileData::StageObjectData(int16_t typeId, LONG objectId, LONG objectIndex) {
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT* block = AttrBlock(kind, objectIndex);
    for (LONG v = 0; block && v < block->Count(); ++v) {
      CAD_AttrRec a;
      if (cad::Get(*block, v, a) && a.ObjectId == objectId && !(a.Flags & ATTRIBUTE_DELETE))
        cad::Append(g_stage.values[Slot(kind)], a);
    }
  }
  if (!Staged<CAD_ObjectTypeRec>(g_stage.objectTypes, typeId)) {
    CAD_ObjectTypeRec* t = FindObjectType(typeId);
    if (!t) return 0;
    cad::Append(g_stage.objectTypes, *t);
    for (int kind = 1; kind <= 2; ++kind) {
      C_DIM& types = AttTypes(kind);
      for (LONG i = 0; i < types.Count(); ++i) {
        CAD_AttTypeRec r;
        if (cad::Get(types, i, r) && r.TypeId == typeId) cad::Append(g_stage.attTypes[Slot(kind)], r);
      }
    }
  }
  return 0;
}

LONG CAD_FileData::StageGroup(LONG groupId) {
  // Many prims and objects can name the same group, so a group already staged is not added again.
  for (LONG i = 0; i < g_stage.groups.Count(); ++i)
    if (cad::At<CAD_GroupRec>(g_stage.groups, i)->Id == groupId) return 0;
  CAD_GroupRec* g = FindGroup(groupId);
  if (!g) return -1;
  cad::Append(g_stage.groups, *g);
  return 0;
}

// Stages one prim with its extension, points and styles. A link prim's
// points are staged where its placement shows them: the placement does not
// travel with it.
static void StagePrim(CAD_FileData& f, LONG index, CAD_PrimRec p, LONG next) {
  CAD_PrimExtRec e{};
  cad::Get(f.m_primExts, index, e);
  CAD_PrimTransform t;
  LONG first = 0, count = 0;
  const bool link = (p.Flags & PRIM_LINK) != 0;
  // The transform of a link prim is fetched before its flags are cleared below, because afterwards
  // the copy is no longer known as a link.
  if (link) f.GetPrimTransform(&p, &first, &count, &t, 0, 0, 1);
  const LONG start = g_stage.points.Count();
  LONG staged = 0;
  for (LONG k = 0; p.PointStart >= 0 && k < p.PointCount; ++k) {
    CAD_PointRec r;
    if (!cad::Get(f.m_points, p.PointStart + k, r)) break;
    if (link && t.Linked) {
      CAD_PointRec placed;
      f.TransformPointRec(&t, &r, &placed);
      r = placed;
    }
    if (cad::Append(g_stage.points, r) < 0) break;
    ++staged;
  }
  // PointStart now counts in the staged points. Without any staged point it is -1, which the
  // insert takes as having none.
  p.PointStart = staged ? start : -1;
  p.PointCount = staged;
  // The envelope range refers to the source project and is not carried along.
  p.EnvStart = -1;
  p.EnvCount = 0;
  p.Next = next;
  // The copy has a point run of its own, so neither the origin nor the link mark applies to it any
  // longer.
  p.Flags &= static_cast<uint16_t>(~(PRIM_SELECT | PRIM_HIGHLIGHT | PRIM_ORIGIN | PRIM_LINK));
  LONG n = g_stage.prims.Count();
  // Prims and extensions must stay at equal positions in staging, since the insert reads both with
  // one index.
  if (g_stage.primExts.Count() > n) g_stage.primExts.Count(n);
  if (cad::Append(g_stage.prims, p) < 0) return;
  cad::Append(g_stage.primExts, e);
  if ((p.Flags & PRIM_GROUP) && p.Owner) f.StageGroup(p.Owner);
  f.StageLStyle(p.LStyle);
  f.StageFont(p.Font);
  f.StageColor(p.Color);
  f.StageColor(p.Back);
  f.StageColor(e.GradColor1);
  f.StageColor(e.GradColor2);
  f.StagePattern(p.Pattern);
}

// Run on the source project. Without layers nothing is staged, as OnLayers then matches no prim or
// external object.
LONG CAD_FileData::GatherLayers(int16_t n, const LONG* layerIds) {
  if (!g_stage.active) return -1;
  if (n < 0 || (n > 0 && !layerIds)) n = 0;
  // 1. Objects with their prims on the layers.
  const LONG primLimit = m_prims.Count();
  // Object 0 is left out: positions start at 1, so an Owner of 0 can mean that a prim belongs to
  // no object.
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, i, o) || (o.Flags & OBJECT_DELETE)) continue;
    LONG lastStaged = -1;
    // Walks the source chain, with the steps limited to the number of prims in case the chain
    // returns to itself.
    for (LONG k = o.FirstPrim, steps = 0; k >= 0 && k < primLimit && steps < primLimit; ++steps) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      const LONG next = p.Next;
      if (!(p.Flags & PRIM_DELETE) && OnLayers(p.Layer, n, layerIds)) {
        // The object is staged when its first prim on the layers is met, so objects without such a
        // prim stay behind. FirstPrim is the position that prim is about to take.
        if (lastStaged < 0) {
          CAD_ObjectRec s = o;
          s.FirstPrim = g_stage.prims.Count();
          // Link records stay behind: the copy is a plain object.
          s.Flags &= static_cast<uint16_t>(~(OBJECT_SELECT | OBJECT_ORIGIN | OBJECT_LINK));
          s.Link = 0;
          cad::Append(g_stage.objects, s);
          StageObjectData(o.Type, o.Id, i);
          if (o.GroupId) StageGroup(o.GroupId);
        }
        lastStaged = g_stage.prims.Count();
        // Prims of one object are staged one after another, so each can point to the next position
        // in advance. If prims 4 and 9 of an object go to positions 10 and 11, their Next values
        // are 11 and 12.
        StagePrim(*this, k, p, lastStaged + 1);
      }
      k = next;
    }
    if (lastStaged >= 0) {
      // The last prim of the object points past the end of its chain, so its Next is set to -1. In
      // the example above, 12 becomes -1.
      CAD_PrimRec* last = cad::At<CAD_PrimRec>(g_stage.prims, g_stage.prims.Count() - 1);
      if (last) last->Next = -1;
    }
  }
  // 2. Prims of no object, and group prims.
  for (LONG k = 0; k < primLimit; ++k) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, k, p) || (p.Flags & PRIM_DELETE)) continue;
    // An owner without the group flag is an object, whose prims were staged with their chain in
    // the first step. Taking them here would copy them twice.
    if (p.Owner != 0 && !(p.Flags & PRIM_GROUP)) continue;
    if (!OnLayers(p.Layer, n, layerIds)) continue;
    StagePrim(*this, k, p, -1);
  }
  // 3. External objects with their table cells and file paths.
  for (LONG x = 0; x < m_externals.Count(); ++x) {
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, x, r) || r.Id == 0 || (r.Flag & kExternalDelete)) continue;
    if (!OnLayers(r.Layer, n, layerIds)) continue;
    if (cad::Append(g_stage.externals, r) < 0) continue;
    for (LONG c = 0; c < m_tableCells.Count(); ++c) {
      CAD_TableCellRec cell;
      if (cad::Get(m_tableCells, c, cell) && cell.ExtId == r.Id) cad::Append(g_stage.cells, cell);
    }
    StagedPath sp;
    // The record starts zeroed and is staged only if the object has a path, so external objects
    // without one add nothing.
    std::memset(&sp, 0, sizeof sp);
    sp.extId = r.Id;
    if (ReadPath(m_extPaths, r.Id, &sp.kind, sp.path, sizeof sp.path)) cad::Append(g_stage.paths, sp);
  }
  // 4. The maps are built afresh for what was gathered.
  g_stage.ResetMaps();
  return 0;
}

// ---------------------------------------------------------------------------
// Mapping into the target

namespace {

// Adopts each staged style into the target's table and keeps the id it got there. This runs once
// per gather, on the first style asked for, and later calls only search the map.
template <class Table, class Rec>
void BuildStyleMap(Table& table, C_DIM& staged, StyleMap& map) {
  map.Reset();
  for (LONG i = 0; i < staged.Count(); ++i) {
    Rec rec;
    if (!cad::Get(staged, i, rec)) continue;
    map.Keep(rec.Id, CAD_AdoptStyle(table, rec, 1));
  }
  map.built = true;
}

}  // namespace

// Run on the target project, like the other Map methods. Id 0 stays 0. The map belongs to the
// project it was built on, so one gather should feed one target.
int16_t CAD_FileData::MapLStyle(int16_t id) {
  if (id == 0) return 0;
  StyleMap& m = g_stage.styleMaps[kLStyle];
  if (!m.built) BuildStyleMap<CAD_LStyleTable, CAD_LStyleStruct>(m_lstyles, g_stage.lstyles, m);
  return m.Find(id);
}

int16_t CAD_FileData::MapFont(int16_t id) {
  if (id == 0) return 0;
  StyleMap& m = g_stage.styleMaps[kFont];
  if (!m.built) BuildStyleMap<CAD_FontTable, CAD_FontStruct>(m_fonts, g_stage.fonts, m);
  return m.Find(id);
}

int16_t CAD_FileData::MapPattern(int16_t id) {
  if (id == 0) return 0;
  StyleMap& m = g_stage.styleMaps[kPattern];
  if (!m.built) {
    m.Reset();
    for (LONG i = 0; i < g_stage.patterns.Count(); ++i) {
      CAD_PatternStruct rec;
      if (!cad::Get(g_stage.patterns, i, rec)) continue;
      CAD_PatternStruct probe, found;
      std::memset(&probe, 0, sizeof probe);
      // Just the name is filled in, so a pattern is looked up in the target by name. One without a
      // name is not looked up and is copied as new.
      std::memcpy(probe.Name, rec.Name, sizeof probe.Name);
      int16_t to = rec.Name[0] ? m_patterns.Scan(&probe, &found) : 0;
      if (to == 0) {
        to = 1;
        // New ids stop at 255. With a highest id of 40 the copy becomes 41; with 255 there is no
        // room, and the pattern maps to 1.
        int16_t max = m_patterns.GetMaxId();
        if (max < 255) {
          // The format lines first, so that the pattern keeps its own shape.
          const int16_t newId = static_cast<int16_t>(max + 1);
          const LONG lines = m_patterns.CountFormat();
          for (LONG k = 0; k < g_stage.forms.Count(); ++k) {
            CAD_PatFormStruct line;
            if (!cad::Get(g_stage.forms, k, line) || line.FormatId != rec.Id) continue;
            line.FormatId = newId;
            cad::Append(*m_patterns.FormDim(), line);
          }
          CAD_PatternStruct copy = rec;
          copy.Id = newId;
          if (m_patterns.Set(&copy, -1) == 0) {
            to = newId;
          } else {
            // The pattern itself could not be stored, so the format lines added for it are cut off
            // again.
            m_patterns.FormDim()->Count(lines);
          }
        }
      }
      m.Keep(rec.Id, to);
    }
    m.built = true;
  }
  return m.Find(id);
}

int16_t CAD_FileData::MapColor(int16_t id) {
  if (id == 0) return 0;
  StyleMap& m = g_stage.styleMaps[kColor];
  if (!m.built) {
    m.Reset();
    for (LONG i = 0; i < g_stage.colors.Count(); ++i) {
      CAD_ColorStruct rec;
      if (!cad::Get(g_stage.colors, i, rec)) continue;
      int16_t to = 0;
      for (LONG k = 0; k < m_colors.Count() && to == 0; ++k) {
        CAD_ColorStruct c;
        // Colors are matched by their red, green and blue values, whatever their names, so an
        // equal color is reused instead of added.
        if (m_colors.GetAt(&c, k) == 0 && c.Red == rec.Red && c.Green == rec.Green && c.Blue == rec.Blue) to = c.Id;
      }
      if (to == 0) {
        int16_t max = m_colors.GetMaxId();
        CAD_ColorStruct copy = rec;
        copy.Id = static_cast<int16_t>(max + 1);
        // Prims keep color ids in 8 bits, so none above 255 is given out. With a highest id of 255
        // the copy would be 256; the test on max comes first and Set is not called.
        if (max < 255 && m_colors.Set(&copy, -1) == 0) {
          to = copy.Id;
        } else {
          // Without room for a new color, the table is scanned with the same values and a blank
          // name. If that finds nothing either, color 1 is used.
          CAD_ColorStruct key = rec, found;
          std::memset(key.Name, 0, sizeof key.Name);
          to = m_colors.Scan(&key, &found);
          if (to == 0) to = 1;
        }
      }
      m.Keep(rec.Id, to);
    }
    m.built = true;
  }
  return m.Find(id);
}

// Types are matched through their names, as the ids of two projects are unrelated. The whole map
// is built on the first call; a type that was not staged gives 0.
int16_t CAD_FileData::MapObjectType(int16_t id) {
  if (!g_stage.typesMapped) {
    g_stage.typeMap.Clear();
    for (LONG i = 0; i < g_stage.objectTypes.Count(); ++i) {
      CAD_ObjectTypeRec t;
      if (!cad::Get(g_stage.objectTypes, i, t)) continue;
      char name[sizeof t.Name + 1], def[sizeof t.DefaultName + 1];
      std::memcpy(name, t.Name, sizeof t.Name);
      // The fixed-size field may be full without a terminator, so the buffer has one byte more and
      // is closed by hand.
      name[sizeof t.Name] = '\0';
      std::memcpy(def, t.DefaultName, sizeof t.DefaultName);
      def[sizeof t.DefaultName] = '\0';
      ShortPair pair{t.Id, SetObjectType(name, def)};
      cad::Append(g_stage.typeMap, pair);
    }
    g_stage.typesMapped = true;
  }
  for (LONG i = 0; i < g_stage.typeMap.Count(); ++i) {
    const ShortPair* p = cad::At<ShortPair>(g_stage.typeMap, i);
    if (p->from == id) return p->to;
  }
  return 0;
}

// Copies the staged values of one object into the blocks of its new object, with numbers and owner
// changed to the target's. The first call also registers the staged attribute types there.
LONG CAD_FileData::MapAttributes(LONG sourceObjectId, LONG targetObjectId, LONG targetObjectIndex) {
  if (!g_stage.attsMapped) {
    for (int kind = 1; kind <= 2; ++kind) {
      C_DIM& map = g_stage.attMap[Slot(kind)];
      map.Clear();
      C_DIM& types = g_stage.attTypes[Slot(kind)];
      for (LONG i = 0; i < types.Count(); ++i) {
        CAD_AttTypeRec r;
        if (!cad::Get(types, i, r)) continue;
        char name[sizeof r.Name + 1];
        std::memcpy(name, r.Name, sizeof r.Name);
        name[sizeof r.Name] = '\0';
        // The attribute type is set under the mapped object type, so this may build the type map
        // first. Only numbers above 0 enter the map.
        int16_t to = SetAttType(kind, MapObjectType(r.TypeId), name);
        if (to > 0) {
          AttPair pair{r.TypeId, r.No, to};
          cad::Append(map, pair);
        }
      }
    }
    g_stage.attsMapped = true;
  }
  // Numbers are mapped under the object's own type: two types may both use
  // a number for different attributes.
  int16_t type = 0;
  for (LONG i = 0; i < g_stage.objects.Count(); ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(g_stage.objects, i);
    if (o->Id == sourceObjectId) {
      type = o->Type;
      break;
    }
  }
  if (!EnsureAttrBlocks(targetObjectIndex)) return -1;
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIM& values = g_stage.values[Slot(kind)];
    C_DIM& map = g_stage.attMap[Slot(kind)];
    for (LONG v = 0; v < values.Count(); ++v) {
      CAD_AttrRec a;
      if (!cad::Get(values, v, a) || a.ObjectId != sourceObjectId) continue;
      for (LONG k = 0; k < map.Count(); ++k) {
        const AttPair* p = cad::At<AttPair>(map, k);
        if (p->type == type && p->from == a.No) {
          a.No = p->to;
          // The search must stop after the first hit because a.No has just changed. With pairs 2
          // to 5 and 5 to 7, a value numbered 2 would otherwise end as 7.
          break;
        }
      }
      a.ObjectId = targetObjectId;
      C_DIMEXT* block = AttrBlock(kind, targetObjectIndex);
      if (block) cad::Append(*block, a);
    }
  }
  return 0;
}

// Creates all staged groups on the first call and then only looks ids up. An id without a pair
// gives 0, which callers take as no group.
LONG CAD_FileData::MapGroup(LONG id) {
  if (!g_stage.groupsMapped) {
    g_stage.groupMap.Clear();
    for (LONG i = 0; i < g_stage.groups.Count(); ++i) {
      CAD_GroupRec g;
      if (!cad::Get(g_stage.groups, i, g)) continue;
      LongPair pair{g.Id, m_groupIdCounter + 1};
      g.Id = pair.to;
      g.Flags = 0;
      if (cad::Append(m_groups, g) < 0) continue;
      // The counter moves only after the group was stored, so a failed append uses up no id. From
      // a counter of 12 two groups become 13 and 14.
      ++m_groupIdCounter;
      cad::Append(g_stage.groupMap, pair);
    }
    g_stage.groupsMapped = true;
  }
  for (LONG i = 0; i < g_stage.groupMap.Count(); ++i) {
    const LongPair* p = cad::At<LongPair>(g_stage.groupMap, i);
    if (p->from == id) return p->to;
  }
  return 0;
}

// Appends one staged prim to the target: new id, its own points, styles and
// layer mapped; the index or -1.
static LONG InsertStagedPrim(CAD_FileData& f, LONG staged, LONG owner, LONG next, int16_t n, const LONG* from,
                             const LONG* to) {
  CAD_PrimRec p;
  CAD_PrimExtRec e{};
  if (!cad::Get(g_stage.prims, staged, p)) return -1;
  cad::Get(g_stage.primExts, staged, e);
  // Remembered so that the points can be cut off again if the prim itself cannot be stored.
  const LONG firstPoint = f.m_points.Count();
  LONG copied = 0;
  for (LONG k = 0; p.PointStart >= 0 && k < p.PointCount; ++k) {
    CAD_PointRec r;
    if (!cad::Get(g_stage.points, p.PointStart + k, r) || cad::Append(f.m_points, r) < 0) break;
    ++copied;
  }
  p.PointStart = copied ? firstPoint : -1;
  p.PointCount = copied;
  // The id is only taken for good when the counter moves further down, after the prim was
  // appended.
  p.Id = f.m_primIdCounter + 1;
  p.Layer = MapLayer(p.Layer, n, from, to);
  p.LStyle = static_cast<uint8_t>(f.MapLStyle(p.LStyle));
  p.Font = static_cast<uint8_t>(f.MapFont(p.Font));
  p.Color = static_cast<uint8_t>(f.MapColor(p.Color));
  p.Back = static_cast<uint8_t>(f.MapColor(p.Back));
  p.Pattern = f.MapPattern(p.Pattern);
  e.GradColor1 = static_cast<uint8_t>(f.MapColor(e.GradColor1));
  e.GradColor2 = static_cast<uint8_t>(f.MapColor(e.GradColor2));
  // What owner means depends on the caller: the object's index for prims of a chain, the group id
  // for group prims, 0 for the rest.
  p.Owner = owner;
  p.Next = next;
  LONG at = AppendPrim(f, p, e);
  if (at < 0) {
    f.m_points.Count(firstPoint);
    return -1;
  }
  ++f.m_primIdCounter;
  f.StampInsertPrim(at);
  return at;
}

// Run on the target project after GatherLayers has run on the source. The staged records are not
// used up. Objects go first and bring their own prims, then come the remaining prims, then the
// external objects.
LONG CAD_FileData::InsertGathered(int16_t n, const LONG* sourceLayerIds, const LONG* targetLayerIds) {
  if (!g_stage.active) return -1;
  // Without layer pairs everything staged is still inserted, and the prims and external objects
  // keep their layer values.
  if (n < 0 || (n > 0 && (!sourceLayerIds || !targetLayerIds))) n = 0;
  // 1. Objects and their chains.
  for (LONG j = 0; j < g_stage.objects.Count(); ++j) {
    CAD_ObjectRec s;
    if (!cad::Get(g_stage.objects, j, s)) continue;
    const LONG k = m_objects.Count();
    // The attribute blocks are prepared before the object is appended, so no object enters the
    // table without them.
    if (!EnsureAttrBlocks(k)) continue;
    CAD_ObjectRec o = s;
    o.Id = m_objectIdCounter + 1;
    o.Flags &= static_cast<uint16_t>(~(OBJECT_SELECT | OBJECT_DELETE));
    o.Type = MapObjectType(s.Type);
    // The staged FirstPrim is a position in staging. It means nothing in the target, so the chain
    // starts empty and is linked below as prims arrive.
    o.FirstPrim = -1;
    o.GroupId = s.GroupId ? MapGroup(s.GroupId) : 0;
    if (cad::Append(m_objects, o) < 0) continue;
    ++m_objectIdCounter;
    StampInsertObject(k);
    // The serial goes into the stored record, since o is only the copy it was appended from.
    cad::At<CAD_ObjectRec>(m_objects, k)->Serial = NextSerial(o.Type);
    MapAttributes(s.Id, o.Id, k);
    int16_t count = 0;
    LONG prev = -1;
    const LONG limit = g_stage.prims.Count();
    for (LONG q = s.FirstPrim, steps = 0; q >= 0 && q < limit && steps < limit; ++steps) {
      const CAD_PrimRec* sp = cad::At<CAD_PrimRec>(g_stage.prims, q);
      const LONG next = sp->Next;
      // Each prim is inserted as the end of the chain, and the one before is linked to it only
      // once it is stored. A prim that fails is thus skipped and its neighbours are joined.
      LONG p = InsertStagedPrim(*this, q, k, -1, n, sourceLayerIds, targetLayerIds);
      if (p >= 0) {
        if (prev >= 0)
          cad::At<CAD_PrimRec>(m_prims, prev)->Next = p;
        else
          cad::At<CAD_ObjectRec>(m_objects, k)->FirstPrim = p;
        prev = p;
        ++count;
      }
      q = next;
    }
    // Entries from the old end of the count table through k are cleared before the count of this
    // object is written.
    for (LONG i = m_primCounts.Count(); i <= k; ++i) {
      char* pc = m_primCounts.Ptr(i);
      if (pc) std::memset(pc, 0, sizeof(CAD_PrimCount));
    }
    CAD_PrimCount* pc = cad::At<CAD_PrimCount>(m_primCounts, k);
    if (pc) pc->Count = count;
  }
  // 2. Prims of no object, and group prims.
  for (LONG q = 0; q < g_stage.prims.Count(); ++q) {
    const CAD_PrimRec* sp = cad::At<CAD_PrimRec>(g_stage.prims, q);
    // Prims with an object as owner were inserted with its chain in the first step and must not
    // come in twice.
    if (sp->Owner != 0 && !(sp->Flags & PRIM_GROUP)) continue;
    LONG owner = (sp->Flags & PRIM_GROUP) ? MapGroup(sp->Owner) : 0;
    LONG p = InsertStagedPrim(*this, q, owner, -1, n, sourceLayerIds, targetLayerIds);
    // A group prim whose group did not come along belongs to no group.
    if (p >= 0 && (sp->Flags & PRIM_GROUP) && owner == 0)
      cad::At<CAD_PrimRec>(m_prims, p)->Flags &= static_cast<uint16_t>(~PRIM_GROUP);
  }
  // 3. External objects, their cells and paths, under new ids.
  for (LONG x = 0; x < g_stage.externals.Count(); ++x) {
    CAD_ExternalRec r;
    if (!cad::Get(g_stage.externals, x, r)) continue;
    // The staged cells and paths still name the source id, so it is kept to find them after r has
    // received its new one.
    const LONG oldId = r.Id;
    r.Id = m_externalIdCounter + 1;
    r.Year = r.Month = r.Day = 0;
    r.Layer = MapLayer(r.Layer, n, sourceLayerIds, targetLayerIds);
    r.Flag &= static_cast<uint16_t>(~0x2);  // not selected here
    if (cad::Append(m_externals, r) < 0) continue;
    ++m_externalIdCounter;
    for (LONG c = 0; c < g_stage.cells.Count(); ++c) {
      CAD_TableCellRec cell;
      if (!cad::Get(g_stage.cells, c, cell) || cell.ExtId != oldId) continue;
      cell.ExtId = r.Id;
      cad::Append(m_tableCells, cell);
    }
    for (LONG i = 0; i < g_stage.paths.Count(); ++i) {
      const StagedPath* sp = cad::At<StagedPath>(g_stage.paths, i);
      if (sp->extId != oldId) continue;
      WritePath(m_extPaths, r.Id, sp->kind, sp->path);
      // At most one path was staged for each external object, so the search can end here.
      break;
    }
  }
  SetEdited();
  // 4. The copied objects carry no file time, so their files are loaded
  // here; then the changed object is shown.
  UpdateExternal();
  CAD_PaintChangedExternal(*this);
  return 0;
}
