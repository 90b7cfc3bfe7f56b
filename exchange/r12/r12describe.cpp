// What a drawing means, as a text: the header's names, the table records,
// the blocks and the entities with their geometry and texts. Two readings
// of the same drawing give the same text, whatever file form they came
// from; the fuzz entries' oracle writes what was accepted in each form and
// compares the readings.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/r12drawing.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

void Num(std::string& o, double v) {
  char b[40];
  // Seven significant digits: what every form keeps of a real.
  std::snprintf(b, sizeof b, " %.7g", std::fabs(v) < 1e-9 ? 0.0 : v);
  o += b;
}
void Pt(std::string& o, const double* p, int n = 3) {
  for (int i = 0; i < n; ++i) Num(o, p[i]);
}
void Txt(std::string& o, const char* t) {
  o += " '";
  o += t ? t : "";
  o += '\'';
}
// The bytes of names a form keeps (DWG: 31), 0 for whole names.
size_t g_nameLimit = 0;
void Name(std::string& o, const char* t) {
  const char* v = t ? t : "";
  if (g_nameLimit == 0 || std::strlen(v) <= g_nameLimit) return Txt(o, v);
  Txt(o, std::string(v, sjis::CutLength(v, g_nameLimit)).c_str());
}

template <class R>
void Names(std::string& o, const char* what, short h, short (*count)(short), short (*get)(short, short, R*)) {
  const short n = count(h);
  o += what;
  for (short i = 0; i < n; ++i) {
    R r{};
    const short got = get(h, i, &r);
    if (got < 0) {
      o += " ?";
      continue;
    }
    if (got == 2) continue;  // deleted
    // Layer "0" is every drawing's, whether its table holds it or not.
    if (std::strcmp(what, "LAYER") == 0 && r.name && std::strcmp(r.name, "0") == 0) continue;
    Name(o, r.name);
  }
  o += '\n';
}

}  // namespace

std::string KDW_R12DescribeEed(short h, const CDB_ENTITY& e) {
  // Value by value; closing braces are left out, since a writer closes
  // lists that a file left open.
  std::string o;
  CDB_EED_type cur{};
  CDB_EED_VALUES v;
  if (CDBGetEED(h, const_cast<CDB_ENTITY*>(&e), &cur) != 0) return o;
  for (short k; (k = CDBEEDGetNextValue(h, &cur, &v)) >= 0;) {
    if (k == 2 && v.control != 0) continue;
    o += " " + std::to_string(k) + ":";
    switch (k) {
      case 0:
      case 5: o += v.text; break;
      case 1:
      case 3:
      case 70: o += std::to_string(v.shortval); break;
      case 2: o += "{"; break;
      case 10:
      case 11:
      case 12:
      case 13: Pt(o, v.point); break;
      case 40:
      case 41:
      case 42: Num(o, v.realval); break;
      case 71: o += std::to_string(v.longval); break;
      default: break;
    }
  }
  return o;
}

namespace {

void Entity(std::string& o, short h, const CDB_ENTITY& e) {
  const auto& c = e.common;
  char head[64];
  std::snprintf(head, sizeof head, "E%d c%d s%d", c.type, c.color, c.paperspace);
  o += head;
  CDB_LAYER_TBL_type l{};
  // An entity without a layer record is written on layer "0".
  Name(o, CDBLayerTableGet(h, c.layer, &l) >= 0 && l.name ? l.name : "0");
  Num(o, c.thickness);
  // Planar entities stand at their elevation: their points are taken in
  // x and y (DXF gives the height as the elevation, DWG in the points too).
  auto xy = [&](const double* p) {
    Num(o, p[0]);
    Num(o, p[1]);
  };
  switch (c.type) {
    case CDB_LINE: Pt(o, e.line.start), Pt(o, e.line.end); break;
    case CDB_POINT: Pt(o, e.point.point); break;
    case CDB_CIRCLE: Num(o, c.elevation), xy(e.circle.center), Num(o, e.circle.radius); break;
    case CDB_ARC:
      Num(o, c.elevation), xy(e.arc.center), Num(o, e.arc.radius), Num(o, e.arc.start_angle), Num(o, e.arc.end_angle);
      break;
    case CDB_TEXT:
      Num(o, c.elevation), xy(e.text.point), Num(o, e.text.height), Num(o, e.text.rotation), Txt(o, e.text.value);
      break;
    case CDB_ATTDEF: Num(o, c.elevation), xy(e.attdef.point), Txt(o, e.attdef.tag), Txt(o, e.attdef.value); break;
    case CDB_ATTRIB: Num(o, c.elevation), xy(e.attrib.point), Txt(o, e.attrib.tag), Txt(o, e.attrib.value); break;
    case CDB_INSERT: {
      CDB_BLOCK_TBL b{};
      Name(o, CDBBlockTableGet(h, e.insert.block, &b) >= 0 ? b.name : "?");
      Num(o, c.elevation), xy(e.insert.point), Num(o, e.insert.xscale), Num(o, e.insert.rotation);
      break;
    }
    case CDB_SOLID:
    case CDB_TRACE:
      Num(o, c.elevation), xy(e.trace.corner1), xy(e.trace.corner2), xy(e.trace.corner3), xy(e.trace.corner4);
      break;
    case CDB_3DFACE:
      Pt(o, e.face3d.corner1), Pt(o, e.face3d.corner2), Pt(o, e.face3d.corner3), Pt(o, e.face3d.corner4);
      break;
    case CDB_VERTEX: Pt(o, e.vertex.point); break;
    case CDB_DIMENSION: Txt(o, e.dimension.text); break;
    case CDB_VIEWPORT: Pt(o, e.viewport.center), Num(o, e.viewport.width), Num(o, e.viewport.height); break;
    default: break;
  }
  o += " x" + KDW_R12DescribeEed(h, e) + '\n';
}

void Entities(std::string& o, short h, short block) {
  CDB_ENTITY e;
  for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    if (CDBGetCurrentEntity(h, &e) < 0) break;
    // The ends of lists are each form's own: a SEQEND that closes no run
    // written (its POLYLINE or INSERT lost in the file) is left out.
    if (e.common.type != CDB_ENDBLK && e.common.type != CDB_SEQEND) Entity(o, h, e);
    KDW_FreeEntityCopy(&e);
  }
}

