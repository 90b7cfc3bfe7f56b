// The symbol tables of an R13 drawing as DWG R13 objects: each table's
// control object and its records, the block control object and the block
// headers. Every object is built whole in a bit writer, its data size in
// bits counted from what was written, and handed to the drawing's DWG
// output (CR13Drawing::WriteObjectRecord), which gives it its size word
// and CRC and notes where it went.
#include <cstring>

#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"

namespace {

constexpr double kPi = 3.14159265359;
double Rad(double degrees) { return degrees / 180.0 * kPi; }

uint32_t HandleOf(const char* text) {
  uint32_t v = 0;
  if (text) KDW_ParseHandle(text, &v);
  return v;
}

// The n flag bits of a record as read (or a new record's defaults) with
// the external-reference index, a bit short that R13 records hold inside
// them, set to 0 (binary 10): the only value the reader understands.
unsigned FlagBits(unsigned raw, int n) {
  const int at = n - 3;
  return (raw & ~(3u << at) & ((1u << n) - 1)) | (2u << at);
}

// The handle references a record ends with: owner, extension dictionary,
// external-reference block.
void CommonRefs(CBitWriter& w, const KDW_TableDwgPart& p) {
  w.WriteHandleRef(p.ownerRef);
  w.WriteHandleRef(p.xdicRef);
  w.WriteHandleRef(p.xrefRef);
}

void Point3(CBitWriter& w, const double* p) { w.Write3BitDouble(p[0], p[1], p[2]); }

// A view's centre, target, direction, twist, lens and clips, as VIEW and
// VPORT store them alike, then the view mode.
template <class T>
void ViewPart(CBitWriter& w, const T& v) {
  w.WriteRawDouble(v.view_center[0]);
  w.WriteRawDouble(v.view_center[1]);
  Point3(w, v.target);
  Point3(w, v.view_dir);
  w.WriteBitDouble(Rad(v.twist));
  w.WriteBitDouble(v.lens_length);
  w.WriteBitDouble(v.front_clip);
  w.WriteBitDouble(v.back_clip);
  w.WriteBit(v.view_mode ? 1 : 0);
}

}  // namespace

int32_t KDW_BeginDwgObject(CBitWriter& w, int type, const char* handle) {
  w.WriteRawShort(0);
  w.WriteBitShort(int16_t(type));
  w.WriteBits(0, 4);
  w.WriteHandleText(handle);
  // No extended data, the data size (filled in later), no reactors.
  w.WriteBitShort(0);
  const int32_t at = w.GetBitLength();
  w.WriteRawLong(0);
  w.WriteBits(2, 2);
  return at;
}

void KDW_EndDwgObjectData(CBitWriter& w, int32_t sizeAt) {
  // The bits from the object's type to its last data bit.
  const uint32_t bits = uint32_t(w.GetBitLength() - 16);
  unsigned char* d = w.GetData();
  for (int k = 0; k < 32; ++k) {
    const int bit = int(((bits >> (8 * (k / 8))) >> (7 - k % 8)) & 1);
    const int32_t at = sizeAt + k;
    unsigned char& byte = d[at / 8];
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (at % 8));
    byte = static_cast<unsigned char>(bit ? byte | mask : byte & ~mask);
  }
}

