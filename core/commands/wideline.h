// Double lines as the editing commands hold them: each pair of edges (the
// first edge at an even element number, the second after it) as its
// centre line, width and the side its first edge lies on; and the edges
// drawn back from such a chain with their corners mitred.
#pragma once

#include <vector>

struct EDT_WideSegment {
  double c[4] = {};      // centre line start x, y, end x, y
  double width = 0;      // at the start: the second edge's start from the first edge's line
  double widthEnd = 0;   // at the end: the first edge's end from the second edge's line
  double side = 1;       // 1: the first edge lies left of the centre line, -1 right
  bool brk = false;      // a break: the chain ends before it and starts again after it
};

// The segment of two edges; false when they start or end together (within
// 0.001), which gives no width.
bool EDT_WideSegmentOf(const double* first, const double* second, EDT_WideSegment* out);
// An edge of the segment: half its width (or widthEnd with atEnd) to the
// first edge's side (edge 0) or the other (edge 1).
void EDT_WideEdge(const EDT_WideSegment& s, int edge, bool atEnd, double* out);
// Draws the chain into the current prim as kind-3 edges, the first edge of
// each segment first. Neighbouring segments meet at the crossings of their
// edges on each side; a break, or edges that do not cross, leave each edge
// at its own end. Segments shorter than 0.001 are left out (the next
// starts at its own edges), and so is an edge of no length.
void EDT_DrawWideChain(const std::vector<EDT_WideSegment>& chain, bool lastAtEnd);