// The first line where two descriptions part, with the lines around it.
std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t a = 0, b = 0;
  int line = 1;
  for (;;) {
    const size_t ea = want.find('\n', a), eb = got.find('\n', b);
    const std::string la = want.substr(a, ea == std::string::npos ? std::string::npos : ea - a);
    const std::string lb = got.substr(b, eb == std::string::npos ? std::string::npos : eb - b);
    if (la != lb || ea == std::string::npos || eb == std::string::npos)
      return "line " + std::to_string(line) + "\n  read:    " + la + "\n  read back: " + lb + '\n';
    a = ea + 1;
    b = eb + 1;
    ++line;
  }
}

}  // namespace

std::string KDW_R12Describe(short h, size_t nameLimit) {
  g_nameLimit = nameLimit;
  std::string o;
  CDB_VAR_VALUE_type v;
  for (const char* name : {"acadver", "dimblk", "dimblk1", "dimblk2", "menu"}) {
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    o += name;
    if (CDBGetVariableValue(h, const_cast<char*>(name), &v) >= 0) Txt(o, v.text);
    o += '\n';
  }
  // The header's table indexes by the names they point at ('' for none).
  auto index = [&](const char* name) {
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    o += name;
    return CDBGetVariableValue(h, const_cast<char*>(name), &v) >= 0 ? v.shortval : short(-1);
  };
  CDB_LTYPE_TBL_type lt{};
  CDB_LAYER_TBL_type la{};
  CDB_STYLE_TBL_type st{};
  CDB_DIMSTYLE_TBL_type ds{};
  // The line type by layer or by block: a special index, or (as some
  // writers give it) a record of that name.
  short i = index("celtype");
  // An index that points at no record is written as the default (by
  // layer, layer "0"): readers refuse a header name without its record.
  std::string celtype = i == -2 ? "BYBLOCK" : "BYLAYER";
  if (i >= 0 && CDBLineTypeTableGet(h, i, &lt) >= 0 && lt.name) celtype = lt.name;
  if (strcasecmp(celtype.c_str(), "BYLAYER") == 0 || strcasecmp(celtype.c_str(), "BYBLOCK") == 0)
    for (char& ch : celtype) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  Txt(o, celtype.c_str());
  i = index("\nclayer");
  Txt(o, i >= 0 && CDBLayerTableGet(h, i, &la) >= 0 ? la.name : "0");
  i = index("\ntextstyle");
  Txt(o, i >= 0 && CDBStyleTableGet(h, i, &st) >= 0 ? st.name : "");
  i = index("\ndimstyle");
  Txt(o, i >= 0 && CDBDimStyleTableGet(h, i, &ds) >= 0 ? ds.name : "");
  o += '\n';
  Entities(o, h, -1);
  // The blocks in the order of their records: a record whose definition
  // could not be read stands as an empty block (as the writers give it).
  std::vector<std::string> loaded;
  CDB_STARTBLOCK_ENTITY_type b;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b)) {
    std::string line = "BLOCK";
    Name(line, b.name);
    Txt(line, b.xref_path);
    line += " f" + std::to_string(b.flags & 0x7F);
    Pt(line, b.base_point);
    loaded.push_back(line + '\n');
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
  }
  const short records = CDBBlockTableCount(h);
  for (short k = 0; k < std::max<int>(records, int(loaded.size())); ++k) {
    CDB_BLOCK_TBL r{};
    const short got = k < records ? CDBBlockTableGet(h, k, &r) : short(-1);
    if (got == 2) continue;  // deleted
    if (k < short(loaded.size())) {
      o += loaded[size_t(k)];
      Entities(o, h, k);
    } else if (got >= 0) {
      o += "BLOCK";
      Name(o, r.name);
      o += " '' f" + std::to_string(r.flags & 0x7F) + " 0 0 0\n";
    }
  }
  // The tables last: reading a DWG's blocks numbers their bare anonymous names.
  Names<CDB_LAYER_TBL_type>(o, "LAYER", h, CDBLayerTableCount, CDBLayerTableGet);
  Names<CDB_LTYPE_TBL_type>(o, "LTYPE", h, CDBLineTypeTableCount, CDBLineTypeTableGet);
  Names<CDB_STYLE_TBL_type>(o, "STYLE", h, CDBStyleTableCount, CDBStyleTableGet);
  Names<CDB_VPORT_TBL_type>(o, "VPORT", h, CDBVportTableCount, CDBVportTableGet);
  Names<CDB_VIEW_TBL_type>(o, "VIEW", h, CDBViewTableCount, CDBViewTableGet);
  Names<CDB_UCS_TBL_type>(o, "UCS", h, CDBUCSTableCount, CDBUCSTableGet);
  Names<CDB_APPID_TBL_type>(o, "APPID", h, CDBAppidTableCount, CDBAppidTableGet);
  Names<CDB_DIMSTYLE_TBL_type>(o, "DIMSTYLE", h, CDBDimStyleTableCount, CDBDimStyleTableGet);
  Names<CDB_BLOCK_TBL>(o, "BLOCKTABLE", h, CDBBlockTableCount, CDBBlockTableGet);
  return o;
}

