// Saving the kinds with arrays or owned objects as DWG R13, R14 and R2000:
// polylines with their vertices and SEQEND, inserts with their attributes,
// hatches, splines, lightweight polylines and multilines. The codes are
// checked in the objects as written (each object's bits from the file's
// own map, data/check_dwg.py --objects), whole drawings by the outside
// judges and by the engine reading its files back.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/dwg/dwg_bitwriter.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/tests/judge.h"
#include "engine/model/table.h"
#include "tools/testing/librecad.h"

namespace {

// The bits a writer holds, as '0' and '1'.
std::string BitsOf(const CRweDwgBitWriter& w) {
  std::string s;
  for (size_t i = 0; i < w.BitCount(); ++i) s += (w.Data()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return s;
}

template <class F>
std::string Coded(F write) {
  CRweDwgBitWriter w;
  w.BeginObject();
  write(w);
  return BitsOf(w);
}

// Whether an object's bits end with the run, but for the padding of its
// last byte.
bool EndsWith(const std::string& object, const std::string& run) {
  for (size_t pad = 0; pad < 8 && pad + run.size() <= object.size(); ++pad) {
    if (pad && object[object.size() - pad] != '0') break;
    if (object.compare(object.size() - pad - run.size(), run.size(), run) == 0) return true;
  }
  return false;
}

class DwgComplexWriting : public EngineTest {
 protected:
  // A new drawing of the release, current, with its handle counter past
  // the handles the cases give their objects.
  CRweDrawing* New(int16_t version) {
    n_ = CDBNew(Path("new.dxf").c_str(), version);
    EXPECT_GE(n_, 0);
    CRweDrawing* d = Drawing(n_);
    RWE_SetCurrentDrawing(d);
    if (d->seed < 0x1000) d->seed = 0x1000;
    return d;
  }
  template <class T>
  T* Add(CRweDrawing* d, T* e) {
    e->handle = d->NewHandle();
    e->layer = Layer0(d);
    d->blocks.model.Append(e);
    return e;
  }
  static RWE_HANDLE Layer0(CRweDrawing* d) { return d->layers.FindByName("0")->handle; }
  // Saves the drawing; each object's bits by handle.
  std::map<RWE_HANDLE, std::string> Save(int32_t (*save)(int32_t, const char*), const char* name) {
    const std::string out = Path(name);
    EXPECT_EQ(save(n_, out.c_str()), 0) << RWE_Registry().Message();
    EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
    return ObjectBits(out);
  }
  // Each object's data as bits, by handle.
  static std::map<RWE_HANDLE, std::string> ObjectBits(const std::string& out) {
    std::map<RWE_HANDLE, std::string> objects;
    const std::string lines =
        Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/check_dwg.py' --objects '" + out + "' 2>&1");
    size_t p = 0;
    while (p < lines.size()) {
      size_t e = lines.find('\n', p);
      if (e == std::string::npos) e = lines.size();
      const std::string l = lines.substr(p, e - p);
      p = e + 1;
      const size_t sp = l.find(' ');
      if (sp == std::string::npos) continue;
      std::string bits;
      for (size_t i = sp + 1; i + 1 < l.size(); i += 2) {
        const int v = std::stoi(l.substr(i, 2), nullptr, 16);
        for (int b = 7; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
      }
      objects[std::stoull(l.substr(0, sp), nullptr, 16)] = bits;
    }
    return objects;
  }
  static std::string Check(const std::string& dwg) {
    return Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/check_dwg.py' '" + dwg + "' 2>&1");
  }
  // The common handle data of an entity of model space alone in its
  // chain (no owner, no reactors, both links null, by-layer linetype).
  static std::string ModelHandles(bool r2000, RWE_HANDLE layer) {
    return Coded([&](CRweDwgBitWriter& w) {
      w.WriteHandle(3, 0);
      if (!r2000) w.WriteHandle(5, layer);
      w.WriteHandle(4, 0), w.WriteHandle(4, 0);
      if (r2000) w.WriteHandle(5, layer);
    });
  }
  int32_t n_ = -1;
};

using Save = int32_t (*)(int32_t, const char*);
const struct Release {
  Save save;
  bool r2000;
  const char* name;
} kReleases[] = {{CDBSaveAs, false, "r13.dwg"}, {CDBSaveAs14, false, "r14.dwg"}, {CDBSaveAs15, true, "r2000.dwg"}};

// A file read and saved in a release, its structure and CRCs judged: the
// file written, or "" (a failure reported) when it could not be.
std::string SavedAs(const std::string& src, const Release& r) {
  const int32_t n = CDBStartFileReading(src.c_str());
  EXPECT_GE(n, 0) << RWE_Registry().Message();
  if (n < 0) return "";
  const std::string out = src + "." + r.name;
  const int32_t saved = r.save(n, out.c_str());
  EXPECT_EQ(saved, 0) << RWE_Registry().Message();
  CDBEndOperation(n);
  if (saved != 0) return "";
  EXPECT_EQ(CheckDwg(out).substr(0, 2), "ok") << CheckDwg(out);
  EXPECT_EQ(EzdxfCrc(out), "");
  return out;
}

TEST_F(DwgComplexWriting, VerticesWriteWidthsLinksAndFaceIndices) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    CRweDrawing* d = New(15);
    auto* p = Add(d, new CRwePolyline(RWE_PLINE_2D));
    const struct {
      RWE_HANDLE h;
      double x, sw, ew;
    } vs[] = {{0x300, 0, 2, 2}, {0x301, 1, 2, 3}, {0x302, 2, 0, 0}};
    for (const auto& v : vs) {
      CRweVertex x;
      x.handle = v.h, x.location = {v.x, 0, 0}, x.startWidth = v.sw, x.endWidth = v.ew;
      ASSERT_TRUE(p->AppendVertex(x));
    }
    auto* f = Add(d, new CRwePolyline(RWE_PLINE_FACE));
    f->flags = 64;
    for (int i = 0; i < 3; ++i) {
      CRweVertex x;
      x.handle = RWE_HANDLE(0x400 + i), x.kind = 3, x.flags = 192, x.location = {double(i), 1, 0};
      ASSERT_TRUE(f->AppendVertex(x));
    }
    CRweVertex face;
    face.handle = 0x403, face.kind = 4, face.flags = 128;
    const int16_t idx[4] = {1, 2, -3, 0};
    std::memcpy(face.faceIndex, idx, sizeof idx);
    ASSERT_TRUE(f->AppendVertex(face));
    const RWE_HANDLE layer = Layer0(d);
    auto objects = Save(r.save, r.name);
    // Equal widths other than 0 go out as one negated width.
    auto fields = [](double x, std::initializer_list<double> widths) {
      return Coded([&](CRweDwgBitWriter& w) {
        w.WriteChar(0);
        w.Write3BitDouble(CRweVector3(x, 0, 0));
        for (double v : widths) w.WriteBitDouble(v);
        w.WriteBitDouble(0), w.WriteBitDouble(0);
      });
    };
    EXPECT_NE(objects[0x300].find(fields(0, {-2.0})), std::string::npos);
    EXPECT_NE(objects[0x301].find(fields(1, {2.0, 3.0})), std::string::npos);
    EXPECT_NE(objects[0x302].find(fields(2, {0.0, 0.0})), std::string::npos);
    // Links where a neighbour's handle is not the next one: the first
    // (previous null) and the last (next null); none in the middle.
    auto tail = [&](RWE_HANDLE own, bool links, RWE_HANDLE prev, RWE_HANDLE next) {
      return Coded([&](CRweDwgBitWriter& w) {
        CRweDwgWriter::RelativeRef(w, own, p->handle);
        w.WriteHandle(3, 0);
        if (!r.r2000) w.WriteHandle(5, layer);
        if (links) CRweDwgWriter::RelativeRef(w, own, prev), CRweDwgWriter::RelativeRef(w, own, next);
        if (r.r2000) w.WriteHandle(5, layer);
      });
    };
    EXPECT_TRUE(EndsWith(objects[0x300], tail(0x300, true, 0, 0x301)));
    EXPECT_TRUE(EndsWith(objects[0x301], tail(0x301, false, 0, 0)));
    EXPECT_TRUE(EndsWith(objects[0x302], tail(0x302, true, 0x301, 0)));
    // A negative face index in full: code 00 and the short.
    const std::string indices = Coded([](CRweDwgBitWriter& w) {
      w.WriteBitShort(1), w.WriteBitShort(2);
      w.WriteBits(0, 2), w.WriteRawShort(0xFFFD);
      w.WriteBitShort(0);
    });
    EXPECT_NE(objects[0x403].find(indices), std::string::npos);
    // The polyface: three vertices and one face, then its vertex references.
    EXPECT_TRUE(EndsWith(objects[f->handle], Coded([](CRweDwgBitWriter& w) {
                                               w.WriteBitShort(3), w.WriteBitShort(1);
                                             }) + Coded([&](CRweDwgBitWriter& w) {
                                               w.WriteHandle(3, 0);
                                               if (!r.r2000) w.WriteHandle(5, layer);
                                               CRweDwgWriter::RelativeRef(w, f->handle, p->handle);
                                               w.WriteHandle(4, 0);
                                               if (r.r2000) w.WriteHandle(5, layer);
                                               w.WriteHandle(4, 0x400), w.WriteHandle(4, 0x403);
                                               w.WriteHandle(3, f->plainSeqend);
                                             })));
    EXPECT_EQ(objects.count(f->plainSeqend), 1u);
    CDBEndOperation(n_);
  }
}

TEST_F(DwgComplexWriting, ThreeDClosedAndInsertScalesAsEachReleaseCodesThem) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    CRweDrawing* d = New(15);
    const RWE_HANDLE layer = Layer0(d);
    // A closed 3-D polyline without vertices: written with its SEQEND and
    // null vertex references, not left out.
    auto* p = Add(d, new CRwePolyline(RWE_PLINE_3D));
    p->flags = 9;
    auto objects = Save(r.save, r.name);
    ASSERT_NE(p->plainSeqend, 0u);
    EXPECT_TRUE(
        EndsWith(objects[p->handle], Coded([&](CRweDwgBitWriter& w) { w.WriteChar(0), w.WriteChar(r.r2000 ? 1 : 0); }) +
                                         ModelHandles(r.r2000, layer) + Coded([&](CRweDwgBitWriter& w) {
                                           w.WriteHandle(4, 0), w.WriteHandle(4, 0);
                                           w.WriteHandle(3, p->plainSeqend);
                                         })));
    EXPECT_EQ(objects.count(p->plainSeqend), 1u);
    CDBEndOperation(n_);
  }
  // The scales of R2000: both flags, or the one scale, or two against it.
  const struct {
    double x, y, z;
    const char* flags;
  } scales[] = {{2, 2, 2, "10"}, {1, 1, 1, "11"}, {1, 2, 3, "01"}, {2, 3, 4, "00"}};
  for (const auto& s : scales) {
    SCOPED_TRACE(s.flags);
    CRweDrawing* d = New(15);
    auto* i = Add(d, new CRweInsert(0));
    i->insertion = {7.25, 3.5, 0};
    i->xScale = s.x, i->yScale = s.y, i->zScale = s.z;
    i->block = d->blocks.paper.handle;
    auto* m = Add(d, new CRweInsert(1));
    m->columns = 3, m->rows = 2, m->columnSpacing = 2.5, m->rowSpacing = 4;
    m->block = d->blocks.paper.handle;
    auto objects = Save(CDBSaveAs15, "scales.dwg");
    const std::string expected = Coded([&](CRweDwgBitWriter& w) {
      w.Write3BitDouble(i->insertion);
      w.WriteBits(s.flags[0] == '1', 1), w.WriteBits(s.flags[1] == '1', 1);
      if (s.flags[1] == '0') w.WriteDouble(s.x);
      if (s.flags[0] == '0') w.WriteDoubleWithDefault(s.y, s.x), w.WriteDoubleWithDefault(s.z, s.x);
      w.WriteBitDouble(0);
      w.Write3BitDouble(CRweVector3(0, 0, 1));
      w.WriteBit(0);
    });
    EXPECT_NE(objects[i->handle].find(expected), std::string::npos);
    // A MINSERT is type 8, its grid after the attributes bit.
    EXPECT_EQ(objects[m->handle].substr(0, 10), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(8); }));
    EXPECT_NE(objects[m->handle].find(Coded([](CRweDwgBitWriter& w) {
      w.WriteBit(0);
      w.WriteBitShort(3), w.WriteBitShort(2), w.WriteBitDouble(2.5), w.WriteBitDouble(4);
    })),
              std::string::npos);
    CDBEndOperation(n_);
  }
}

