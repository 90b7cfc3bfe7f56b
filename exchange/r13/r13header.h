// The header variables of an R13 drawing: the exported record, the names a
// DXF HEADER gives for the variables that refer to table records, their
// handle texts, the handle seed, and the readers of the DWG header section
// and of the DXF HEADER section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR13Drawing;
class CBitReader;

// Where a DWG R13 file keeps its parts, from its file header: the locator
// count and the header's end (its CRC included), the header variables,
// classes and object map sections, the locator-3 block, the picture.
struct KDW_DwgLayout {
  int count = 0;
  int headEnd = 0;
  uint32_t headerAt = 0, headerSize = 0;
  uint32_t classesAt = 0, classesSize = 0;
  uint32_t mapAt = 0, mapSize = 0;
  uint32_t loc3At = 0, loc3Size = 0;
  uint32_t pictureAt = 0, pictureSize = 0;
};
// The layout of a file of that length from its first bytes: 1, or 0 when
// a locator leaves the file, the header section begins inside the file
// header, or the count is below 3.
int KDW_ReadDwgLayout(const unsigned char* head, size_t headSize, int64_t fileLength, KDW_DwgLayout* out);
// The picture block's size (its overall size plus 36) from its bytes,
// found at `at`: 1, or 0 when it does not hold its entries.
int KDW_ReadDwgPicture(const unsigned char* block, size_t size, uint32_t at, KDW_DwgLayout* layout);
// A header variables section with the handle seed's reference (at byte
// and bit) replaced by code 0 and the seed: the bits after it move by
// whole bytes when the seed takes more or fewer; a section in its frame
// gets its data size and CRC anew. 1, or 0 when the place does not lie
// inside the section.
// 1 when a handle reference of code 0 with the handle stands at the place.
int KDW_HandleRefAt(const unsigned char* section, int32_t size, int32_t bytePos, int32_t bitPos, const char* handle);
// The one place in the bytes where that reference stands: 1, or 0 when it
// stands nowhere or in more than one place.
int KDW_FindHandleRef(const unsigned char* section, int32_t size, const char* handle, int32_t* bytePos,
                      int32_t* bitPos);
int KDW_RewriteDwgHeader(const unsigned char* section, int32_t size, int32_t bytePos, int32_t bitPos, const char* seed,
                         std::vector<unsigned char>* out);

class CR13Header : public CObject {
 public:
  // The variables that name a table record: a name field (DXF) and a
  // handle text beside the record's index.
  enum NameField { kUcsName, kPucsName, kDimStyle, kCeltype, kClayer, kTextStyle, kDimTxsty, kCmlStyle, kNameCount };

  explicit CR13Header(CR13Drawing* drawing);
  ~CR13Header() override;
  CR13Header(const CR13Header&) = delete;
  CR13Header& operator=(const CR13Header&) = delete;

  CDB_HEADER_type* GetVars() { return &m_vars; }
  // 0 for a null pointer, else the record copied and 1.
  int CopyVars(CDB_HEADER_type* out) const;
  // One variable by its field name (no "$", any case) into out; its kind
  // (2 short, 4 real, 5 2-D point, 6 3-D point, 7 text, 8 handle), 0 for a
  // name the header does not hold (out untouched). Texts and handle texts
  // come as characters, at most 255, zero-filled: a pointer does not fit
  // the value's four handle bytes on this build.
  short GetVariable(const char* name, void* out) const;

  // One variable set by its name (any case of A to Z, no "$"): the member
  // of that name takes the value of its kind (the user reals a 16-bit
  // value); a text gets a buffer of its own length, "handseed" becomes the
  // seed. The kind, or 0 for a name callers cannot set (nothing changes).
  short SetVariableValue(const char* name, const CDB_VAR_VALUE_type* value);
  // The whole record taken, its texts copied into the header's own buffers
  // (the caller's may go right after), the seed from its handseed text.
  void SetAllVariables(const CDB_HEADER_type* record);

  // Names to handle texts through the tables (DXF), then what "*ACTIVE"
  // gives the snap and view variables the section left at 0; 1, or 0 when
  // the viewport record cannot be fetched.
  int ResolveNames();
  int ResolveMlineStyle();
  // Handle texts to table indexes; 1.
  int ResolveIndices();

  const char* GetHandSeed() const { return m_seed; }
  // The seed plus one, in lower-case hexadecimal without leading zeros.
  char* NextHandle();
  void SetHandSeed(const char* text);
  // The handle text beside a name field (null when unknown).
  const char* GetHandleText(NameField field) const { return m_handles[field]; }
  void SetHandleText(NameField field, const char* text);
  char* GetName(NameField field) { return m_names[field]; }

  // Code-page names: toName 0 looks the name up (1 and its number), toName
  // not 0 gives the name of the number (1); 0 otherwise.
  static int CodePage(short* number, char* name, char toName);

  // The DWG header variables section (the locator at bytes 26 and 30 of the
  // input file); 1, or 0 when the section does not lie inside the file.
  int ReadDwg();
  // The same over the section's bytes.
  int ReadDwgSection(const unsigned char* data, int32_t size);
  // The DXF HEADER section, from the group after its name up to ENDSEC; 1,
  // or 0 without an input file or when the input ends first.
  int ReadDxf();
  // The HEADER section's name group and its variables in file order; 1, or
  // 0 when a group fails.
  int WriteDxfHeader();
  // The input's header variables section with the current seed, where
  // the recorded positions say (KDW_RewriteDwgHeader); 1, or 0.
  int WriteDwgHeader(const KDW_DwgLayout& layout, std::vector<unsigned char>* out);
  // The seed the input file holds, as its header section gave it and as
  // its object map's last handle says, which a save looks for when the
  // recorded place holds no such reference; a save's seed and its place
  // become the input's once the file is in place (SavedDwg).
  std::string m_fileSeeds[2];
  int32_t m_writtenSeedPos[2] = {-1, 0};
  void SavedDwg();

 private:
  void SetText(char** field, const char* value, size_t capacity);
  void ReadDwgHandle(CBitReader& r, NameField field, int32_t* code);
  CR13Drawing* m_drawing;
  CDB_HEADER_type m_vars;
  char m_names[kNameCount][256];
  char* m_handles[kNameCount] = {};
  char m_seed[32];
};

namespace kadwix_fuzz {
// The bytes as a DWG header variables section.
int R13HeaderOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
