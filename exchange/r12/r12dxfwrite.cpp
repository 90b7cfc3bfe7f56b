// Writing an R12 drawing as DXF (ASCII or binary through the one group
// writer): the HEADER and TABLES sections, the block definitions, each
// entity's groups in its type's order with most defaults left out, and the
// extended data turned back into its 1000+ groups.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/dxfout.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12dxfwrite.h"
#include "exchange/r12/r12entityfields.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"

size_t KDW_R12WholeEscapesLength(const char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text);
  // Every escape starts with a backslash: without one the text is whole.
  if (!std::memchr(text, '\\', n)) return n;
  for (const char* p = text; *p; p = sjis::Next(p)) {
    if (p[0] != '\\' || (p[1] != 'U' && p[1] != 'M') || p[2] != '+') continue;
    const size_t need = p[1] == 'U' ? 7 : 8;
    if (size_t(text + n - p) < need) return size_t(p - text);
  }
  return n;
}

namespace {

// The groups of one entity, straight into the write buffer; after the first
// failure nothing more is written. Ok gives the room not filled back: it
// ends every run of groups before anything else writes to the file.
template <bool kBinary>
class Groups {
 public:
  explicit Groups(CR12Drawing* d) : m_out(d) {}
  KDW_DXF_INLINE Groups& Text(short code, const char* t) {
    m_out.Text(code, t);
    return *this;
  }
  // Texts of any length go out whole.
  KDW_DXF_INLINE Groups& Text(short code, const char* t, size_t n) {
    m_out.Text(code, t, n);
    return *this;
  }
  // A table record's name, without an escape its cut left incomplete.
  KDW_DXF_INLINE Groups& Name(short code, const char* t) {
    const char* v = t ? t : "";
    return Text(code, v, KDW_R12WholeEscapesLength(v));
  }
  KDW_DXF_INLINE Groups& Short(short code, int v) {
    m_out.Short(code, short(v));
    return *this;
  }
  KDW_DXF_INLINE Groups& Long(short code, int32_t v) {
    m_out.Long(code, v);
    return *this;
  }
  KDW_DXF_INLINE Groups& Real(short code, double v) {
    m_out.Real(code, v);
    return *this;
  }
  KDW_DXF_INLINE Groups& Point(short code, const double* p) {
    m_out.Point(code, p[0], p[1], m_lift ? m_z : p[2]);
    return *this;
  }
  // The points written from now on stand at z (a planar entity's elevation).
  void LiftTo(double z) {
    m_lift = true;
    m_z = z;
  }
  void Unlift() { m_lift = false; }
  Groups& Raw(short code, const void* bytes, short n) {
    m_out.Raw(code, static_cast<const char*>(bytes), n);
    return *this;
  }
  bool Ok() { return m_out.Ok(); }
  bool Good() const { return m_out.Good(); }

 private:
  CDxfGroupWriter<kBinary> m_out;
  bool m_lift = false;
  double m_z = 0.0;
};

// The name of a table's record at an index; null when there is none.
const char* NameAt(CR12Drawing* d, int kind, int index) {
  CR12Table* t = d->GetTable(kind);
  CR12TableRecord* r = t && index >= 0 && index < t->Count() ? t->GetAt(int16_t(index)) : nullptr;
  return r ? r->NameText() : nullptr;
}

// The layer and line-type names that every entity writes, each found and
// measured once a write of the file (the tables do not change meanwhile).
class WrittenNames {
 public:
  explicit WrittenNames(CR12Drawing* d) : m_drawing(d), m_outer(d->DxfWriteNames()) { d->SetDxfWriteNames(this); }
  ~WrittenNames() { m_drawing->SetDxfWriteNames(m_outer); }
  WrittenNames(const WrittenNames&) = delete;
  WrittenNames& operator=(const WrittenNames&) = delete;
  // The name of the record at index of the layer (0) or line-type (1)
  // table, cut as Groups::Name cuts it; false when there is none.
  static bool Find(CR12Drawing* d, int which, int index, const char** text, size_t* length) {
    auto* w = static_cast<WrittenNames*>(d->DxfWriteNames());
    const int kind = which == 0 ? KDW_R12_LAYER : KDW_R12_LTYPE;
    if (!w || index < 0 || index >= kMemo) {
      *text = NameAt(d, kind, index);
      if (*text) *length = KDW_R12WholeEscapesLength(*text);
      return *text != nullptr;
    }
    auto& memo = w->m_names[which];
    if (size_t(index) >= memo.size()) memo.resize(size_t(index) + 1);
    Entry& e = memo[size_t(index)];
    if (!e.known) {
      e.known = true;
      e.text = NameAt(d, kind, index);
      e.length = e.text ? KDW_R12WholeEscapesLength(e.text) : 0;
    }
    *text = e.text;
    *length = e.length;
    return e.text != nullptr;
  }

