/*
 * Stores style records in arrays in table order and finds them by id, by index or by likeness to a
 * key record. In the shared template, Find answers from an id index built on demand and otherwise
 * walks the table; Modify, Delete, SetCur and Get go through it. Operations that shift records
 * mark that index stale. The current record is held as a separate copy, so changes to it must be
 * carried over. The pattern table adds an array of format lines tied to patterns by FormatId and
 * read through a cursor: StartFormatData sets it, GetFormatData advances it.
 */
#include "core/database/styletables.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/database/initdata.h"
#include "core/database/tables.h"

// The constructors run during static initialisation and call CAD_InitData(), so that call has to
// work before ordinary code starts.
CAD_FontTable SystemFontTable;
CAD_LStyleTable SystemLStyleTable;
CAD_PatternTable SystemPatternTable;

// ---------------------------------------------------------------------------
// Common operations

template <class Rec>
void CAD_StyleTableBase<Rec>::InitDim(LONG perBlock) {
  // A block holds at least one record: a perBlock of 0 becomes 1, giving a block of sizeof(Rec)
  // bytes.
  if (perBlock < 1) perBlock = 1;
  m_dim.Init(sizeof(Rec), static_cast<unsigned>(perBlock * sizeof(Rec)));
  m_curId = -1;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::Walk(int16_t id) {
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    Rec* r = cad::At<Rec>(m_dim, i);
    if (r && r->Id == id) return i;
  }
  return -1;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::Find(int16_t id) {
  const LONG n = m_dim.Count();
  // Negative ids cannot subscript m_firstOf, so they go straight to the walk.
  if (id >= 0) {
    if (m_firstOfCount != n) {
      m_firstOf.clear();
      for (LONG i = 0; i < n; ++i) {
        Rec* r = cad::At<Rec>(m_dim, i);
        if (!r || r->Id < 0) continue;
        const size_t k = static_cast<size_t>(r->Id);
        // Gaps are filled with -1 and the first record of an id wins: ids 3, 1, 3 in table order
        // give {-1, 1, -1, 0}.
        if (k >= m_firstOf.size()) m_firstOf.resize(k + 1, -1);
        if (m_firstOf[k] < 0) m_firstOf[k] = i;
      }
      m_firstOfCount = n;
    }
    if (static_cast<size_t>(id) < m_firstOf.size()) {
      const LONG i = m_firstOf[static_cast<size_t>(id)];
      Rec* r = i >= 0 && i < n ? cad::At<Rec>(m_dim, i) : nullptr;
      if (r && r->Id == id) return i;
    }
  }
  // Not in the index (or the index is behind a change): the walk decides.
  return Walk(id);
}

// A negative index or one equal to Count() appends; a smaller one inserts before that record. The
// answer is 0, not the new index. Ids are not checked for duplicates, and Find keeps answering
// with the earliest record of an id.
template <class Rec>
LONG CAD_StyleTableBase<Rec>::Set(const Rec* rec, LONG index) {
  if (!rec) return -1;
  if (index < 0) return cad::Append(m_dim, *rec) >= 0 ? 0 : -1;
  if (index > m_dim.Count()) return -1;
  if (index == m_dim.Count()) return cad::Append(m_dim, *rec) >= 0 ? 0 : -1;
  m_firstOfCount = -1;
  char* p = m_dim.Ins(index);
  if (!p) return -1;
  std::memcpy(p, rec, sizeof *rec);
  return 0;
}

// Copies the tail out, cuts the table at index, then appends the run and the tail. With A B C and
// the run X Y at index 1, the tail is B C, the table shrinks to A and ends as A X Y B C. recs must
// not point into this table, whose tail is overwritten on the way.
template <class Rec>
LONG CAD_StyleTableBase<Rec>::SetRun(const Rec* recs, LONG n, LONG index) {
  const LONG count = m_dim.Count();
  if (!recs || n < 0 || index < 0 || index > count) return -1;
  if (n == 0) return 0;
  // The tail is read completely before anything changes, so a failed read returns with the table
  // intact.
  std::vector<Rec> after;
  after.reserve(static_cast<size_t>(count - index));
  for (LONG i = index; i < count; ++i) {
    Rec r;
    if (!cad::Get(m_dim, i, r)) return -1;
    after.push_back(r);
  }
  m_firstOfCount = -1;
  m_dim.Count(index);
  bool whole = true;
  for (LONG k = 0; k < n && whole; ++k) whole = cad::Append(m_dim, recs[k]) >= 0;
  if (!whole) m_dim.Count(index);  // out of memory: the table as it was
  for (const Rec& r : after) cad::Append(m_dim, r);
  return whole ? 0 : -1;
}

// The record to replace is found by rec->Id, so an id cannot be changed here. Position and id stay
// the same, which is why the index remains valid.
template <class Rec>
LONG CAD_StyleTableBase<Rec>::Modify(const Rec* rec) {
  if (!rec) return -1;
  LONG i = Find(rec->Id);
  if (i < 0) return -1;
  cad::Put(m_dim, i, *rec);
  if (rec->Id == m_curId) m_cur = *rec;
  return 0;
}

// When the current record goes, the one with id 0 becomes current; if there is none, m_curId stays
// -1.
template <class Rec>
LONG CAD_StyleTableBase<Rec>::Delete(int16_t id) {
  LONG i = Find(id);
  if (i < 0) return -1;
  m_dim.Del(i);
  // A delete followed by an append restores the old count, so the count alone would not reveal a
  // stale index.
  m_firstOfCount = -1;
  if (id == m_curId) {
    // The deleted record must not keep answering for its id, not even when
    // that id is 0 itself: SetCur(0) would then find it current already.
    m_curId = -1;
    SetCur(0);
  }
  return 0;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::SetCur(int16_t id) {
  // The copy in m_cur is not read again for the same id; Modify therefore refreshes it itself. An
  // unknown id leaves the current record unchanged.
  if (id == m_curId) return 0;
  LONG i = Find(id);
  if (i < 0) return -1;
  cad::Get(m_dim, i, m_cur);
  m_curId = id;
  return 0;
}

// Answers 0 even when nothing is current; GetCur() returning -1 tells that case.
template <class Rec>
LONG CAD_StyleTableBase<Rec>::GetCurData(Rec* out) const {
  if (out) *out = m_cur;
  return 0;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::Get(Rec* out, int16_t id) {
  if (!out) return -1;
  // Without the test against -1, asking for id -1 while nothing is current would be answered from
  // m_cur.
  if (id == m_curId && m_curId != -1) {
    *out = m_cur;
    return 0;
  }
  LONG i = Find(id);
  if (i >= 0) {
    cad::Get(m_dim, i, *out);
    return 0;
  }
  // On a miss the caller still receives the first record as a substitute, along with -1. With an
  // empty table, out is left untouched.
  cad::Get(m_dim, 0, *out);
  return -1;
}

template <class Rec>
LONG CAD_StyleTableBase<Rec>::GetAt(Rec* out, LONG index) {
  if (!out) return -1;
  return cad::Get(m_dim, index, *out) ? 0 : -1;
}

// Starts from 0, so an empty table also answers 0.
template <class Rec>
int16_t CAD_StyleTableBase<Rec>::GetMaxId() {
  int16_t m = 0;
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    Rec* r = cad::At<Rec>(m_dim, i);
    if (r && r->Id > m) m = r->Id;
  }
  return m;
}

// The member bodies live in this source file, so other units can link only against the types
// instantiated here. A further record type needs its own line.
template class CAD_StyleTableBase<CAD_FontStruct>;
template class CAD_StyleTableBase<CAD_LStyleStruct>;
template class CAD_StyleTableBase<CAD_PatternStruct>;

namespace {
// Both fields must have the same width N, and the comparison stops there, so a field filled
// without a NUL is not overrun.
template <size_t N>
bool SameText(const char (&a)[N], const char (&b)[N]) {
  return std::strncmp(a, b, N) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Fonts

CAD_FontTable::CAD_FontTable() { Init(); }
CAD_FontTable::~CAD_FontTable() { Term(); }
void CAD_FontTable::Init() { InitDim(CAD_InitData().Fonts); }
void CAD_FontTable::Term() { m_dim.Term(); }

// An equal name wins at once, even over an earlier match by fields. A miss answers 0, the same
// value as a match on id 0; out is written only on a match.
int16_t CAD_FontTable::Scan(const CAD_FontStruct* key, CAD_FontStruct* out) {
  if (!key) return 0;
  LONG result = -1;
  double minSize = 1e10, minWidth = 1e10;
  // A key with only a name must not fall through to the field tests: its zero fields would accept
  // any record whose Frame is 0.
  bool byFields =
      !(key->FaceName[0] == 0 && key->SizeType == 0 && key->Frame == 0 && key->Size < 0.01 && key->Width < 0.01);
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    CAD_FontStruct r;
    if (!cad::Get(m_dim, i, r)) continue;
    if (key->Name[0] != 0 && SameText(key->Name, r.Name)) {
      result = i;
      break;
    }
    if (!byFields) continue;
    // A face name given in the key must be the record's.
    if (key->FaceName[0] != 0 && !SameText(key->FaceName, r.FaceName)) continue;
    if (key->SizeType != 0 && key->SizeType != r.SizeType) continue;
    if (r.Frame != key->Frame) continue;
    if (key->Frame >= 1 && key->Frame <= 3 && std::fabs(r.FrameSize - key->FrameSize) > 1e-5) continue;
    // Keeps the nearest size, the later record winning a tie. For a key size of 3 and no width,
    // sizes 2.5, 5 and 3.5 differ by 0.5, 2 and 0.5, so the third is chosen.
    if (key->Size > 0.01) {
      double d = std::fabs(key->Size - r.Size);
      if (minSize < d) continue;
      minSize = d;
    }
    if (key->Width > 0.01) {
      double d = std::fabs(key->Width - r.Width);
      if (minWidth < d) continue;
      minWidth = d;
    }
    result = i;
  }
  if (result < 0) return 0;
  CAD_FontStruct r;
  cad::Get(m_dim, result, r);
  if (out) *out = r;
  return r.Id;
}

// ---------------------------------------------------------------------------
// Line styles

CAD_LStyleTable::CAD_LStyleTable() { Init(); }
CAD_LStyleTable::~CAD_LStyleTable() { Term(); }
void CAD_LStyleTable::Init() { InitDim(CAD_InitData().LStyles); }
void CAD_LStyleTable::Term() { m_dim.Term(); }

int16_t CAD_LStyleTable::Scan(const CAD_LStyleStruct* key, CAD_LStyleStruct* out) {
  if (!key) return 0;
  constexpr char kText = 15;  // LPAT_TEXT
  LONG result = -1;
  double minThick = 1e10;
  bool byFields = !(key->SizeType == 0 && key->StartPattern == 0 && key->MiddlePattern == 0 && key->EndPattern == 0 &&
                    key->LineType == 0 && std::fabs(key->PatternSizeX) < 0.001 &&
                    std::fabs(key->PatternSizeY) < 0.001 && key->Thickness < 0.01);
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    CAD_LStyleStruct r;
    if (!cad::Get(m_dim, i, r)) continue;
    if (key->Name[0] != 0 && SameText(key->Name, r.Name)) {
      result = i;
      break;
    }
    if (!byFields) continue;
    if (key->SizeType != 0 && key->SizeType != r.SizeType) continue;
    // Zero is compared here like any other pattern value, whereas a zero SizeType, LineType or
    // pattern size in the key matches everything.
    if (key->StartPattern != r.StartPattern || key->MiddlePattern != r.MiddlePattern || key->EndPattern != r.EndPattern)
      continue;
    // The key's pattern already equals the record's here, so both are text and their texts must
    // agree too.
    if (key->StartPattern == kText && !SameText(key->StartText, r.StartText)) continue;
    if (key->MiddlePattern == kText && !SameText(key->MiddleText, r.MiddleText)) continue;
    if (key->EndPattern == kText && !SameText(key->EndText, r.EndText)) continue;
    if (std::fabs(key->PatternSizeX) > 0.001 && std::fabs(key->PatternSizeX - r.PatternSizeX) > 1e-5) continue;
    if (std::fabs(key->PatternSizeY) > 0.001 && std::fabs(key->PatternSizeY - r.PatternSizeY) > 1e-5) continue;
    if (key->LineType != 0 && key->LineType != r.LineType) continue;
    // The nearest thickness is kept: for a key of 0.5, records of 0.25, 1.0 and 0.5 lead to the
    // third.
    if (key->Thickness > 0.01) {
      double d = std::fabs(key->Thickness - r.Thickness);
      if (minThick < d) continue;
      minThick = d;
    }
    result = i;
  }
  if (result < 0) return 0;
  CAD_LStyleStruct r;
  cad::Get(m_dim, result, r);
  if (out) *out = r;
  return r.Id;
}

// ---------------------------------------------------------------------------
// Patterns

CAD_PatternTable::CAD_PatternTable() { Init(); }
CAD_PatternTable::~CAD_PatternTable() { Term(); }

void CAD_PatternTable::Init() {
  InitDim(CAD_InitData().Patterns);
  LONG n = CAD_InitData().FormatLines;
  if (n < 1) n = 1;
  m_forms.Init(sizeof(CAD_PatFormStruct), static_cast<unsigned>(n * sizeof(CAD_PatFormStruct)));
  m_iterId = -1;
  m_iterIndex = 0;
}

void CAD_PatternTable::Term() {
  m_dim.Term();
  m_forms.Term();
}

LONG CAD_PatternTable::Set(const CAD_PatternStruct* rec, LONG index) {
  // This Set hides the base one and is not virtual, so a call through the base type, or SetRun,
  // adds patterns without copying format lines.
  LONG rc = CAD_StyleTableBase<CAD_PatternStruct>::Set(rec, index);
  if (rc != 0) return rc;
  // Used as an existence test, but it also moves the cursor, so a read in progress does not
  // survive a Set.
  if (StartFormatData(rec->Id) == 0) return rc;
  LONG last = m_dim.Count() - 1;
  for (LONG i = 0; i < last; ++i) {
    CAD_PatternStruct r;
    if (!cad::Get(m_dim, i, r)) continue;
    if (r.Id == rec->Id || !SameText(r.FormatName, rec->FormatName)) continue;
    // Copy the lines of the first such pattern (when it has any).
    LONG n = m_forms.Count();
    // The bound is taken before the loop because copies go to the end of the same array. They land
    // side by side, as GetFormatData needs.
    for (LONG j = 0; j < n; ++j) {
      CAD_PatFormStruct f;
      if (cad::Get(m_forms, j, f) && f.FormatId == r.Id) {
        f.FormatId = rec->Id;
        cad::Append(m_forms, f);
      }
    }
    break;
  }
  m_iterId = -1;
  return rc;
}

int16_t CAD_PatternTable::Scan(const CAD_PatternStruct* key, CAD_PatternStruct* out) {
  if (!key || key->Name[0] == 0) return 0;
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    CAD_PatternStruct r;
    if (cad::Get(m_dim, i, r) && SameText(r.Name, key->Name)) {
      if (out) *out = r;
      return r.Id;
    }
  }
  return 0;
}

LONG CAD_PatternTable::StartFormatData(int16_t formatId) {
  m_iterId = -1;
  for (LONG i = 0; i < m_forms.Count(); ++i) {
    CAD_PatFormStruct* f = cad::At<CAD_PatFormStruct>(m_forms, i);
    if (f && f->FormatId == formatId) {
      m_iterId = formatId;
      m_iterIndex = i;
      return 0;
    }
  }
  return -1;
}

// Reads one unbroken run of lines: with FormatIds 1, 2, 2, 1, a read of id 1 yields the first line
// and then -1. A null out still advances the cursor.
LONG CAD_PatternTable::GetFormatData(CAD_PatFormStruct* out) {
  if (m_iterId == -1 || m_iterIndex >= m_forms.Count()) return -1;
  CAD_PatFormStruct f;
  if (!cad::Get(m_forms, m_iterIndex, f)) return -1;
  if (f.FormatId != m_iterId) {
    m_iterId = -1;
    return -1;
  }
  if (out) *out = f;
  ++m_iterIndex;
  return 0;
}

LONG CAD_PatternTable::GetFormat(CAD_PatFormStruct* out, LONG index) {
  if (!out) return -1;
  return cad::Get(m_forms, index, *out) ? 0 : -1;
}

// Overwrites the line at index rather than inserting before it as Set does; only an index equal to
// the count appends, and a negative one is refused.
LONG CAD_PatternTable::SetFormat(const CAD_PatFormStruct* line, LONG index) {
  if (!line || index < 0 || index > m_forms.Count()) return -1;
  if (index == m_forms.Count()) return cad::Append(m_forms, *line) >= 0 ? 0 : -1;
  return cad::Put(m_forms, index, *line) ? 0 : -1;
}
