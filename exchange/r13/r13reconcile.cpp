/*
 * Collects handle ranges to remove and entities to put in, then sorts both and applies them to a
 * block's entity list in one walk. Two cursors only move forward along the sorted collections, so
 * the list must be in rising handle order for the matches to be found. A removal is tested before
 * a replacement, and the walk stops early once both collections are used up.
 */
#include "exchange/r13/r13reconcile.h"

#include <algorithm>
#include <cstdlib>

#include "exchange/interface/bitreader.h"
#include "exchange/r13/r13drawing.h"

namespace {
// A link distance: above 0x1000000 none, else one less than given.
uint32_t Distance(const char* text) {
  uint32_t v = 0;
  if (*text) KDW_ParseHandle(text, &v);
  if (v > 0x1000000) return 0;
  return v > 0 ? v - 1 : 0;
}
}  // namespace

uint32_t CR13EntityReconciler::HandleOf(const CR13Entity* entity) {
  uint32_t h = 0;
  if (entity && entity->GetHandle()) KDW_ParseHandle(entity->GetHandle(), &h);
  return h;
}

void CR13EntityReconciler::AddLinkGaps(CR13Entity* entity) {
  if (!entity) return;
  const uint32_t p = Distance(entity->PrevLinkText());
  const uint32_t n = Distance(entity->NextLinkText());
  const uint32_t h = HandleOf(entity);
  // For handle number 100 and a previous link of 5 the neighbour is 95, so p is 4 and the range is
  // 96 to 99. The tests keep h - p above 0 and h + n within 32 bits.
  if (p > 0 && h > p) m_removals.push_back({h - p, h - 1});
  if (n > 0 && h <= 0xFFFFFFFFu - n) m_removals.push_back({h + 1, h + n});
}

void CR13EntityReconciler::AddReplacement(CR13Entity* entity) {
  if (!entity) return;
  m_replacements.push_back(entity);
}

void CR13EntityReconciler::Reset() {
  m_removals.clear();
  m_replacements.clear();
  m_removalAt = m_replacementAt = 0;
}

void CR13EntityReconciler::Sort() {
  std::sort(m_removals.begin(), m_removals.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  // Overlapping or touching ranges as one.
  size_t out = 0;
  for (size_t i = 0; i < m_removals.size(); ++i) {
    // Ranges 5 to 8 and 9 to 12 touch and become 5 to 12.
    if (out > 0 && m_removals[i].first <= m_removals[out - 1].last + 1) {
      m_removals[out - 1].last = std::max(m_removals[out - 1].last, m_removals[i].last);
    } else {
      m_removals[out++] = m_removals[i];
    }
  }
  m_removals.resize(out);
  std::stable_sort(m_replacements.begin(), m_replacements.end(),
                   [](CR13Entity* a, CR13Entity* b) { return HandleOf(a) < HandleOf(b); });
}

int CR13EntityReconciler::CheckRemoval(CR13Entity* entity) {
  const uint32_t h = HandleOf(entity);
  while (m_removalAt < m_removals.size() && m_removals[m_removalAt].last < h) ++m_removalAt;
  if (m_removalAt >= m_removals.size() || m_removals[m_removalAt].first > h) return 0;
  switch (entity->Record().common.type) {
    // These leave the list only with their owner, in Apply.
    case CDB_ATTRIB:
    case CDB_SEQEND:
    case CDB_VERTEX: return 0;
    case CDB_POLYLINE: return 2;
    case CDB_INSERT: return 3;
    default: return 1;
  }
}

CR13Entity* CR13EntityReconciler::FindReplacement(CR13Entity*, uint32_t handle) {
  // The cursor stays on a match; Apply moves it on.
  while (m_replacementAt < m_replacements.size() && HandleOf(m_replacements[m_replacementAt]) < handle)
    ++m_replacementAt;
  if (m_replacementAt < m_replacements.size() && HandleOf(m_replacements[m_replacementAt]) == handle)
    return m_replacements[m_replacementAt];
  return nullptr;
}

void CR13EntityReconciler::Apply() {
  if (m_removals.empty() && m_replacements.empty()) return;
  CR13EntityList* list = m_block ? m_block->GetEntityList() : nullptr;
  if (!list) return;
  Sort();
  m_removalAt = m_replacementAt = 0;
  list->HoldAll();
  KDW_BigVector<CR13Entity*>& v = list->m_list;
  KDW_BigVector<CR13Entity*> kept;
  kept.reserve(v.size());
  size_t i = list->m_head;
  for (; i < v.size(); ++i) {
    if (m_removalAt >= m_removals.size() && m_replacementAt >= m_replacements.size()) break;
    CR13Entity* e = v[i];
    if (const int removal = CheckRemoval(e)) {
      delete e;
      if (removal >= 2)
        while (i + 1 < v.size()) {
          const short t = v[i + 1]->Record().common.type;
          if (t != CDB_ATTRIB && t != CDB_SEQEND && t != CDB_VERTEX) break;
          delete v[++i];
        }
      continue;
    }
    if (CR13Entity* r = FindReplacement(e, HandleOf(e))) {
      // The replacement may be the very entity in the list, which must then not be deleted.
      if (r != e) delete e;
      kept.push_back(r);
      // The replacement is placed once.
      ++m_replacementAt;
      continue;
    }
    kept.push_back(e);
  }
  // The rest follows untouched. Slots before the old head were not copied, so the head becomes 0.
  kept.insert(kept.end(), v.begin() + std::ptrdiff_t(i), v.end());
  v.swap(kept);
  list->m_head = 0;
  if (list->m_current > list->GetCount()) list->m_current = list->GetCount();
}