 private:
  enum { kMemo = 32768 };
  struct Entry {
    const char* text = nullptr;
    size_t length = 0;
    bool known = false;
  };
  CR12Drawing* m_drawing;
  void* m_outer;
  std::vector<Entry> m_names[2];
};

// The groups every entity has; `planar` leaves the elevation to the
// points' z.
template <bool kBinary>
KDW_DXF_INLINE void Common(Groups<kBinary>& g, CR12Drawing* d, const CDB_COMMON_ENTITY_type& c, bool planar) {
  const char* name;
  size_t length;
  if (WrittenNames::Find(d, 0, c.layer, &name, &length))
    g.Text(8, name, length);
  else
    g.Text(8, "0", 1);
  if (c.ltype == -2)
    g.Text(6, "BYBLOCK", 7);
  else if (c.ltype != -1) {
    if (WrittenNames::Find(d, 1, c.ltype, &name, &length))
      g.Text(6, name, length);
    else
      g.Text(6, "CONTINUOUS", 10);
  }
  if (c.color != -1) g.Short(62, c.color);
  const CR12Header* h = d->GetHeader();
  if (h && const_cast<CR12Header*>(h)->GetRecord()->handling == 1 && c.handle && c.handle[0])
    g.Text(5, c.handle, KDW_R12HandleLength(c));
  // Negative values are as real as positive ones.
  if (c.elevation != 0.0 && !planar) g.Real(38, c.elevation);
  if (c.thickness != 0.0) g.Real(39, c.thickness);
  if (c.paperspace) g.Short(67, c.paperspace);
  if (c.extrusion[0] != 0.0 || c.extrusion[1] != 0.0 || c.extrusion[2] != 1.0) g.Point(210, c.extrusion);
}

// Planar types carry their elevation as their points' z (and write no
// group 38).
bool Planar(int type) {
  switch (type) {
    case CDB_CIRCLE:
    case CDB_ARC:
    case CDB_TRACE:
    case CDB_SOLID:
    case CDB_TEXT:
    case CDB_SHAPE:
    case CDB_INSERT:
    case CDB_ATTDEF:
    case CDB_ATTRIB:
    case CDB_VERTEX:
    case CDB_BLOCK: return true;
    default: return false;
  }
}

// Hexadecimal text of a chunk's bytes, two upper-case digits a byte.
std::string Hex(const unsigned char* p, int n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(size_t(n) * 2, '0');
  for (int i = 0; i < n; ++i) {
    s[size_t(2 * i)] = kDigits[p[i] >> 4];
    s[size_t(2 * i + 1)] = kDigits[p[i] & 15];
  }
  return s;
}

}  // namespace

