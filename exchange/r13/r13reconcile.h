// The reconciliation of a DWG R13 space block's entity list: the handles
// that lie in the gaps of the entities' links leave the list (an INSERT or
// POLYLINE with the ATTRIB, VERTEX and SEQEND run behind it), and entities
// read again replace the entries of their handles, in one ordered pass.
// The collections are sorted in O(n log n) and applied in one pass whatever
// their size (no rounds of a bounded size, each of which would walk the
// whole list again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CR13Block;
class CR13Entity;

class CR13EntityReconciler {
 public:
  explicit CR13EntityReconciler(CR13Block* block) : m_block(block) {}
  // Nothing is applied.
  ~CR13EntityReconciler() { Reset(); }
  CR13EntityReconciler(const CR13EntityReconciler&) = delete;
  CR13EntityReconciler& operator=(const CR13EntityReconciler&) = delete;

  // The handles strictly between the entity and the entities its links
  // reach (distances above 0x1000000 are none), kept as ranges, so a far
  // link costs no more than a near one.
  void AddLinkGaps(CR13Entity* entity);
  // The entity replaces the list entry of its handle (it passes to the list
  // then; one that meets no entry stays the caller's).
  void AddReplacement(CR13Entity* entity);
  // Both collections sorted and applied to the block's list.
  void Apply();
  void Reset();
  void Flush() {
    Apply();
    Reset();
  }
  // 0 keep, 1 remove, 2 remove with the run behind it (POLYLINE), 3 the
  // same for an INSERT; the removal cursor moves on.
  int CheckRemoval(CR13Entity* entity);
  // The replacement of that handle, or null; the cursor moves on.
  CR13Entity* FindReplacement(CR13Entity* entity, uint32_t handle);
  static int Compare(int32_t a, int32_t b) { return a > b ? 1 : a < b ? -1 : 0; }
  // The handle number of an entity (0 without one).
  static uint32_t HandleOf(const CR13Entity* entity);

 private:
  struct Range {
    uint32_t first, last;
  };
  void Sort();
  CR13Block* m_block;
  std::vector<Range> m_removals;
  std::vector<CR13Entity*> m_replacements;
  size_t m_removalAt = 0;
  size_t m_replacementAt = 0;
};