TEST_F(DwgComplexWriting, AttributesFollowTheirInsertOwnedByItWithTheirSeqend) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    CRweDrawing* d = New(15);
    auto* i = Add(d, new CRweInsert(0));
    i->block = d->blocks.paper.handle;
    CRweAttrib* last = nullptr;
    for (const char* tag : {"A", "B"}) {
      auto* a = new CRweAttrib;
      a->handle = d->NewHandle(), a->layer = Layer0(d), a->tag = tag, a->text = "v", a->height = 1;
      if (*tag == 'B') a->SetExtrusion(CRweVector3(0, 0, -1));
      if (last)
        last->next = a;
      else
        i->attribs = a;
      last = a;
    }
    auto objects = Save(r.save, r.name);
    ASSERT_NE(i->seqend, nullptr);
    const RWE_HANDLE first = i->attribs->handle, second = last->handle, seqend = i->seqend->handle;
    EXPECT_TRUE(EndsWith(objects[i->handle], Coded([&](CRweDwgBitWriter& w) {
                           w.WriteHandle(5, i->block);
                           w.WriteHandle(4, first), w.WriteHandle(4, second), w.WriteHandle(3, seqend);
                         })));
    // Each follower owned by the insert, in entity mode 0; the first
    // attribute's previous link null, the SEQEND's both.
    for (RWE_HANDLE h : {first, second, seqend}) {
      const std::string owner = Coded([&](CRweDwgBitWriter& w) {
        CRweDwgWriter::RelativeRef(w, h, i->handle);
        w.WriteHandle(3, 0);
      });
      EXPECT_NE(objects[h].find(owner), std::string::npos) << h;
    }
    EXPECT_NE(objects[first].find(Coded([&](CRweDwgBitWriter& w) {
      CRweDwgWriter::RelativeRef(w, first, i->handle);
      w.WriteHandle(3, 0);
      if (!r.r2000) w.WriteHandle(5, Layer0(d));
      w.WriteHandle(4, 0);
      CRweDwgWriter::RelativeRef(w, first, second);
    })),
              std::string::npos);
    // The second attribute's own extrusion goes out in every release (in
    // R2000 after the bit that says it is not the default).
    EXPECT_NE(objects[second].find(Coded([&](CRweDwgBitWriter& w) {
      if (r.r2000) w.WriteBit(0);
      w.Write3BitDouble(CRweVector3(0, 0, -1));
    })),
              std::string::npos);
    CDBEndOperation(n_);
  }
}

