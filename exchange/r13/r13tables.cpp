#include "exchange/r13/r13tables.h"

#include <cstring>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13drawing.h"
#include "platform/base/sjis.h"

std::string KDW_FoldName(const char* name) {
  std::string k(name ? name : "");
  for (size_t i = 0; i < k.size(); ++i) {
    if (sjis::IsLead(k[i]) && i + 1 < k.size()) {
      ++i;
    } else if (k[i] >= 'a' && k[i] <= 'z') {
      k[i] = char(k[i] - 'a' + 'A');
    }
  }
  return k;
}

namespace {
bool HandleNumber(const char* text, uint32_t* v) {
  if (!text) return false;
  const char c = text[0];
  if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return KDW_ParseHandle(text, v) == 1;
}
double Real(const char* v) { return KDW_DxfReal(v); }
int16_t Short(const char* v) { return int16_t(KDW_DxfInteger(v)); }
}  // namespace

// ---- Records ---------------------------------------------------------------------

CR13TableRecord::CR13TableRecord(CR13Drawing* drawing, short type) : m_drawing(drawing), m_type(type) {
  std::memset(static_cast<void*>(&m_rec), 0, sizeof m_rec);
  if (type == 51) m_rec.layer.color = 7;
  if (type == 57) m_rec.ltype.alignment = 'A';
  SetName("");
}

CR13TableRecord::~CR13TableRecord() {
  delete[] m_name;
  delete[] m_handle;
  for (char* t : m_texts) delete[] t;
  if (m_type == 57) delete[] m_rec.ltype.dashes;
}

char** CR13TableRecord::NameSlot() {
  switch (m_type) {
    case 49: return &m_rec.block.name;
    case 51: return &m_rec.layer.name;
    case 53: return &m_rec.style.name;
    case 57: return &m_rec.ltype.name;
    case 61: return &m_rec.view.name;
    case 63: return &m_rec.ucs.name;
    case 65: return &m_rec.vport.name;
    case 67: return &m_rec.appid.name;
    case 69: return &m_rec.dimstyle.name;
    default: return nullptr;
  }
}

void CR13TableRecord::SetName(const char* name) {
  delete[] m_name;
  m_name = KDW_StrDup(name ? name : "");
  if (char** slot = NameSlot()) *slot = m_name;
}

void CR13TableRecord::SetHandle(const char* handle) {
  delete[] m_handle;
  m_handle = KDW_StrDup(handle);
}