std::string KDW_R12RoundTrip(const std::string& path) {
  const std::string win = winpath::ToWindows(path);
  const short h = CDBStartFileReading(win.c_str(), nullptr);
  if (h < 0) return "";  // refused: nothing to write
  if (CDBGetAutoCADVersion(h) != 12) {
    CDBEndOperation(h);
    return "";
  }
  const std::string want = KDW_R12Describe(h);
  const std::string wantCut = KDW_R12Describe(h, 31);
  std::string out;
  struct Form {
    const char* ext;
    int kind;  // 0 ASCII DXF, 1 binary DXF, 2 DWG
  } forms[] = {{".dxf", 0}, {".dxb.dxf", 1}, {".dwg", 2}};
  // The forms are written in a private folder of their own.
  char folder[] = "/tmp/tekuma-roundtrip-XXXXXX";
  if (!mkdtemp(folder)) {
    CDBEndOperation(h);
    return "no folder to write in";
  }
  for (const Form& f : forms) {
    const std::string target = std::string(folder) + "/again" + f.ext;
    const std::string wt = winpath::ToWindows(target);
    const short saved = f.kind == 2 ? CDBSaveAsDWG(h, wt.c_str()) : CDBSaveAsDXF(h, wt.c_str(), f.kind);
    if (saved != 0) {
      out += std::string("written ") + f.ext + " failed: " + std::to_string(CDBGetReadErrorNumber(h)) + '\n';
    } else {
      const short back = CDBStartFileReading(wt.c_str(), nullptr);
      if (back < 0) {
        out += std::string("written ") + f.ext + " refused: " + std::to_string(CDBGetReadErrorNumber(back)) + '\n';
      } else {
        // DWG keeps 31 bytes of a name.
        const std::string got = KDW_R12Describe(back, f.kind == 2 ? 31 : 0);
        const std::string& expected = f.kind == 2 ? wantCut : want;
        if (got != expected)
          out += std::string("written ") + f.ext + " reads as another drawing: " + FirstDifference(expected, got);
        CDBEndOperation(back);
      }
    }
    std::remove(target.c_str());
  }
  CDBEndOperation(h);
  rmdir(folder);
  return out;
}

namespace kadwix_fuzz {

int R12RoundTripOne(const uint8_t* data, size_t size, std::string* why) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    const std::string w = KDW_R12RoundTrip(path);
    if (why) *why = w;
  });
  return 0;
}

}  // namespace kadwix_fuzz