namespace {
template <bool kBinary>
int WriteEed(Groups<kBinary>& g, CR12Drawing* d, const unsigned char* block, int16_t size, int16_t skipApp) {
  CR12Eed walk(block, size, d);
  CDB_EED_VALUES v;
  int16_t k = 0;
  bool skipping = false;
  const bool binary = kBinary;
  int depth = 0;  // lists open in the current application's data
  auto closeLists = [&]() {
    for (; depth > 0; --depth) g.Text(1002, "}");
  };
  while (g.Good() && walk.NextItem(&k, &v)) {
    if (k == 1) {
      // Readers take lists left open as broken data: each application's
      // lists are closed before the next begins.
      if (!skipping) closeLists();
      skipping = skipApp >= 0 && v.shortval == skipApp;
    }
    if (skipping) continue;
    if (k == 2) {
      if (v.control == 0) {
        ++depth;
      } else if (depth == 0) {
        continue;  // a closing brace without its opening one
      } else {
        --depth;
      }
    }
    switch (k) {
      case 0: g.Text(1000, v.text); break;
      case 1: {
        const char* n = NameAt(d, KDW_R12_APPID, v.shortval);
        g.Name(1001, n ? n : "");
        break;
      }
      case 2: g.Text(1002, v.control == 0 ? "{" : "}"); break;
      case 3: {
        const char* n = NameAt(d, KDW_R12_LAYER, v.shortval);
        g.Name(1003, n ? n : "");
        break;
      }
      case 4: {
        const int n = v.bytes[0];
        if (binary)
          g.Raw(1004, v.bytes, short(n + 1));
        else
          g.Text(1004, Hex(v.bytes + 1, n).c_str());
        break;
      }
      case 5: g.Text(1005, v.text); break;
      case 10:
      case 11:
      case 12:
      case 13: g.Point(short(1000 + k), v.point); break;
      case 40:
      case 41:
      case 42: g.Real(short(1000 + k), v.realval); break;
      case 70: g.Short(1070, v.shortval); break;
      case 71: g.Long(1071, v.longval); break;
      default: break;
    }
  }
  if (!skipping) closeLists();
  return 1;
}
}  // namespace

int CR12Eed::WriteDxf(int16_t skipApp) {
  CR12Drawing* d = m_drawing;
  if (!d || !m_block || m_size <= 0) return 0;
  if (d->GetBinaryDxf()) {
    Groups<true> g(d);
    return WriteEed(g, d, m_block, m_size, skipApp);
  }
  Groups<false> g(d);
  return WriteEed(g, d, m_block, m_size, skipApp);
}

namespace {
// The groups of a kind described by its field list (a constant: the loop
// comes out as the kind's own straight run of groups).
template <bool kBinary, const KDW_R12EntityKind& kind>
KDW_DXF_INLINE void WriteFields(Groups<kBinary>& g, CR12Drawing* d, const CDB_ENTITY& e, int nextType = 0) {
#pragma GCC unroll 24
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[kind.dxfOrder[i]];
    const char* at = reinterpret_cast<const char*>(&e) + f.member;
    switch (f.form) {
      case E_XY:
      case E_XYZ:
      case E_ORIGIN:
      case E_POINT3:
        if (KDW_R12EntityFieldWritten(f, e)) g.Point(f.code, reinterpret_cast<const double*>(at));
        break;
      case E_REAL:
      case E_ANGLE:
        if (KDW_R12EntityFieldWritten(f, e)) g.Real(f.code, *reinterpret_cast<const double*>(at));
        break;
      case E_SHORT:
      case E_BYTE:
      case E_HEADFLAG: {
        const int16_t v = *reinterpret_cast<const int16_t*>(at);
        if (KDW_R12EntityFieldWritten(f, e, nextType)) g.Short(f.code, f.when == X_UNDELETED ? v & 0x7F : v);
        break;
      }
      case E_BLOCK: {
        const char* name = NameAt(d, KDW_R12_BLOCK, *reinterpret_cast<const int16_t*>(at));
        g.Name(f.code, name ? name : "");
        break;
      }
      case E_SHAPE: {
        // The shape's name from its font, through the drawing's handle.
        char shape[512] = {};
        if (d->GetHandle() >= 0) CDBGetShapeNameFromEntity(d->GetHandle(), const_cast<CDB_ENTITY*>(&e), shape);
        g.Text(f.code, shape);
        break;
      }
      case E_SBYTE:
        if (KDW_R12EntityFieldWritten(f, e)) g.Short(f.code, *reinterpret_cast<const int8_t*>(at));
        break;
      case E_TEXT: {
        const char* t = *reinterpret_cast<const char* const*>(at);
        if (f.when == X_NAME)
          g.Name(f.code, t);
        else if (f.when == X_PRESENT ? t != nullptr : f.when == X_FILLED ? t && t[0] : true)
          g.Text(f.code, t);
        break;
      }
      case E_STYLE:
        // The style's name, when the index names a record.
        if (KDW_R12EntityFieldWritten(f, e)) {
          if (const char* name = NameAt(d, KDW_R12_STYLE, *reinterpret_cast<const int16_t*>(at))) g.Name(f.code, name);
        }
        break;
      case E_DIMSTYLE:
        if (const char* name = NameAt(d, KDW_R12_DIMSTYLE, *reinterpret_cast<const int16_t*>(at))) g.Name(f.code, name);
        break;
      case E_EXTRUSION: break;  // group 210, one of the common groups
      case E_OWNER: break;
    }
  }
}

