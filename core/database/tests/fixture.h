// A small project built in code for the database tests: a drawing of scale
// 100 on A3, three layers (the second of scale 50 with its origin moved),
// one plan showing them, and a window onto it. The command log can be
// switched on into a temporary folder and read back line by line.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/logcapture.h"
#include "core/database/windowdata.h"

namespace fixture {

// The command log written into a folder of its own while it lives.
using ::LogCapture;

inline CAD_LayerRec Layer(const char* name, double scale, double ox = 0.0, double oy = 0.0) {
  CAD_LayerRec l;
  std::memset(&l, 0, sizeof l);
  std::strcpy(l.Name, name);
  l.Mode = 2;
  l.Scale = scale;
  l.OriginX = ox;
  l.OriginY = oy;
  return l;
}

// Each layer inserted into the project and shown on the plan (mode 2).
inline void ShowLayers(CAD_FileData* f, int16_t plan, std::initializer_list<CAD_LayerRec*> layers) {
  for (CAD_LayerRec* l : layers) {
    CAD_PlanLayer e;
    std::memset(&e, 0, sizeof e);
    e.PlanId = plan;
    e.LayerId = f->InsertLayer(l);
    e.Mode = 2;
    f->InsertPlanLayer(plan, &e, -1);
  }
}

// Table entries and point records with everything but the named fields zero.
inline CAD_LStyleStruct LStyle(const char* name, int16_t id, double thickness = 0.0) {
  CAD_LStyleStruct s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.Name, name);
  s.Id = id;
  s.Thickness = thickness;
  return s;
}
inline CAD_FontStruct Font(const char* name, int16_t id) {
  CAD_FontStruct s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.Name, name);
  s.Id = id;
  return s;
}
inline CAD_ColorStruct Color(const char* name, int16_t id, int r, int g, int b) {
  CAD_ColorStruct c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.Name, name);
  c.Id = id;
  c.Red = static_cast<int16_t>(r);
  c.Green = static_cast<int16_t>(g);
  c.Blue = static_cast<int16_t>(b);
  return c;
}
// The window's layer 0 at scale 1, origin 0, on a square sheet of `sheet`
// millimetres, made its drawing and work layer and fitted into a square
// client area of `client` pixels (at zoom 1 a world unit is client / sheet
// pixels, with the origin at the client's centre).
inline void SheetWindow(CAD_WindowData* w, double sheet, int client) {
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 0), 0);
  l.Scale = 1.0;
  l.Width = l.Length = sheet;
  l.OriginX = l.OriginY = 0.0;
  w->SetLayer(&l, 0);
  w->SetDrawLayer(0);
  w->SetWorkLayer(0);
  w->SetDrawSize(client, client);
}

inline CAD_PointRec Pt(uint32_t code, double a = 0.0, double b = 0.0) {
  CAD_PointRec r;
  std::memset(&r, 0, sizeof r);
  r.Code = code;
  r.X = a;
  r.Y = b;
  return r;
}

// The copy buffer's drawing angle set for as long as it lives, then put
// back: a link placement adds that angle, and the buffer outlives a test.
class BufferAngle {
 public:
  explicit BufferAngle(double angle) : saved_(CopyBuffer.GetAngle()) { CopyBuffer.SetAngle(angle); }
  ~BufferAngle() { CopyBuffer.SetAngle(saved_); }
  BufferAngle(const BufferAngle&) = delete;
  BufferAngle& operator=(const BufferAngle&) = delete;

 private:
  double saved_;
};

// A project in the open-project list with its window current.
class Project : public ::testing::Test {
 protected:
  void SetUp() override {
    fileId_ = FileWindowList.InsertFile();
    ASSERT_GT(fileId_, 0);
    ASSERT_EQ(FileWindowList.SetCurFile(fileId_), 0);
    f = CurFile;
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    info.Scale = 100.0;
    info.Width = 420.0;
    info.Length = 297.0;
    f->SetInfo(&info);
    CAD_PlanRec plan;
    std::memset(&plan, 0, sizeof plan);
    std::strcpy(plan.Name, "1F");
    planId_ = static_cast<int16_t>(f->InsertPlan(&plan, -1));
    CAD_LayerRec a = Layer("A", 100.0), b = Layer("B", 50.0, 10.0, 20.0), c = Layer("C", 100.0);
    ShowLayers(f, planId_, {&a, &b, &c});
    f->InsertObject(0);  // the sentinel every project holds
    windowId_ = FileWindowList.InsertWindow(fileId_);
    ASSERT_EQ(FileWindowList.SetCurWindow(windowId_), 0);
    w = CurWindow;
    w->UpdateLayers(f, 1);
    w->SetDrawLayer(0);
    f->SetCurLayerIdx(0);
    f->SetUndo();
  }
  void TearDown() override {
    FileWindowList.DeleteWindow(windowId_);
    FileWindowList.DeleteFile(fileId_);
  }

  // A prim on the current layer with the given line segments recorded.
  LONG Line(double x1, double y1, double x2, double y2) {
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawLine(x1, y1, x2, y2);
    return p;
  }
  CAD_PrimRec Prim(LONG i) {
    CAD_PrimRec p{};
    f->GetPrim(i, &p);
    return p;
  }
  CAD_ObjectRec Object(LONG i) {
    CAD_ObjectRec o{};
    f->GetObject(i, &o);
    return o;
  }
  CAD_PointRec Point(LONG i) {
    CAD_PointRec r{};
    f->GetPointAt(0, i, &r);
    return r;
  }
  std::vector<LONG> List(C_DIM& d) {
    std::vector<LONG> v;
    for (LONG i = 0; i < d.Count(); ++i) v.push_back(*reinterpret_cast<LONG*>(d.Ptr(i)));
    return v;
  }

  CAD_FileData* f = nullptr;
  CAD_WindowData* w = nullptr;
  LONG fileId_ = 0;
  LONG windowId_ = 0;
  int16_t planId_ = 0;
};

}  // namespace fixture
