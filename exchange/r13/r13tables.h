// The symbol tables of an R13 drawing as far as reading its entities needs
// them: each record's name, handle and exported table record, lookups by
// name and by handle through indexes (the first record of a name or handle
// wins), and the records of a DXF TABLES section.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR13Drawing;

// One table record: its exported record (the kind's member), name and handle.
class CR13TableRecord : public CObject {
 public:
  CR13TableRecord(CR13Drawing* drawing, short type);
  ~CR13TableRecord() override;
  CR13TableRecord(const CR13TableRecord&) = delete;
  CR13TableRecord& operator=(const CR13TableRecord&) = delete;

  short GetType() const { return m_type; }
  const char* GetName() const { return m_name ? m_name : ""; }
  const char* GetHandle() const { return m_handle; }
  void SetName(const char* name);
  void SetHandle(const char* handle);
  // The LTYPE record's number (the index entities give it); -1 for others.
  short m_number = -1;
  // A layer's linetype as the DXF record names it, resolved after TABLES.
  std::string m_ltypeName;
  // A BLOCK_RECORD record's references to its block's first and last entity.
  KDW_HandleRef m_firstEntity{4, 0};
  KDW_HandleRef m_lastEntity{4, 0};

  CDB_LAYER_TBL_type& Layer() { return m_rec.layer; }
  CDB_LTYPE_TBL_type& Ltype() { return m_rec.ltype; }
  CDB_STYLE_TBL_type& Style() { return m_rec.style; }
  CDB_APPID_TBL_type& Appid() { return m_rec.appid; }
  CDB_VPORT_TBL_type& Vport() { return m_rec.vport; }
  CDB_DIMSTYLE_TBL_type& Dimstyle() { return m_rec.dimstyle; }
  CDB_VIEW_TBL_type& View() { return m_rec.view; }
  CDB_UCS_TBL_type& Ucs() { return m_rec.ucs; }
  CDB_BLOCK_TBL& Block() { return m_rec.block; }
  CDB_MLINESTYLE_TBL_type& MlineStyle() { return m_rec.mlinestyle; }

  // One group of the record's DXF part.
  void ReadDxfGroup(short code, const char* value);

 private:
  char** NameSlot();
  int m_dashRoom = 0;
  CR13Drawing* m_drawing;
  short m_type;
  char* m_name = nullptr;
  char* m_handle = nullptr;
  // Texts the exported record points to besides the name (owned).
  std::vector<char*> m_texts;
  union {
    CDB_LAYER_TBL_type layer;
    CDB_LTYPE_TBL_type ltype;
    CDB_STYLE_TBL_type style;
    CDB_APPID_TBL_type appid;
    CDB_VPORT_TBL_type vport;
    CDB_DIMSTYLE_TBL_type dimstyle;
    CDB_VIEW_TBL_type view;
    CDB_UCS_TBL_type ucs;
    CDB_BLOCK_TBL block;
    CDB_MLINESTYLE_TBL_type mlinestyle;
  } m_rec;
};

// The records of one table, identified by the DWG object type of its
// records (BLOCK_RECORD 49, LAYER 51, STYLE 53, LTYPE 57, VIEW 61, UCS 63,
// VPORT 65, APPID 67, DIMSTYLE 69, viewport entity headers 71, MLINESTYLE 73).
class CR13SymbolTable : public CObject {
 public:
  CR13SymbolTable(CR13Drawing* drawing, short type) : m_drawing(drawing), m_type(type) {}
  ~CR13SymbolTable() override;
  CR13SymbolTable(const CR13SymbolTable&) = delete;
  CR13SymbolTable& operator=(const CR13SymbolTable&) = delete;

  short GetType() const { return m_type; }
  short GetCount() const { return short(m_records.size() > 32767 ? 32767 : m_records.size()); }
  CR13TableRecord* GetRecordAt(int index) const;
  // Appends (owned); an LTYPE record is numbered by its position.
  void AddRecord(CR13TableRecord* record);
  // The handle text of the first record of that name (the record's), or null.
  const char* FindHandleByName(const char* name) const;
  // The position of the first record of that name, or -1.
  short FindIndexByName(const char* name) const;
  // The handle of the record at that index (a negative one: the first);
  // null past the end.
  const char* GetHandleByIndex(int index) const;
  // The index of the record whose handle is the same number, or -1.
  short FindIndexByHandle(const char* handle) const;
  // The record of that handle moved to the front.
  void MoveToFront(const char* handle);
  // Every record whose name holds "|" (an external reference's) destroyed.
  void RemoveXrefRecords();
  // Every record renamed prefix + "|" + name.
  void PrefixNames(const char* prefix);
  // One DXF TABLE: its groups after the table's name up to ENDTAB; 1, or 0
  // when the input ends first.
  int ReadDxf(const char* value);

 private:
  void Reindex();
  CR13Drawing* m_drawing;
  short m_type;
  std::vector<CR13TableRecord*> m_records;
  std::unordered_map<std::string, int> m_byName;
  std::unordered_map<uint32_t, int> m_byHandle;
};

// Names compared as the tables compare them: ASCII letters folded, the
// trail byte of a double-byte character kept.
std::string KDW_FoldName(const char* name);
