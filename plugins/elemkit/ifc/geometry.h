// The element geometry the IFC export reads from the objects' prims: the
// corners of rectangular outlines and their axis, outline points, axis
// lines, the sizes kept in system attributes and VRML heights, and the
// placement of doors and windows in the walls that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/wintypes.h"

struct ELK_WallRecord;

namespace elk {

struct Pt {
  double x = 0, y = 0;
};
struct Seg {
  Pt a, b;
};
struct Quad {
  Pt a, b, c, d;
};

// The start points of the four lines of the object's first prim, a closed
// outline of exactly four lines; false otherwise.
bool ReadQuadCorners(LONG object, Quad* q);
// The axis of a rectangular element: start point and direction (radians).
void QuadAxis(double length, double width, const Quad& q, Pt* start, double* angle);
// The points of the first prim's lines: the first start, then every end;
// empty when the prim holds anything but lines. No limit on their number.
std::vector<Pt> ReadOutlinePoints(LONG object);
// The longest line of a grid axis object and its last text (label kept
// when there is none); false without a line.
bool ReadAxisLine(LONG object, Seg* line, std::string* label);
// Where two segments cross (touching included); false when they do not.
bool IntersectLines(const Seg& s, const Seg& t, Pt* out);
// 1 outside, 2 inside, 3 on an edge, 4 at a vertex; -1 for no polygon.
int PointInPolygon(const Pt& p, const std::vector<Pt>& poly);

struct ColumnDims {
  double x = 0, y = 0, height = 0, base = 0;
};
struct WallDims {
  double length = 0, thickness = 0, height = 0, base = 0;
};
ColumnDims ReadColumnDims(LONG object);
WallDims ReadWallDims(LONG object, const Quad& q);
// Floors and roofs: thickness and base; ceilings: their height c and base.
void ReadPlaneDims(LONG object, bool ceiling, double* thickness, double* base);
// The real values of system attributes 1 to n (1 is "オブジェクト名"), 0
// where missing, and their names when asked. Taken from one read: a read
// copies all of the object's attributes.
void SystemAttrReals(LONG object, int n, double* values, std::string* names = nullptr);

// The exported walls with their outlines, searched by box first.
class WallIndex {
 public:
  WallIndex(const std::vector<LONG>& objects, const std::vector<uint32_t>& walls,
            const std::vector<ELK_WallRecord>& records);
  // The first wall (in export order) holding A and C, or B and D; -1 when none.
  int HostOf(const Quad& q) const;
  uint32_t Wall(int k) const { return m_walls[static_cast<size_t>(k)]; }
  const ELK_WallRecord& Record(int k) const;

 private:
  std::vector<std::vector<Pt>> m_polys;
  std::vector<uint32_t> m_walls;
  const std::vector<ELK_WallRecord>& m_records;
  std::unordered_map<uint64_t, std::vector<int>> m_cells;  // walls by the cells their box covers
  double m_cell = 1;
  std::vector<int> Candidates(const Pt& p) const;
};

// The outlines of objects, searched by box for those a polygon meets.
class OutlineIndex {
 public:
  explicit OutlineIndex(const std::vector<LONG>& objects);
  // The positions (in the given order) of the outlines the polygon meets.
  std::vector<size_t> Meeting(const std::vector<Pt>& poly) const;

 private:
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<std::vector<Pt>> m_outlines;
  std::vector<Box> m_boxes;
  std::vector<size_t> m_byX;  // sorted by x0
  double m_widest = 0;        // the widest box
};

struct OpeningPose {
  int kind = 0;       // 1 single swing ... 7 window
  uint32_t wall = 0;  // the host wall instance
  double width = 0, thickness = 0, height = 0, along = 0, across = 0, sill = 0;
  int side = 0, hinge = 0;
  double first = 0, second = 0;
};
// Finds the door or window's host and its position in it; false when the
// object has no opening outline or no wall holds it.
bool PlaceOpening(int kind, LONG object, const WallIndex& walls, OpeningPose* out);

}  // namespace elk
