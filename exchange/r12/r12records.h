// The record classes of the R12 symbol tables. Each keeps its exported
// table record and owns that record's texts and arrays. The eight kinds
// with DXF names are filled through their kind's field list (DWG offset,
// DXF code, exported field), so one conversion serves DWG and DXF input.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/r12/r12tables.h"

// The field-list conversions of a kind, on an exported record of that kind:
// the fields of a DWG record in; each text replaced by a new copy of its
// capacity; each text freed.
int KDW_R12FieldsFromDwg(void* record, int kind, const unsigned char* dwg);
void KDW_R12CopyFieldTexts(void* record, int kind);
void KDW_R12FreeFieldTexts(void* record, int kind);
// A new zeroed buffer of the capacity holding the text, cut to fit.
char* KDW_R12NewText(const char* text, size_t capacity);
// The slot's text up to its zero byte in a new buffer; null when empty.
char* KDW_R12SlotText(const unsigned char* slot, size_t width, size_t capacity);

template <class R>
class CR12RecordOf : public CR12TableRecord {
 public:
  CR12RecordOf(CR12Drawing* d, int16_t kind) : CR12TableRecord(d, kind) {
    std::memset(static_cast<void*>(&m_rec), 0, sizeof m_rec);
  }
  ~CR12RecordOf() override { FreeTexts(m_rec); }
  void* Data() override { return &m_rec; }
  const char* NameText() const override { return m_rec.name; }
  bool IsDeleted() const override { return (m_rec.flags & CDB_FLAG_DELETED) != 0; }

  int FromDwgRecord(const unsigned char* dwg) override {
    m_rec.flags = dwg[0];
    if (m_rec.flags & CDB_FLAG_DELETED) return 0;  // keeps only its flags, and its place
    m_rec.name = KDW_R12SlotText(dwg + 1, 32, 32);
    KDW_R12FieldsFromDwg(&m_rec, m_kind, dwg);
    return FromDwgExtra(dwg);
  }
  void CopyIn(const void* record) override {
    const R& in = *static_cast<const R*>(record);
    FreeTexts(m_rec);
    m_rec = in;
    m_rec.name = in.name ? KDW_R12NewText(in.name, 32) : nullptr;
    KDW_R12CopyFieldTexts(&m_rec, m_kind);
    CopyInExtra(in);
  }
  void CopyOut(void* record) override {
    R& out = *static_cast<R*>(record);
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    out = m_rec;
    out.name = m_rec.name ? KDW_R12NewText(m_rec.name, 32) : nullptr;
    KDW_R12CopyFieldTexts(&out, m_kind);
    CopyOutExtra(out);
  }

 protected:
  virtual int FromDwgExtra(const unsigned char*) { return 1; }
  virtual void CopyInExtra(const R&) {}
  virtual void CopyOutExtra(R&) {}
  void FreeTexts(R& r) {
    delete[] r.name;
    r.name = nullptr;
    KDW_R12FreeFieldTexts(&r, m_kind);
  }
  R m_rec;
};

class CR12LayerRecord : public CR12RecordOf<CDB_LAYER_TBL_type> {
 public:
  explicit CR12LayerRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_LAYER) {}
  std::string m_ltypeName;  // the DXF line-type name, until it is resolved
};

class CR12LtypeRecord : public CR12RecordOf<CDB_LTYPE_TBL_type> {
 public:
  explicit CR12LtypeRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_LTYPE) {}
  ~CR12LtypeRecord() override { delete[] m_rec.dashes; }

 protected:
  int FromDwgExtra(const unsigned char* dwg) override;
  void CopyInExtra(const CDB_LTYPE_TBL_type& in) override;
  void CopyOutExtra(CDB_LTYPE_TBL_type& out) override;
};

// A style that comes to no font (deleted, unreadable, its font found
// nowhere) keeps its place in the shape table's font list all the same, so
// the shapes of later styles stay under their own style indexes.
class CR12StyleRecord : public CR12RecordOf<CDB_STYLE_TBL_type> {
 public:
  explicit CR12StyleRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_STYLE) {}
  int Read(char* groupBuffer) override;

 protected:
  int FromDwgExtra(const unsigned char*) override;
  // The style's font (base name, ".shx" when none, upper case), "TXT.SHX"
  // when that fails; 0 when neither loads.
  int LoadStyleFont();
  bool m_fontAsked = false;
};

class CR12ViewRecord : public CR12RecordOf<CDB_VIEW_TBL_type> {
 public:
  explicit CR12ViewRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_VIEW) {}
};

class CR12UcsRecord : public CR12RecordOf<CDB_UCS_TBL_type> {
 public:
  explicit CR12UcsRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_UCS) {}
};

class CR12VportRecord : public CR12RecordOf<CDB_VPORT_TBL_type> {
 public:
  explicit CR12VportRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_VPORT) {}

 protected:
  // A table viewport carries no entity status or id.
  void CopyInExtra(const CDB_VPORT_TBL_type&) override { m_rec.status = m_rec.id = 0; }
};

class CR12AppidRecord : public CR12RecordOf<CDB_APPID_TBL_type> {
 public:
  explicit CR12AppidRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_APPID) {}
};

class CR12DimstyleRecord : public CR12RecordOf<CDB_DIMSTYLE_TBL_type> {
 public:
  explicit CR12DimstyleRecord(CR12Drawing* d) : CR12RecordOf(d, KDW_R12_DIMSTYLE) {}
};

// VX: only its 43-byte DWG record (the VIEWPORT entity's file address and
// viewport number).
class CR12VxRecord : public CR12TableRecord {
 public:
  explicit CR12VxRecord(CR12Drawing* d) : CR12TableRecord(d, KDW_R12_VX) { std::memset(m_dwg, 0, sizeof m_dwg); }
  int Read(char*) override;
  void* Data() override { return m_dwg; }
  const char* NameText() const override { return nullptr; }
  bool IsDeleted() const override { return (m_dwg[0] & CDB_FLAG_DELETED) != 0; }
  int ParseDxf(unsigned char*, char*) override { return 0; }
  int FromDwgRecord(const unsigned char*) override { return 0; }
  void CopyIn(const void* record) override { std::memcpy(m_dwg, record, sizeof m_dwg); }
  void CopyOut(void* record) override { std::memcpy(record, m_dwg, sizeof m_dwg); }
  unsigned char* DwgRecord() { return m_dwg; }

 private:
  unsigned char m_dwg[43];
};
