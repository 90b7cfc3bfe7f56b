// The header variables of an R13 drawing: the exported record, the names a
// DXF HEADER gives for the variables that refer to table records, their
// handle texts, the handle seed, and the readers of the DWG header section
// and of the DXF HEADER section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

class CR13Drawing;
class CBitReader;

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