TEST_F(DwgComplexWriting, HatchSplineAndLightweightPolylineCodes) {
  // An R13 drawing has no LWPOLYLINE or HATCH class: saved as R14, the
  // hatch takes 500 and LWPOLYLINE the next free number, 501.
  CRweDrawing* d = New(13);
  auto* t = Add(d, new CRweHatch);
  t->solidFill = 1, t->patternType = 1, t->pattern = "SOLID";
  static CRweVector2 seed[1] = {{3.25, 4.5}};
  t->seedCount = 1, t->seeds = seed;
  auto* l = Add(d, new CRweLwpolyline);
  static CRweVector2 pts[3] = {{0, 0}, {10, 0}, {10, 5}};
  l->flags = 1, l->vertexCount = 3, l->vertices = pts;
  auto* s = Add(d, new CRweSpline);
  static double knots[304];
  static CRweVector3 ctrl[300];
  for (int k = 0; k < 304; ++k) knots[k] = k < 4 ? 0 : k >= 300 ? 297 : k - 3;
  for (int k = 0; k < 300; ++k) ctrl[k] = {double(k), double(k % 7), 0};
  s->dwgValue1 = 1, s->degree = 3, s->knotCount = 304, s->ctrlCount = 300, s->knots = knots, s->ctrlPoints = ctrl;
  // A multiline of two style lines and three vertices.
  auto* m = Add(d, new CRweMline);
  static double params[2] = {0.5, 1.5};
  static CRweMlineLineParams lines[3][2];
  static CRweMlineVertex mv[3];
  for (int k = 0; k < 3; ++k) {
    lines[k][0] = {1, &params[0], 0, nullptr}, lines[k][1] = {2, params, 1, &params[1]};
    mv[k] = {{double(k), 2, 0}, {1, 0, 0}, {0, 1, 0}, lines[k]};
  }
  m->scale = 1, m->flags = 1, m->lineCount = 2, m->vertexCount = 3, m->vertices = mv;
  auto objects = Save(CDBSaveAs14, "classes.dwg");
  const std::string mline = Coded([](CRweDwgBitWriter& w) {
    w.WriteChar(2), w.WriteBitShort(3);
    for (int k = 0; k < 3; ++k) {
      w.Write3BitDouble(mv[k].point), w.Write3BitDouble(mv[k].direction), w.Write3BitDouble(mv[k].miter);
      w.WriteBitShort(1), w.WriteBitDouble(0.5), w.WriteBitShort(0);
      w.WriteBitShort(2), w.WriteBitDouble(0.5), w.WriteBitDouble(1.5), w.WriteBitShort(1), w.WriteBitDouble(1.5);
    }
  });
  EXPECT_EQ(objects[m->handle].substr(0, 10), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(47); }));
  EXPECT_NE(objects[m->handle].find(mline), std::string::npos);
  EXPECT_EQ(d->classes.builtin[RWE_CLASS_HATCH].number, 500);
  EXPECT_EQ(d->classes.builtin[RWE_CLASS_LWPOLYLINE].number, 501);
  EXPECT_EQ(objects[t->handle].substr(0, 18), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(500); }));
  EXPECT_EQ(objects[l->handle].substr(0, 18), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(501); }));
  // A solid hatch: no pattern between its style and its seed points.
  EXPECT_NE(objects[t->handle].find(Coded([](CRweDwgBitWriter& w) {
    w.WriteBitShort(0), w.WriteBitShort(1), w.WriteBitLong(1), w.Write2RawDouble(3.25, 4.5);
  })),
            std::string::npos);
  // Scenario 1, degree 3: 01000 00001 01000 00011; 300 control points as
  // a long in full.
  const std::string spline = Coded([](CRweDwgBitWriter& w) { w.WriteBits(0x101, 10), w.WriteBits(0x103, 10); });
  EXPECT_EQ(spline, "01000000010100000011");
  EXPECT_NE(objects[s->handle].find(spline), std::string::npos);
  EXPECT_NE(objects[s->handle].find(Coded([](CRweDwgBitWriter& w) {
    w.WriteBits(0, 2), w.WriteRawLong(304), w.WriteBits(0, 2), w.WriteRawLong(300), w.WriteBit(0);
  })),
            std::string::npos);
  // R14's LWPOLYLINE: closed as 512, raw points.
  EXPECT_NE(objects[l->handle].find(Coded([](CRweDwgBitWriter& w) {
    w.WriteBitShort(512), w.WriteBitLong(3);
    for (const CRweVector2& p : pts) w.Write2RawDouble(p.x, p.y);
  })),
            std::string::npos);
  // R2000: the fixed types and the points against the previous ones.
  objects = Save(CDBSaveAs15, "lw2000.dwg");
  EXPECT_EQ(objects[l->handle].substr(0, 10), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(77); }));
  EXPECT_EQ(objects[t->handle].substr(0, 10), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(78); }));
  EXPECT_NE(objects[l->handle].find(Coded([](CRweDwgBitWriter& w) {
    w.WriteBitShort(512), w.WriteBitLong(3);
    w.Write2RawDouble(0, 0);
    w.WriteDoubleWithDefault(10, 0), w.WriteDoubleWithDefault(0, 0);
    w.WriteDoubleWithDefault(10, 10), w.WriteDoubleWithDefault(5, 0);
  })),
            std::string::npos);
}

