// The stored forms of the style tables (the setting file keeps them as
// arrays of stored records), and the adoption of style records that come
// from elsewhere.
#include <cstring>
#include <utility>

#include "core/database/initdata.h"
#include "core/database/recordstream.h"
#include "core/database/styletables.h"

namespace {

using cad::EndText;

// Turns style tables into stored records and back, and adopts single styles from elsewhere. Saving
// converts record by record into a byte buffer; loading builds a fresh array and moves it into the
// table only when all records were read and placed, so a failed load leaves the table as it was.
// The Dim forms carry the same stored bytes in a staged C_DIM and pass through the same
// conversions. Adoption returns the id of a matching style or of a newly added one.
void EndTexts(CAD_FontStruct& r) {
  EndText(r.Name);
  EndText(r.FaceName);
}
void EndTexts(CAD_LStyleStruct& r) {
  EndText(r.Name);
  EndText(r.StartText);
  EndText(r.MiddleText);
  EndText(r.EndText);
}
void EndTexts(CAD_PatternStruct& r) {
  EndText(r.Name);
  EndText(r.FormatName);
}
// Does nothing, but must exist because LoadRecords calls EndTexts for every record type.
void EndTexts(CAD_PatFormStruct&) {}

template <class Rec>
void SaveRecords(C_DIM& dim, std::vector<uint8_t>& out) {
  LONG n = dim.Count();
  // Records are added behind what the buffer already holds, so a caller reusing it must clear it
  // first.
  out.reserve(out.size() + static_cast<size_t>(n) * CAD_StoredSize<Rec>());
  bytes::Writer w(out);
  for (LONG i = 0; i < n; ++i) {
    // A record that cannot be reached is written as zeros, which keeps the number of records and
    // the position of those after it.
    const char* p = dim.Ptr(i);
    Rec r;
    if (p)
      std::memcpy(&r, p, sizeof r);
    else
      std::memset(&r, 0, sizeof r);
    Write(w, r);
  }
}

// Builds the new records in an array of the table's own shape and takes it
// only when every record was read and placed.
template <class Rec>
LONG LoadRecords(C_DIM& dim, LONG defaultPerBlock, const void* data, size_t size) {
  const size_t rs = CAD_StoredSize<Rec>();
  // Null data is allowed with a size of 0; the load then empties the table and returns 0.
  if (!data && size) return -1;
  // Only whole records are accepted: with a stored size of 40, 120 bytes make three records and
  // 100 bytes are refused.
  if (size % rs != 0) return -1;
  size_t n = size / rs;
  if (n > 0x7FFFFFFF) return -1;
  // The table keeps its own block size across a load. The default serves an array without one, and
  // the result is at least 1.
  LONG perBlock = dim.m_perBlock ? static_cast<LONG>(dim.m_perBlock) : defaultPerBlock;
  if (perBlock < 1) perBlock = 1;
  C_DIM fresh(sizeof(Rec), static_cast<unsigned>(perBlock * sizeof(Rec)));
  bytes::Reader rd(data, size);
  for (size_t i = 0; i < n; ++i) {
    Rec r;
    if (!Read(rd, r)) return -1;
    // Stored texts may fill their whole field, so they are ended before the record enters the
    // table.
    EndTexts(r);
    char* p = fresh.Ptr(static_cast<LONG>(i));
    if (!p) return -1;
    std::memcpy(p, &r, sizeof r);
  }
  // The old records go here, so pointers taken earlier from this array must be fetched again.
  dim = std::move(fresh);
  return static_cast<LONG>(n);
}

// Elements of the staged array have the stored size, not that of Rec. The records are converted
// into one buffer and cut up from there: with a stored size of 40, record 3 starts at byte 120.
// Returns the count, or -1 with the staged array cleared if a place cannot be had.
template <class Rec>
LONG SaveRecordsDim(C_DIM& dim, C_DIM* staged) {
  if (!staged) return -1;
  const unsigned rs = static_cast<unsigned>(CAD_StoredSize<Rec>());
  LONG per = dim.m_perBlock ? static_cast<LONG>(dim.m_perBlock) : 1;
  staged->Init(rs, static_cast<unsigned>(per) * rs);
  std::vector<uint8_t> bytes;
  SaveRecords<Rec>(dim, bytes);
  LONG n = dim.Count();
  for (LONG i = 0; i < n; ++i) {
    char* p = staged->Ptr(i);
    if (!p) {
      staged->Clear();
      return -1;
    }
    std::memcpy(p, bytes.data() + static_cast<size_t>(i) * rs, rs);
  }
  return n;
}

// The stored records of a staged array back to back; false for an array of
// another element size or one that cannot be read.
bool Flatten(C_DIM* staged, size_t rs, std::vector<uint8_t>& out) {
  // The element size is the only sign that the array holds records of the wanted type.
  if (!staged || staged->Length() != rs) return false;
  LONG n = staged->Count();
  out.resize(static_cast<size_t>(n) * rs);
  for (LONG i = 0; i < n; ++i) {
    const char* p = staged->Ptr(i);
    if (!p) return false;
    std::memcpy(out.data() + static_cast<size_t>(i) * rs, p, rs);
  }
  return true;
}

// Block sizes from the start-up data, used by LoadRecords only when the table's array has none of
// its own.
template <class Rec>
LONG PerBlock();
template <>
LONG PerBlock<CAD_FontStruct>() {
  return CAD_InitData().Fonts;
}
template <>
LONG PerBlock<CAD_LStyleStruct>() {
  return CAD_InitData().LStyles;
}
template <>
LONG PerBlock<CAD_PatternStruct>() {
  return CAD_InitData().Patterns;
}
template <>
LONG PerBlock<CAD_PatFormStruct>() {
  return CAD_InitData().FormatLines;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

template <class Rec>
void CAD_StyleTableBase<Rec>::SaveStored(std::vector<uint8_t>& out) {
  SaveRecords<Rec>(m_dim, out);
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::LoadStored(const void* data, size_t size) {
  LONG n = LoadRecords<Rec>(m_dim, PerBlock<Rec>(), data, size);
  if (n < 0) return -1;
  // m_cur is a copy, so it is refreshed from the new record with the same id. If that id is gone,
  // no style is current.
  if (m_curId != -1) {
    LONG i = Find(m_curId);
    if (i >= 0 && m_dim.Ptr(i))
      std::memcpy(&m_cur, m_dim.Ptr(i), sizeof m_cur);
    else
      m_curId = -1;
  }
  return n;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::SaveStoredDim(C_DIM* staged) {
  return SaveRecordsDim<Rec>(m_dim, staged);
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::LoadStoredDim(C_DIM* staged) {
  std::vector<uint8_t> bytes;
  if (!Flatten(staged, CAD_StoredSize<Rec>(), bytes)) return -1;
  return LoadStored(bytes.data(), bytes.size());
}

// The template bodies are defined in this source file, so other sources can link only the types
// listed here. A further style type needs its own lines.
template void CAD_StyleTableBase<CAD_FontStruct>::SaveStored(std::vector<uint8_t>&);
template void CAD_StyleTableBase<CAD_LStyleStruct>::SaveStored(std::vector<uint8_t>&);
template void CAD_StyleTableBase<CAD_PatternStruct>::SaveStored(std::vector<uint8_t>&);
template LONG CAD_StyleTableBase<CAD_FontStruct>::LoadStored(const void*, size_t);
template LONG CAD_StyleTableBase<CAD_LStyleStruct>::LoadStored(const void*, size_t);
template LONG CAD_StyleTableBase<CAD_PatternStruct>::LoadStored(const void*, size_t);
template LONG CAD_StyleTableBase<CAD_FontStruct>::SaveStoredDim(C_DIM*);
template LONG CAD_StyleTableBase<CAD_LStyleStruct>::SaveStoredDim(C_DIM*);
template LONG CAD_StyleTableBase<CAD_PatternStruct>::SaveStoredDim(C_DIM*);
template LONG CAD_StyleTableBase<CAD_FontStruct>::LoadStoredDim(C_DIM*);
template LONG CAD_StyleTableBase<CAD_LStyleStruct>::LoadStoredDim(C_DIM*);
template LONG CAD_StyleTableBase<CAD_PatternStruct>::LoadStoredDim(C_DIM*);

// ---------------------------------------------------------------------------
// Format lines

void CAD_PatternTable::SaveFormsStored(std::vector<uint8_t>& out) { SaveRecords<CAD_PatFormStruct>(m_forms, out); }

LONG CAD_PatternTable::LoadFormsStored(const void* data, size_t size) {
  LONG n = LoadRecords<CAD_PatFormStruct>(m_forms, PerBlock<CAD_PatFormStruct>(), data, size);
  // A running iteration would walk lines it never started on.
  if (n >= 0) m_iterId = -1;
  return n;
}

LONG CAD_PatternTable::SaveFormsStoredDim(C_DIM* staged) { return SaveRecordsDim<CAD_PatFormStruct>(m_forms, staged); }

LONG CAD_PatternTable::LoadFormsStoredDim(C_DIM* staged) {
  std::vector<uint8_t> bytes;
  if (!Flatten(staged, CAD_StoredSize<CAD_PatFormStruct>(), bytes)) return -1;
  return LoadFormsStored(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------
// Adoption

namespace {

// Looks for the name first, then adds the record under a new id, then searches with the whole
// record, and finally falls back to missId. A named match returns the existing id and leaves that
// style unchanged.
template <class Table, class Rec>
int16_t Adopt(Table& table, const Rec& rec, int16_t missId) {
  // Every field but Name is zero, so nothing else of rec enters this first search.
  Rec probe;
  std::memset(&probe, 0, sizeof probe);
  std::memcpy(probe.Name, rec.Name, sizeof probe.Name);
  Rec found;
  if (probe.Name[0] != 0) {
    int16_t id = table.Scan(&probe, &found);
    if (id != 0) return id;
  }
  int16_t max = table.GetMaxId();
  // The new id is one above the highest, and gaps below are not filled. A highest id of 254 gives
  // 255; at 255 nothing is added.
  if (max < 255) {
    Rec copy = rec;
    copy.Id = static_cast<int16_t>(max + 1);
    if (table.Set(&copy, -1) == 0) return copy.Id;
  }
  // Reached when the ids are used up or Set did not return 0.
  int16_t id = table.Scan(&rec, &found);
  return id != 0 ? id : missId;
}

}  // namespace

int16_t CAD_AdoptStyle(CAD_FontTable& table, const CAD_FontStruct& rec, int16_t missId) {
  return Adopt(table, rec, missId);
}
int16_t CAD_AdoptStyle(CAD_LStyleTable& table, const CAD_LStyleStruct& rec, int16_t missId) {
  return Adopt(table, rec, missId);
}
int16_t CAD_AdoptStyle(CAD_PatternTable& table, const CAD_PatternStruct& rec, int16_t missId) {
  return Adopt(table, rec, missId);
}
