// The box round what an export writes, gathered from the core's output
// elements as the walk reads them (in the file's coordinates, the output
// origin applied): both writers put it into their drawing's header.
#pragma once

struct CVX_Extent {
  bool any = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // A point, or a circle of radius r about it; values that are not finite
  // are left out.
  void Add(double x, double y, double r = 0.0);
  // What an output element of that kind reaches: points, circles and arcs
  // by their radius, ellipses by their major axis, texts by their place.
  void Reach(int kind, const double* values);
};