// The entity's groups through g, which holds the write buffer's room from
// entity to entity.
template <bool kBinary>
int WriteEntity(Groups<kBinary>& g, CR12Drawing* d, CR12Entity* object, bool inEntities, int nextType) {
  // INSERT and DIMENSION resolve their block here; a compact object gives
  // a working copy.
  CDB_ENTITY* rec = object->RecordToWrite();
  const int16_t type = rec->common.type;
  if (type == CDB_ENDBLK && inEntities) return 1;
  // A 3DLINE is written as the LINE it is.
  const KDW_R12EntityName name = KDW_R12EntityNameOf(type == CDB_3DLINE ? int(CDB_LINE) : type);
  if (!name.text) return 1;  // no R12 entity of that type

  const bool lifted = Planar(type);
  const CDB_ENTITY& w = *rec;

  g.Unlift();
  g.Text(0, name.text, name.length);
  Common(g, d, w.common, lifted);
  // Every point of a planar type's own groups is one of its plane's.
  if (lifted) g.LiftTo(rec->common.elevation);
  switch (type) {
    case CDB_LINE:
    case CDB_3DLINE: WriteFields<kBinary, kR12Line>(g, d, w); break;
    case CDB_POINT: WriteFields<kBinary, kR12Point>(g, d, w); break;
    case CDB_CIRCLE: WriteFields<kBinary, kR12Circle>(g, d, w); break;
    case CDB_ARC: WriteFields<kBinary, kR12Arc>(g, d, w); break;
    case CDB_TRACE:
    case CDB_SOLID: WriteFields<kBinary, kR12Trace>(g, d, w); break;
    case CDB_3DFACE: WriteFields<kBinary, kR12Face>(g, d, w); break;
    case CDB_POLYLINE: WriteFields<kBinary, kR12Polyline>(g, d, w); break;
    case CDB_VERTEX: WriteFields<kBinary, kR12Vertex>(g, d, w); break;
    case CDB_TEXT: WriteFields<kBinary, kR12Text>(g, d, w); break;
    case CDB_ATTDEF: WriteFields<kBinary, kR12Attdef>(g, d, w); break;
    case CDB_ATTRIB: WriteFields<kBinary, kR12Attrib>(g, d, w); break;
    case CDB_INSERT: WriteFields<kBinary, kR12Insert>(g, d, w, nextType); break;
    case CDB_SHAPE: WriteFields<kBinary, kR12Shape>(g, d, w); break;
    case CDB_VIEWPORT: {
      WriteFields<kBinary, kR12Viewport>(g, d, w);
      const auto& v = w.viewport;
      const auto& p = v.vport;
      // The settings are written from the fields only where the data held
      // them whole; other data is written as it stands, below.
      if (!KDW_R12ViewportWritesSettings(*rec)) break;
      // The settings are ACAD's, also where the APPID table lacks its record.
      const char* app = NameAt(d, KDW_R12_APPID, v.appid);
      g.Name(1001, app ? app : "ACAD");
      char appText[7] = {};
      std::memcpy(appText, v.app_text, 6);
      g.Text(1000, appText).Text(1002, "{").Short(1070, v.eed_version);
      for (int i = 0; i < 3; ++i) g.Real(short(1010 + 10 * i), p.target[i]);
      for (int i = 0; i < 3; ++i) g.Real(short(1010 + 10 * i), p.view_dir[i]);
      // The data's angles are radians, as the reader takes them.
      const double toRad = 3.141592653589793 / 180.0;
      g.Real(1040, p.twist * toRad).Real(1040, p.view_height).Real(1040, p.view_center[0]).Real(1040, p.view_center[1]);
      g.Real(1040, p.lens_length).Real(1040, p.front_clip).Real(1040, p.back_clip);
      for (int16_t s :
           {p.view_mode, p.circle_zoom, p.fast_zoom, p.ucs_icon, p.snap_on, p.grid_on, p.snap_style, p.snap_isopair})
        g.Short(1070, s);
      g.Real(1040, p.snap_angle * toRad).Real(1040, p.snap_base[0]).Real(1040, p.snap_base[1]);
      g.Real(1040, p.snap_spacing[0]).Real(1040, p.snap_spacing[1]);
      g.Real(1040, p.grid_spacing[0]).Real(1040, p.grid_spacing[1]).Short(1070, v.hidden_plot).Text(1002, "{");
      for (int i = 0; v.frozen_layers && i < v.frozen_count; ++i) {
        const char* n = NameAt(d, KDW_R12_LAYER, v.frozen_layers[i]);
        g.Name(1003, n ? n : "");
      }
      g.Text(1002, "}").Text(1002, "}");
      break;
    }
    case CDB_DIMENSION: WriteFields<kBinary, kR12Dimension>(g, d, w); break;
    case CDB_BLOCK: WriteFields<kBinary, kR12Block>(g, d, w); break;
    default: break;  // SEQEND and ENDBLK: the common groups only
  }
  if (!g.Good()) return 0;
  if (rec->common.eed && rec->common.eed_size > 0) {
    // A viewport's own settings were written from its fields above; what
    // follows them is written as it stands.
    const int settings = type == CDB_VIEWPORT ? KDW_R12ViewportSettingsEnd(rec->common.eed, rec->common.eed_size) : 0;
    if (settings < rec->common.eed_size)
      WriteEed(g, d, rec->common.eed + settings, int16_t(rec->common.eed_size - settings), -1);
  }
  return 1;
}
}  // namespace