TEST_F(DwgComplexWriting, ACountBeyondItsFieldFailsNamingTheEntity) {
  static double dashes[40000];
  static CRweMlineVertex vertices[40000];
  struct Case {
    const char* what;
    void (*make)(CRweDrawing*, CRweEntity**);
  } cases[] = {
      {"dashes",
       [](CRweDrawing*, CRweEntity** e) {
         auto* t = new CRweHatch;
         static CRweHatchDefLine line;
         line = CRweHatchDefLine{0, {0, 0}, {0, 1}, 40000, dashes};
         t->pattern = "DASHES", t->defLineCount = 1, t->defLines = &line;
         *e = t;
       }},
      {"multiline vertices",
       [](CRweDrawing*, CRweEntity** e) {
         auto* m = new CRweMline;
         m->vertexCount = 40000, m->vertices = vertices;
         *e = m;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRweDrawing* d = New(15);
    CRweEntity* e = nullptr;
    c.make(d, &e);
    ASSERT_NE(e, nullptr);
    Add(d, e);
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(e->handle));
    const std::string out = Path("cut.dwg");
    for (auto save : {CDBSaveAs, CDBSaveAs14, CDBSaveAs15}) {
      EXPECT_EQ(save(n_, out.c_str()), -1);
      EXPECT_EQ(CDBGetLastError(), RWE_UNSUPPORTED_ENTITY);
      const std::string said = RWE_Registry().Message();
      EXPECT_NE(said.find(std::string(" ") + handle + ":"), std::string::npos) << said;
      EXPECT_NE(said.find(c.what), std::string::npos) << said;
      EXPECT_FALSE(Exists(out));
    }
    CDBEndOperation(n_);
  }
}

}  // namespace

