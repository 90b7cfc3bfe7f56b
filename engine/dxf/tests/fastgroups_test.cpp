// The entity readers' own loop over the window reads every entity as the
// general group loop reads it: a table of entity texts (each kind the loop
// takes, plain and with odd groups, values in other forms, extended data),
// in ASCII with LF and CR LF and in binary (with R12's one-byte codes too),
// at places around the window's end, read once each way and compared field
// by field (reals to the bit).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dxf/bitreader.h"
#include "engine/dxf/dxf_codes.h"
#include "engine/dxf/dxf_load.h"
#include "engine/dxf/fastparse.h"
#include "engine/dxf/tests/compare.h"
#include "engine/dxf/tests/groups.h"
#include "engine/model/drawing.h"
#include "engine/model/entity.h"

namespace {

using namespace dxf_test;

// Groups of a POINT that the readers pass over, making up exactly n bytes.
std::string Filler(size_t n, Form form) {
  auto group = [form](size_t k) { return Encode({{3, std::string(k, 'f').c_str()}}, form); };
  const size_t overhead = group(0).size();
  std::string out = Encode({{0, "POINT"}}, form);
  while (out.size() + 2000 < n) out += group(900);
  size_t rest = n - out.size();
  size_t first = rest / 2 - overhead;
  out += group(first);
  out += group(n - out.size() - overhead);
  return out;
}

const Groups kHead = {{0, "SECTION"}, {2, "ENTITIES"}};
const Groups kTail = {{0, "ENDSEC"}, {0, "EOF"}};

// Bit-for-bit equality of the reals of the kinds the loop reads.
void SameReals(CRweEntity* a, CRweEntity* b, const std::string& where) {
  auto same = [&](double x, double y, const char* what) {
    EXPECT_EQ(std::memcmp(&x, &y, 8), 0) << where << " " << what << ": " << x << " != " << y;
  };
  auto point = [&](const CRweVector3& x, const CRweVector3& y, const char* what) {
    same(x.x, y.x, what);
    same(x.y, y.y, what);
    same(x.z, y.z, what);
  };
  same(a->Elevation(), b->Elevation(), "elevation");
  same(a->Thickness(), b->Thickness(), "thickness");
  same(a->Ltscale(), b->Ltscale(), "ltscale");
  point(a->Extrusion(), b->Extrusion(), "extrusion");
  switch (a->GetType()) {
    case RWE_LINE: {
      auto *x = static_cast<CRweLine*>(a), *y = static_cast<CRweLine*>(b);
      point(x->start, y->start, "start");
      point(x->end, y->end, "end");
      break;
    }
    case RWE_CIRCLE: {
      auto *x = static_cast<CRweCircle*>(a), *y = static_cast<CRweCircle*>(b);
      point(x->center, y->center, "center");
      same(x->radius, y->radius, "radius");
      break;
    }
    case RWE_ARC: {
      auto *x = static_cast<CRweArc*>(a), *y = static_cast<CRweArc*>(b);
      point(x->center, y->center, "center");
      same(x->radius, y->radius, "radius");
      same(x->startAngle, y->startAngle, "start angle");
      same(x->endAngle, y->endAngle, "end angle");
      break;
    }
    case RWE_TEXT: {
      auto *x = static_cast<CRweText*>(a), *y = static_cast<CRweText*>(b);
      point(x->insertion, y->insertion, "insertion");
      point(x->alignment, y->alignment, "alignment");
      same(x->height, y->height, "height");
      same(x->widthFactor, y->widthFactor, "width factor");
      same(x->rotation, y->rotation, "rotation");
      same(x->oblique, y->oblique, "oblique");
      break;
    }
    case RWE_LWPOLYLINE: {
      auto *x = static_cast<CRweLwpolyline*>(a), *y = static_cast<CRweLwpolyline*>(b);
      same(x->constWidth, y->constWidth, "constant width");
      if (x->vertexCount == y->vertexCount && x->vertexCount > 0) {
        EXPECT_EQ(std::memcmp(x->vertices, y->vertices, sizeof(CRweVector2) * size_t(x->vertexCount)), 0)
            << where << " vertices";
      }
      break;
    }
    case RWE_POLYLINE: {
      auto *x = static_cast<CRwePolyline*>(a), *y = static_cast<CRwePolyline*>(b);
      for (int32_t i = 0; i < x->vertexCount && i < y->vertexCount; ++i) {
        const CRweVertex u = x->Vertex(i), v = y->Vertex(i);
        point(u.location, v.location, "vertex");
        same(u.startWidth, v.startWidth, "vertex start width");
        same(u.endWidth, v.endWidth, "vertex end width");
        same(u.bulge, v.bulge, "vertex bulge");
        same(u.tangent, v.tangent, "vertex tangent");
      }
      break;
    }
    default: break;
  }
}

TEST(DxfEntityLoop, ReadsAsTheGeneralLoop) {
  const std::vector<Groups> entities = {
      // As ezdxf writes them.
      {{0, "LINE"}, {5, "61"}, {330, "17"}, {100, "AcDbEntity"}, {8, "LAYER00"}, {100, "AcDbLine"},
       {10, "0.0"}, {20, "1.2512345678"}, {30, "0.0"}, {11, "10.5"}, {21, "9.007407406799999"}, {31, "0.0"}},
      {{0, "LWPOLYLINE"}, {5, "62"}, {330, "17"}, {100, "AcDbEntity"}, {8, "LAYER01"}, {100, "AcDbPolyline"},
       {90, "4"}, {70, "0"}, {10, "1.2512345678"}, {20, "0.0065432109"}, {10, "2.7512345678"},
       {20, "0.0065432109"}, {10, "2.7512345678"}, {20, "2.2565432109"}, {10, "1.2512345678"}, {20, "2.2565432109"}},
      {{0, "ARC"}, {5, "63"}, {330, "17"}, {100, "AcDbEntity"}, {8, "LAYER02"}, {100, "AcDbCircle"},
       {10, "2.5024691356"}, {20, "0.0130864218"}, {30, "0.0"}, {40, "1.75"}, {100, "AcDbArc"}, {50, "15.0"},
       {51, "165.0"}},
      {{0, "CIRCLE"}, {5, "64"}, {330, "17"}, {100, "AcDbEntity"}, {8, "LAYER03"}, {100, "AcDbCircle"},
       {10, "3.7537037034"}, {20, "0.0196296327"}, {30, "0.0"}, {40, "0.875"}},
      {{0, "TEXT"}, {5, "65"}, {330, "17"}, {100, "AcDbEntity"}, {8, "LAYER04"}, {100, "AcDbText"},
       {10, "5.0049382712"}, {20, "0.0261728436"}, {30, "0.0"}, {40, "0.35"}, {1, "TEXT 4"}, {11, "5.0049382712"},
       {21, "0.0261728436"}, {31, "0.0"}, {100, "AcDbText"}},
      // Common groups of every kind, reals in other forms (exponents, long
      // mantissas, signs, blanks before and after), names in other cases.
      {{0, "LINE"}, {5, "  1f"}, {8, "layer00"}, {6, "DASHED"}, {62, "  7"}, {39, "1.5E+01"}, {38, "-0.0"},
       {48, "+3.25"}, {60, "1"}, {370, "25"}, {210, " 0.0"}, {220, "0.0 "}, {230, "1e0"}, {10, "-.5"},
       {20, "5."}, {30, "123456789012345678"}, {11, "1e-300"}, {21, "0.000000000000001"}, {31, "-12345678.9"}},
      {{0, "CIRCLE"}, {5, "ABCDEF0123456789"}, {8, "Layer With A Name Longer Than Thirty-Two"}, {67, "1"},
       {62, "-3"}, {62, "7 "}, {10, "99999999"}, {20, "1234567890123456"}, {40, "  0.875"}, {999, "note"}},
      // Owners and reactors, extended data, unknown codes.
      {{0, "ARC"}, {5, "70"}, {102, "{ACAD_REACTORS"}, {330, "1A"}, {102, "}"}, {330, "1B"}, {8, "0"},
       {10, "1"}, {20, "2"}, {40, "1.75"}, {50, "-45.5"}, {51, "1e2"}, {1001, "APP"}, {1000, "a text"},
       {1040, "2.5"}, {1070, "3"}, {1010, "1"}, {1020, "2"}, {1030, "3"}},
      {{0, "LINE"}, {5, "71"}, {8, "0"}, {10, "1"}, {1001, "APP"}, {1071, "70000"}, {20, "2"}, {11, "3"},
       {347, "2F"}, {21, "4"}},
      // Widths, bulges, a constant width, more vertices than the count.
      {{0, "LWPOLYLINE"}, {5, "72"}, {8, "0"}, {90, "2"}, {70, "129"}, {43, "0.5"}, {38, "2.5"}, {10, "1"},
       {20, "2"}, {42, "0.25"}, {10, "3"}, {20, "4"}, {40, "0.1"}, {41, "0.2"}, {10, "5"}, {20, "6"}},
      {{0, "LWPOLYLINE"}, {5, "73"}, {8, "0"}, {20, "7"}, {10, "1"}, {90, "3"}, {10, "2"}, {20, "3"}},
      // Vertex pairs broken after their x (by another group, a real in
      // another form, the next pair's x), and more pairs than the count.
      {{0, "LWPOLYLINE"}, {5, "79"}, {8, "0"}, {90, "5"}, {70, "0"}, {10, "1.5"}, {20, "2.5"}, {10, "3.5"},
       {42, "0.5"}, {20, "4.5"}, {10, "5.5"}, {20, "6e1"}, {10, "7.5"}, {10, "8.5"}, {20, "9.5"}, {10, "-1.5"},
       {20, "-2.5"}, {10, "3"}, {20, "4"}, {10, "5.25"}, {20, "6.25"}},
      // Styles, justification, texts with a CR, empty and long.
      {{0, "TEXT"}, {5, "74"}, {8, "0"}, {7, "Standard"}, {1, "AB\rCD"}, {40, "2"}, {41, "0.8"}, {50, "30"},
       {51, "15"}, {71, "2"}, {72, "1"}, {73, "3"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}},
      {{0, "TEXT"}, {5, "75"}, {8, "0"}, {1, ""}, {7, "ROMANS"}, {72, "+1"}, {73, "2"}},
      {{0, "TEXT"}, {5, "76"}, {8, "0"}, {1, "a text longer than the thirty-two bytes looked at"}, {40, "1"}},
      // Texts and markers ending in the second 16 bytes, a CR in the first
      // 16 or the second.
      {{0, "TEXT"}, {5, "77"}, {100, "AcDbEntitySixteen"}, {8, "Layer Of 21 Bytes"}, {1, "fifteen bytes!!\rtail"},
       {7, "Style Of Sixteen"}, {40, "1"}},
      {{0, "TEXT"}, {5, "78"}, {8, "0123456789abcdef"}, {1, "seventeen bytes!!\rtail"}, {100, "AcDbText Of Thirty One B"}},
      // Reals of many blanks and digits in a run, texts of the run after
      // them (read where the window ends, as the general reader reads them).
      {{0, "TEXT"}, {5, "7A"}, {8, "0"}, {10, std::string(200, ' ') + "1.5"}, {20, "2"},
       {30, "1" + std::string(60, '0') + ".5"}, {40, "1"}, {1, "t"}, {50, std::string(90, ' ') + "2"},
       {7, "Standard"}, {100, "AcDbText"}},
      // Polylines as ezdxf writes them in R12 and R2000, vertices with
      // every field, extended data and groups the engine keeps as text.
      {{0, "POLYLINE"}, {5, "80"}, {8, "LAYER05"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
       {0, "VERTEX"}, {5, "81"}, {8, "LAYER05"}, {10, "1.2512345678"}, {20, "0.0065432109"}, {30, "0.0"},
       {70, "0"}, {0, "VERTEX"}, {5, "82"}, {8, "LAYER05"}, {10, "1.5012345678"}, {20, "0.5065432109"},
       {30, "0.0"}, {70, "0"}, {0, "SEQEND"}, {5, "83"}, {8, "LAYER05"}},
      {{0, "POLYLINE"}, {5, "84"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDb2dPolyline"},
       {66, "1"}, {10, "0"}, {20, "0"}, {30, "2.5"}, {70, "1"}, {0, "VERTEX"}, {5, "85"}, {330, "84"},
       {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"}, {100, "AcDb2dVertex"}, {10, "-.5"}, {20, "1e3"},
       {30, "2.5"}, {40, "0.25"}, {41, "+0.5"}, {42, "-1"}, {70, "385"}, {50, "45"}, {62, "3"}, {91, "7"},
       {1001, "APP"}, {1000, "a vertex"}, {1070, "3"}, {0, "VERTEX"}, {5, "86"}, {8, "0"}, {10, "1"}, {20, "2"},
       {300, "kept"}, {42, "0.5"}, {0, "SEQEND"}, {5, "87"}, {8, "0"}},
      {{0, "POLYLINE"}, {5, "88"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "3"}, {72, "1"}, {0, "VERTEX"},
       {5, "89"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {70, "192"}, {0, "VERTEX"}, {5, "8A"}, {8, "0"},
       {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {74, "0"}, {0, "SEQEND"},
       {5, "8B"}, {8, "0"}},
      // A head with every field of its own and common ones, a SEQEND of
      // its own layer, colour and linetype.
      {{0, "POLYLINE"}, {5, "90"}, {8, "LAYER06"}, {6, "DASHED"}, {62, "5"}, {39, "0.5"}, {66, "1"}, {10, "1e1"},
       {20, "-2"}, {30, "1.5"}, {40, "0.125"}, {41, "+0.25"}, {70, "16"}, {71, "2"}, {72, "1"}, {73, "4"},
       {74, " 5"}, {75, "6"}, {210, "0"}, {220, "0.0"}, {230, "1"}, {0, "VERTEX"}, {5, "91"}, {8, "LAYER06"},
       {10, "1"}, {20, "2"}, {30, "3"}, {70, "64"}, {0, "VERTEX"}, {5, "92"}, {8, "LAYER06"}, {10, "4"},
       {20, "5"}, {30, "6"}, {70, "64"}, {0, "SEQEND"}, {5, "93"}, {330, "90"}, {100, "AcDbEntity"},
       {8, "LAYER07"}, {62, "2"}, {6, "DASHED"}, {39, "2.5"}, {48, "0.5"}},
      // Vertices of nothing but a location and a handle before those that
      // need more (a bulge, a flag, a colour of their own, a face record),
      // widths of 0 of either sign, which need nothing, and handles that
      // break their run.
      {{0, "POLYLINE"}, {5, "A0"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "A1"}, {8, "0"}, {10, "1"},
       {20, "2"}, {30, "0.0"}, {70, "0"}, {40, "0.0"}, {42, "-0.0"}, {0, "VERTEX"}, {5, "A2"}, {8, "0"},
       {10, "3"}, {20, "4"}, {70, "0"}, {0, "VERTEX"}, {5, "A3"}, {8, "0"}, {10, "5"}, {20, "6"}, {42, "0.5"},
       {0, "VERTEX"}, {5, "A4"}, {10, "7"}, {20, "8"}, {0, "SEQEND"}, {5, "A5"}, {8, "0"}},
      {{0, "POLYLINE"}, {5, "B0"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "B1"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "VERTEX"}, {5, "B3"}, {8, "0"}, {10, "3"}, {20, "4"}, {70, "0"}, {0, "VERTEX"}, {5, "B4"},
       {8, "0"}, {62, "3"}, {10, "5"}, {20, "6"}, {0, "VERTEX"}, {5, "B5"}, {8, "0"}, {10, "7"}, {70, "1"},
       {0, "SEQEND"}, {5, "B6"}, {8, "0"}},
      {{0, "POLYLINE"}, {5, "C0"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "2"}, {72, "1"}, {0, "VERTEX"},
       {5, "C1"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {0, "VERTEX"}, {5, "C2"}, {8, "0"}, {10, "4"},
       {20, "5"}, {30, "6"}, {0, "VERTEX"}, {5, "C3"}, {8, "0"}, {70, "128"}, {71, "1"}, {72, "2"},
       {0, "SEQEND"}, {5, "C4"}, {8, "0"}},
      // The usual runs of codes broken: a code twice, codes out of their
      // order, a repeated pair cut short, codes of the run missing.
      {{0, "LINE"}, {5, "94"}, {8, "0"}, {8, "LAYER00"}, {10, "1"}, {10, "2"}, {31, "3"}, {20, "4"}, {5, "95"}},
      {{0, "CIRCLE"}, {8, "LAYER01"}, {5, "96"}, {40, "2.5"}, {330, "17"}, {10, "1"}, {100, "AcDbCircle"},
       {20, "2"}},
      {{0, "LWPOLYLINE"}, {5, "97"}, {90, "3"}, {10, "1"}, {20, "2"}, {20, "3"}, {10, "4"}, {42, "0.5"},
       {10, "5"}, {90, "2"}, {10, "6"}, {20, "7"}},
      {{0, "POLYLINE"}, {5, "98"}, {8, "0"}, {70, "1"}, {66, "1"}, {0, "VERTEX"}, {5, "99"}, {70, "1"},
       {10, "1"}, {5, "9A"}, {20, "2"}, {8, "0"}, {0, "VERTEX"}, {8, "0"}, {30, "3"}, {10, "4"}, {0, "SEQEND"}},
      // SEQENDs of the usual groups alone but not plain (another layer,
      // another owner), with extended data, with their groups in another
      // order; R12 vertices with widths and a tangent after their run.
      {{0, "POLYLINE"}, {5, "D0"}, {8, "LAYER08"}, {66, "1"}, {0, "VERTEX"}, {5, "D1"}, {8, "LAYER08"},
       {10, "1"}, {20, "2"}, {30, "0.0"}, {40, "0.5"}, {41, "0.25"}, {50, "30"}, {70, "0"}, {0, "SEQEND"},
       {5, "D2"}, {8, "LAYER09"}},
      {{0, "POLYLINE"}, {5, "D3"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "D4"}, {8, "0"}, {10, "1"},
       {20, "2"}, {70, "0"}, {0, "SEQEND"}, {5, "D5"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}},
      {{0, "POLYLINE"}, {5, "D6"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "D7"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "SEQEND"}, {5, "D8"}, {8, "0"}, {1001, "APP"}, {1000, "a SEQEND"}},
      {{0, "POLYLINE"}, {5, "D9"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "DA"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "SEQEND"}, {8, "0"}, {5, "DB"}, {62, "1"}, {330, "D9"}},
      // The polyline's layer named otherwise by its SEQEND (case), names of
      // 15 and 16 bytes.
      {{0, "POLYLINE"}, {5, "E0"}, {8, "Layer0A"}, {66, "1"}, {0, "VERTEX"}, {5, "E1"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "SEQEND"}, {5, "E2"}, {8, "LAYER0A"}},
      {{0, "POLYLINE"}, {5, "E3"}, {8, "LAYER FIFTEEN B"}, {66, "1"}, {0, "VERTEX"}, {5, "E4"}, {8, "0"},
       {10, "1"}, {20, "2"}, {0, "SEQEND"}, {5, "E5"}, {8, "LAYER FIFTEEN B"}},
      {{0, "POLYLINE"}, {5, "E6"}, {8, "LAYER SIXTEEN BY"}, {66, "1"}, {0, "VERTEX"}, {5, "E7"}, {8, "0"},
       {10, "1"}, {20, "2"}, {0, "SEQEND"}, {5, "E8"}, {8, "LAYER SIXTEEN BY"}},
      // A SEQEND's name differing in its first byte alone, a polyline whose
      // layer is named twice (the second name too long for the entity
      // loop), a SEQEND handle above every other.
      {{0, "POLYLINE"}, {5, "E9"}, {8, "LAYER0C"}, {66, "1"}, {0, "VERTEX"}, {5, "EA"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "SEQEND"}, {5, "EB"}, {8, "MAYER0C"}},
      {{0, "POLYLINE"}, {5, "EC"}, {8, "LAYER0D"}, {8, "A LAYER NAME LONGER THAN THIRTY-TWO BYTES"}, {66, "1"},
       {0, "VERTEX"}, {5, "ED"}, {8, "0"}, {10, "1"}, {20, "2"}, {0, "SEQEND"}, {5, "EE"}, {8, "LAYER0D"}},
      {{0, "POLYLINE"}, {5, "EF"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "F0"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "SEQEND"}, {5, "FFF0"}, {8, "0"}},
      // As a file without handles gives them, a vertex's handle above
      // every other.
      {{0, "POLYLINE"}, {8, "LAYER0E"}, {66, "1"}, {0, "VERTEX"}, {8, "LAYER0E"}, {10, "1"}, {20, "2"},
       {30, "0.0"}, {0, "VERTEX"}, {8, "LAYER0E"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}, {8, "LAYER0E"}},
      {{0, "POLYLINE"}, {5, "F1"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {5, "FFFF1"}, {8, "0"}, {10, "1"},
       {20, "2"}, {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}, {8, "0"}},
  };
  // A count beyond the rest of the file fails both reads alike.
  const Groups bad = {{0, "LWPOLYLINE"}, {5, "77"}, {8, "0"}, {90, "100000000"}, {10, "1"}, {20, "2"}};

  const size_t window = CRweBitReader::kBufferSize;
  int compared = 0;
  // Each form, and ASCII of R12 too (whose vertices have runs of their own).
  struct Way {
    Form form;
    bool r12;
  };
  for (Way way : {Way{kLf, false}, Way{kCrLf, false}, Way{kBinary, false}, Way{kBinaryR12, true}, Way{kLf, true}}) {
    const Form form = way.form;
    // A binary file of R12 is known by its release at byte 50, so its
    // header comes first.
    const Groups r12Header = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
    const std::string start =
        (form >= kBinary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') : std::string()) +
        (way.r12 ? Encode(r12Header, form) : std::string()) + Encode(kHead, form);
    for (size_t k = 0; k <= entities.size(); ++k) {
      const std::string body = k < entities.size() ? Encode(entities[k], form) : Encode(bad, form);
      // The entity three times, the first starting before the window's end
      // by every few bytes up to more than its length, and once early.
      std::vector<size_t> places = {start.size() + 40};
      for (size_t before = 1; before < body.size() + 200; before += 13) places.push_back(window - before);
      for (size_t at : places) {
        std::string bytes = start + (at > start.size() + 40 ? Filler(at - start.size(), form) : std::string());
        for (int copy = 0; copy < 3; ++copy) bytes += body;
        bytes += Encode(kTail, form);
        std::string where = "form " + std::to_string(form) + (way.r12 ? " R12" : "") + " entity " + std::to_string(k) + " at " +
                            std::to_string(at);
        CRweDrawing* fast = new CRweDrawing("t.dxf");
        CRweDrawing* general = new CRweDrawing("t.dxf");
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        // Every other place read without SSSE3's steps for ASCII reals.
        rwe_dxf_fast::useSsse3 = rwe_dxf_fast::HasSsse3() && (&at - places.data()) % 2 == 0;
        int32_t rf = RWE_DxfLoadMemory(fast, data, bytes.size());
        rwe_dxf_fast::useSsse3 = rwe_dxf_fast::HasSsse3();
        CRweBitReader::generalOnly = true;
        int32_t rg = RWE_DxfLoadMemory(general, data, bytes.size());
        CRweBitReader::generalOnly = false;
        EXPECT_EQ(rf, rg) << where;
        EXPECT_EQ(rf, k < entities.size() ? 0 : RWE_DRAWING_CORRUPTED) << where;
        if (rf == 0 && rg == 0) {
          DrawingDiff diff(fast, general, 0.0);
          diff.All();
          for (const std::string& l : diff.lines) ADD_FAILURE() << where << ": " << l;
          EXPECT_GE(diff.entities, 3) << where;
          for (int paper = 0; paper < 2; ++paper) {
            CRweEntity* a = paper ? fast->blocks.paper.first : fast->blocks.model.first;
            CRweEntity* b = paper ? general->blocks.paper.first : general->blocks.model.first;
            for (; a && b; a = a->next, b = b->next) SameReals(a, b, where);
          }
          ++compared;
        }
        delete fast;
        delete general;
      }
    }
  }
  EXPECT_GT(compared, 300);
}

// A text line holding a zero byte (ASCII only: in binary the zero ends the
// value) is kept up to the zero, by the loop as by the general reader.
TEST(DxfEntityLoop, ATextLineHoldingAZeroEndsAtIt) {
  struct Case {
    std::string line, kept;
  };
  const Case cases[] = {{std::string("AB\0CD", 5), "AB"},
                        {std::string("fourteen bytes\0", 15), "fourteen bytes"},
                        {std::string("\0", 1), ""},
                        {std::string("sixteen bytes!\0!", 16), "sixteen bytes!"}};
  for (Form form : {kLf, kCrLf}) {
    for (const Case& c : cases) {
      const Groups text = {{0, "TEXT"}, {5, "65"}, {8, "LAYER04"}, {10, "1"}, {20, "2"}, {40, "0.35"}, {1, c.line}};
      std::string bytes = Encode(kHead, form);
      for (int copy = 0; copy < 3; ++copy) bytes += Encode(text, form);
      bytes += Encode(kTail, form);
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      for (bool general : {false, true}) {
        SCOPED_TRACE(std::to_string(form) + " " + c.kept + (general ? " general" : " loop"));
        CRweDrawing* d = new CRweDrawing("t.dxf");
        CRweBitReader::generalOnly = general;
        EXPECT_EQ(RWE_DxfLoadMemory(d, data, bytes.size()), 0);
        CRweBitReader::generalOnly = false;
        int texts = 0;
        for (CRweEntity* e = d->blocks.model.first; e; e = e->next, ++texts) {
          ASSERT_EQ(e->GetType(), RWE_TEXT);
          EXPECT_STREQ(static_cast<CRweText*>(e)->text, c.kept.c_str());
        }
        EXPECT_EQ(texts, 3);
        delete d;
      }
    }
  }
}

// The loop reads on after a subclass marker, an owner, a layer or a style
// name (and after an R12 vertex's layer) from the length such a line had
// at that place before, confirmed by the line feed found there: runs of
// entities whose lines keep their lengths, then change them (longer and
// shorter, by one byte, to 0 and to 15 and 16 bytes), a CR or a zero
// before the learnt length's line feed, a line feed one byte early, read
// as the general loop reads them, in each ASCII form and at places around
// the window's end.
TEST(DxfEntityLoop, LearntLineLengthsReadAsTheGeneralLoop) {
  const std::string layers[] = {"LAYER00", "LAYER01",  "LAYER02", "LAYER003", "LAYER0",
                                "LAYER05", "LAY\rR06", "LAY",     "LAYER07",  std::string("LAY\0R08", 7),
                                "",        "0",         "LAYER0",  "FIFTEEN BYTES!!", "SIXTEEN BYTES!!!"};
  const std::string markers[] = {"AcDbEntity", "AcDbEntity", "AcDbEntityX", "AcDbEntit",  "AcDbEntity",
                                 "AcDb\rntity", "AcDbEntity", "",            "AcDbEntity", "AcDbEntity"};
  const std::string owners[] = {"17", "17", "1F", "171", "1", "17", "17\r", "17", "ABCDEF0123456789", "17"};
  std::vector<Groups> run;
  for (size_t i = 0; i < 40; ++i) {
    const std::string& layer = layers[i % 15];
    const std::string& marker = markers[i % 10];
    const std::string& owner = owners[(i / 2) % 10];
    const std::string handle = std::to_string(100 + i);
    switch (i % 4) {
      case 0:
        run.push_back({{0, "LINE"}, {5, handle}, {330, owner}, {100, marker}, {8, layer}, {100, "AcDbLine"},
                       {10, "1.5"}, {20, "-2.25"}, {30, "0.0"}, {11, "10.5"}, {21, "3.25"}, {31, "0.0"}});
        break;
      case 1:
        run.push_back({{0, "TEXT"}, {5, handle}, {330, owner}, {100, marker}, {8, layer}, {100, "AcDbText"},
                       {10, "5.0049382712"}, {20, "0.25"}, {30, "0.0"}, {40, "0.35"}, {1, "TEXT 4"}, {50, "15.0"},
                       {7, i % 3 ? "Standard" : "ROMANS"}, {100, "AcDbText"}});
        break;
      case 2:
        run.push_back({{0, "CIRCLE"}, {5, handle}, {330, owner}, {100, marker}, {8, layer},
                       {100, i % 3 ? "AcDbCircle" : "AcDbCircl"}, {10, "3.7537037034"}, {20, "0.0196296327"},
                       {30, "0.0"}, {40, "0.875"}});
        break;
      default:
        // An R12 polyline whose vertices name its layer, or another of
        // another length.
        run.push_back({{0, "POLYLINE"}, {5, handle},  {8, layer},          {66, "1"},    {10, "0.0"},
                       {20, "0.0"},     {30, "0.0"},  {0, "VERTEX"},       {5, "F1"},    {8, layer},
                       {10, "1.25"},    {20, "0.5"},  {30, "0.0"},         {70, "0"},    {0, "VERTEX"},
                       {5, "F2"},       {8, i % 3 ? layer : "LAYERX"},      {10, "1.5"},  {20, "0.75"},
                       {30, "0.0"},     {70, "0"},    {0, "VERTEX"},       {5, "F3"},    {8, layer},
                       {10, "1.75"},    {20, "1.0"},  {30, "0.0"},         {70, "0"},    {0, "SEQEND"},
                       {5, "F4"},       {8, layer}});
    }
  }
  const size_t window = CRweBitReader::kBufferSize;
  const Groups r12Header = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
  int compared = 0;
  for (int way = 0; way < 3; ++way) {
    const Form form = way == 1 ? kCrLf : kLf;
    std::string body;
    for (const Groups& e : run) body += Encode(e, form);
    for (size_t at : {size_t(40), window - 3000, window - 1500, window - 700, window - 300}) {
      // (The third way an R12 file's, whose vertices have a path of their own.)
      std::string bytes = (way == 2 ? Encode(r12Header, form) : std::string()) + Encode(kHead, form);
      if (at > bytes.size() + 40) bytes += Filler(at - bytes.size(), form);
      // Twice, so that the second reads with the lengths the first taught.
      bytes += body + body + Encode(kTail, form);
      const std::string where = "way " + std::to_string(way) + " at " + std::to_string(at);
      CRweDrawing* fast = new CRweDrawing("t.dxf");
      CRweDrawing* general = new CRweDrawing("t.dxf");
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(RWE_DxfLoadMemory(fast, data, bytes.size()), 0) << where;
      CRweBitReader::generalOnly = true;
      EXPECT_EQ(RWE_DxfLoadMemory(general, data, bytes.size()), 0) << where;
      CRweBitReader::generalOnly = false;
      DrawingDiff diff(fast, general, 0.0);
      diff.All();
      for (const std::string& l : diff.lines) ADD_FAILURE() << where << ": " << l;
      EXPECT_GE(diff.entities, 80) << where;
      for (CRweEntity *a = fast->blocks.model.first, *b = general->blocks.model.first; a && b; a = a->next, b = b->next)
        SameReals(a, b, where);
      ++compared;
      delete fast;
      delete general;
    }
  }
  EXPECT_EQ(compared, 15);
}

// A run is taken only where all of it lies before the window's limit; a
// number's line of many blanks or digits takes its step further than any
// other, so the rest of the run is bounded again after it: an entity whose
// reals and counts are such lines, followed by texts of its run, placed at
// every byte before the window's end, reads as the general loop reads it.
TEST(DxfEntityLoop, ARunAfterALongNumberKeepsToTheWindow) {
  // (Longer than the room a run keeps before the limit.)
  const Groups text = {{0, "TEXT"}, {5, "7B"},       {8, "0"},    {10, std::string(1200, ' ') + "1.5"},
                       {20, "2"},    {30, "3"},        {40, "1"},   {1, "a text"},
                       {50, "15"},   {7, "Standard"},  {71, std::string(1200, ' ') + "2"},
                       {72, "1"},    {11, "1"},        {21, "2"},   {31, "3"},
                       {100, "AcDbText"}, {73, "1"}};
  const size_t window = CRweBitReader::kBufferSize;
  int compared = 0;
  for (Form form : {kLf, kCrLf}) {
    const std::string body = Encode(text, form);
    for (size_t before = 1; before < body.size() + 40; before += 3) {
      std::string bytes = Encode(kHead, form);
      bytes += Filler(window - before - bytes.size(), form) + body + body + Encode(kTail, form);
      const std::string where = "form " + std::to_string(form) + " before " + std::to_string(before);
      CRweDrawing* fast = new CRweDrawing("t.dxf");
      CRweDrawing* general = new CRweDrawing("t.dxf");
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(RWE_DxfLoadMemory(fast, data, bytes.size()), 0) << where;
      CRweBitReader::generalOnly = true;
      EXPECT_EQ(RWE_DxfLoadMemory(general, data, bytes.size()), 0) << where;
      CRweBitReader::generalOnly = false;
      DrawingDiff diff(fast, general, 0.0);
      diff.All();
      for (const std::string& l : diff.lines) ADD_FAILURE() << where << ": " << l;
      for (CRweEntity *a = fast->blocks.model.first, *b = general->blocks.model.first; a && b; a = a->next, b = b->next)
        SameReals(a, b, where);
      ++compared;
      delete fast;
      delete general;
    }
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace

// The entity loop knows the commonest kinds by their name lines' bytes;
// every other spelling (other cases, a longer or shorter name that shares
// the first bytes, a CR before the line's end) goes to the table of kinds,
// which makes the kind whatever the case, or keeps an unknown kind as its
// groups under the name the file gave.
TEST(DxfEntityLoop, KnowsAKindByItsWholeName) {
  struct Case {
    const char* name;
    int16_t type;  // RWE_OTHER: kept as groups
  };
  const Case cases[] = {
      {"LINE", RWE_LINE},         {"line", RWE_LINE},          {"Line", RWE_LINE},
      {"LINES", RWE_OTHER},       {"LIN", RWE_OTHER},          {"LWPOLYLINE", RWE_LWPOLYLINE},
      {"lwpolyline", RWE_LWPOLYLINE}, {"LWPOLYLINEX", RWE_OTHER}, {"LWPOLYLIN", RWE_OTHER},
      {"LWPOLYLI", RWE_OTHER},    {"TEXT", RWE_TEXT},          {"TEXTS", RWE_OTHER},
      {"CIRCLE", RWE_CIRCLE},     {"CIRCLES", RWE_OTHER},      {"CIRCL", RWE_OTHER},
      {"ARC", RWE_ARC},           {"arc", RWE_ARC},            {"ARCS", RWE_OTHER},
      {"POLYLINE", RWE_POLYLINE}, {"POLYLINES", RWE_OTHER},    {"POLYLIN", RWE_OTHER},
  };
  for (Form form : {kLf, kCrLf, kBinary}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(form) + " " + c.name);
      const Groups entity = {{0, c.name}, {5, "61"}, {8, "LAYER00"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}};
      const std::string start =
          form == kBinary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') : std::string();
      const std::string bytes = start + Encode(kHead, form) + Encode(entity, form) + Encode(kTail, form);
      CRweDrawing* d = new CRweDrawing("t.dxf");
      ASSERT_EQ(RWE_DxfLoadMemory(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
      CRweEntity* e = d->blocks.model.first;
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->next, nullptr);
      EXPECT_EQ(e->GetType(), c.type);
      if (c.type == RWE_OTHER) {
        EXPECT_STREQ(static_cast<CRweRawEntity*>(e)->kind, c.name);
      }
      if (c.type == RWE_LINE) {
        EXPECT_EQ(static_cast<CRweLine*>(e)->start.x, 1.5);
        EXPECT_EQ(static_cast<CRweLine*>(e)->start.y, 2.5);
      }
      delete d;
    }
  }
}
