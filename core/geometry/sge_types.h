// Shared vocabulary of the plane-geometry functions: result codes, tolerances
// and the relation codes that callers switch on.
#pragma once

// Result of a geometry function: 0 done, a positive relation code, -1/-2 for
// degenerate input, -(100 + N) when the N-th argument of the pointer form
// (a point counting as one argument) is out of range.
typedef int SGE_Status;

enum {
  SGE_OK = 0,
  SGE_DEGENERATE1 = -1,
  SGE_DEGENERATE2 = -2,
};

// The tolerances are written with exactly these digits: range checks compare
// against them, so a full-precision 2*pi lies outside [0, SGE_TWO_PI].
constexpr double SGE_EPS_LEN = 0.001;    // coincident points, minimum length/radius/axis
constexpr double SGE_EPS_FINE = 0.0001;  // zero angle, vertical/horizontal test, b snap grid
constexpr double SGE_EPS_ECC = 0.00001;  // eccentricity bounds
constexpr double SGE_TWO_PI = 6.283185307;
constexpr double SGE_PI = 3.141592654;
constexpr double SGE_HALF_PI = 1.570796327;

// Meeting of two segments (SGE_InterLinLin_02).
enum SGE_LinLinInter {
  SGE_LLI_CROSS = 1,            // proper crossing inside both segments
  SGE_LLI_END2_IN1 = 2,         // an end point of segment 2 lies inside segment 1
  SGE_LLI_CROSS_EXT2 = 3,       // segment 1 crosses the extension of segment 2
  SGE_LLI_END1_ON_EXT2 = 4,     // an end point of segment 1 lies on the extension of segment 2
  SGE_LLI_END1_IN2 = 5,         // an end point of segment 1 lies inside segment 2
  SGE_LLI_EXT1_CROSS2 = 6,      // the extension of segment 1 crosses segment 2
  SGE_LLI_END2_ON_EXT1 = 7,     // an end point of segment 2 lies on the extension of segment 1
  SGE_LLI_END_END = 8,          // the segments meet end point to end point
  SGE_LLI_COLLINEAR_TOUCH = 9,  // collinear, touching end to end at one point
  SGE_LLI_EXT_EXT = 10,         // the extensions of both segments cross
  SGE_LLI_PARALLEL = -2,        // parallel and apart
  SGE_LLI_OVERLAP = -3,         // collinear and overlapping
  SGE_LLI_DISJOINT = -4,        // collinear and disjoint
};

// Point against a directed segment (SGE_RelLinPnt_02).
enum SGE_LinPntRel {
  SGE_LPR_RIGHT = 1,
  SGE_LPR_LEFT = 2,
  SGE_LPR_ON = 3,
  SGE_LPR_AT_START = 4,
  SGE_LPR_AT_END = 5,
  SGE_LPR_ON_EXT = 6,
};

// Point against a circle, arc, ellipse or elliptic arc.
enum SGE_CirPntRel {
  SGE_CPR_ON = 1,
  SGE_CPR_CENTRE = 2,
  SGE_CPR_OUTSIDE = 3,
  SGE_CPR_INSIDE = 4,
  SGE_CPR_OFF_ARC = 5,  // on the circle outside the arc's sweep
};

// Point against a closed polygon (SGE_RelPntPly_02).
enum SGE_PlyPntRel {
  SGE_PPR_OUTSIDE = 1,
  SGE_PPR_INSIDE = 2,
  SGE_PPR_ON_EDGE = 3,
  SGE_PPR_AT_VERTEX = 4,
};

// Two segments without their meeting point (SGE_RelLinLin_02).
enum SGE_LinLinRel {
  SGE_LLR_CROSS = 1,
  SGE_LLR_END2_IN1 = 2,
  SGE_LLR_CROSS_EXT2 = 3,
  SGE_LLR_END1_ON_EXT2 = 4,
  SGE_LLR_END1_IN2 = 5,
  SGE_LLR_EXT1_CROSS2 = 6,
  SGE_LLR_END2_ON_EXT1 = 7,
  SGE_LLR_END_END = 8,
  SGE_LLR_EXT_EXT = 9,
  SGE_LLR_COL_DISJOINT = 10,
  SGE_LLR_COL_IDENTICAL = 11,
  SGE_LLR_COL_TOUCH = 12,
  SGE_LLR_COL_2_IN_1 = 13,
  SGE_LLR_COL_1_IN_2 = 14,
  SGE_LLR_COL_OVERLAP = 15,
  SGE_LLR_PARALLEL = 16,
};

// Segment against a circle (SGE_RelLinCir_02).
enum SGE_LinCirRel {
  SGE_LCR_TOUCH = 1,  // the line touches the circle at a point of the segment
  SGE_LCR_TOUCH_BEYOND_P1 = 2,
  SGE_LCR_TOUCH_BEYOND_P2 = 3,
  SGE_LCR_CROSS = 4,  // crosses; nearest point to the centre inside the segment
  SGE_LCR_CROSS_NEAR_P1 = 5,
  SGE_LCR_CROSS_NEAR_P2 = 6,
  SGE_LCR_MISS = 7,
};

// Two circles (SGE_RelCirCir_02).
enum SGE_CirCirRel {
  SGE_CCR_CROSS = 1,
  SGE_CCR_TOUCH_OUTSIDE = 2,
  SGE_CCR_APART = 3,
  SGE_CCR_TOUCH_INSIDE = 4,
  SGE_CCR_INSIDE = 5,
  SGE_CCR_CONCENTRIC = 6,
};