namespace {

// What of the complex kinds the engine's DXF of a DWG read back holds and
// ezdxf's source does not, and the other way round: polylines with their
// vertices, inserts with their attributes, lightweight polylines, splines
// and hatches with their paths, pattern lines and seed points, over model
// space. Empty when they agree (to 1e-4: the engine's DXF keeps six
// significant digits and more). A lightweight polyline read from DWG keeps
// the file's closed bit, 512, which the engine's DXF gives as it is.
std::string ComplexDifferences(const std::string& engineDxf, const std::string& source) {
  const std::string script =
      "import sys, ezdxf\n"
      "from collections import Counter\n"
      "r = lambda p: tuple(round(float(x), 4) for x in p)\n"
      "def path(p):\n"
      "    if hasattr(p, 'vertices'):\n"
      "        return ('poly', p.is_closed, tuple((r(v[:2]), round(v[4] if len(v) > 4 else v[2], 4)) "
      "for v in p.vertices))\n"
      "    out = []\n"
      "    for e in p.edges:\n"
      "        t = e.EDGE_TYPE\n"
      "        if t == 'LineEdge': out.append((t, r(e.start), r(e.end)))\n"
      "        elif t == 'ArcEdge': out.append((t, r(e.center), round(e.radius, 4), round(e.start_angle, 3), "
      "round(e.end_angle, 3), e.ccw))\n"
      "        elif t == 'EllipseEdge': out.append((t, r(e.center), r(e.major_axis), round(e.ratio, 4), "
      "round(e.start_angle, 3), round(e.end_angle, 3), e.ccw))\n"
      "        else: out.append((t, e.degree, r(sum((list(c) for c in e.control_points), [])), r(e.knot_values), "
      "r(e.weights)))\n"
      "    return ('edges', tuple(out))\n"
      "def dump(doc, kinds):\n"
      "    out = []\n"
      "    for e in doc.modelspace():\n"
      "        t = e.dxftype()\n"
      "        if t not in kinds: continue\n"
      "        if t == 'POLYLINE':\n"
      "            if e.is_poly_face_mesh:\n"
      "                vs = [x for x in e.vertices if not x.is_face_record]\n"
      "                fs = [x for x in e.vertices if x.is_face_record]\n"
      "                v = ('faces', tuple(r(x.dxf.location) for x in vs), tuple(tuple(x.get_dxf_attrib(k, 0) "
      "for k in ('vtx0', 'vtx1', 'vtx2', 'vtx3')) for x in fs))\n"
      "            elif e.is_polygon_mesh:\n"
      "                v = ('mesh', e.dxf.m_count, e.dxf.n_count, tuple(r(x.dxf.location) for x in e.vertices))\n"
      "            else:\n"
      "                v = (e.is_2d_polyline, e.is_closed, tuple((r(x.dxf.location), round(x.dxf.start_width, 4), "
      "    round(x.dxf.end_width, 4), round(x.dxf.bulge, 4)) for x in e.vertices))\n"
      "        elif t == 'INSERT':\n"
      "            v = (e.dxf.name.upper(), r(e.dxf.insert), round(e.dxf.xscale, 4), round(e.dxf.yscale, 4), "
      "round(e.dxf.rotation, 3), e.dxf.column_count, e.dxf.row_count, round(e.dxf.column_spacing, 4), "
      "round(e.dxf.row_spacing, 4), tuple(sorted((a.dxf.tag, a.dxf.text, r(a.dxf.insert)) for a in e.attribs)))\n"
      "        elif t == 'LWPOLYLINE':\n"
      "            v = (bool(e.dxf.flags & (1 | 512)), round(e.dxf.const_width, 4), round(e.dxf.elevation, 4), "
      "tuple(r(p) for p in e.get_points('xyseb')))\n"
      "        elif t == 'SPLINE':\n"
      "            v = (e.dxf.degree, e.closed, tuple(r(p) for p in e.control_points), r(e.knots), r(e.weights), "
      "tuple(r(p) for p in e.fit_points))\n"
      "        elif t == 'HATCH':\n"
      "            pl = e.pattern.lines if e.pattern else []\n"
      "            v = (e.dxf.solid_fill, e.dxf.pattern_name.upper(), tuple(path(p) for p in e.paths), len(pl), "
      "tuple(r(s) for s in e.seeds))\n"
      "        out.append((t, e.dxf.layer.upper(), e.dxf.color, v))\n"
      "    return out\n"
      "kinds = set(sys.argv[3].split(','))\n"
      "a = Counter(dump(ezdxf.readfile(sys.argv[1]), kinds)); b = Counter(dump(ezdxf.readfile(sys.argv[2]), kinds))\n"
      "for x in sorted((a - b).elements(), key=str)[:6]: print('engine only:', x)\n"
      "for x in sorted((b - a).elements(), key=str)[:6]: print('source only:', x)\n"
      "if not a: print('nothing compared')\n";
  return Python(script, "'" + engineDxf + "' '" + source + "' POLYLINE,INSERT,LWPOLYLINE,SPLINE,HATCH");
}

TEST_F(DwgComplexWriting, EzdxfsRichDrawingRoundTripsThroughEveryRelease) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty() && std::getenv("CI")) FAIL() << noJudge;
  const std::string rich = Path("rich.dxf");
  ASSERT_EQ(Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/../../../dxf/tests/data/make_rich.py' '" +
                  rich + "' R2000 0 2>&1"),
            "");
  const std::string libreCad = tekuma_testing::LibreCadMissing();
  if (!libreCad.empty() && std::getenv("CI")) FAIL() << libreCad;
  const std::string expected = LibreDwgOfDxf(rich);
  ASSERT_NE(expected.find("E MLINE 1\n"), std::string::npos) << expected;
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    const std::string out = SavedAs(rich, r);
    if (out.empty()) return;
    // LibreDWG: every kind written here counted as in the source, every
    // layer and text there.
    if (noJudge.empty()) {
      const std::string judged = LibreDwg(out);
      EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
      for (size_t p = 0; p < expected.size();) {
        const size_t e = expected.find('\n', p);
        const std::string line = expected.substr(p, e - p);
        p = e + 1;
        const bool ours = line[0] != 'E' || line.find(" POLYLINE") == 1 || line.find(" INSERT ") == 1 ||
                          line.find(" ATTRIB ") == 1 || line.find(" HATCH ") == 1 || line.find(" SPLINE ") == 1 ||
                          line.find(" LWPOLYLINE ") == 1 || line.find(" MLINE ") == 1;
        if (ours) {
          EXPECT_NE(judged.find(line + "\n"), std::string::npos) << line << "\n" << judged;
        }
      }
    }
    // libdxfrw, the second reader (R14 on): model space's inserts with the
    // MINSERT, polylines, hatches, lightweight polylines and splines.
    if (r.save != CDBSaveAs && noJudge.empty()) {
      const std::string second =
          Shell("TEKUMA_JUDGES='" + JudgesFolder() + "' node '" + std::string(TEKUMA_SOURCE_DIR) +
                "/tools/testing/dwg_judge_dxfrw.mjs' '" + out + "' 2>/dev/null");
      for (const char* kind : {"E INSERT 2\n", "E POLYLINE 3\n", "E HATCH 2\n", "E LWPOLYLINE 2\n", "E SPLINE 2\n"})
        EXPECT_NE(second.find(kind), std::string::npos) << kind << second;
    }
    // LibreCAD (libdxfrw) opens R14 and R2000 and paints them.
    if (r.save != CDBSaveAs && libreCad.empty()) {
      EXPECT_EQ(tekuma_testing::LibreCadJudge(out), "");
    }
    const int32_t m = CDBStartFileReading(out.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    const std::string dxf = out + ".dxf";
    ASSERT_EQ(CDBSaveAsDxf15(m, dxf.c_str(), 0), 0) << RWE_Registry().Message();
    EXPECT_EQ(ComplexDifferences(dxf, rich), "");
    CDBEndOperation(m);
  }
}

}  // namespace

