// The geometry of one trim: the new data of a picked line, double-line
// segment, arc or elliptic arc against the cutting edge. The element keeps
// the part on the pick's side between the crossings nearest the pick; one
// that does not reach the edge is lengthened along its own carrier up to
// it. Nothing here touches the drawing.
#pragma once

#include "platform/base/wintypes.h"

// One record of the trim list: the element's kind (the data walk's kinds),
// its prim, its index in the prim's data walk and its data.
struct CAD_TrimElemRec {
  char Kind;
  LONG Prim;
  LONG Element;
  double V[7];
};

// Results of a trim.
enum {
  TRM_OK = 0,
  TRM_NO_CROSSING = -1,
  TRM_DEGENERATE = -2,
  TRM_PARALLEL = -3,
  TRM_OVERLAP = -4,
  TRM_COLLINEAR_APART = -5,
  TRM_CONCENTRIC = -6,
  TRM_JOINT = -7,  // a joint between the pairs of a double line would be lengthened
};

// An arc's data turned counter-clockwise, its angles reduced below a full
// turn and its sweep made to agree with them.
void TRM_NormaliseArc(double* v);

// The trim of the picked element (kind 2, 3, 5 or 11, data in) picked at
// (px, py) against the cutting edge edge[0] (and edge[1], the other line of
// a double-line edge, when doubleEdge): the new data in out (a copy of in
// when the case keeps the element). multi and element are the picked prim's
// "more than one element" flag and the element's index, for the double-line
// joint rule. One of the TRM_ results.
int TRM_TrimElement(const CAD_TrimElemRec* edge, bool doubleEdge, char kind, const double* in, double px, double py,
                    bool multi, LONG element, double* out);