uint32_t KDW_DwgSizeWord(uint32_t bits) {
  const uint32_t s0 = bits & 0xFF, s1 = (bits >> 8) & 0xFF, s2 = (bits >> 16) & 0xFF, s3 = bits >> 24;
  const uint32_t b0 = 0x80 | (s0 >> 2), b1 = ((s0 & 3) << 6) | (s1 >> 2), b2 = ((s1 & 3) << 6) | (s2 >> 2),
                 b3 = ((s2 & 3) << 6) | (s3 >> 2);
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

namespace {
// The data size in bits that a writer shows between the object's type and
// its write position.
uint32_t DataBits(const CBitWriter& w) { return uint32_t(w.GetBitLength() - 16); }
}  // namespace

int CR13TableRecord::EncodeDwg(CBitWriter& w, CR13Block* block) {
  const char* handle = m_handle ? m_handle : "";
  if (m_type == 49 && !block) return 0;
  const int32_t sizeAt = KDW_BeginDwgObject(w, m_type, handle);
  auto Text = [&](const char* t) { w.WriteText(t); };
  switch (m_type) {
    case 49: {
      const char* name = GetName();
      // Anonymous blocks keep only their kind's prefix; the 64-flag, the
      // reference index 0, then dependent, anonymous, attributes, external
      // reference and overlay as read.
      const bool anonymous = name[0] == '*' && (name[1] == 'D' || name[1] == 'U');
      if (anonymous) {
        const char prefix[3] = {'*', name[1], 0};
        Text(prefix);
      } else {
        Text(name);
      }
      unsigned bits = 0xC0 | (m_dwg.dwgFlags & 0x17);
      if (anonymous || (m_dwg.dwgFlags & 0x08)) bits |= 0x08;
      w.WriteBits(int32_t(bits), 8);
      CR13EntBlock* be = block->GetBlockEntity();
      const CDB_STARTBLOCK_ENTITY_type& b = be->Record().block;
      Point3(w, b.base_point);
      Text(b.xref_path);
      break;
    }
    case 51: {
      const CDB_LAYER_TBL_type& l = Kind().rec.layer;
      Text(GetName());
      // b7 the 64-flag, b3 frozen, b2 off, b0 locked from the current values.
      unsigned bits = FlagBits(m_dwg.dwgFlags, 8) & ~0x8Du;
      if (l.flags & 64) bits |= 0x80;
      if (l.flags & 1) bits |= 0x08;
      if (l.color < 0) bits |= 0x04;
      if (l.flags & 4) bits |= 0x01;
      w.WriteBits(int32_t(bits), 8);
      w.WriteBitShort(int16_t(l.color < 0 ? -l.color : l.color));
      break;
    }
    case 57: {
      const CDB_LTYPE_TBL_type& l = Kind().rec.ltype;
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags ? m_dwg.dwgFlags : l.flags, 4)), 4);
      Text(l.description);
      w.WriteBitDouble(l.pattern_length);
      w.WriteByte(char(l.alignment));
      const int n = l.dash_count > 0 ? (l.dash_count > 255 ? 255 : l.dash_count) : 0;
      w.WriteByte(char(n));
      auto At = [](const auto& v, int i, auto none) { return size_t(i) < v.size() ? v[size_t(i)] : none; };
      for (int i = 0; i < n; ++i) {
        w.WriteBitDouble(l.dashes ? l.dashes[i] : 0.0);
        w.WriteBitShort(At(Kind().m_shapeCodes, i, int16_t(0)));
        w.WriteRawDouble(At(Kind().m_xOffsets, i, 0.0));
        w.WriteRawDouble(At(Kind().m_yOffsets, i, 0.0));
        w.WriteBitDouble(At(Kind().m_scales, i, 1.0));
        w.WriteBitDouble(At(Kind().m_rotations, i, 0.0));
        w.WriteBitDouble(At(Kind().m_shapeFlags, i, 0.0));
      }
      for (int i = 0; i < 256; ++i) w.WriteByte(0);
      break;
    }
    case 67:
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags ? m_dwg.dwgFlags : Kind().rec.appid.flags, 4)), 4);
      w.WriteByte(char(m_dwg.extraByte));
      break;
    case 53: {
      const CDB_STYLE_TBL_type& s = Kind().rec.style;
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(s.flags, 6)), 6);
      w.WriteBitDouble(s.height);
      w.WriteBitDouble(s.width_factor);
      w.WriteBitDouble(Rad(s.oblique));
      w.WriteByte(char(s.generation));
      w.WriteBitDouble(s.last_height);
      Text(s.font_file);
      Text(s.bigfont_file);
      break;
    }
    case 61: {
      const CDB_VIEW_TBL_type& v = Kind().rec.view;
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags ? m_dwg.dwgFlags : v.flags, 6)), 6);
      w.WriteRawDouble(v.view_height);
      w.WriteBitDouble(v.view_width);
      ViewPart(w, v);
      w.WriteBits(0, 4);
      break;
    }
    case 63: {
      const CDB_UCS_TBL_type& u = Kind().rec.ucs;
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags ? m_dwg.dwgFlags : u.flags, 4)), 4);
      Point3(w, u.origin);
      Point3(w, u.x_axis);
      Point3(w, u.y_axis);
      break;
    }
    case 65: {
      const CDB_VPORT_TBL_type& p = Kind().rec.vport;
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags ? m_dwg.dwgFlags : p.flags, 6)), 6);
      w.WriteRawDouble(p.view_height);
      // The reader divides by the height again; a height of 0 stores none.
      if (p.view_height != 0.0) w.WriteBitDouble(p.aspect * p.view_height);
      ViewPart(w, p);
      w.WriteBits(0, 3);
      for (double v : {p.lower_left[0], p.lower_left[1], p.upper_right[0], p.upper_right[1]}) w.WriteRawDouble(v);
      w.WriteBit(0);
      w.WriteBitShort(p.circle_zoom);
      for (int16_t b : {p.fast_zoom, p.ucs_icon, p.snap_on, p.grid_on}) w.WriteBit(b ? 1 : 0);
      w.WriteRawDouble(p.grid_spacing[0]);
      w.WriteRawDouble(p.grid_spacing[1]);
      w.WriteBit(p.snap_style ? 1 : 0);
      w.WriteBit(p.snap_isopair ? 1 : 0);
      w.WriteBitShort(0);
      w.WriteBitDouble(Rad(p.snap_angle));
      for (double v : {p.snap_base[0], p.snap_base[1], p.snap_spacing[0], p.snap_spacing[1]}) w.WriteRawDouble(v);
      break;
    }
    case 69: {
      const CDB_DIMSTYLE_TBL_type& d = Kind().rec.dimstyle;
      const int16_t* x = Kind().m_dimExtra;  // 270-274, 275, 280-288
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(m_dwg.dwgFlags, 4)), 4);
      for (int16_t b : {d.dimtol, d.dimlim, d.dimtih, d.dimtoh, d.dimse1, d.dimse2, d.dimalt, d.dimtofl, d.dimsah,
                        d.dimtix, d.dimsoxd})
        w.WriteBit(b ? 1 : 0);
      w.WriteBits(d.dimaltd, 8);
      w.WriteBits(d.dimzin, 8);
      w.WriteBit(x[7] ? 1 : 0);
      w.WriteBit(x[8] ? 1 : 0);
      w.WriteBits(x[9], 8);
      w.WriteBits(0, 8);
      w.WriteBits(x[6], 3);
      w.WriteBits(0, 2);
      w.WriteBits(x[13], 3);
      w.WriteBit(x[14] ? 1 : 0);
      for (int16_t v : {x[10], x[11], x[12], d.dimtad}) w.WriteBits(v, 8);
      for (int i : {0, 5, 1, 2, 3, 4}) w.WriteBitShort(x[i]);
      for (double v : {d.dimscale, d.dimasz, d.dimexo, d.dimdli, d.dimexe, d.dimrnd, d.dimdle, d.dimtp, d.dimtm,
                       d.dimtxt, d.dimcen, d.dimtsz, d.dimaltf, d.dimlfac, d.dimtvp, d.dimtfac, d.dimgap})
        w.WriteBitDouble(v);
      for (const char* t : {d.dimpost, d.dimapost, d.dimblk, d.dimblk1, d.dimblk2}) Text(t);
      w.WriteBitShort(d.dimclrd);
      w.WriteBitShort(d.dimclre);
      w.WriteBitShort(d.dimclrt);
      w.WriteBit(0);
      break;
    }
    case 71:
      Text(GetName());
      w.WriteBits(int32_t(FlagBits(Kind().m_vpEntHdr.flags, 5)), 5);
      break;
    default: return 0;
  }
  // The data size as the reader keeps it (the bits, not their word).
  m_dwg.sizeWord = DataBits(w);
  KDW_EndDwgObjectData(w, sizeAt);
  switch (m_type) {
    case 49: {
      CR13EntBlock* be = block->GetBlockEntity();
      CR13EntEndblk* end = be->GetEndblk();
      if (!end && block->GetEntityList() && block->GetEntityList()->GetCount() > 0)
        end = dynamic_cast<CR13EntEndblk*>(block->GetEntityList()->GetAt(block->GetEntityList()->GetCount() - 1));
      w.WriteHandleRef(m_dwg.ownerRef);
      w.WriteHandleRef(m_dwg.xdicRef.code ? m_dwg.xdicRef : KDW_HandleRef{3, 0});
      w.WriteHandleRef(m_nullRef.code ? m_nullRef : KDW_HandleRef{5, 0});
      w.WriteHandleRef({3, HandleOf(be->GetHandle())});
      w.WriteHandleRef(m_firstEntity);
      w.WriteHandleRef(m_lastEntity);
      w.WriteHandleRef({3, end ? HandleOf(end->GetHandle()) : m_endblkRef.value});
      break;
    }
    case 51: {
      CommonRefs(w, m_dwg);
      // A layer names a real line type: BYLAYER and BYBLOCK are no layer's.
      std::string lt = m_ltypeHandle;
      if (lt.empty() || lt == "-1" || lt == "0") {
        CR13SymbolTable* ltypes = m_drawing ? m_drawing->GetTable(57) : nullptr;
        const char* h = ltypes ? ltypes->GetHandleByName("CONTINUOUS") : nullptr;
        lt = h ? h : "0";
      }
      w.WriteBits(m_dwg.ltypeRefCode ? m_dwg.ltypeRefCode : 5, 4);
      w.WriteHandleText(lt.c_str());
      break;
    }
    case 57: {
      CommonRefs(w, m_dwg);
      const int n =
          Kind().rec.ltype.dash_count > 0 ? (Kind().rec.ltype.dash_count > 255 ? 255 : Kind().rec.ltype.dash_count) : 0;
      for (int i = 0; i < n; ++i)
        w.WriteHandleRef(size_t(i) < Kind().m_shapeFileRefs.size() ? Kind().m_shapeFileRefs[size_t(i)]
                                                                   : KDW_HandleRef{5, 0});
      break;
    }
    case 69:
      CommonRefs(w, m_dwg);
      w.WriteHandleRef(Kind().m_dimtxstyRef.code ? Kind().m_dimtxstyRef : KDW_HandleRef{5, Kind().m_dimtxstyRef.value});
      break;
    case 71:
      CommonRefs(w, m_dwg);
      w.WriteHandleRef(Kind().m_vpEntHdr.viewportRef);
      w.WriteHandleRef(Kind().m_vpEntHdr.nextRef);
      break;
    default: CommonRefs(w, m_dwg); break;
  }
  w.AlignByte();
  return 1;
}