namespace {

// A tolerance and a shape of ezdxf's drawing reach LibreDWG from every
// release, with the tolerance's text.
TEST_F(DwgComplexWriting, TolerancesAndShapesReachLibreDwg) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty()) {
    if (std::getenv("CI")) FAIL() << noJudge;
    GTEST_SKIP() << noJudge;
  }
  const std::string dxf = Path("tolerance.dxf");
  ASSERT_EQ(Python("import sys, ezdxf\n"
                   "doc = ezdxf.new('R2000')\n"
                   "doc.styles.add_shx('ltypeshp.shx')\n"
                   "msp = doc.modelspace()\n"
                   "msp.new_entity('TOLERANCE', {'insert': (1, 2, 0), 'content': '{\\\\Fgdt;j}%%v0.5',\n"
                   "               'extrusion': (0, 0, 1), 'x_axis_vector': (1, 0, 0), 'dimstyle': 'Standard'})\n"
                   "msp.add_shape('TRACK1', (3, 4), 2.0, dxfattribs={'rotation': 30})\n"
                   "doc.saveas(sys.argv[1])\n",
                   "'" + dxf + "'"),
            "");
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    const int32_t n = CDBStartFileReading(dxf.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string out = Path(r.name);
    ASSERT_EQ(r.save(n, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
    const std::string judged = LibreDwg(out);
    for (const char* line : {"critical 0\n", "E SHAPE 1\n", "E TOLERANCE 1\n"})
      EXPECT_NE(judged.find(line), std::string::npos) << line << judged;
  }
}

}  // namespace

namespace {

// A drawing past the writer's buffer goes out to the file as it grows and
// gets its head last: a 250,000-vertex polyline (some 11 MB) reads back
// whole, ezdxf's CRC check takes the head, and the object map finds the
// last vertex.
TEST_F(DwgComplexWriting, ALargeDrawingWrittenOutAsItGrowsReadsBackWhole) {
  for (const Release& r : {kReleases[1], kReleases[2]}) {
    SCOPED_TRACE(r.name);
    CRweDrawing* d = New(15);
    auto* p = Add(d, new CRwePolyline(RWE_PLINE_2D));
    const int32_t n = 250000;
    std::vector<CRweVertex> vs(n);
    for (int32_t i = 0; i < n; ++i) vs[size_t(i)].location = {i * 0.5, double(i % 7), 0}, vs[size_t(i)].bulge = i % 3;
    ASSERT_TRUE(p->SetVertices(vs.data(), n));
    auto* after = Add(d, new CRweLine);
    after->end = {3, 4, 0};
    const std::string out = Path(r.name);
    ASSERT_EQ(r.save(n_, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n_);
    std::ifstream f(out, std::ios::binary | std::ios::ate);
    EXPECT_GT(int64_t(f.tellg()), int64_t(9) << 20);
    EXPECT_EQ(EzdxfCrc(out), "");
    const int32_t m = CDBStartFileReading(out.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    const CRweEntity* e = Drawing(m)->blocks.model.first;
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->GetType(), RWE_POLYLINE);
    auto* back = static_cast<const CRwePolyline*>(e);
    ASSERT_EQ(back->vertexCount, n);
    EXPECT_EQ(back->Vertex(n - 1).location.x, (n - 1) * 0.5);
    EXPECT_EQ(back->Vertex(n - 1).bulge, double((n - 1) % 3));
    ASSERT_NE(e->next, nullptr);
    EXPECT_EQ(e->next->GetType(), RWE_LINE);
    CDBEndOperation(m);
  }
}

}  // namespace

namespace {

// LWPOLYLINE takes the next number no class has, past the hatch's, never
// one already taken.
TEST_F(DwgComplexWriting, TheLightweightPolylineClassNumberIsNeverShared) {
  CRweDrawing* d = New(13);
  ASSERT_NE(d->classes.Add("AcDbDictionaryVar", 501, "ObjectDBX Classes", "DICTIONARYVAR", 0, 0, 499), nullptr);
  auto* t = Add(d, new CRweHatch);
  t->solidFill = 1, t->pattern = "SOLID";
  auto* l = Add(d, new CRweLwpolyline);
  static CRweVector2 pts[2] = {{0, 0}, {1, 1}};
  l->vertexCount = 2, l->vertices = pts;
  auto objects = Save(CDBSaveAs14, "shared.dwg");
  EXPECT_EQ(d->classes.builtin[RWE_CLASS_HATCH].number, 500);
  EXPECT_EQ(d->classes.builtin[RWE_CLASS_LWPOLYLINE].number, 502);
  EXPECT_EQ(objects[l->handle].substr(0, 18), Coded([](CRweDwgBitWriter& w) { w.WriteBitShort(502); }));
  // Read back, each class under its own number.
  const int32_t m = CDBStartFileReading(Path("shared.dwg").c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  int lw = 0, hatches = 0;
  for (const CRweEntity* e = Drawing(m)->blocks.model.first; e; e = e->next)
    lw += e->GetType() == RWE_LWPOLYLINE, hatches += e->GetType() == RWE_HATCH;
  EXPECT_EQ(lw, 1);
  EXPECT_EQ(hatches, 1);
}

}  // namespace

namespace {

// An image of ezdxf's drawing goes out with its definition, the definition's
// reactor and the image dictionary that names it, in every release.
TEST_F(DwgComplexWriting, AnImageGoesOutWithItsDefinitionAndDictionary) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty() && std::getenv("CI")) FAIL() << noJudge;
  const std::string dxf = Path("image.dxf");
  ASSERT_EQ(Python("import sys, ezdxf\n"
                   "doc = ezdxf.new('R2000')\n"
                   "d = doc.add_image_def(filename='C:\\\\plans\\\\site.png', size_in_pixel=(640, 480))\n"
                   "doc.modelspace().add_image(d, insert=(2, 3), size_in_units=(6.4, 4.8), rotation=30)\n"
                   "doc.modelspace().add_line((0, 0), (1, 1))\n"
                   "doc.saveas(sys.argv[1])\n",
                   "'" + dxf + "'"),
            "");
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    const std::string out = SavedAs(dxf, r);
    if (out.empty()) return;
    if (noJudge.empty()) {
      const std::string judged = LibreDwg(out);
      EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
      EXPECT_NE(judged.find("E IMAGE 1\n"), std::string::npos) << judged;
      // The image names its definition, which holds the picture's file.
      EXPECT_NE(judged.find("I C:\\plans\\site.png"), std::string::npos) << judged;
      EXPECT_NE(judged.find("E LINE 1\n"), std::string::npos) << judged;
      // libdxfrw (R14 on) reads the image too.
      if (r.save != CDBSaveAs) {
        const std::string second = LibDxfrw(out);
        EXPECT_NE(second.find("E IMAGE 1\n"), std::string::npos) << second;
      }
    }
  }
}

}  // namespace

