// The header variables of an R12 drawing: the exported header record and the
// texts its members point to. Both readers end in one decoding: a DWG file's
// 1727-byte header block holds every variable at a fixed offset, and the DXF
// reader builds the same block in memory from the HEADER section, so one
// decoding fills the record from either.
#pragma once

#include <cstdint>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR12Drawing;
class CR12TableRecord;
struct KDW_R12SectionInfo;

enum { kR12HeaderBlockSize = 1727 };

class CR12Header : public CObject {
 public:
  explicit CR12Header(CR12Drawing* owner);
  ~CR12Header() override;
  CR12Header(const CR12Header&) = delete;
  CR12Header& operator=(const CR12Header&) = delete;

  CDB_HEADER_type* GetRecord() { return &m_record; }
  // The kind of the variable (2 short, 4 real, 5 and 6 points, 7 text) with
  // its value; 0 for a name that is none (no "$", any case).
  short LookupVariable(const char* name, CDB_VAR_VALUE_type* value);
  int ReadDwgHeader();
  int ReadDxfHeader();
  void DecodeHeaderBlock(const unsigned char* block, const char* handseed);
  int ResolveTableNames();
  // toName: the name of *number ("undefined" outside the table); else the
  // number of name (any case; the names older files carry too), 0 when no
  // code page has that name.
  static int ConvertCodePage(int16_t* number, char* name, uint8_t toName);
  // The name a DXF file carries for the code page of that name: one that
  // other programs decode the texts' bytes by.
  static const char* DxfCodePage(const char* name);
  short HandlingEnabled() const { return m_record.handling; }
  char* HandleSeed() { return m_record.handseed; }
  // Advances the seed by one (64-bit hexadecimal) and returns its text.
  char* NextHandle();
  void ReleaseHandle() {}

  // The handle seed text of 8 DWG bytes: upper-case hexadecimal without
  // leading zeros, "0" for none.
  static void SeedText(const unsigned char* bytes8, char* out);

  // ---- writing (the output file is the owner's drawing file)
  // The variables into their places of the 1727-byte image; 0 when one does
  // not fit (a handle seed of more than 16 digits).
  int FillDwgImage(unsigned char* image);
  // The version word, the fixed bytes; the section table, the table
  // descriptors and the unused ranges cleared.
  static void SetDwgFixedFields(unsigned char* image);
  // First pass: the image written at the current position, *position
  // advanced by 1727. 1, or 0.
  int WriteDwg(int32_t* position, unsigned char* image);
  // Final pass: section table, descriptors, the active viewport's view, the
  // CRC; the image written again at offset 0. 1, or 0.
  int FinishDwg(const KDW_R12SectionInfo& info, int32_t blocksSize, unsigned char* image);
  // The VPORT record of that name (any case), or null.
  CR12TableRecord* FindViewport(const char* name);
  // Every variable from the record; texts into the own buffers (cut to
  // them), a null text leaves its variable alone.
  void SetAllVariables(const CDB_HEADER_type* header);
  // One variable by name (ASCII letters in any case, the whole name): its
  // kind code (2, 4, 5, 6, 7), or 0 with nothing changed.
  short SetVariableValue(const char* name, const CDB_VAR_VALUE_type* value);
  // The HEADER section's variables (without its SECTION and ENDSEC); 1, or
  // 0 at the first failed group.
  int WriteDxf();

  enum NameText { kUcsName, kPucsName, kDimstyleName, kCodePageName, kLtypeName, kLayerName, kTextStyleName, kNames };
  const char* Name(int which) const { return m_names[which]; }

 private:
  // The seed NextHandle last wrote, as text and as its value.
  char m_seedText[17] = {};
  uint64_t m_seedValue = 0;
  bool m_seedCached = false;
  CR12Drawing* m_owner;
  CDB_HEADER_type m_record;
  char* m_texts[9];
  char m_names[kNames][256];
  // The named variables (by their place in the table of them) that the file
  // gave as an empty name: written so again while they name nothing.
  uint32_t m_emptyNames = 0;
};
