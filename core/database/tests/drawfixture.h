// A drawing of prims for the scan, selection and area tests: the project
// fixture's window made a square sheet where one world unit is one pixel
// (the pick margin of 12 pixels is 12 units), with prims whose stored boxes
// are measured as painting would measure them.
#pragma once

#include <vector>

#include "core/database/tests/fixture.h"

namespace fixture {

class Drawing : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    SheetWindow(w, 180.0, 200);
    w->SetPickPixels(12);
    // The project's own layer as the window shows it, for walks without the
    // window's copy.
    CAD_LayerRec l;
    w->GetLayer(&l, 0);
    f->SetLayerAt(&l, 0);
  }
  // The stored box brought up to date, as a paint would.
  void Boxed(LONG p) {
    f->PrimAt(p)->Flags |= PRIM_SET_SIZE;
    f->RefreshPrimExtent(p);
  }
  LONG Seg(double x1, double y1, double x2, double y2) {
    LONG p = Line(x1, y1, x2, y2);
    Boxed(p);
    return p;
  }
  LONG Circle(double cx, double cy, double r) {
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawCircle(cx, cy, r);
    Boxed(p);
    return p;
  }
  // A closed polyline through the points (the first repeated at the end).
  LONG Poly(std::vector<double> xy) {
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawMove(xy[0], xy[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) f->DrawLineTo(xy[i], xy[i + 1]);
    f->DrawLineTo(xy[0], xy[1]);
    Boxed(p);
    return p;
  }
  LONG Rect(double x1, double y1, double x2, double y2) { return Poly({x1, y1, x2, y1, x2, y2, x1, y2}); }
  // A prim of its own object.
  LONG ObjectSeg(double x1, double y1, double x2, double y2) {
    LONG o = f->InsertObject(0);
    f->SetCurObject(o);
    LONG p = Seg(x1, y1, x2, y2);
    f->SetCurObject(-1);
    return p;
  }
};

}  // namespace fixture