namespace {

// An R14 viewport saved as R2000 takes its view from its "MVIEW" block of
// the application ACAD, every item checked; the block is not written, other
// extended data is, and a block of another shape is no view.
TEST_F(DwgComplexWriting, AnR14ViewportTakesItsViewFromItsExtendedData) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty()) {
    if (std::getenv("CI")) FAIL() << noJudge;
    GTEST_SKIP() << noJudge;
  }
  // The items as their codes and values.
  struct Items {
    std::vector<uint8_t> b;
    void App(RWE_HANDLE h) {
      int n = 1;
      while (n < 8 && h >> (8 * n)) ++n;
      b.push_back(uint8_t(80 + n));
      for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(h >> (8 * i)));
    }
    void Text(const char* t) {
      const size_t n = std::strlen(t);
      b.insert(b.end(), {0, uint8_t(n), 0, 30});
      b.insert(b.end(), t, t + n);
    }
    void Brace(bool open) { b.insert(b.end(), {2, uint8_t(open ? 0 : 1)}); }
    void Short(int16_t v) { b.insert(b.end(), {70, uint8_t(v), uint8_t(v >> 8)}); }
    void Real(double v, uint8_t code = 40) {
      b.push_back(code);
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      b.insert(b.end(), p, p + 8);
    }
    void Point(double x, double y, double z) { Real(x, 10), b.resize(b.size()), Raw(y), Raw(z); }
    void Raw(double v) {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      b.insert(b.end(), p, p + 8);
    }
  };
  struct Case {
    const char* what;
    bool shaped;  // a whole view block
  } cases[] = {{"view", true}, {"a short in the place of a real", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRweDrawing* d = New(14);
    const RWE_HANDLE acad = d->appids.FindByName("ACAD")->handle;
    auto* v = Add(d, new CRweViewport);
    v->center = CRweVector3(5, 5, 0);
    v->width = 8, v->height = 6;
    Items m;
    m.App(acad);
    m.Text("MVIEW");
    m.Brace(true);
    m.Short(16);
    m.Point(1, 2, 3);   // target
    m.Point(0, -1, 1);  // direction
    for (double x : {0.25, 12.0, 7.0, 8.0, 35.0, 0.5, -0.5}) {
      if (!c.shaped && x == 35.0)
        m.Short(35);
      else
        m.Real(x);  // twist, height, centre x and y, lens, clips
    }
    for (int16_t x : {3, 150, 1, 1, 1, 1, 0, 0}) m.Short(x);  // mode .. isopair
    for (double x : {0.1, 1.0, 2.0, 0.25, 0.25, 2.0, 2.0}) m.Real(x);
    m.Short(1);  // hidden in plot
    m.Brace(true);
    m.Brace(false);
    m.Brace(false);
    Items other;
    other.App(acad);
    other.Text("KEPT");
    CRweEedBlock* view = new CRweEedBlock;
    CRweEedBlock* kept = new CRweEedBlock;
    ASSERT_TRUE(view->Append(m.b.data(), 2) && view->Append(m.b.data() + 2, uint16_t(m.b.size() - 2)));
    ASSERT_TRUE(kept->Append(other.b.data(), 2) && kept->Append(other.b.data() + 2, uint16_t(other.b.size() - 2)));
    view->next = kept;
    v->eed = view;
    const std::string out = Path("vp2000.dwg");
    ASSERT_EQ(CDBSaveAs15(n_, out.c_str()), 0) << RWE_Registry().Message();
    EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
    EXPECT_EQ(EzdxfCrc(out), "");
    const std::string seen =
        Shell("TEKUMA_JUDGES='" + JudgesFolder() + "' node '" + std::string(TEKUMA_SOURCE_DIR) +
              "/tools/testing/dwg_judge.mjs' '" + out +
              "' | /usr/bin/python3 -c \"import json, sys\n"
              "v = [x for x in json.load(sys.stdin)['viewports'] if x['width'] == 8][0]\n"
              "r = lambda p: tuple(round(p[k], 3) for k in 'xyz' if k in p)\n"
              "print(r(v['targetPoint']), r(v['viewDirection']), v['viewTwistAngle'], v['viewHeight'], "
              "r(v['displayCenter']), v['perspectiveLensLength'], v['frontClipZ'], v['backClipZ'], v['snapAngle'], "
              "r(v['snapSpacing']), r(v['gridSpacing']), v['circleZoomPercent'], v['statusBitFlags'] & 0x3FFF, "
              "len(v['xdata']))\" 2>&1");
    if (c.shaped) {
      // The status: view mode 3, the UCS icon (32), fast zoom (128), snap
      // (256), grid (512), hidden in plot (2048); the other block's one item
      // left.
      EXPECT_EQ(seen, "(1, 2, 3) (0, -1, 1) 0.25 12 (7, 8) 35 0.5 -0.5 0.1 (0.25, 0.25) (2, 2) 150 2979 1\n");
    } else {
      // No view taken: the viewport's own, and both blocks written.
      EXPECT_EQ(seen.substr(0, 32), "(0, 0, 0) (0, 0, 1) 0 33.34 (30.") << seen;
      EXPECT_EQ(seen.substr(seen.size() - 4), " 32\n") << seen;  // the items of both blocks
    }
    CDBEndOperation(n_);
  }
}

}  // namespace