uint32_t CR13TableRecord::GetSizeWord() {
  if (m_type == 49 || m_type == 73) return 0;
  CBitWriter w;
  return EncodeDwg(w, nullptr) ? KDW_DwgSizeWord(m_dwg.sizeWord) : 0;
}

int CR13TableRecord::WriteDwg() {
  if (m_type == 49) return 0;
  if (m_type == 73) return m_drawing->CopyObjectByHandleText(m_handle);
  CBitWriter w;
  if (!EncodeDwg(w, nullptr)) return 0;
  return m_drawing->WriteObjectRecord(int32_t(HandleOf(m_handle)), &w);
}

int CR13TableRecord::WriteBlockHeader(CR13Block* block) {
  CBitWriter w;
  if (m_type != 49 || !EncodeDwg(w, block)) return 0;
  return m_drawing->WriteObjectRecord(int32_t(HandleOf(m_handle)), &w);
}

int CR13SymbolTable::WriteDwgControl(const KDW_HandleRef* spaces) {
  CR13TableControl& c = m_control;
  // A table the input had no control object for (a drawing without
  // viewport entity headers) has none to write.
  if (c.handle.empty()) return 1;
  CBitWriter w;
  const int controlType = m_type - 1;
  const int32_t sizeAt = KDW_BeginDwgObject(w, controlType, c.handle.c_str());
  const int16_t count = c.entryCount > 0 ? c.entryCount : 0;
  w.WriteBitShort(count);
  KDW_EndDwgObjectData(w, sizeAt);
  // The data size as the control carries it: counted from the bits, so a
  // later save counts again rather than adding to an old value.
  c.carriedLong = DataBits(w);
  w.WriteHandleRef(c.ownerRef);
  w.WriteHandleRef(c.xdicRef.code ? c.xdicRef : KDW_HandleRef{3, 0});
  const size_t n = size_t(count) + (m_type == 57 ? 2 : 0);
  for (size_t i = 0; i < n; ++i) w.WriteHandleRef(i < c.entries.size() ? c.entries[i] : KDW_HandleRef{2, 0});
  if (spaces) {
    w.WriteHandleRef(spaces[0]);
    w.WriteHandleRef(spaces[1]);
  }
  return m_drawing->WriteObjectRecord(int32_t(HandleOf(c.handle.c_str())), &w);
}

int CR13SymbolTable::WriteDwg() {
  if (m_type != 49 && m_type != 73 && !WriteDwgControl(nullptr)) return 0;
  for (CR13TableRecord* r : m_records)
    if (!r->WriteDwg()) return 0;
  return 1;
}