int CR12Entity::WriteDxf(CR12Drawing* d, bool inEntities, int nextType) {
  CR12Entity* object = this;
  if (!d) return 0;
  if (d->GetBinaryDxf()) {
    Groups<true> g(d);
    return WriteEntity(g, d, object, inEntities, nextType) && g.Ok();
  }
  Groups<false> g(d);
  return WriteEntity(g, d, object, inEntities, nextType) && g.Ok();
}

int CR12Entity::WriteDxfCommon(CDB_ENTITY* record) {
  CR12Drawing* d = Drawing();
  if (!record || !d || !d->GetDrawingFile()) return 0;
  const bool planar = Planar(record->common.type);
  if (d->GetBinaryDxf()) {
    Groups<true> g(d);
    ::Common(g, d, record->common, planar);
    return g.Ok() ? 1 : 0;
  }
  Groups<false> g(d);
  ::Common(g, d, record->common, planar);
  return g.Ok() ? 1 : 0;
}

namespace {
template <bool kBinary>
int WriteList(CR12Drawing* d, CR12EntityList* list, bool inEntities) {
  Groups<kBinary> g(d);
  int open = 0;  // the type that opened the current run (INSERT, POLYLINE)
  // The run's layer name (the tables stay as they are while the file is written).
  const char* openLayer = "0";
  size_t openLength = 1;
  const int32_t count = list->Count();
  for (int32_t k = 0; k < count; ++k) {
    CR12Entity* e = static_cast<CR12Entity*>(list->ObjectAt(k));
    if (!e) return 0;
    list->PrefetchAhead(k, count);
    CR12Entity* next = k + 1 < count ? static_cast<CR12Entity*>(list->ObjectAt(k + 1)) : nullptr;
    const int type = e->GetType();
    const int nextType = next ? next->GetType() : 0;
    if (type == CDB_SEQEND && !open) continue;  // closes no run that was written
    if (!WriteEntity(g, d, e, inEntities, nextType)) return 0;
    if ((type == CDB_INSERT && nextType == CDB_ATTRIB) || (type == CDB_POLYLINE && nextType == CDB_VERTEX)) {
      open = type;
      const char* n = NameAt(d, KDW_R12_LAYER, e->RecordToWrite()->common.layer);
      openLayer = n ? n : "0";
      openLength = n ? KDW_R12WholeEscapesLength(n) : 1;
    } else if (type == CDB_SEQEND) {
      open = 0;
    }
    const int member = open == CDB_INSERT ? CDB_ATTRIB : CDB_VERTEX;
    if (open && (type == member || type == open) && nextType != member && nextType != CDB_SEQEND) {
      if (!g.Text(0, "SEQEND", 6).Text(8, openLayer, openLength).Good()) return 0;
      open = 0;
    }
  }
  return g.Ok();
}
}  // namespace

