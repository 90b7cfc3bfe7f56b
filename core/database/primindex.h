// A grid over the stored extent boxes of a project's prims, so that the
// pick, the scans, the selection and the area detection visit only the
// prims near a rectangle instead of every prim of the project.
//
// The grid is built on first use and kept with the project. It answers from
// the boxes it was built from, and is kept current without building it
// again for a change of a few prims: a change of one prim's box in place is
// noted with its index (CAD_FileData::NotePrimChanged(index)), and such
// prims, like the prims appended since the build, are checked one by one
// by every query until there are enough of them to build anew; a change of
// many at once bumps the project's prim revision (NotePrimChanged()), and
// the next query builds the grid again. A changed prim is struck out of the
// cells and tested from its record: the cells answer a prim only while its
// box is as the build found it, so a query gives exactly the prims whose
// stored box overlaps the rectangle, in ascending index order, as a walk over
// all prims would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"

class CAD_FileData;

// Off: every query walks all prims (the plain walk the index stands in for;
// the tests and the benchmark compare the two).
extern bool CAD_PrimIndexOn;

class CAD_PrimIndex {
 public:
  // Indices of the prims whose stored box overlaps the rectangle (edges
  // touching count), ascending. Deleted and hidden prims are included: the
  // callers filter as their walk would.
  void Query(CAD_FileData& f, LONG left, LONG bottom, LONG right, LONG top, std::vector<LONG>& out);
  // The share of the grid's cells that the rectangle meets (1 with no grid
  // to speak of): a query of most of them answers most prims, which a walk
  // gives faster and in order.
  double Share(CAD_FileData& f, LONG left, LONG bottom, LONG right, LONG top);
  // The prims whose record puts them on a layer flagged in `layers` (by
  // layer index), ascending, as a walk over every prim would find them,
  // deleted and hidden ones included. Answered from the prims' layers at
  // the build, kept as their boxes are: false (out empty) while the grid
  // is not current, and the caller walks instead of waiting for a build.
  bool OfLayers(CAD_FileData& f, const std::vector<char>& layers, std::vector<LONG>& out);
  // Forgets the grid (it is built again on the next query).
  void Clear();
  // Prim `index`'s box or measure changed in place: every query checks it
  // until the next build. false when too many are noted (the caller bumps
  // the revision instead).
  bool Note(LONG index);
  // How often the grid was built (for the tests of its upkeep).
  LONG Builds() const { return m_builds; }

 private:
  void Build(CAD_FileData& f);
  // Builds when the grid is missing or behind the prims.
  void Ready(CAD_FileData& f);
  bool Current(const CAD_FileData& f) const;
  // The prims by the layer they were on at the build.
  void BuildLayers(CAD_FileData& f, LONG n);
  // The cells the rectangle meets; false with no grid or an empty rectangle.
  bool Cells(LONG l, LONG b, LONG r, LONG t, int& c0, int& c1, int& r0, int& r1) const;
  LONG m_built = -1;        // prims covered by the grid; -1 none
  uint64_t m_revision = 0;  // the project's prim revision at the build
  int m_cols = 0, m_rows = 0;
  double m_x0 = 0, m_y0 = 0, m_cellW = 1, m_cellH = 1;
  std::vector<LONG> m_cellStart;  // m_cols * m_rows + 1 offsets into m_items
  struct Box {
    LONG l = 1, b = 1, r = 0, t = 0;  // empty
  };
  struct Large {
    LONG index;
    Box box;
  };
  // The cells a box at the build met.
  void CellRange(const Box& box, int& c0, int& c1, int& r0, int& r1) const;
  std::vector<LONG> m_items;       // by cell; -1 where a changed prim was
  std::vector<Large> m_large;      // prims spanning too many cells, with their boxes
  std::vector<LONG> m_unmeasured;  // prims without a box at the build
  std::vector<LONG> m_changed;     // prims noted since the build
  std::vector<uint8_t> m_isNoted;  // per prim: in m_changed
  // Per prim, its box at the build while it is unchanged (empty otherwise):
  // the queries read these, not the records.
  std::vector<Box> m_boxes;
  std::vector<uint64_t> m_answer;  // a query's answer, a bit per prim
  // Prims by their layer at the build, ascending in each: layer l's run from
  // m_layerStart[l] to m_layerStart[l + 1].
  std::vector<LONG> m_layerStart, m_layerItems;
  LONG m_builds = 0;
};
