// Colour tables: colours by id, in the order they were set; one current.
#include "core/database/colortable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/database/initdata.h"

CAD_ColorTable SystemColorTable;

namespace {

// One sequence for every table, so that a table made where another was
// never shows a count that a copy of the other's colours was taken at.
// Tables are changed on the user-interface thread only.
uint32_t g_stamp = 0;
uint32_t NextStamp() { return ++g_stamp; }

}  // namespace

CAD_ColorTable::CAD_ColorTable() : m_cur(), m_curId(-1), m_changes(NextStamp()) {}

void CAD_ColorTable::Touch() { m_changes = NextStamp(); }

CAD_ColorTable::~CAD_ColorTable() { Term(); }

void CAD_ColorTable::Init() {
  LONG perBlock = CAD_InitData().Colors;
  if (perBlock > 0) {
    m_dim.Init(sizeof(CAD_ColorStruct), static_cast<unsigned int>(perBlock) * sizeof(CAD_ColorStruct));
  }
  std::memset(&m_cur, 0, sizeof m_cur);
  m_curId = -1;
  m_changes = NextStamp();
}

void CAD_ColorTable::Term() {
  m_dim.Term();
  m_changes = NextStamp();
}

namespace {

CAD_ColorStruct* At(C_DIM& dim, LONG i) {
  if (i < 0 || i >= dim.Count()) return nullptr;
  return reinterpret_cast<CAD_ColorStruct*>(dim.Ptr(i));
}

LONG FindId(C_DIM& dim, int16_t id) {
  for (LONG i = 0; i < dim.Count(); ++i) {
    if (At(dim, i)->Id == id) return i;
  }
  return -1;
}

}  // namespace

LONG CAD_ColorTable::Set(const CAD_ColorStruct* rec, LONG index) {
  if (!rec) return -1;
  // A table set before its Init (the system table at load) makes its array.
  if (m_dim.Length() == 0) {
    LONG perBlock = CAD_InitData().Colors > 0 ? CAD_InitData().Colors : 55;
    m_dim.Init(sizeof(CAD_ColorStruct), static_cast<unsigned int>(perBlock) * sizeof(CAD_ColorStruct));
  }
  m_changes = NextStamp();
  char* p = (index < 0 || index >= m_dim.Count()) ? m_dim.Add() : m_dim.Ins(index);
  if (!p) return -1;
  std::memcpy(p, rec, sizeof *rec);
  return 0;
}

LONG CAD_ColorTable::Modify(const CAD_ColorStruct* rec) {
  if (!rec) return -1;
  LONG i = FindId(m_dim, rec->Id);
  if (i < 0) return -1;
  std::memcpy(At(m_dim, i), rec, sizeof *rec);
  if (rec->Id == m_curId) m_cur = *rec;
  m_changes = NextStamp();
  return 0;
}

LONG CAD_ColorTable::Delete(int16_t id) {
  LONG i = FindId(m_dim, id);
  if (i < 0) return -1;
  m_dim.Del(i);
  m_changes = NextStamp();
  if (id == m_curId) SetCur(0);
  return 0;
}

LONG CAD_ColorTable::SetCur(int16_t id) {
  if (id == m_curId) return 0;
  LONG i = FindId(m_dim, id);
  if (i < 0) return -1;
  m_cur = *At(m_dim, i);
  m_curId = id;
  m_changes = NextStamp();
  return 0;
}

LONG CAD_ColorTable::GetCurData(CAD_ColorStruct* out) const {
  if (out) *out = m_cur;
  return 0;
}

LONG CAD_ColorTable::Get(CAD_ColorStruct* out, int16_t id) {
  if (id == m_curId && m_curId != -1) {
    if (out) *out = m_cur;
    return 0;
  }
  LONG i = FindId(m_dim, id);
  if (i >= 0) {
    if (out) *out = *At(m_dim, i);
    return 0;
  }
  // A caller always gets a usable colour: the first one.
  if (out && m_dim.Count() > 0) *out = *At(m_dim, 0);
  return -1;
}

LONG CAD_ColorTable::GetAt(CAD_ColorStruct* out, LONG index) {
  CAD_ColorStruct* rec = At(m_dim, index);
  if (!rec) return -1;
  if (out) *out = *rec;
  return 0;
}

namespace {
LONG Rgb(const CAD_ColorStruct& c) { return static_cast<LONG>(CAD_Rgb(c)); }
}  // namespace

LONG CAD_ColorTable::GetRgb(int16_t id) {
  CAD_ColorStruct c;
  if (Get(&c, id) != 0) return 0;
  return Rgb(c);
}

LONG CAD_ColorTable::GetRgbAt(LONG index) {
  CAD_ColorStruct c;
  if (GetAt(&c, index) != 0) return 0;
  return Rgb(c);
}

int16_t CAD_ColorTable::GetMaxId() {
  int16_t best = 0;
  for (LONG i = 0; i < m_dim.Count(); ++i) {
    int16_t id = At(m_dim, i)->Id;
    if (id > best) best = id;
  }
  return best;
}

int16_t CAD_ColorTable::Scan(const CAD_ColorStruct* key, CAD_ColorStruct* out) {
  if (!key) return 0;
  LONG n = m_dim.Count();
  LONG chosen = -1;
  if (key->Name[0] != '\0') {
    for (LONG i = 0; i < n && chosen < 0; ++i) {
      if (std::strncmp(At(m_dim, i)->Name, key->Name, sizeof key->Name) == 0) chosen = i;
    }
  } else if (n > 0) {
    // Rank of a record in a channel: how many others are strictly closer.
    // The distances are sorted once per channel, so a rank is a binary
    // search instead of a pass over the table.
    std::vector<int> d[3], sorted[3];
    for (int c = 0; c < 3; ++c) {
      d[c].resize(static_cast<size_t>(n));
      for (LONG i = 0; i < n; ++i) {
        const CAD_ColorStruct* r = At(m_dim, i);
        int v = c == 0 ? r->Red : c == 1 ? r->Green : r->Blue;
        int k = c == 0 ? key->Red : c == 1 ? key->Green : key->Blue;
        d[c][static_cast<size_t>(i)] = std::abs(v - k);
      }
      sorted[c] = d[c];
      std::sort(sorted[c].begin(), sorted[c].end());
    }
    long bestScore = 10000;
    for (LONG i = 0; i < n; ++i) {
      long score = 3;
      for (int c = 0; c < 3; ++c) {
        int di = d[c][static_cast<size_t>(i)];
        score += std::lower_bound(sorted[c].begin(), sorted[c].end(), di) - sorted[c].begin();
      }
      if (score < bestScore) {
        bestScore = score;
        chosen = i;
      }
    }
  }
  if (chosen < 0) return 0;
  const CAD_ColorStruct* rec = At(m_dim, chosen);
  if (out) *out = *rec;
  return rec->Id;
}