void CR13TableRecord::ReadDxfGroup(short code, const char* v) {
  if (code == 2) {
    SetName(v);
    return;
  }
  // DIMSTYLE records carry their handle in 105.
  if ((code == 5 && m_type != 69) || (code == 105 && m_type == 69)) {
    SetHandle(v);
    return;
  }
  auto Text = [&](char** slot) {
    char* t = KDW_StrDup(v);
    m_texts.push_back(t);
    *slot = t;
  };
  switch (m_type) {
    case 51:
      if (code == 70) m_rec.layer.flags = static_cast<unsigned char>(Short(v));
      if (code == 62) m_rec.layer.color = Short(v);
      if (code == 6) m_ltypeName = v;
      break;
    case 57: {
      CDB_LTYPE_TBL_type& l = m_rec.ltype;
      if (code == 70) l.flags = static_cast<unsigned char>(Short(v));
      if (code == 3) Text(&l.description);
      if (code == 72) l.alignment = Short(v);
      if (code == 40) l.pattern_length = Real(v);
      if (code == 73) {
        delete[] l.dashes;
        l.dashes = nullptr;
        const int n = Short(v);
        l.dash_count = 0;
        // Room for the dashes that follow, within what a record can hold.
        if (n > 0 && n <= 1024) l.dashes = new double[size_t(n)]();
        m_dashRoom = n > 0 && n <= 1024 ? n : 0;
      }
      if (code == 49 && l.dashes && l.dash_count < m_dashRoom) l.dashes[l.dash_count++] = Real(v);
      break;
    }
    case 53: {
      CDB_STYLE_TBL_type& s = m_rec.style;
      if (code == 70) s.flags = static_cast<unsigned char>(Short(v));
      if (code == 40) s.height = Real(v);
      if (code == 41) s.width_factor = Real(v);
      if (code == 50) s.oblique = Real(v);
      if (code == 71) s.generation = static_cast<unsigned char>(Short(v));
      if (code == 42) s.last_height = Real(v);
      if (code == 3) Text(&s.font_file);
      if (code == 4) Text(&s.bigfont_file);
      break;
    }
    case 65: {
      CDB_VPORT_TBL_type& p = m_rec.vport;
      switch (code) {
        case 70: p.flags = static_cast<unsigned char>(Short(v)); break;
        case 10: p.lower_left[0] = Real(v); break;
        case 20: p.lower_left[1] = Real(v); break;
        case 11: p.upper_right[0] = Real(v); break;
        case 21: p.upper_right[1] = Real(v); break;
        case 12: p.view_center[0] = Real(v); break;
        case 22: p.view_center[1] = Real(v); break;
        case 13: p.snap_base[0] = Real(v); break;
        case 23: p.snap_base[1] = Real(v); break;
        case 14: p.snap_spacing[0] = Real(v); break;
        case 24: p.snap_spacing[1] = Real(v); break;
        case 15: p.grid_spacing[0] = Real(v); break;
        case 25: p.grid_spacing[1] = Real(v); break;
        case 16: p.view_dir[0] = Real(v); break;
        case 26: p.view_dir[1] = Real(v); break;
        case 36: p.view_dir[2] = Real(v); break;
        case 17: p.target[0] = Real(v); break;
        case 27: p.target[1] = Real(v); break;
        case 37: p.target[2] = Real(v); break;
        case 40: p.view_height = Real(v); break;
        case 41: p.aspect = Real(v); break;
        case 42: p.lens_length = Real(v); break;
        case 43: p.front_clip = Real(v); break;
        case 44: p.back_clip = Real(v); break;
        case 50: p.snap_angle = Real(v); break;
        case 51: p.twist = Real(v); break;
        case 71: p.view_mode = Short(v); break;
        case 72: p.circle_zoom = Short(v); break;
        case 73: p.fast_zoom = Short(v); break;
        case 74: p.ucs_icon = Short(v); break;
        case 75: p.snap_on = Short(v); break;
        case 76: p.grid_on = Short(v); break;
        case 77: p.snap_style = Short(v); break;
        case 78: p.snap_isopair = Short(v); break;
        default: break;
      }
      break;
    }
    case 61: {
      CDB_VIEW_TBL_type& w = m_rec.view;
      switch (code) {
        case 70: w.flags = static_cast<unsigned char>(Short(v)); break;
        case 40: w.view_height = Real(v); break;
        case 41: w.view_width = Real(v); break;
        case 10: w.view_center[0] = Real(v); break;
        case 20: w.view_center[1] = Real(v); break;
        case 11: w.view_dir[0] = Real(v); break;
        case 21: w.view_dir[1] = Real(v); break;
        case 31: w.view_dir[2] = Real(v); break;
        case 12: w.target[0] = Real(v); break;
        case 22: w.target[1] = Real(v); break;
        case 32: w.target[2] = Real(v); break;
        case 42: w.lens_length = Real(v); break;
        case 43: w.front_clip = Real(v); break;
        case 44: w.back_clip = Real(v); break;
        case 50: w.twist = Real(v); break;
        case 71: w.view_mode = Short(v); break;
        default: break;
      }
      break;
    }
    case 63: {
      CDB_UCS_TBL_type& u = m_rec.ucs;
      if (code == 70) u.flags = static_cast<unsigned char>(Short(v));
      if (code >= 10 && code <= 32 && code % 10 <= 2) {
        double* axis = code % 10 == 0 ? u.origin : code % 10 == 1 ? u.x_axis : u.y_axis;
        axis[code / 10 - 1] = Real(v);
      }
      break;
    }
    case 67:
      if (code == 70) m_rec.appid.flags = static_cast<unsigned char>(Short(v));
      break;
    case 69:
      if (code == 70) m_rec.dimstyle.flags = static_cast<unsigned char>(Short(v));
      break;
    case 49:
      if (code == 70) m_rec.block.flags = static_cast<unsigned char>(Short(v));
      break;
    default: break;
  }
}