namespace {

// A LEADER's references: R13 has no annotation reference, eight 0 bits in
// its place; R14 and R2000 write a null one (code 4) before the dimension
// style.
TEST_F(DwgComplexWriting, ALeaderOfR13HasEightZeroBitsForItsAnnotation) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.name);
    CRweDrawing* d = New(14);
    auto* l = Add(d, new CRweLeader);
    static CRweVector3 points[2] = {CRweVector3(0, 0, 0), CRweVector3(3, 4, 0)};
    l->vertices = points;
    l->vertexCount = 2;
    l->dimStyle = d->header.DIMSTYLE;
    const RWE_HANDLE own = l->handle, style = l->dimStyle;
    ASSERT_NE(style, 0u);
    const std::map<RWE_HANDLE, std::string> objects = Save(r.save, r.name);
    ASSERT_TRUE(objects.count(own));
    const bool r13 = r.save == CDBSaveAs;
    const std::string tail = Coded([&](CRweDwgBitWriter& w) {
      if (r13)
        w.WriteBits(0, 8);
      else
        w.WriteHandle(4, 0);
      w.WriteHandle(5, style);
    });
    EXPECT_TRUE(EndsWith(objects.at(own), tail)) << objects.at(own);
    CDBEndOperation(n_);
  }
}

}  // namespace

namespace {

// The solids of other writers' files go out with their modeller's data bit
// for bit, in every release, whichever release they came from.
TEST_F(DwgComplexWriting, SolidsOfOtherWritersAreCopiedBitForBit) {
  const std::string dir = Shared("dwg-samples");
  if (dir.empty()) {
    if (std::getenv("CI")) FAIL() << "shared/dwg-samples is missing";
    GTEST_SKIP() << "no shared/dwg-samples beside the tree";
  }
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty() && std::getenv("CI")) FAIL() << noJudge;
  for (const char* sample : {"ldwg_example_r13.dwg", "ldwg_example_r14.dwg", "ldwg_example_2000.dwg"}) {
    const std::string src = dir + "/" + sample;
    const int32_t n = CDBStartFileReading(src.c_str());
    ASSERT_GE(n, 0) << sample << ": " << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    const CRwe3dSolid* solid = nullptr;
    auto find = [&](const CRweBlockRecord& r) {
      for (const CRweEntity* e = r.first; e; e = e->next)
        if (e->GetType() == RWE_3DSOLID) solid = static_cast<const CRwe3dSolid*>(e);
    };
    find(d->blocks.model);
    for (int32_t i = 0; i < d->blocks.count; ++i)
      if (const CRweBlockRecord* b = d->blocks.RecordAt(i)) find(*b);
    ASSERT_NE(solid, nullptr) << sample;
    ASSERT_GT(solid->dwgBitCount, 1000u) << sample;
    std::string kept;
    for (uint32_t i = 0; i < solid->dwgBitCount; ++i) kept += (solid->dwgBits[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    EXPECT_NE(ObjectBits(src)[solid->handle].find(kept), std::string::npos) << sample;
    const RWE_HANDLE handle = solid->handle;
    for (const Release& r : kReleases) {
      SCOPED_TRACE(std::string(sample) + " as " + r.name);
      const std::string out = Path(r.name);
      ASSERT_EQ(r.save(n, out.c_str()), 0) << RWE_Registry().Message();
      EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
      EXPECT_EQ(EzdxfCrc(out), "");
      EXPECT_NE(ObjectBits(out)[handle].find(kept), std::string::npos);
      if (noJudge.empty()) {
        const std::string judged = LibreDwg(out);
        EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
        EXPECT_NE(judged.find("E 3DSOLID 1\n"), std::string::npos) << judged;
      }
    }
    CDBEndOperation(n);
  }
}

}  // namespace

namespace {

// Two objects of a new drawing in R2000 form, byte for byte but for their
// CRC: the registered application ACAD and the empty group dictionary, as
// they are for the handles 0x12 (owner 0x9) and 0xD (owner 0xC), with the
// handles of this drawing, which are as short, in their places.
TEST_F(DwgComplexWriting, TheApplicationAndGroupDictionaryOfANewDrawing) {
  CRweDrawing* d = New(15);
  d->seed = 0x1234;  // (the checker reads a seed ending in a 00 byte wrong)
  const RWE_HANDLE acad = d->appids.FindByName("ACAD")->handle;
  const RWE_HANDLE groups = d->header.DICTGROUP, appids = d->header.APPIDCTRL, nod = d->header.DICTNAMEDOBJECTS;
  ASSERT_TRUE(acad < 256 && appids < 256 && groups < 256 && nod == groups - 1) << acad << " " << groups;
  auto bits = [](const char* hex) {
    std::string out;
    for (const char* p = hex; *p; p += *p == ' ' ? 1 : 2) {
      if (*p == ' ') continue;
      const int v = std::stoi(std::string(p, 2), nullptr, 16);
      for (int b = 7; b >= 0; --b) out += (v >> b) & 1 ? '1' : '0';
    }
    return out;
  };
  auto byte = [](RWE_HANDLE v) {
    std::string out;
    for (int b = 7; b >= 0; --b) out += (v >> b) & 1 ? '1' : '0';
    return out;
  };
  // A one-byte handle of the given code, its value replaced, found once.
  auto replace = [&](std::string s, int code, RWE_HANDLE from, RWE_HANDLE to) {
    const std::string was = byte(RWE_HANDLE(code << 4 | 1)) + byte(from);
    const size_t at = s.find(was);
    EXPECT_NE(at, std::string::npos) << code << " " << from;
    EXPECT_EQ(s.find(was, at + 1), std::string::npos) << code << " " << from;
    if (at != std::string::npos) s.replace(at + 8, 8, byte(to));
    return s;
  };
  const std::map<RWE_HANDLE, std::string> objects = Save(CDBSaveAs15, "new2000.dwg");
  // Type 67, 116 bits, own handle, no extended data or reactors, the name,
  // the flags, the owner as an absolute soft pointer, no extension
  // dictionary, no xref block.
  std::string app = bits("50 DD 00 00 00 00 44 A9 04 41 43 41 44 40 04 10 93 05 00");
  app = replace(replace(app, 0, 0x12, acad), 4, 0x9, appids);
  EXPECT_EQ(objects.at(acad), app);
  // Type 42, 90 bits, own handle, one reactor, no entries, cloning 1, not a
  // hard owner; the owner one below (code 8), the reactor, no extension
  // dictionary.
  std::string dict = bits("4A 96 80 00 00 00 43 64 06 40 40 20 10 43 0C 00");
  dict = replace(replace(dict, 0, 0xD, groups), 4, 0xC, nod);
  EXPECT_EQ(objects.at(groups), dict);
  CDBEndOperation(n_);
}

}  // namespace