int CR12EntityList::WriteDxfAll(CR12Drawing* d, bool inEntities) {
  return d->GetBinaryDxf() ? WriteList<true>(d, this, inEntities) : WriteList<false>(d, this, inEntities);
}

// ---------------------------------------------------------------- the frame

int CR12Drawing::WriteDxf() {
  CDrawingFile* f = GetDrawingFile();
  if (!f || !m_header || !m_entities || !m_blocks) return 0;
  const auto names = std::make_unique<WrittenNames>(this);  // on the heap: the drawing points at it meanwhile
  if (!WriteDxfStart() || !m_header->WriteDxf()) return 0;
  if (!WriteSectionBreak("TABLES", 0)) return 0;
  static const struct {
    int kind;
    const char* name;
  } kTables[] = {{KDW_R12_VPORT, "VPORT"}, {KDW_R12_LTYPE, "LTYPE"},      {KDW_R12_LAYER, "LAYER"},
                 {KDW_R12_STYLE, "STYLE"}, {KDW_R12_VIEW, "VIEW"},        {KDW_R12_UCS, "UCS"},
                 {KDW_R12_APPID, "APPID"}, {KDW_R12_DIMSTYLE, "DIMSTYLE"}};
  for (const auto& t : kTables)
    if (!m_tables[t.kind] || !m_tables[t.kind]->WriteDxf(t.name)) return 0;
  if (!WriteSectionBreak("BLOCKS", 0)) return 0;
  if (!m_blocks->WriteDxfBlocks()) return 0;
  if (!WriteSectionBreak("ENTITIES", 0)) return 0;
  if (!m_entities->WriteDxfAll(this, true)) return 0;
  if (!WriteSectionBreak("EOF", 1)) return 0;
  return f->FlushWrite() ? 1 : 0;
}

int CR12BlockList::WriteDxfBlocks() {
  CR12Table* blockTable = m_drawing->GetTable(KDW_R12_BLOCK);
  const int records = blockTable ? blockTable->Count() : 0;
  for (int i = 0; i < std::max(GetCount(), records); ++i) {
    CR12Block* b = GetAt(i);
    CR12TableRecord* r = blockTable ? blockTable->GetAt(int16_t(i)) : nullptr;
    if (!b && r && !r->IsDeleted()) {
      // A record whose definition could not be read (a DWG's) is written
      // as the empty block the DWG writer gives it: the name stays, an
      // empty one too.
      const auto* rec = static_cast<const CDB_BLOCK_TBL*>(r->Data());
      const std::unique_ptr<CR12EntBlock> held = KDW_NewR12BlockStart(m_drawing);
      CR12EntBlock& start = *held;
      CDB_ENTITY* sr = start.GetRecord();
      sr->common.type = CDB_BLOCK;
      sr->block.name = const_cast<char*>(r->NameText() ? r->NameText() : "");
      sr->block.flags = int16_t(rec->flags & 0x7F);
      const int ok = start.WriteDxf(m_drawing, false);
      std::memset(static_cast<void*>(&sr->block), 0, sizeof sr->block);
      sr->common.type = CDB_BLOCK;
      if (!ok || !(m_drawing->WriteDxfText(0, "ENDBLK", 6) && m_drawing->WriteDxfText(8, "0", 1))) return 0;
      continue;
    }
    if (!b || (b->Record()->flags & CDB_FLAG_DELETED) || (r && r->IsDeleted())) continue;
    if (!b->WriteDxf(m_drawing, r)) return 0;
  }
  return 1;
}