// ---- Tables ----------------------------------------------------------------------

CR13SymbolTable::~CR13SymbolTable() {
  for (CR13TableRecord* r : m_records) delete r;
}

CR13TableRecord* CR13SymbolTable::GetRecordAt(int index) const {
  return index >= 0 && size_t(index) < m_records.size() ? m_records[size_t(index)] : nullptr;
}

void CR13SymbolTable::AddRecord(CR13TableRecord* record) {
  const int i = int(m_records.size());
  if (m_type == 57) record->m_number = short(i > 32767 ? 32767 : i);
  m_records.push_back(record);
  m_byName.emplace(KDW_FoldName(record->GetName()), i);
  uint32_t h;
  if (HandleNumber(record->GetHandle(), &h)) m_byHandle.emplace(h, i);
}

void CR13SymbolTable::Reindex() {
  m_byName.clear();
  m_byHandle.clear();
  for (size_t i = 0; i < m_records.size(); ++i) {
    if (m_type == 57) m_records[i]->m_number = short(i > 32767 ? 32767 : i);
    m_byName.emplace(KDW_FoldName(m_records[i]->GetName()), int(i));
    uint32_t h;
    if (HandleNumber(m_records[i]->GetHandle(), &h)) m_byHandle.emplace(h, int(i));
  }
}

const char* CR13SymbolTable::FindHandleByName(const char* name) const {
  const short i = FindIndexByName(name);
  return i < 0 ? nullptr : m_records[size_t(i)]->GetHandle();
}

short CR13SymbolTable::FindIndexByName(const char* name) const {
  if (!name) return -1;
  auto it = m_byName.find(KDW_FoldName(name));
  return it == m_byName.end() || it->second > 32767 ? short(-1) : short(it->second);
}

const char* CR13SymbolTable::GetHandleByIndex(int index) const {
  if (m_records.empty()) return nullptr;
  if (index < 0) return m_records.front()->GetHandle();
  return size_t(index) < m_records.size() ? m_records[size_t(index)]->GetHandle() : nullptr;
}

short CR13SymbolTable::FindIndexByHandle(const char* handle) const {
  uint32_t h;
  if (!HandleNumber(handle, &h)) return -1;
  auto it = m_byHandle.find(h);
  return it == m_byHandle.end() || it->second > 32767 ? short(-1) : short(it->second);
}

void CR13SymbolTable::MoveToFront(const char* handle) {
  const short i = FindIndexByHandle(handle);
  if (i <= 0) return;
  CR13TableRecord* r = m_records[size_t(i)];
  m_records.erase(m_records.begin() + i);
  m_records.insert(m_records.begin(), r);
  Reindex();
}

void CR13SymbolTable::RemoveXrefRecords() {
  size_t kept = 0;
  for (CR13TableRecord* r : m_records) {
    if (sjis::FindChar(r->GetName(), '|')) {
      delete r;
    } else {
      m_records[kept++] = r;
    }
  }
  if (kept == m_records.size()) return;
  m_records.resize(kept);
  Reindex();
}

void CR13SymbolTable::PrefixNames(const char* prefix) {
  for (CR13TableRecord* r : m_records) r->SetName((std::string(prefix ? prefix : "") + "|" + r->GetName()).c_str());
  Reindex();
}

int CR13SymbolTable::ReadDxf(const char*) {
  short code = 0;
  char value[kDxfValueSize];
  // The table's own groups up to its first record or ENDTAB.
  do {
    if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  } while (code != 0);
  while (sjis::CompareNoCase(value, "ENDTAB") != 0) {
    auto* r = new CR13TableRecord(m_drawing, m_type);
    for (;;) {
      if (!m_drawing->ReadDxfGroup(&code, value)) {
        delete r;
        return 0;
      }
      if (code == 0) break;
      r->ReadDxfGroup(code, value);
    }
    AddRecord(r);
  }
  return 1;
}