int CR12Block::WriteDxf(CR12Drawing* d, CR12TableRecord* r) {
  const std::unique_ptr<CR12EntBlock> held = KDW_NewR12BlockStart(d);
  CR12EntBlock& start = *held;
  start.SetFromBlock(*Record(), r ? r->NameText() : nullptr);
  if (!start.WriteDxf(d, false)) return 0;
  CR12EntityList* list = Entities();
  if (list && !list->WriteDxfAll(d, false)) return 0;
  const bool ended = list && list->Count() > 0 && list->GetAt(list->Count() - 1)->GetType() == CDB_ENDBLK;
  if (!ended && !(d->WriteDxfText(0, "ENDBLK", 6) && d->WriteDxfText(8, "0", 1))) return 0;
  return 1;
}

int CR12Drawing::WriteDxfStart() {
  CDrawingFile* f = GetDrawingFile();
  if (!f) return 0;
  if (GetBinaryDxf() && !f->WriteBlock(KDW_BinaryDxfSentinel, 22)) return 0;
  return WriteDxfText(0, "SECTION", 7) && WriteDxfText(2, "HEADER", 6) ? 1 : 0;
}

int CR12Drawing::WriteSectionBreak(const char* name, int last) {
  if (!WriteDxfText(0, "ENDSEC", 6)) return 0;
  if (!last && !WriteDxfText(0, "SECTION", 7)) return 0;
  return WriteDxfText(last ? 0 : 2, name, std::strlen(name)) ? 1 : 0;
}

int CR12Drawing::SetDxfOutputMode(int binary) {
  if (!TriggerLoading()) return 0;
  SetBinaryDxf(binary ? 1 : 0);
  m_fileKind = binary ? KDW_FILE_BINARY_DXF : KDW_FILE_ASCII_DXF;
  return 1;
}

int CR12Drawing::OpenDxfOutput(const char* name, int mode, int /*binary: files here have no text mode*/) {
  if (GetDrawingFile()) {
    SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  if (mode != 1 && mode != 3) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return 0;
  }
  return CreateOutput(name);
}

short CR12Drawing::SaveAsDXF(const char* name, int binary) {
  // Streamed entities stand only as DWG records.
  if (!name || !name[0] || m_stream) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  if (!TriggerLoading()) return KDW_FAIL;
  // Written beside the target, which it replaces only when whole; the
  // drawing reads its own file in its own form meanwhile.
  kernel::SaveBeside save(name);
  if (!OpenDxfOutput(save.TempPath().c_str(), 1, binary)) return KDW_FAIL;
  const int keepBinary = GetBinaryDxf();
  SetBinaryDxf(binary ? 1 : 0);
  const int ok = WriteDxf();
  CloseOutput();
  SetBinaryDxf(keepBinary);
  if (!ok || !save.Commit()) {
    // The drawing stays as it was: same form, same file, saves again.
    SetError(KDW_ERR_OPEN);
    return KDW_FAIL;
  }
  if (!TakeSavedFile(name, binary ? KDW_FILE_BINARY_DXF : KDW_FILE_ASCII_DXF, nullptr)) return KDW_FAIL;
  // The drawing is one of that form from now on.
  SetDxfOutputMode(binary);
  return 0;
}
